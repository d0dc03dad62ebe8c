// A byte count as the settings page writes it: "1023 B", "1 KB", "2 MB" (no decimals below a
// gigabyte), "1.5 GB". Units of 1024.
#pragma once

#include <cstdint>
#include <string>

namespace tervane_ui::features::settings {

std::string bytes_text(std::uint64_t bytes);

}  // namespace tervane_ui::features::settings
