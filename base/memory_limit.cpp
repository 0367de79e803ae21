#include "base/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

/// A limit file's value: a number of bytes, or 0 for "max", an unreadable
/// file and the huge number version 1 shows for no limit.
std::int64_t LimitIn(const std::string& path) {
  std::string text = ReadText(path);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return 0;
  // Version 1 reports "no limit" as the largest page count in bytes.
  constexpr std::int64_t kNoLimitAbove = std::int64_t{1} << 62;
  return value >= kNoLimitAbove ? 0 : value;
}

/// One mounted hierarchy: where it is mounted and which of its groups is
/// its root there.
struct Mount {
  std::string point;
  std::string root;
};

/// The smallest limit in `file` of the group `path` and of the groups above
/// it up to the mount's root, 0 when none is set.
std::int64_t SmallestLimitUp(const Mount& mount, std::string_view path, const std::string& file) {
  // A group outside what the mount shows (another namespace's path) is
  // taken as the mount's root, the group the process sees itself in.
  std::string relative;
  if (mount.root == "/") {
    relative = path;
  } else if (path.starts_with(mount.root) &&
             (path.size() == mount.root.size() || path[mount.root.size()] == '/')) {
    relative = path.substr(mount.root.size());
  }
  while (!relative.empty() && relative.back() == '/') relative.pop_back();
  std::int64_t smallest = 0;
  while (true) {
    std::string limitFile = mount.point;
    limitFile.append(relative).append("/").append(file);
    const std::int64_t limit = LimitIn(limitFile);
    if (limit > 0) smallest = smallest == 0 ? limit : std::min(smallest, limit);
    if (relative.empty()) return smallest;
    relative.erase(relative.rfind('/'));
  }
}

}  // namespace

namespace internal {

std::int64_t ControlGroupMemoryLimit(std::string_view cgroupText, std::string_view mountInfoText,
                                     const std::string& root) {
  // The hierarchies mounted: version 1 with the memory controller, and
  // version 2.
  std::vector<Mount> version1;
  std::vector<Mount> version2;
  for (std::string_view line : Split(mountInfoText, '\n')) {
    const std::vector<std::string_view> fields = Split(line, ' ');
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    const std::string_view type = dash[1];
    const Mount mount{root + std::string(fields[4]), std::string(fields[3])};
    if (type == "cgroup2") {
      version2.push_back(mount);
    } else if (type == "cgroup") {
      const std::vector<std::string_view> options = Split(dash[3], ',');
      if (std::find(options.begin(), options.end(), "memory") != options.end()) {
        version1.push_back(mount);
      }
    }
  }

  // Lines "id:controllers:path"; version 2 has id 0 and no controllers.
  std::int64_t smallest = 0;
  auto take = [&smallest](std::int64_t limit) {
    if (limit > 0) smallest = smallest == 0 ? limit : std::min(smallest, limit);
  };
  for (std::string_view line : Split(cgroupText, '\n')) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (line.substr(0, first) == "0" && controllers.empty()) {
      for (const Mount& mount : version2) take(SmallestLimitUp(mount, path, "memory.max"));
      continue;
    }
    const std::vector<std::string_view> names = Split(controllers, ',');
    if (std::find(names.begin(), names.end(), "memory") != names.end()) {
      for (const Mount& mount : version1) {
        take(SmallestLimitUp(mount, path, "memory.limit_in_bytes"));
      }
    }
  }
  return smallest;
}

}  // namespace internal

std::int64_t ProcessMemoryLimit() {
  std::int64_t smallest = 0;
  auto take = [&smallest](std::int64_t bound) {
    if (bound > 0) smallest = smallest == 0 ? bound : std::min(smallest, bound);
  };
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    take(static_cast<std::int64_t>(limit.rlim_cur));
  }
  // A container's or a service's memory limit binds long before the
  // machine's memory runs out.
  take(internal::ControlGroupMemoryLimit(ReadText("/proc/self/cgroup"),
                                         ReadText("/proc/self/mountinfo"), ""));
  // Physical memory that the rest of the system already holds cannot be had
  // without swapping; a list that grew into it would drive the machine into
  // swap or the out-of-memory killer instead of ending with an error.
  if (std::int64_t available = AvailableWithoutSwapping(); available > 0) {
    take(available);
  } else {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) take(static_cast<std::int64_t>(pages) * pageSize);
  }
  return smallest;
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace vek
