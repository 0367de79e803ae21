/*
 * Writes a set of outputs so that regular files appear under their own names only after the whole
 * set has been written and closed. Examine judges every path before anything is created; OpenAll
 * then gives each output a stream, onto a temporary file beside its target or, for pipes, devices
 * and inherited descriptors, onto the thing itself. The caller fills the streams and calls Commit,
 * which renames the temporaries and tries to undo earlier renames if a later one fails. Without a
 * Commit, Discard closes and removes what is left.
 */
#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <streambuf>

#include "base/fatal_error.h"
#include "base/fd_io.h"
#include "base/temporary_files.h"
#include "base/text.h"

namespace vek::cli {

namespace {

std::string SystemError(int error) { return std::strerror(error); }

// The false marks a failure met while writing; refusals of a path as named pass true instead.
OutputError WriteFailure(const std::string& path, int error) {
  return OutputError("cannot write " + Quoted(path) + ": " + SystemError(error), false);
}

// Temporary files go into this directory because a rename cannot cross file systems. "a/b.tsv"
// gives "a", "/b.tsv" gives "/", and a bare "b.tsv" gives ".".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The inherited descriptor a path names: /dev/stdout, /dev/stderr,
/// /dev/fd/N, /proc/self/fd/N; nullopt for any other path.
std::optional<int> DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view prefix :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    int fd = -1;
    const char* end = path.data() + path.size();
    // The whole remainder must be one number: "/dev/fd/3" gives 3, while "/dev/fd/3x" stops short
    // of the end and is treated as an ordinary path.
    const auto [at, error] = std::from_chars(path.data() + prefix.size(), end, fd);
    if (error == std::errc() && at == end && fd >= 0) return fd;
  }
  return std::nullopt;
}

// Device and inode together identify a file, so hard links and different spellings of one path are
// recognised.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// The length a temporary name adds to the stem: "." before, ".vek" and
/// six random characters after.
constexpr std::size_t kTemporaryExtra = 11;

/// A fresh name in `directory` for a file that stands for `base`, within
/// the name limit.
std::string TemporaryName(const std::string& directory, const std::string& base,
                          std::mt19937& random) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  // With a NAME_MAX of 255 the base is cut to 244 bytes, and 1 + 244 + 4 + 6 is 255 again. A short
  // base is kept whole: "out.tsv" becomes ".out.tsv.vek" and six characters.
  std::string name = directory + "/." + base.substr(0, NAME_MAX - kTemporaryExtra) + ".vek";
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
  return name;
}

/// Renames `from` to `to` unless `to` exists; 0 or the error number.
int RenameNoReplace(const std::string& from, const std::string& to) {
  // The test and the rename are one step in the kernel, so a file that appeared after Examine is
  // not overwritten. Only the errors that mean the flag is unsupported lead on to the link.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the flag: a link refuses an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  // The target already names the finished file here, so a failure to remove the old name is not
  // reported as a failed write.
  static_cast<void>(::unlink(from.c_str()));
  return 0;
}

/// The stream buffer of one output: a fixed buffer drained by checked
/// writes; a failed write throws OutputError.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  /// Writes what is buffered; throws on failure.
  void Drain() {
    // The first error sticks: the bytes of a failed write are already dropped from the buffer, so
    // writing on would leave a gap in the output.
    if (error_ != 0) throw WriteFailure(path_, error_);
    const std::string_view data(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Only the pointers are reset; data still views the same bytes, which stay unchanged until the
    // write below returns.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    std::size_t done = 0;
    error_ = TryWriteAll(fd_, data, done);
    if (error_ != 0) throw WriteFailure(path_, error_);
  }

 protected:
  int_type overflow(int_type c) override {
    Drain();
    // Called with eof there is no character to store, and the result must be anything but eof to
    // report success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  // A flush on the stream ends here: it hands the bytes to the descriptor but does not force them
  // to disk, which PutInPlace does. Failure is thrown, so the return value is always 0.
  int sync() override {
    Drain();
    return 0;
  }

 private:
  static constexpr std::size_t kSize = 1 << 16;
  int fd_;
  std::string path_;
  int error_ = 0;
  std::array<char, kSize> buffer_{};
};

}  // namespace

