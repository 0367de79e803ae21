#include "base/console.h"

#include "base/console_device.h"
#include "base/fatal_error.h"

namespace vek {

Console::Console(ConsoleDevice& device, const StopRequest& stop) : device_(device), stop_(stop) {}

void Console::Fail(int error, std::string_view operation) const {
  // A read or write that a break or a termination request interrupted is
  // that request, not a failure.
  stop_.CheckAtConsole();
  if (error > 0) throw FatalError::FromErrno(error, operation);
  throw FatalError(kConsoleFailure, std::string(operation) + ": end of input");
}

void Console::Write(std::string_view text) {
  stop_.CheckAtConsole();
  if (const int error = device_.Write(text); error != 0) Fail(error, "cannot write to console");
}

void Console::WriteLine(std::string_view text) {
  stop_.CheckAtConsole();
  std::string line;
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';
  if (const int error = device_.Write(line); error != 0) Fail(error, "cannot write to console");
}

std::string Console::Ask(std::string_view prompt) {
  Write(prompt);
  stop_.CheckAtConsole();
  std::string answer;
  if (const int error = device_.ReadLine(answer); error != 0) {
    Fail(error, "cannot read answer from console");
  }
  stop_.CheckAtConsole();
  // A console whose lines end in CR LF leaves the CR behind; it is part of
  // the line end, not of the answer.
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (!device_.ShowsAnswers()) WriteLine(answer);
  return answer;
}

}  // namespace vek
