#include "base/console_device.h"

#include <unistd.h>

#include <cerrno>

#include "base/fd_io.h"

namespace vek {

FdConsoleDevice::FdConsoleDevice(int inFd, int outFd, const StopRequest& stop)
    : inFd_(inFd), outFd_(outFd), stop_(stop), inputIsTerminal_(inFd >= 0 && ::isatty(inFd) == 1) {}

int FdConsoleDevice::Write(std::string_view text) {
  std::size_t done = 0;
  return TryWriteAll(outFd_, text, done);
}

int FdConsoleDevice::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      line.assign(pending_, 0, end);
      pending_.erase(0, end + 1);
      return 0;
    }
    if (atEnd_) {
      if (pending_.empty()) return kEndOfInput;
      line.swap(pending_);
      pending_.clear();
      return 0;
    }
    if (inFd_ < 0) return EBADF;
    char buffer[4096];
    const ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      atEnd_ = true;
    } else if (errno != EINTR || stop_.Raised()) {
      return errno;
    }
  }
}

int MemoryConsoleDevice::Write(std::string_view text) {
  if (writeError != 0) return writeError;
  output_ += text;
  return 0;
}

int MemoryConsoleDevice::ReadLine(std::string& line) {
  if (next_ >= input_.size()) return kEndOfInput;
  std::size_t end = input_.find('\n', next_);
  if (end == std::string::npos) end = input_.size();
  line.assign(input_, next_, end - next_);
  next_ = end + 1;
  return 0;
}

}  // namespace vek
