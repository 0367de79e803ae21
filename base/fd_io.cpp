#include "base/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/fatal_error.h"

namespace vek {

int TryOpenAt(int directoryFd, const std::string& name, int flags, mode_t mode) {
  int fd = -1;
  do {
    fd = ::openat(directoryFd, name.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenAt(int directoryFd, const std::string& name, int flags, mode_t mode,
           std::string_view what) {
  const int fd = TryOpenAt(directoryFd, name, flags, mode);
  if (fd < 0) throw FatalError::FromErrno(errno, what);
  return fd;
}

int TryWriteAll(int fd, std::string_view data, std::size_t& done) {
  std::size_t offset = 0;
  while (offset < data.size()) {
    const ssize_t n = ::write(fd, data.data() + offset, data.size() - offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    offset += static_cast<std::size_t>(n);
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

void WriteAll(int fd, std::string_view data, std::string_view what) {
  std::size_t done = 0;
  if (const int error = TryWriteAll(fd, data, done); error != 0) {
    throw FatalError::FromErrno(error, what);
  }
}

std::size_t ReadSome(int fd, void* buffer, std::size_t size, std::string_view what) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw FatalError::FromErrno(errno, what);
  }
}

void CloseChecked(int fd, std::string_view what) {
  // After an interrupted close the descriptor is released all the same on
  // Linux; retrying could close a descriptor opened meanwhile.
  if (::close(fd) != 0 && errno != EINTR) throw FatalError::FromErrno(errno, what);
}

}  // namespace vek
