/*
 * Claims one scratch name in a directory, keeps its descriptor for all writing and reading, and
 * gives the name up again. The constructor records the device and inode behind the name, and both
 * `Remove` and the destructor compare that pair with what the name refers to before unlinking.
 * `linked_` says a name is still to be deleted and `fd_` is -1 once closed, so the destructor does
 * only what is left.
 */
#include "tree_drawing/drawing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/fatal_error.h"
#include "base/fd_io.h"
#include "base/text.h"

namespace vek {

namespace {

std::string NameFor(int attempt) {
  return attempt == 0 ? std::string("vek.tmp") : "vek.tmp." + std::to_string(attempt);
}

}  // namespace

DrawingFile::DrawingFile(int directoryFd) : directoryFd_(directoryFd) {
  for (int attempt = 0; attempt < kNamesTried; ++attempt) {
    name_ = NameFor(attempt);
    // O_EXCL reports EEXIST even for a dangling link, the one error that moves the loop to the
    // next name.
    fd_ = TryOpenAt(directoryFd_, name_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) break;
    if (errno != EEXIST) {
      throw FatalError::FromErrno(errno, "cannot create temporary drawing file " + Quoted(name_));
    }
  }
  if (fd_ < 0) {
    throw FatalError::FromErrno(EEXIST, "cannot create temporary drawing file " + Quoted(name_) +
                                            " (every name up to it is taken)");
  }
  linked_ = true;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    // Saved first, because the cleanup calls may overwrite errno. No destructor runs for a
    // constructor that throws, so the cleanup stands here.
    int error = errno;
    // Without its identity the name cannot be proven ours; remove it now,
    // while nothing can have replaced it yet.
    ::unlinkat(directoryFd_, name_.c_str(), 0);
    linked_ = false;
    ::close(std::exchange(fd_, -1));
    throw FatalError::FromErrno(error, "cannot examine temporary drawing file " + Quoted(name_));
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
}

DrawingFile::~DrawingFile() {
  int ignored = 0;
  if (linked_ && NameIsOurs(ignored)) ::unlinkat(directoryFd_, name_.c_str(), 0);
  if (fd_ >= 0) ::close(fd_);
}

bool DrawingFile::NameIsOurs(int& error) const {
  struct stat status {};
  if (::fstatat(directoryFd_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    return false;
  }
  // False with `error` 0 means the name exists but refers to another file.
  error = 0;
  return status.st_dev == device_ && status.st_ino == inode_;
}

void DrawingFile::Write(std::string_view text) {
  WriteAll(fd_, text, "cannot write temporary drawing file " + Quoted(name_));
}

std::string DrawingFile::ReadAll() {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    // `pread` leaves the descriptor's own position alone, so a later `Write` still appends.
    ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FatalError::FromErrno(errno, "cannot read temporary drawing file " + Quoted(name_));
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

void DrawingFile::Remove() {
  if (linked_) {
    int error = 0;
    if (!NameIsOurs(error)) {
      linked_ = false;  // whatever stands under the name now is not ours
      throw FatalError::FromErrno(error != 0 ? error : EEXIST,
                                  "cannot delete temporary drawing file " + Quoted(name_) +
                                      (error != 0 ? "" : ": the name now refers to another file"));
    }
    if (::unlinkat(directoryFd_, name_.c_str(), 0) != 0) {
      throw FatalError::FromErrno(errno, "cannot delete temporary drawing file " + Quoted(name_));
    }
    linked_ = false;
  }
  if (fd_ >= 0) {
    // `fd_` becomes -1 before the close, so the destructor cannot close it twice if this throws.
    CloseChecked(std::exchange(fd_, -1), "cannot close temporary drawing file " + Quoted(name_));
  }
}

}  // namespace vek
