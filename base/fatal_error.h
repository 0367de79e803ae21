#pragma once
// The one way a run ends on a failure it cannot recover from: a failed file or
// console operation, an index out of range, memory running out. Thrown where
// the failure is detected and caught only where a program decides how it
// ends, which reports it and returns its number as the exit code.

#include <stdexcept>
#include <string>
#include <string_view>

namespace vek {

/// Error numbers of the program's own; failed system calls use the OS error
/// number instead (1 .. 133 on Linux). All lie between 1 and 254.
inline constexpr int kConsoleFailure = 150;   ///< console read/write failed without an OS error
inline constexpr int kIndexOutOfRange = 201;  ///< a table index outside its bounds
inline constexpr int kMemoryExhausted = 203;  ///< no memory for a tree node

/// A fatal error: its number and what failed.
class FatalError : public std::runtime_error {
 public:
  FatalError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}

  /// For a failed system call: `operation`, then ": " and the OS's text for `osError`.
  static FatalError FromErrno(int osError, std::string_view operation);

  int number() const { return number_; }

  /// "Runtime error N: what" — the report line written to the error stream.
  std::string Report() const;

 private:
  int number_;
};

/// Throws kIndexOutOfRange for an index outside low .. high of `table`.
[[noreturn]] void ThrowIndexOutOfRange(long index, long low, long high, std::string_view table);

/// Throws kIndexOutOfRange unless low <= index <= high. Inline: every table
/// access goes through it, the drawing grid's cell by cell.
inline void CheckIndex(long index, long low, long high, std::string_view table) {
  if (index < low || index > high) [[unlikely]] {
    ThrowIndexOutOfRange(index, low, high, table);
  }
}

/// Throws kMemoryExhausted naming what could not be obtained.
[[noreturn]] void ThrowMemoryExhausted(std::string_view what);

}  // namespace vek
