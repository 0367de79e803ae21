#include "run/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

#include "run/fatal_error.h"
#include "run/fd_stream.h"

namespace vek {
namespace {

TEST(Console, WritesLinesAndReadsAnswersWithBlanksKept) {
  std::istringstream in("  my file.chr \nsecond\r\nlast without line end");
  std::ostringstream out;
  Console console(in, out, nullptr);
  console.Write("label: ");
  console.WriteLine("text");
  console.WriteLine();
  EXPECT_EQ(console.Ask("Name? "), "  my file.chr ");
  EXPECT_EQ(console.Ask("Again? "), "second");
  EXPECT_EQ(console.Ask("Last? "), "last without line end");
  EXPECT_EQ(out.str(), "label: text\n\nName? Again? Last? ");
  try {
    console.Ask("More? ");
    FAIL() << "end of input must be fatal";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), kConsoleFailure);
  }
}

TEST(Console, RaisedBreakFlagEndsAtTheNextOperation) {
  volatile std::sig_atomic_t flag = 0;
  std::istringstream in("answer\n");
  std::ostringstream out;
  Console console(in, out, &flag);
  console.WriteLine("before");
  flag = 1;
  EXPECT_THROW(console.WriteLine("after"), BreakRequested);
  EXPECT_THROW(console.Ask("Name? "), BreakRequested);
  EXPECT_EQ(out.str(), "before\n");
}

TEST(Console, FailedWriteReportsTheOsError) {
  int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    FdStreamBuf buffer(fd, nullptr);
    std::ostream out(&buffer);
    std::istringstream in;
    Console console(in, out, nullptr);
    try {
      console.WriteLine("x");
      FAIL();
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), ENOSPC);
      EXPECT_EQ(error.Report(), "Runtime error 28: cannot write to console: No space left on device");
    }
  }
  ::close(fd);
}

TEST(Console, FailedWriteWithoutOsErrorHasItsOwnNumber) {
  std::istringstream in;
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  Console console(in, out, nullptr);
  try {
    console.Write("x");
    FAIL();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), kConsoleFailure);
  }
}

volatile std::sig_atomic_t alarmBreak = 0;
extern "C" void RaiseBreak(int) { alarmBreak = 1; }

// A break that arrives while the program waits for an answer interrupts the
// read and ends the run, instead of waiting on.
TEST(Console, BreakWhileWaitingForAnAnswer) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = RaiseBreak;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  alarmBreak = 0;
  itimerval timer{};
  timer.it_value.tv_usec = 50 * 1000;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  {
    FdStreamBuf buffer(fds[0], &alarmBreak);
    std::istream in(&buffer);
    std::ostringstream out;
    Console console(in, out, &alarmBreak);
    EXPECT_THROW(console.Ask("Name? "), BreakRequested);
  }
  ::sigaction(SIGALRM, &previous, nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace vek
