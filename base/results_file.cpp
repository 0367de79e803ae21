#include "base/results_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "base/fatal_error.h"
#include "base/fd_io.h"
#include "base/text.h"

namespace vek {

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

}  // namespace

ResultsFile::ResultsFile(int directoryFd, std::string name) : name_(std::move(name)) {
  fd_ = OpenAt(directoryFd, name_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666,
               "cannot create results file " + Quoted(name_));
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
  const int error = TryWriteAll(fd_, buffer_, done);
  // What reached the file leaves the buffer, so that the close at the end
  // of a failed run offers only the rest again.
  buffer_.erase(0, done);
  if (error != 0) throw FatalError::FromErrno(error, "cannot write results file " + Quoted(name_));
}

void ResultsFile::Close() {
  if (fd_ < 0) return;
  Flush();
  CloseChecked(std::exchange(fd_, -1), "cannot close results file " + Quoted(name_));
}

}  // namespace vek
