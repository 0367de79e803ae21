#pragma once
// Stream buffers over the process's console descriptors. They remember the OS
// error of a failed read or write so that the console can report it, and they
// give up a read that a signal interrupts once the break flag is raised.

#include <csignal>
#include <streambuf>

namespace vek {

class FdStreamBuf : public std::streambuf {
 public:
  /// `breakFlag` may be null.
  FdStreamBuf(int fd, const volatile std::sig_atomic_t* breakFlag);
  FdStreamBuf(const FdStreamBuf&) = delete;
  FdStreamBuf& operator=(const FdStreamBuf&) = delete;
  ~FdStreamBuf() override;

  /// The OS error of the last failed operation, 0 when it failed without one
  /// (end of input).
  int lastError() const { return lastError_; }

 protected:
  int_type underflow() override;
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool WriteAll(const char* data, std::size_t size);

  int fd_;
  const volatile std::sig_atomic_t* breakFlag_;
  int lastError_ = 0;
  char in_[4096];
  char out_[4096];
};

}  // namespace vek
