#pragma once
// A fault in what the user gave: the one located error of vek, thrown by the
// network's readers with the file first.

#include <cstdint>
#include <string>
#include <utility>

#include "base/located_error.h"

namespace vek::network {

/// A LocatedError built from the file, the line and the column (0 when not
/// known) and the message; it adds nothing else.
class InputError : public LocatedError {
 public:
  InputError(std::string file, std::int64_t line, std::int64_t column, const std::string& message,
             Fault fault = Fault::kInput)
      : LocatedError(Location{std::move(file), line, column, ""}, message, fault) {}
  /// A reader's fault placed in `file`.
  InputError(const LocatedError& error, const std::string& file)
      : LocatedError(error.InFile(file)) {}
};

}  // namespace vek::network
