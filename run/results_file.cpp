#include "run/results_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "run/fatal_error.h"
#include "run/number_text.h"

namespace vek {

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

std::string Quoted(const std::string& name) { return "`" + name + "`"; }

}  // namespace

ResultsFile::ResultsFile(int directoryFd, std::string name) : name_(std::move(name)) {
  do {
    fd_ = ::openat(directoryFd, name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw FatalError::FromErrno(errno, "cannot create results file " + Quoted(name_));
  buffer_.reserve(kBufferSize);
}

ResultsFile::ResultsFile(Adopt, int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  buffer_.reserve(kBufferSize);
}

ResultsFile ResultsFile::ForDescriptor(int fd, std::string name) {
  return ResultsFile(Adopt{}, fd, std::move(name));
}

ResultsFile::ResultsFile(ResultsFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      buffer_(std::move(other.buffer_)) {}

ResultsFile::~ResultsFile() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const FatalError&) {
    // The run is already ending; what could be written has been.
  }
  ::close(fd_);
}

void ResultsFile::Write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kBufferSize) Flush();
}

void ResultsFile::WriteNumber(long long value, int width) { Write(RightAligned(value, width)); }

void ResultsFile::EndLine() { Write("\r\n"); }

void ResultsFile::WriteLine(std::string_view text) {
  buffer_.append(text);
  EndLine();
}

void ResultsFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      buffer_.erase(0, done);
      throw FatalError::FromErrno(error, "cannot write results file " + Quoted(name_));
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void ResultsFile::Close() {
  if (fd_ < 0) return;
  Flush();
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    throw FatalError::FromErrno(errno, "cannot close results file " + Quoted(name_));
  }
}

}  // namespace vek
