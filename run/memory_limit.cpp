#include "run/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace vek {

namespace {

/// The kernel's estimate of the memory that can be had without swapping,
/// 0 when it cannot be read.
std::int64_t AvailableWithoutSwapping() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::int64_t kibibytes = 0;
  std::string unit;
  while (meminfo >> key >> kibibytes >> unit) {
    if (key == "MemAvailable:") return kibibytes * 1024;
  }
  return 0;
}

}  // namespace

std::int64_t ProcessMemoryLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    return static_cast<std::int64_t>(limit.rlim_cur);
  }
  // Physical memory that the rest of the system already holds cannot be had
  // without swapping; a list that grew into it would drive the machine into
  // swap or the out-of-memory killer instead of ending with an error.
  if (std::int64_t available = AvailableWithoutSwapping(); available > 0) return available;
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::int64_t>(pages) * pageSize;
}

}  // namespace vek
