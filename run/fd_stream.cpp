#include "run/fd_stream.h"

#include <unistd.h>

#include <cerrno>

namespace vek {

FdStreamBuf::FdStreamBuf(int fd, const volatile std::sig_atomic_t* breakFlag)
    : fd_(fd), breakFlag_(breakFlag) {
  setg(in_, in_, in_);
  setp(out_, out_ + sizeof out_);
}

// Named outright: in the destructor only this class's flush can run anyway.
FdStreamBuf::~FdStreamBuf() { FdStreamBuf::sync(); }

FdStreamBuf::int_type FdStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    ssize_t n = ::read(fd_, in_, sizeof in_);
    if (n > 0) {
      setg(in_, in_, in_ + n);
      return traits_type::to_int_type(*gptr());
    }
    if (n == 0) {
      lastError_ = 0;
      return traits_type::eof();
    }
    if (errno == EINTR && !(breakFlag_ != nullptr && *breakFlag_ != 0)) continue;
    lastError_ = errno;
    return traits_type::eof();
  }
}

bool FdStreamBuf::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type ch) {
  if (!WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
    setp(out_, out_ + sizeof out_);
    return traits_type::eof();
  }
  setp(out_, out_ + sizeof out_);
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int FdStreamBuf::sync() {
  bool ok = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(out_, out_ + sizeof out_);
  return ok ? 0 : -1;
}

}  // namespace vek
