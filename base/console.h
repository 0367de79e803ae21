#pragma once
// The operator's console: prompts and messages out, answer lines in. Every
// operation is checked; a failure is fatal. A break typed at the console (a
// raised break flag) ends the run at the next console operation, also while
// the program waits for an answer.

#include <csignal>
#include <string>
#include <string_view>

namespace vek {

class ConsoleDevice;

/// Thrown by the console when the operator has asked for a break; the run
/// ends with kBreakExitCode.
struct BreakRequested {};

inline constexpr int kBreakExitCode = 255;

class Console {
 public:
  /// `breakFlag` may be null (no break source).
  Console(ConsoleDevice& device, const volatile std::sig_atomic_t* breakFlag);

  /// Writes text without a line end.
  void Write(std::string_view text);
  /// Writes text and the console's line end.
  void WriteLine(std::string_view text = {});
  /// Writes the prompt and reads one answer line: up to its line end, blanks
  /// kept, the line end dropped. End of input is fatal.
  std::string Ask(std::string_view prompt);

 private:
  void CheckBreak() const;
  [[noreturn]] void Fail(int error, std::string_view operation) const;

  ConsoleDevice& device_;
  const volatile std::sig_atomic_t* breakFlag_;
};

}  // namespace vek
