#include "base/located_error.h"

#include <utility>

#include "base/text.h"

namespace vek {

LocatedError::LocatedError(const std::string& message, std::int64_t line, std::int64_t column,
                           std::string sequence)
    : LocatedError(Location{"", line, column, std::move(sequence)}, message) {}

LocatedError::LocatedError(Location where, const std::string& message, Fault fault)
    : std::runtime_error(message), where_(std::move(where)), fault_(fault) {}

LocatedError LocatedError::InFile(const std::string& file) const {
  LocatedError placed = *this;
  if (placed.where_.file.empty() && placed.fault_ != Fault::kFailure) placed.where_.file = file;
  return placed;
}

std::string Described(const LocatedError& error) {
  const Location& where = error.where();
  std::string text = where.file;
  if (where.line > 0 && !text.empty()) {
    text += ":" + std::to_string(where.line);
    if (where.column > 0) text += ":" + std::to_string(where.column);
  } else if (where.line > 0) {
    text = "line " + std::to_string(where.line);
    if (where.column > 0) text += ", column " + std::to_string(where.column);
  }
  if (!text.empty()) text += ": ";
  if (!where.sequence.empty()) text += "sequence " + Quoted(where.sequence) + ": ";
  return text + error.what();
}

}  // namespace vek
