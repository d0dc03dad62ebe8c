/*
 * Builds the text of a failed file operation, where a detail that is not empty replaces the code's
 * message.
 */
#include "tervane_io/error.hpp"

#include <cerrno>

namespace tervane_io {

std::string Error::reason() const { return detail.empty() ? code.message() : detail; }

std::string Error::message() const { return "failed to " + operation + " " + path.string() + ": " + reason(); }

// Call it straight after the failure, before another call can overwrite errno.
std::error_code last_error() noexcept { return {errno, std::generic_category()}; }

}  // namespace tervane_io
