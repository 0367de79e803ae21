#include "network/execution/worker_team.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

namespace vek::network {
namespace {

/// How many workers a job of `team` runs on.
int WorkersThatRan(WorkerTeam& team) {
  std::atomic<int> ran{0};
  team.Run([&ran](int /*worker*/) { ran.fetch_add(1); });
  return ran.load();
}

TEST(WorkerTeamTest, StartsTheThreadsAskedFor) {
  for (int threads : {0, 1, 2, 5}) {
    WorkerTeam team(threads);
    EXPECT_EQ(team.size(), threads < 1 ? 1 : threads);
    EXPECT_EQ(WorkersThatRan(team), team.size());
  }
}

// Threads whose stacks find no address space left are not started: the team
// is smaller and works, instead of ending the process.
TEST(WorkerTeamTest, WorksWithTheThreadsTheSystemGives) {
#if defined(__SANITIZE_ADDRESS__) || defined(VEK_SANITIZED)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // What the process holds now and 64 MiB more: room for a few stacks of
    // 8 MiB, not for 200.
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = 0;
    while (status >> key && key != "VmSize:") status.ignore(1 << 20, '\n');
    status >> kib;
    const auto limit = static_cast<rlim_t>((kib + 64L * 1024) * 1024);
    rlimit space{limit, limit};
    if (kib == 0 || ::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(100);
    int code = 0;
    {
      WorkerTeam team(200);
      if (team.size() < 1 || team.size() >= 200) code = 1;
      if (WorkersThatRan(team) != team.size()) code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace vek::network