/// One output on its way.
struct OutputSet::Output {
  std::string path;              ///< as given
  std::string target;            ///< the path written, links resolved
  bool direct = false;           ///< written in place
  bool exists = false;           ///< a file is there to replace
  std::optional<mode_t> mode;    ///< the mode of the file it replaces
  std::optional<int> inherited;  ///< the descriptor it names (/dev/fd/N), written in place
  std::string temporary;         ///< the temporary file, until renamed
  TemporaryPath registered;      ///< `temporary`, for the signal handlers
  int fd = -1;
  std::unique_ptr<DescriptorBuffer> buffer;
  std::unique_ptr<std::ostream> stream;

  // Takes over the descriptor. It is stored first, so Discard closes it even if making the buffer
  // or stream throws.
  void Open(int descriptor) {
    fd = descriptor;
    buffer = std::make_unique<DescriptorBuffer>(fd, path);
    stream = std::make_unique<std::ostream>(buffer.get());
    // The standard stream operators catch what the buffer throws and set badbit; with badbit in
    // this mask they rethrow it, so the OutputError reaches whoever is writing.
    stream->exceptions(std::ios::badbit | std::ios::failbit);
  }

  /// Closes the descriptor, checked.
  void Close() {
    const int descriptor = fd;
    // Cleared before the close, so that Discard does not close the same number again if the close
    // fails.
    fd = -1;
    try {
      CloseChecked(descriptor, "cannot write " + Quoted(path));
    } catch (const FatalError& error) {
      throw OutputError(error.what(), false);
    }
  }
};

// Only looks at the file system and decides for each path its target, whether it is written in
// place, and whether it replaces a file. The results keep the order of paths, which Stream's index
// relies on.
std::vector<std::unique_ptr<OutputSet::Output>> OutputSet::Examine(
    const std::vector<std::string>& paths, const std::vector<std::string>& inputs, bool replace) {
  std::vector<std::unique_ptr<Output>> outputs;
  std::vector<struct stat> inputStatus;
  for (const std::string& input : inputs) {
    struct stat status {};
    // An input that cannot be examined is skipped, as there is no file identity to compare outputs
    // with.
    if (::stat(input.c_str(), &status) == 0) inputStatus.push_back(status);
  }
  std::vector<struct stat> seen;
  // Every check first: nothing is created until the whole set may be written.
  for (const std::string& path : paths) {
    auto out = std::make_unique<Output>();
    out->path = path;
    out->target = path;
    std::optional<struct stat> status;
    struct stat buffer {};
    const std::optional<int> inherited = DescriptorNamed(path);
    if (path.empty()) throw OutputError("an output name is empty", true);
    if (inherited) {
      if (::fstat(*inherited, &buffer) != 0) throw WriteFailure(path, errno);
      status = buffer;
      // Even a regular file behind an inherited descriptor is written in place, since the
      // descriptor offers no name to rename onto.
      out->direct = true;
    } else if (::lstat(path.c_str(), &buffer) == 0) {
      if (S_ISLNK(buffer.st_mode)) {
        if (::stat(path.c_str(), &buffer) == 0) {
          status = buffer;
          std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
          // The temporary is later renamed onto the resolved file, so the link stays a link and
          // its file is replaced.
          if (real) out->target = real.get();
        } else if (!replace) {
          throw OutputError(
              Quoted(path) + " is a symbolic link to a missing file; --force replaces the link",
              true);
        } else {
          out->exists = true;  // the link itself is replaced
        }
      } else {
        status = buffer;
      }
    }
    if (status) {
      for (const struct stat& input : inputStatus) {
        if (SameFile(input, *status)) {
          throw OutputError(Quoted(path) + " is the input; it is never overwritten", true);
        }
      }
      for (const struct stat& other : seen) {
        // Only regular files are refused here; naming /dev/null for two outputs passes.
        if (SameFile(other, *status) && S_ISREG(status->st_mode) && !out->direct) {
          throw OutputError(Quoted(path) + " is named for two outputs", true);
        }
      }
      seen.push_back(*status);
      if (S_ISDIR(status->st_mode)) throw OutputError(Quoted(path) + " is a directory", true);
      if (S_ISBLK(status->st_mode)) {
        throw OutputError(Quoted(path) + " is a block device; it is not written", true);
      }
      // Pipes, terminals and the like are written in place, because a rename would put a regular
      // file where they stood.
      if (!S_ISREG(status->st_mode)) out->direct = true;
      if (!out->direct) {
        out->exists = true;
        // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
        // type bits; OpenAll gives them to the temporary.
        out->mode = status->st_mode & 07777;
      }
    }
    for (const auto& other : outputs) {
      // Files not there yet have no inode to compare, so the target paths are compared as text.
      if (!out->direct && !other->direct && other->target == out->target) {
        throw OutputError(Quoted(path) + " is named for two outputs", true);
      }
    }
    // Outputs written in place never set exists, so they do not need --force.
    if (out->exists && !replace) {
      throw OutputError(Quoted(path) + " exists; --force replaces it", true);
    }
    out->inherited = inherited;
    outputs.push_back(std::move(out));
  }
  return outputs;
}

