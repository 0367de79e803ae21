#include "base/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "base/console_device.h"
#include "base/fatal_error.h"

namespace vek {
namespace {

TEST(ConsoleTest, WritesLinesAndReadsAnswersWithBlanksKept) {
  MemoryConsoleDevice device("  my file.chr \nsecond\r\nlast without line end");
  Console console(device, {});
  console.Write("label: ");
  console.WriteLine("text");
  console.WriteLine();
  EXPECT_EQ(console.Ask("Name? "), "  my file.chr ");
  EXPECT_EQ(console.Ask("Again? "), "second");
  EXPECT_EQ(console.Ask("Last? "), "last without line end");
  EXPECT_EQ(device.output(), "label: text\n\nName? Again? Last? ");
  try {
    console.Ask("More? ");
    FAIL() << "end of input must be fatal";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), kConsoleFailure);
    EXPECT_EQ(error.Report(), "Runtime error 150: cannot read answer from console: end of input");
  }
}

TEST(ConsoleTest, RaisedBreakFlagEndsAtTheNextOperation) {
  volatile std::sig_atomic_t flag = 0;
  MemoryConsoleDevice device("answer\n");
  Console console(device, StopRequest{&flag});
  console.WriteLine("before");
  flag = 1;
  EXPECT_THROW(console.WriteLine("after"), BreakRequested);
  EXPECT_THROW(console.Ask("Name? "), BreakRequested);
  EXPECT_EQ(device.output(), "before\n");
}

TEST(ConsoleTest, FailedWritesReportTheDevicesErrorNumber) {
  int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FdConsoleDevice full(-1, fd, {});
  MemoryConsoleDevice broken;
  broken.writeError = EPIPE;
  struct Case {
    ConsoleDevice& device;
    std::string report;
  } cases[] = {
      {full, "Runtime error 28: cannot write to console: No space left on device"},
      {broken, "Runtime error 32: cannot write to console: Broken pipe"},
  };
  for (const Case& c : cases) {
    Console console(c.device, {});
    try {
      console.WriteLine("x");
      FAIL() << c.report;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.Report(), c.report);
    }
  }
  ::close(fd);
}

TEST(FdConsoleDeviceTest, ReadsLinesAcrossReadsAndAClosedInput) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "one\ntw", 6), 6);
  ASSERT_EQ(::write(fds[1], "o\nlast", 6), 6);
  ::close(fds[1]);
  FdConsoleDevice device(fds[0], -1, {});
  std::string line;
  for (const char* expected : {"one", "two", "last"}) {
    ASSERT_EQ(device.ReadLine(line), 0);
    EXPECT_EQ(line, expected);
  }
  EXPECT_EQ(device.ReadLine(line), kEndOfInput);
  ::close(fds[0]);

  FdConsoleDevice closed(::open("/dev/null", O_WRONLY | O_CLOEXEC), -1, {});
  EXPECT_EQ(closed.ReadLine(line), EBADF);
}

volatile std::sig_atomic_t alarmBreak = 0;
extern "C" void RaiseBreak(int) { alarmBreak = 1; }

// A break that arrives while the program waits for an answer interrupts the
// read and ends the run, instead of waiting on.
TEST(ConsoleTest, BreakWhileWaitingForAnAnswer) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = RaiseBreak;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  alarmBreak = 0;
  itimerval timer{};
  timer.it_value.tv_usec = 50000;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  {
    FdConsoleDevice device(fds[0], -1, StopRequest{&alarmBreak});
    Console console(device, StopRequest{&alarmBreak});
    EXPECT_THROW(console.Ask(""), BreakRequested);
  }
  ::sigaction(SIGALRM, &previous, nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

// A terminal that hangs up fails the next write with EIO before its SIGHUP
// has come: the write waits for that break and ends as the break it is. A
// write that no break follows is the failure it was.
TEST(ConsoleTest, AHungUpTerminalIsABreakWhenItsSignalComesLate) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ::close(master);  // the console closes; no signal reaches this process
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = RaiseBreak;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  {
    alarmBreak = 0;
    itimerval timer{};
    timer.it_value.tv_usec = 50000;  // the break a moment after the failed write
    ::setitimer(ITIMER_REAL, &timer, nullptr);
    FdConsoleDevice device(-1, terminal, StopRequest{&alarmBreak});
    Console console(device, StopRequest{&alarmBreak});
    EXPECT_THROW(console.WriteLine("Ended at: ..."), BreakRequested);
  }
  {
    alarmBreak = 0;
    FdConsoleDevice device(-1, terminal, StopRequest{&alarmBreak});
    Console console(device, StopRequest{&alarmBreak});
    try {
      console.WriteLine("Ended at: ...");
      ADD_FAILURE() << "the write succeeded";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), EIO);
    }
  }
  ::sigaction(SIGALRM, &previous, nullptr);
  ::close(terminal);
}

}  // namespace
}  // namespace vek
