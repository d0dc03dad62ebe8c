/*
 * Renders a path for messages from its native, unconverted form.
 */
#include "tervane_core/display.hpp"

#include "tervane_text/utf8.hpp"

namespace tervane_core {

std::string display(const std::filesystem::path& path) { return tervane_text::lossy_utf8(path.native()); }

}  // namespace tervane_core
