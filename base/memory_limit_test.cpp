#include "base/memory_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace vek {
namespace {

using test::ScratchDir;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;
// What version 1 shows for a group without a limit.
const std::string kV1NoLimit = "9223372036854771712\n";

const std::string kV1Mount =
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
const std::string kV2Mount =
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
const std::string kOtherMounts =
    "23 1 8:1 / / rw,relatime - ext4 /dev/vda rw\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

struct LimitCase {
  std::string label;
  std::string cgroup;                                      // /proc/self/cgroup
  std::string mountInfo;                                   // /proc/self/mountinfo
  std::vector<std::pair<std::string, std::string>> files;  // below the scratch root
  std::int64_t expected;
};

TEST(ControlGroupMemoryLimitTest, TakesTheSmallestLimitOfTheGroupAndTheGroupsAboveIt) {
  const std::vector<LimitCase> cases = {
      {"version 1, the limit on a group above",
       "9:name=systemd:/\n4:memory:/jobs/one\n3:cpu:/\n0::/\n",
       kOtherMounts + kV1Mount,
       {{"sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", kV1NoLimit},
        {"sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1NoLimit}},
       2 * kGiB},
      {"version 1, the smaller of two levels",
       "4:memory:/jobs/one\n",
       kV1Mount,
       {{"sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "1073741824\n"},
        {"sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "2147483648\n"}},
       kGiB},
      {"version 1, memory among other controllers",
       "5:cpu,memory:/a\n",
       "36 32 0:33 / /cg rw - cgroup cgroup rw,cpu,memory\n",
       {{"cg/a/memory.limit_in_bytes", "3221225472"}},
       3 * kGiB},
      {"version 1, no limit anywhere",
       "4:memory:/jobs/one\n",
       kV1Mount,
       {{"sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", kV1NoLimit},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1NoLimit}},
       0},
      {"version 2, max below a limit",
       "0::/service/task\n",
       kV2Mount,
       {{"sys/fs/cgroup/unified/service/task/memory.max", "max\n"},
        {"sys/fs/cgroup/unified/service/memory.max", "536870912\n"}},
       kGiB / 2},
      {"version 2, max everywhere",
       "0::/service\n",
       kV2Mount,
       {{"sys/fs/cgroup/unified/service/memory.max", "max\n"}},
       0},
      {"both versions: the smaller",
       "4:memory:/a\n0::/b\n",
       kV1Mount + kV2Mount,
       {{"sys/fs/cgroup/memory/a/memory.limit_in_bytes", "4294967296\n"},
        {"sys/fs/cgroup/unified/b/memory.max", "3221225472\n"}},
       3 * kGiB},
      // Inside a container the mount shows the container's own group as its
      // root; the path in /proc/self/cgroup may lie outside it.
      {"a mount of a group below the hierarchy's root",
       "0::/containers/c1\n",
       "50 40 0:39 /containers/c1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
       {{"sys/fs/cgroup/memory.max", "268435456\n"}},
       kGiB / 4},
      {"a path outside what the mount shows",
       "0::/elsewhere\n",
       "50 40 0:39 /containers/c1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
       {{"sys/fs/cgroup/memory.max", "268435456\n"}},
       kGiB / 4},
      {"no memory hierarchy mounted",
       "4:memory:/a\n0::/\n",
       kOtherMounts,
       {{"sys/fs/cgroup/memory/a/memory.limit_in_bytes", "1073741824\n"}},
       0},
      {"unreadable values and broken lines",
       "garbage\n4:memory\n4:memory:/a\n",
       kV1Mount + "short line\n- - -\n",
       {{"sys/fs/cgroup/memory/a/memory.limit_in_bytes", "12ab\n"}},
       0},
      {"no files at all", "", "", {}, 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    for (const auto& [name, text] : c.files) {
      std::filesystem::create_directories(std::filesystem::path(dir.PathOf(name)).parent_path());
      dir.Write(name, text);
    }
    EXPECT_EQ(internal::ControlGroupMemoryLimit(c.cgroup, c.mountInfo, dir.path()), c.expected);
  }
}

// The address-space limit is one of the bounds: set in a child, the bound
// is at most that limit; without it the bound is still set (the available
// memory at least).
TEST(ProcessMemoryLimitTest, IsAtMostTheAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(VEK_SANITIZED)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  EXPECT_GT(ProcessMemoryLimit(), 0);
  const std::int64_t limit = 3 * kGiB;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit space{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(2);
    const std::int64_t bound = ProcessMemoryLimit();
    ::_exit(bound > 0 && bound <= limit ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace vek
