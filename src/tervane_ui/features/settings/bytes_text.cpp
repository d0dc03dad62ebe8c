/*
 * Picks the largest unit from B to GB that the count reaches and writes the count in it.
 */
#include "tervane_ui/features/settings/bytes_text.hpp"

#include <fmt/format.h>

namespace tervane_ui::features::settings {

std::string bytes_text(std::uint64_t bytes) {
  constexpr std::uint64_t kb = 1024;
  constexpr std::uint64_t mb = kb * 1024;
  constexpr std::uint64_t gb = mb * 1024;
  const auto in = [bytes](std::uint64_t unit) { return static_cast<double>(bytes) / static_cast<double>(unit); };
  if (bytes < kb) return fmt::format("{} B", bytes);
  // Rounds to a whole number: 1536 bytes is 1.5 units, written "2 KB".
  if (bytes < mb) return fmt::format("{:.0f} KB", in(kb));
  if (bytes < gb) return fmt::format("{:.0f} MB", in(mb));
  return fmt::format("{:.1f} GB", in(gb));
}

}  // namespace tervane_ui::features::settings
