#pragma once
// Turns an error and its chain of causes into one line, without repeating a cause whose text an
// outer error already prints.
//
//   error_text::with_causes({"error sending request", "connection refused"})
//   // "error sending request: connection refused"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tervane_transfer::error_text {

// `chain` is the error's own text followed by its causes, outermost first. Empty causes and
// causes already contained in the text built so far are skipped.
std::string with_causes(std::span<const std::string_view> chain);
std::string with_causes(std::initializer_list<std::string_view> chain);

}  // namespace tervane_transfer::error_text
