#include "network/input_error.h"

#include <utility>

namespace vek::network {

namespace {

std::string Located(const std::string& file, std::int64_t line, std::int64_t column,
                    const std::string& message) {
  std::string text = file;
  if (line > 0) {
    text.append(":").append(std::to_string(line));
    if (column > 0) text.append(":").append(std::to_string(column));
  }
  if (text.empty()) return message;
  text.append(": ").append(message);
  return text;
}

}  // namespace

InputError::InputError(std::string file, std::int64_t line, std::int64_t column,
                       const std::string& message)
    : std::runtime_error(Located(file, line, column, message)),
      file_(std::move(file)),
      line_(line),
      column_(column) {}

}  // namespace vek::network