// Runs the constructor's checks alone, so a caller can have a bad name refused before long work.
// The constructor examines again, since files may change in between.
void OutputSet::Check(const std::vector<std::string>& paths, const std::vector<std::string>& inputs,
                      bool replace) {
  static_cast<void>(Examine(paths, inputs, replace));
}

OutputSet::OutputSet(const std::vector<std::string>& paths, const std::vector<std::string>& inputs,
                     bool replace)
    : replace_(replace) {
  InstallTerminationCleanup();
  outputs_ = Examine(paths, inputs, replace);
  try {
    for (auto& out : outputs_) {
      if (!out->inherited) continue;
      // The set closes its own duplicate and leaves the process's descriptor open. The lower bound
      // of 3 keeps the copy off the standard descriptors.
      const int fd = ::fcntl(*out->inherited, F_DUPFD_CLOEXEC, 3);
      if (fd < 0) throw WriteFailure(out->path, errno);
      out->Open(fd);
    }
    OpenAll();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the files opened so
    // far are cleaned up here.
    Discard();
    throw;
  }
}

void OutputSet::OpenAll() {
  std::mt19937 random(std::random_device{}());
  for (auto& out : outputs_) {
    // Inherited descriptors were opened by the constructor.
    if (out->fd >= 0) continue;
    if (out->direct) {
      // Neither creates nor truncates: the target must still be there. O_NOCTTY keeps a terminal
      // from becoming the controlling one.
      const int fd = TryOpenAt(AT_FDCWD, out->target, O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) throw WriteFailure(out->path, errno);
      out->Open(fd);
      continue;
    }
    const std::string directory = DirectoryOf(out->target);
    const std::string base = BaseOf(out->target);
    for (int attempt = 0; attempt < 100 && out->fd < 0; ++attempt) {
      const std::string name = TemporaryName(directory, base, random);
      // Created and registered under a hold: a signal in between finds it.
      const TerminationHold hold;
      const int fd = TryOpenAt(AT_FDCWD, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      // O_EXCL refuses a name already taken, so an existing file is never opened; the next attempt
      // draws another name.
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) {
        throw OutputError("cannot create " + Quoted(out->path) + ": " + SystemError(errno), false);
      }
      out->temporary = name;
      try {
        out->registered = TemporaryPath(name);
      } catch (const std::length_error& error) {
        // The output does not own the descriptor yet, so Discard would not close it; both the file
        // and the descriptor are let go by hand.
        static_cast<void>(::close(fd));
        static_cast<void>(::unlink(name.c_str()));
        out->temporary.clear();
        throw OutputError("cannot create " + Quoted(out->path) + ": " + error.what(), false);
      }
      out->Open(fd);
      // Done before any data is written, so the new contents are not exposed under wider
      // permissions than the old file had. fchmod also ignores the umask, unlike the mode given at
      // creation.
      if (out->mode && ::fchmod(fd, *out->mode) != 0) throw WriteFailure(out->path, errno);
    }
    if (out->fd < 0) {
      throw OutputError("cannot create a temporary file beside " + Quoted(out->path), false);
    }
  }
}

OutputSet::~OutputSet() { Discard(); }

// May run repeatedly: each step clears its own mark, so the destructor finds nothing to do after a
// Commit. Outputs written in place have no temporary name and are closed but not removed.
void OutputSet::Discard() noexcept {
  for (auto& out : outputs_) {
    if (out->fd >= 0) static_cast<void>(::close(out->fd));
    out->fd = -1;
    if (!out->temporary.empty()) static_cast<void>(::unlink(out->temporary.c_str()));
    out->temporary.clear();
    out->registered.Release();
  }
}

