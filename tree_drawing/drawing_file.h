#pragma once
// The temporary drawing file of one tree. It is always a file of the
// program's own: created exclusively in the working directory under the first
// free name of "vek.tmp", "vek.tmp.1", "vek.tmp.2", ..., never opened through
// a link, read back through the descriptor that created it, and deleted only
// while its name still refers to that same file. Whatever way the drawing
// ends, the destructor removes a file that `Remove` has not.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vek {

class DrawingFile {
 public:
  /// The names tried, in order: "vek.tmp", then "vek.tmp.1" .. "vek.tmp.99".
  static constexpr int kNamesTried = 100;

  /// Creates the file empty under the first free name in `directoryFd`.
  /// A name that exists already (a file, a link, anything) is passed over and
  /// left as it is; any other failure, or no free name, throws FatalError.
  explicit DrawingFile(int directoryFd);
  DrawingFile(const DrawingFile&) = delete;
  DrawingFile& operator=(const DrawingFile&) = delete;
  /// Removes the file if `Remove` has not, ignoring failures: on this path
  /// the drawing is already ending through a fatal error.
  ~DrawingFile();

  /// Writes `text` at the end of the file. Throws FatalError.
  void Write(std::string_view text);
  /// The whole content, read from its start. Throws FatalError.
  std::string ReadAll();
  /// Deletes the file's name and closes it. Throws FatalError; a name that no
  /// longer refers to this file is left alone and reported.
  void Remove();

  const std::string& name() const { return name_; }

 private:
  /// Whether `name_` in the directory still refers to the file created.
  bool NameIsOurs(int& error) const;

  int directoryFd_;
  int fd_ = -1;
  std::string name_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool linked_ = false;
};

}  // namespace vek
