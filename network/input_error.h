#pragma once
// A fault in what the user gave: a file, and where in it, when known.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vek::network {

/// Thrown for bad input; what() reads "FILE:LINE:COLUMN: MESSAGE" with the
/// parts that are known (line and column 0 when not).
class InputError : public std::runtime_error {
 public:
  InputError(std::string file, std::int64_t line, std::int64_t column, const std::string& message);

  const std::string& file() const { return file_; }
  std::int64_t line() const { return line_; }
  std::int64_t column() const { return column_; }

 private:
  std::string file_;
  std::int64_t line_;
  std::int64_t column_;
};

}  // namespace vek::network