std::ostream& OutputSet::Stream(std::size_t index) { return *outputs_.at(index)->stream; }

void OutputSet::Commit() {
  try {
    PutInPlace();
  } catch (...) {
    Discard();
    throw;
  }
}

void OutputSet::PutInPlace() {
  for (auto& out : outputs_) {
    out->buffer->Drain();
    // The data reaches the disk before the rename, so a crash should not leave the final name on a
    // half-written file. EINVAL means the file does not support syncing and is let pass.
    if (!out->direct && ::fsync(out->fd) != 0 && errno != EINVAL) {
      throw WriteFailure(out->path, errno);
    }
    // All outputs are closed, with errors checked, before the first rename; a full disk found at
    // the last one leaves every file to be replaced untouched.
    out->Close();
  }

  // Renamed under a hold, the last first, each old file kept under a
  // temporary name until the whole set is in place.
  const TerminationHold hold;
  std::mt19937 random(std::random_device{}());
  struct Backup {
    std::string name;
    TemporaryPath registered;
  };
  // Entry i belongs to output i, and an empty name means there is no backup for it.
  std::vector<Backup> backups(outputs_.size());
  auto removeBackups = [&backups] {
    for (Backup& backup : backups) {
      if (!backup.name.empty()) static_cast<void>(::unlink(backup.name.c_str()));
      backup.registered.Release();
    }
  };
  if (replace_) {
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
      const Output& out = *outputs_[i];
      if (out.direct || !out.exists) continue;
      for (int attempt = 0; attempt < 100 && backups[i].name.empty(); ++attempt) {
        const std::string name = TemporaryName(DirectoryOf(out.target), BaseOf(out.target), random);
        // A hard link keeps the old contents reachable without copying them, even after the rename
        // takes over the target name.
        if (::link(out.target.c_str(), name.c_str()) == 0) {
          try {
            backups[i].registered = TemporaryPath(name);
            backups[i].name = name;
          } catch (const std::length_error&) {
            static_cast<void>(::unlink(name.c_str()));  // no slot left: no backup
            break;
          }
        } else if (errno != EEXIST) {
          break;  // no hard links here: this one cannot be put back
        }
      }
    }
  }
  std::vector<std::size_t> placed;
  // Counts down through index 0: three outputs are placed as 2, 1, 0, so the first one named
  // appears last.
  for (std::size_t k = outputs_.size(); k-- > 0;) {
    Output& out = *outputs_[k];
    if (out.direct) continue;
    int error = 0;
    if (replace_) {
      error = ::rename(out.temporary.c_str(), out.target.c_str()) == 0 ? 0 : errno;
    } else {
      error = RenameNoReplace(out.temporary, out.target);
    }
    if (error != 0) {
      // If output 1 of three fails, only 2 has been placed. Its backup is renamed back over it,
      // or, if no file was there before, the new one is removed. A replaced file without a backup
      // keeps its new contents.
      for (const std::size_t i : placed) {
        const Output& done = *outputs_[i];
        if (!backups[i].name.empty()) {
          if (::rename(backups[i].name.c_str(), done.target.c_str()) == 0) backups[i].name.clear();
        } else if (!done.exists) {
          static_cast<void>(::unlink(done.target.c_str()));
        }
      }
      removeBackups();
      // The file appeared after Examine looked, so the message is the same as the one given there.
      if (error == EEXIST && !replace_) {
        throw OutputError(Quoted(out.path) + " exists; --force replaces it", true);
      }
      throw WriteFailure(out.path, error);
    }
    // The temporary name no longer exists, so it is forgotten here; if a later rename fails,
    // Discard removes only the outputs not yet placed.
    out.temporary.clear();
    out.registered.Release();
    placed.push_back(k);
  }
  removeBackups();
}

void WriteOutputs(const std::vector<OutputFile>& files, const std::vector<std::string>& inputs,
                  bool replace) {
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const OutputFile& file : files) paths.push_back(file.path);
  OutputSet set(paths, inputs, replace);
  // The paths were gathered in the order of files, so index i names the same output in both. If a
  // write throws, the set's destructor removes the temporaries.
  for (std::size_t i = 0; i < files.size(); ++i) set.Stream(i) << files[i].contents;
  set.Commit();
}

}  // namespace vek::cli
