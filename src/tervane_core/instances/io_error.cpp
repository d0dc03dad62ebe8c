/*
 * Both factories compose the whole sentence up front, so message() only hands back stored text.
 */
#include "tervane_core/instances/io_error.hpp"

#include <fmt/format.h>

#include "tervane_core/display.hpp"

namespace tervane_core::instances {

IoError IoError::at(const std::filesystem::path& path, std::error_code code) {
  return IoError(code, fmt::format("{}: {}", display(path), code.message()));
}

// The text is kept as given; the system's wording for invalid_argument is not added.
IoError IoError::invalid_input(std::string text) {
  return IoError(std::make_error_code(std::errc::invalid_argument), std::move(text));
}

}  // namespace tervane_core::instances
