#include "tervane_ui/schematic_studio/versions.hpp"

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::schematic_studio::versions {

std::string version_name(std::span<const std::pair<std::string, std::uint32_t>> known, std::int32_t data_version) {
  for (const auto& [name, number] : known) {
    if (static_cast<std::int32_t>(number) == data_version) return name;
  }
  return i18n::current_loader().format("studio-convert-data-version", {{"version", std::int64_t{data_version}}});
}

}  // namespace tervane_ui::schematic_studio::versions
