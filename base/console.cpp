#include "base/console.h"

#include "base/console_device.h"
#include "base/fatal_error.h"

namespace vek {

Console::Console(ConsoleDevice& device, const volatile std::sig_atomic_t* breakFlag)
    : device_(device), breakFlag_(breakFlag) {}

void Console::CheckBreak() const {
  if (breakFlag_ != nullptr && *breakFlag_ != 0) throw BreakRequested{};
}

void Console::Fail(int error, std::string_view operation) const {
  // A read or write that a break interrupted is the break, not a failure.
  CheckBreak();
  if (error > 0) throw FatalError::FromErrno(error, operation);
  throw FatalError(kConsoleFailure, std::string(operation) + ": end of input");
}

void Console::Write(std::string_view text) {
  CheckBreak();
  if (const int error = device_.Write(text); error != 0) Fail(error, "cannot write to console");
}

void Console::WriteLine(std::string_view text) {
  CheckBreak();
  std::string line;
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';
  if (const int error = device_.Write(line); error != 0) Fail(error, "cannot write to console");
}

std::string Console::Ask(std::string_view prompt) {
  Write(prompt);
  CheckBreak();
  std::string answer;
  if (const int error = device_.ReadLine(answer); error != 0) {
    Fail(error, "cannot read answer from console");
  }
  CheckBreak();
  // A console whose lines end in CR LF leaves the CR behind; it is part of
  // the line end, not of the answer.
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

}  // namespace vek
