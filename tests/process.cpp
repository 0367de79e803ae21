/*
 * Runs a child program with its standard streams on pipes, and replaces time stamps in text with a
 * fixed mark so that outputs can be compared. RunProcess forks, writes the input, drains both
 * outputs until they close, and only then collects the exit status. MaskStamps works on plain text
 * and shares no state with it.
 */
#include "tests/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "tests/test_support.h"

namespace vek::testing {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, const std::string& input, bool closeInput) {
  int inPipe[2];
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec drops the child's original pipe ends at execv, while the copies made by dup2
  // stay open. Without it the child would hold the write end of its own input and never see end of
  // file.
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // A relative program path is resolved after this change of directory. Failing here gives exit
    // code 126, a failed execv 127.
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (closeInput) {
      ::close(0);
    } else {
      ::dup2(inPipe[0], 0);
    }
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The answers are small: they fit the pipe, so writing them all first
  // cannot block against the child's output.
  std::size_t written = 0;
  while (!closeInput && written < input.size()) {
    ssize_t n = ::write(inPipe[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(inPipe[1]);

  ProcessResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[65536];
  // Both pipes are watched together: a child blocked on a full error pipe would never close its
  // output.
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips negative descriptors.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 9 gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string MaskStamps(const std::string& text) {
  // A stamp runs from "Date = " to the hundredths after "; Time = hh:mm:ss.".
  static const std::string kDate = "Date = ";
  static const std::string kTime = "; Time = ";
  std::string masked;
  std::size_t from = 0;
  for (std::size_t at = text.find(kDate); at != std::string::npos; at = text.find(kDate, from)) {
    std::size_t time = text.find(kTime, at);
    // The 11 covers "hh:mm:ss." and two digits.
    std::size_t end = time == std::string::npos ? std::string::npos : time + kTime.size() + 11;
    // An incomplete stamp, or one broken by a newline, stays as it is; the search resumes just
    // after its "Date = ".
    if (end == std::string::npos || end > text.size() || text.find('\n', at) < end) {
      masked.append(text, from, at + kDate.size() - from);
      from = at + kDate.size();
      continue;
    }
    masked.append(text, from, at - from);
    masked += "<stamp>";
    from = end;
  }
  masked.append(text, from, std::string::npos);
  return masked;
}

std::string ProgramPath(const std::string& name) { return BinaryDir() + "/" + name; }

}  // namespace vek::testing
