#pragma once
// The device behind the operator's console: text out, answer lines in. Each
// implementation reports its own error numbers; the Console decides what a
// failure means.

#include <string>
#include <string_view>

#include "base/stop_request.h"

namespace vek {

/// ReadLine's answer when the input ended before any byte of a line.
inline constexpr int kEndOfInput = -1;

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  /// Writes all of `text`. Returns 0, or the system's error number.
  virtual int Write(std::string_view text) = 0;
  /// Reads one line into `line`, without its line feed; a last line without
  /// one still is a line. Returns 0, kEndOfInput, or the system's error number.
  virtual int ReadLine(std::string& line) = 0;
  /// Whether the operator sees an answer as it is typed (a terminal echoes
  /// it); otherwise the console writes it.
  virtual bool ShowsAnswers() const = 0;
};

/// A console on two file descriptors. A read that a signal interrupts is
/// given up (EINTR) once a stop is requested, so that a break typed while
/// the program waits for an answer ends the wait. Answers are shown when the
/// input is a terminal.
class FdConsoleDevice : public ConsoleDevice {
 public:
  /// `inFd` may be -1 for an output-only device.
  FdConsoleDevice(int inFd, int outFd, const StopRequest& stop);

  int Write(std::string_view text) override;
  int ReadLine(std::string& line) override;
  bool ShowsAnswers() const override { return inputIsTerminal_; }

 private:
  int inFd_;
  int outFd_;
  StopRequest stop_;
  bool inputIsTerminal_;
  std::string pending_;  ///< bytes read past the last line handed out
  bool atEnd_ = false;
};

/// A console in memory, for tests: answers come from `input`, what is
/// written collects in `output`. By default it behaves as a terminal, which
/// shows the answers itself; setting `showsAnswers` to false makes it a pipe.
/// Setting `writeError` makes every write fail with that number.
class MemoryConsoleDevice : public ConsoleDevice {
 public:
  explicit MemoryConsoleDevice(std::string input = {}) : input_(std::move(input)) {}

  int Write(std::string_view text) override;
  int ReadLine(std::string& line) override;
  bool ShowsAnswers() const override { return showsAnswers; }

  const std::string& output() const { return output_; }
  /// The answers not read yet.
  std::string_view unread() const {
    return std::string_view(input_).substr(next_ <= input_.size() ? next_ : input_.size());
  }
  int writeError = 0;
  bool showsAnswers = true;

 private:
  std::string input_;
  std::size_t next_ = 0;
  std::string output_;
};

}  // namespace vek
