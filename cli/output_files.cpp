#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "base/fd_io.h"
#include "base/text.h"

namespace vek::cli {

namespace {

std::string SystemError(int error) { return std::strerror(error); }

/// A path under /dev or /proc names a device or a descriptor (/dev/stdout),
/// never a file to replace.
bool IsSpecialPath(const std::string& path) {
  return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteAll(int fd, const std::string& contents, const std::string& path) {
  std::size_t written = 0;
  if (const int error = TryWriteAll(fd, contents, written); error != 0) {
    throw OutputError("cannot write " + Quoted(path) + ": " + SystemError(error), false);
  }
}

void CloseChecked(int fd, const std::string& path) {
  if (::close(fd) != 0 && errno != EINTR) {
    throw OutputError("cannot write " + Quoted(path) + ": " + SystemError(errno), false);
  }
}

/// One output on its way: where it goes and, for a regular file, the
/// temporary file it is written to first.
struct Pending {
  const OutputFile* file = nullptr;
  std::string target;          ///< the path written, links resolved
  bool direct = false;         ///< written in place
  std::optional<mode_t> mode;  ///< the mode of the file it replaces
  std::string temporary;       ///< the temporary file, once created
};

/// Removes the temporary files that were not renamed.
class TemporaryFiles {
 public:
  explicit TemporaryFiles(std::vector<Pending>& pending) : pending_(pending) {}
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles() {
    for (Pending& p : pending_) {
      if (!p.temporary.empty()) ::unlink(p.temporary.c_str());
    }
  }

 private:
  std::vector<Pending>& pending_;
};

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

/// The path with its symbolic links resolved when it exists, else as given.
std::string Resolved(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

void CreateTemporary(Pending& pending) {
  const std::string stem = DirectoryOf(pending.target) + "/." + BaseOf(pending.target) + ".vek-" +
                           std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(attempt);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      throw OutputError("cannot create " + Quoted(pending.file->path) + ": " + SystemError(errno),
                        false);
    }
    pending.temporary = name;
    try {
      if (pending.mode) ::fchmod(fd, *pending.mode);
      WriteAll(fd, pending.file->contents, pending.file->path);
      if (::fsync(fd) != 0 && errno != EINVAL) {
        throw OutputError("cannot write " + Quoted(pending.file->path) + ": " + SystemError(errno),
                          false);
      }
    } catch (...) {
      ::close(fd);
      throw;
    }
    CloseChecked(fd, pending.file->path);
    return;
  }
  throw OutputError("cannot create a temporary file beside " + Quoted(pending.file->path), false);
}

void WriteDirect(const Pending& pending) {
  int fd = ::open(pending.target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    throw OutputError("cannot write " + Quoted(pending.file->path) + ": " + SystemError(errno),
                      false);
  }
  try {
    WriteAll(fd, pending.file->contents, pending.file->path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  CloseChecked(fd, pending.file->path);
}

}  // namespace

void WriteOutputs(const std::vector<OutputFile>& files, const std::vector<std::string>& inputs,
                  bool replace) {
  std::vector<struct stat> inputStatus;
  for (const std::string& input : inputs) {
    if (auto status = StatOf(input)) inputStatus.push_back(*status);
  }
  std::vector<Pending> pending;
  std::vector<struct stat> seen;
  for (const OutputFile& file : files) {
    Pending p;
    p.file = &file;
    p.target = IsSpecialPath(file.path) ? file.path : Resolved(file.path);
    auto status = StatOf(p.target);
    if (status) {
      for (const struct stat& input : inputStatus) {
        if (input.st_dev == status->st_dev && input.st_ino == status->st_ino) {
          throw OutputError(Quoted(file.path) + " is the input; it is never overwritten", true);
        }
      }
      for (const struct stat& other : seen) {
        if (other.st_dev == status->st_dev && other.st_ino == status->st_ino &&
            S_ISREG(status->st_mode)) {
          throw OutputError(Quoted(file.path) + " is named for two outputs", true);
        }
      }
      seen.push_back(*status);
      if (S_ISDIR(status->st_mode)) {
        throw OutputError(Quoted(file.path) + " is a directory", true);
      }
    }
    p.direct = IsSpecialPath(p.target) || (status && !S_ISREG(status->st_mode));
    for (const Pending& other : pending) {
      if (!p.direct && other.target == p.target) {
        throw OutputError(Quoted(file.path) + " is named for two outputs", true);
      }
    }
    if (!p.direct && status) {
      if (!replace) {
        throw OutputError(Quoted(file.path) + " exists; --force replaces it", true);
      }
      p.mode = status->st_mode & 07777;
    }
    pending.push_back(std::move(p));
  }

  TemporaryFiles cleanup(pending);
  for (Pending& p : pending) {
    if (!p.direct) CreateTemporary(p);
  }
  for (const Pending& p : pending) {
    if (p.direct) WriteDirect(p);
  }
  for (Pending& p : pending) {
    if (p.direct) continue;
    if (::rename(p.temporary.c_str(), p.target.c_str()) != 0) {
      throw OutputError("cannot write " + Quoted(p.file->path) + ": " + SystemError(errno), false);
    }
    p.temporary.clear();
  }
}

}  // namespace vek::cli
