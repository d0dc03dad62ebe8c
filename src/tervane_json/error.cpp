/*
 * Builds the error's full sentence once, at construction, adding the position only when the line
 * is not zero.
 */
#include "tervane_json/error.hpp"

#include <utility>

#include "tervane_text/format.hpp"

namespace tervane_json {

JsonError::JsonError(std::string reason, std::size_t line, std::size_t column)
    : reason_(std::move(reason)), line_(line), column_(column) {
  message_ = line_ == 0 ? reason_ : fmt::format("{} at line {} column {}", reason_, line_, column_);
}

}  // namespace tervane_json
