#pragma once
// A subcommand of vek: its options live on a CLI11 subcommand, its work in
// a function run once the command line has been parsed. Every fault the
// work meets is thrown as a LocatedError carrying its kind, and RunVek alone
// turns it into the message and the exit status.

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/located_error.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vek::network {
class LinkExchange;
}  // namespace vek::network

namespace vek::cli {

/// Exit statuses of vek.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;
/// The memory ran out (std::bad_alloc, or a length beyond what can be had).
inline constexpr int kExitOutOfMemory = 3;
/// A failure of vek itself, none of the above.
inline constexpr int kExitFailure = 4;

/// The standard streams a command writes to, and the other processes of an
/// MPI job (null when there are none).
struct Streams {
  std::ostream& out;
  std::ostream& err;
  network::LinkExchange* exchange = nullptr;
};

struct Command {
  CLI::App* app = nullptr;  ///< the subcommand, owned by the main App
  /// Runs the command after parsing. Every fault is thrown (a LocatedError)
  /// and told by RunVek.
  std::function<void(Streams&)> run;
};

/// Every misuse of a command line that its parser cannot see, found before
/// any input is read: a usage fault whose what() is the first; RunVek tells
/// each on a line of its own.
class Misuses : public LocatedError {
 public:
  /// `messages` holds at least one.
  explicit Misuses(std::vector<std::string> messages)
      : LocatedError(Location{}, messages.at(0), Fault::kUsage), messages_(std::move(messages)) {}
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

/// Throws Misuses when `messages` holds any.
inline void ThrowMisuses(std::vector<std::string> messages) {
  if (!messages.empty()) throw Misuses(std::move(messages));
}

}  // namespace vek::cli
