// The error of every reading and writing operation of the JSON layer.
//
// `message()` is the reader's sentence ("missing field `id` at line 1 column 2"); callers wrap it
// in their own error ("release JSON error: {}"). A failure found while reading text carries the
// position of the fault (1-based line, 1-based byte column); one found in a value tree or while
// writing has none (line 0).
#pragma once

#include <cstddef>
#include <string>

namespace tervane_json {

class JsonError {
 public:
  JsonError() = default;
  explicit JsonError(std::string reason, std::size_t line = 0, std::size_t column = 0);

  // The full sentence, with " at line {} column {}" when the error has a position.
  const std::string& message() const { return message_; }
  // The sentence without the position.
  const std::string& reason() const { return reason_; }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }
  bool has_position() const { return line_ != 0; }

 private:
  std::string reason_;
  std::string message_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
};

}  // namespace tervane_json
