#include "base/whole_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "base/memory_limit.h"

namespace vek {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

/// The descriptor, closed whatever way the reading ends.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string SizeProblem(std::size_t maxBytes) {
  return "larger than the " + std::to_string(maxBytes) + " bytes that can be read";
}

/// The file's bytes up to `maxBytes`; past them a FileReadError with
/// `tooLarge` as its reason and `number` as its error number.
std::string ReadBounded(const std::string& path, std::size_t maxBytes, const std::string& tooLarge,
                        int number);

/// The descriptor of `path`, opened to read; a FileReadError when it cannot be.
int OpenToRead(const std::string& path);

/// ReadBounded's reading of the open file `fd`.
std::string ReadOpen(int fd, const std::string& path, std::size_t maxBytes,
                     const std::string& tooLarge, int number);

/// ReadInputFile's bound and the reason it gives past it.
std::string InputTooLarge(std::size_t bound) {
  return SizeProblem(bound) + " (a quarter of the memory this process may use)";
}

}  // namespace

FileReadError::FileReadError(std::string path, const std::string& operation, std::string reason,
                             int number)
    : LocatedError(Location{std::move(path), 0, 0, ""}, operation + ": " + reason,
                   number == ENOMEM ? Fault::kMemory : Fault::kInput),
      reason_(std::move(reason)),
      number_(number) {}

std::string ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  return ReadBounded(path, maxBytes, SizeProblem(maxBytes), EFBIG);
}

std::string ReadSmallFile(const std::string& path) {
  return ReadBounded(path, kSmallFileBytes,
                     "larger than the " + std::to_string(kSmallFileBytes >> 20) +
                         " MiB that a colour, traits or names file may have",
                     EFBIG);
}

std::size_t InputReadBound() {
  const std::int64_t memory = ProcessMemoryLimit();
  return memory > 0 ? static_cast<std::size_t>(memory / 4) : kAnyFileSize;
}

std::string ReadInputFile(const std::string& path) {
  const std::size_t bound = InputReadBound();
  return ReadBounded(path, bound, InputTooLarge(bound), ENOMEM);
}

InputText::InputText(const std::string& path) {
  const std::size_t bound = InputReadBound();
  const OpenFile file(OpenToRead(path));
  struct stat status {};
  if (::fstat(file.fd(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > bound) throw FileReadError(path, "cannot read", InputTooLarge(bound), ENOMEM);
    void* mapping =
        ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (mapping != MAP_FAILED) {
      mapping_ = mapping;
      mappedBytes_ = static_cast<std::size_t>(size);
      try {
        guard_.emplace(mapping_, mappedBytes_, path);
      } catch (...) {
        ::munmap(mapping_, mappedBytes_);
        throw;
      }
      // Read ahead far: the readers go from the first byte to the last.
      ::madvise(mapping_, mappedBytes_, MADV_SEQUENTIAL);
      text_ = std::string_view(static_cast<const char*>(mapping_), mappedBytes_);
      return;
    }
    // A file system that maps nothing: the file is read.
  }
  bytes_ = ReadOpen(file.fd(), path, bound, InputTooLarge(bound), ENOMEM);
  text_ = bytes_;
}

InputText::~InputText() {
  if (mapping_ != nullptr) ::munmap(mapping_, mappedBytes_);
}

void InputText::Release(std::size_t end) const {
  if (mapping_ == nullptr) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t whole = std::min(end, mappedBytes_) / page * page;
  // Advice, not a request that can fail the reading: the pages stay when
  // it is not taken.
  if (whole > 0) ::madvise(mapping_, whole, MADV_DONTNEED);
}

TextPass::TextPass(const InputText& input, std::size_t step)
    : input_(input.mapped() ? &input : nullptr), step_(std::max<std::size_t>(step, 1)) {
  if (input_ != nullptr) next_ = reinterpret_cast<std::uintptr_t>(input.text().data()) + step_;
}

void TextPass::LetGo(const char* at) {
  if (input_ == nullptr) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(input_->text().data());
  const auto place = reinterpret_cast<std::uintptr_t>(at);
  if (place < begin) return;
  input_->Release(place - begin);
  next_ = place + step_;
}

namespace {

std::string ReadBounded(const std::string& path, std::size_t maxBytes, const std::string& tooLarge,
                        int number) {
  const OpenFile file(OpenToRead(path));
  return ReadOpen(file.fd(), path, maxBytes, tooLarge, number);
}

int OpenToRead(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    throw FileReadError(path, "cannot open", std::strerror(error), error);
  }
  return fd;
}

std::string ReadOpen(int fd, const std::string& path, std::size_t maxBytes,
                     const std::string& tooLarge, int number) {
  std::string bytes;
  try {
    // A regular file's size is known before the first byte: one that is too
    // large is refused at once, and the rest is read into place.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      const auto size = static_cast<std::uintmax_t>(status.st_size);
      if (size > maxBytes) throw FileReadError(path, "cannot read", tooLarge, number);
      bytes.reserve(static_cast<std::size_t>(size));
    }
    const auto block = std::make_unique<char[]>(kBlock);
    for (;;) {
      const ssize_t count = ::read(fd, block.get(), kBlock);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        const int error = errno;
        throw FileReadError(path, "cannot read", std::strerror(error), error);
      }
      if (count == 0) break;
      if (static_cast<std::size_t>(count) > maxBytes - bytes.size()) {
        throw FileReadError(path, "cannot read", tooLarge, number);
      }
      bytes.append(block.get(), static_cast<std::size_t>(count));
    }
  } catch (const std::bad_alloc&) {
    throw FileReadError(path, "cannot read", "does not fit in memory", ENOMEM);
  } catch (const std::length_error&) {
    throw FileReadError(path, "cannot read", "does not fit in memory", ENOMEM);
  }
  return bytes;
}

}  // namespace

}  // namespace vek
