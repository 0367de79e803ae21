#pragma once
// Writing a set of output files all or none, streamed as they are produced.
//
// Each output that is a regular file (or does not exist yet) is written
// into a temporary file in its own directory, renamed into place once every
// output of the set is written: the last first, so that the first (the file
// a reader opens, such as OUT.chr) appears last; a failed rename puts the
// renamed ones back, leaving the old set or the new set. Without `replace`
// the rename itself refuses an existing name, so of concurrent writers to
// one name exactly one succeeds.
//
// An output that is a character device, a FIFO or a socket is written
// directly; /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are
// written through the inherited descriptor, so that an appending
// redirection stays appending. Nothing is chosen by where a path lies: a
// regular file under /dev/shm is a regular file. An input is never
// overwritten. A terminating signal removes the temporary files (see
// base/temporary_files.h).

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/located_error.h"

namespace vek::cli {

/// An output that cannot be written: a usage fault where the command line
/// asked for what cannot be done, else the input's (exit 1), as a failed
/// write is.
class OutputError : public LocatedError {
 public:
  /// `usage`: the command line asked for what cannot be done (an existing
  /// output without replacing, an input as output), not a failed write.
  OutputError(const std::string& message, bool usage)
      : LocatedError(Location{}, message, usage ? Fault::kUsage : Fault::kInput) {}
  bool usage() const { return fault() == Fault::kUsage; }
};

/// The outputs of one run, open for writing. Every check that needs no
/// writing comes first, in the constructor; a failed write throws
/// OutputError from the stream; Commit puts the files in place. Destroyed
/// without a Commit, the set leaves no new or changed regular file.
class OutputSet {
 public:
  /// `inputs` are files that must not be overwritten; `replace` allows
  /// replacing existing files.
  OutputSet(const std::vector<std::string>& paths, const std::vector<std::string>& inputs,
            bool replace);
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  ~OutputSet();

  /// The constructor's checks alone, creating nothing: for a run to refuse
  /// its outputs before its work rather than after it. The constructor
  /// checks again.
  static void Check(const std::vector<std::string>& paths, const std::vector<std::string>& inputs,
                    bool replace);

  /// The stream of output `index`: buffered, every failed write throws
  /// OutputError (the stream has badbit in its exceptions).
  std::ostream& Stream(std::size_t index);

  /// Flushes and closes every output, then renames the temporary files into
  /// place. Throws OutputError on any failure, leaving the old set.
  void Commit();

 private:
  struct Output;

  /// Every check that needs no writing, in the order of `paths`.
  static std::vector<std::unique_ptr<Output>> Examine(const std::vector<std::string>& paths,
                                                      const std::vector<std::string>& inputs,
                                                      bool replace);
  /// Opens every output: the direct ones in place, the others as
  /// temporary files.
  void OpenAll();
  /// Commit's work; a failure leaves the temporaries to Discard.
  void PutInPlace();
  /// Closes every output and removes the temporary files.
  void Discard() noexcept;

  std::vector<std::unique_ptr<Output>> outputs_;
  bool replace_;
};

struct OutputFile {
  std::string path;
  std::string contents;
};

/// Writes `files` through an OutputSet.
void WriteOutputs(const std::vector<OutputFile>& files, const std::vector<std::string>& inputs,
                  bool replace);

}  // namespace vek::cli
