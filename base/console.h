#pragma once
// The operator's console: prompts and messages out, answer lines in. Every
// operation is checked; a failure is fatal. A break or a termination request
// ends the run at the next console operation, also while the program waits
// for an answer. Where the device does not show what is typed (answers from
// a pipe or a file), the console writes each answer after its prompt, so
// that the transcript reads as on a terminal.

#include <string>
#include <string_view>

#include "base/stop_request.h"

namespace vek {

class ConsoleDevice;

class Console {
 public:
  Console(ConsoleDevice& device, const StopRequest& stop);

  /// Writes text without a line end.
  void Write(std::string_view text);
  /// Writes text and the console's line end.
  void WriteLine(std::string_view text = {});
  /// Writes the prompt and reads one answer line: up to its line end, blanks
  /// kept, the line end dropped. End of input is fatal.
  std::string Ask(std::string_view prompt);

 private:
  [[noreturn]] void Fail(int error, std::string_view operation) const;

  ConsoleDevice& device_;
  StopRequest stop_;
};

}  // namespace vek
