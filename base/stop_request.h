#pragma once
// What the operator or the system asks of a running program through
// signals: a break (Ctrl+C, or the console closing) ends the run at its next
// console operation; a termination request ends it at the next point where
// it can stop with every file whole: a console operation or the start of the
// next tree's drawing. Signal handlers raise the flags; nothing else does.

#include <csignal>

namespace vek {

/// Thrown at a console operation after a break; the run ends with kBreakExitCode.
struct BreakRequested {};
inline constexpr int kBreakExitCode = 255;

/// Thrown where a termination request is honoured; the run ends with
/// kTerminatedExitCode, the code a shell gives a program ended by SIGTERM.
struct TerminationRequested {};
inline constexpr int kTerminatedExitCode = 128 + SIGTERM;

/// The two flags; either may be null (no such source).
struct StopRequest {
  const volatile std::sig_atomic_t* breakFlag = nullptr;
  const volatile std::sig_atomic_t* terminateFlag = nullptr;

  bool Raised() const { return BreakRaised() || TerminationRaised(); }
  bool BreakRaised() const { return breakFlag != nullptr && *breakFlag != 0; }
  bool TerminationRaised() const { return terminateFlag != nullptr && *terminateFlag != 0; }

  /// Throws TerminationRequested once termination has been asked for.
  void CheckTermination() const {
    if (TerminationRaised()) throw TerminationRequested{};
  }
  /// At a console operation both requests are honoured, termination first.
  void CheckAtConsole() const {
    CheckTermination();
    if (BreakRaised()) throw BreakRequested{};
  }
};

}  // namespace vek
