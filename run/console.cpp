#include "run/console.h"

#include "run/fatal_error.h"
#include "run/fd_stream.h"

namespace vek {

Console::Console(std::istream& input, std::ostream& output,
                 const volatile std::sig_atomic_t* breakFlag)
    : input_(input), output_(output), breakFlag_(breakFlag) {}

void Console::CheckBreak() const {
  if (breakFlag_ != nullptr && *breakFlag_ != 0) throw BreakRequested{};
}

void Console::Fail(std::ios& stream, std::string_view operation) const {
  // A read or write that a break interrupted is the break, not a failure.
  CheckBreak();
  int osError = 0;
  if (auto* buffer = dynamic_cast<FdStreamBuf*>(stream.rdbuf())) osError = buffer->lastError();
  if (osError != 0) throw FatalError::FromErrno(osError, operation);
  throw FatalError(kConsoleFailure, std::string(operation) + ": end of input");
}

void Console::Write(std::string_view text) {
  CheckBreak();
  output_.write(text.data(), static_cast<std::streamsize>(text.size()));
  output_.flush();
  if (!output_) Fail(output_, "cannot write to console");
}

void Console::WriteLine(std::string_view text) {
  CheckBreak();
  output_.write(text.data(), static_cast<std::streamsize>(text.size()));
  output_.put('\n');
  output_.flush();
  if (!output_) Fail(output_, "cannot write to console");
}

std::string Console::Ask(std::string_view prompt) {
  Write(prompt);
  CheckBreak();
  std::string answer;
  // A last line without its line end still is an answer; only a read that
  // yields nothing at all fails.
  if (!std::getline(input_, answer)) Fail(input_, "cannot read answer from console");
  CheckBreak();
  // A console whose lines end in CR LF leaves the CR behind; it is part of
  // the line end, not of the answer.
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

}  // namespace vek
