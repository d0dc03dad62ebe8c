/*
 * Picks the per-user folder for the launcher's data from environment variables, with a separate
 * rule for Apple systems, and gives no value when none of them helps.
 */
#include "tervane_core/platform/data_folder.hpp"

namespace tervane_core::platform {

std::optional<std::filesystem::path> default_data_folder(const Environment& environment) {
#if defined(__APPLE__)
  if (auto home = variable(environment, "HOME")) {
    return std::filesystem::path(*home) / "Library/Application Support" / data_folder_name;
  }
  return std::nullopt;
#else
  // The XDG rule ignores a relative XDG_DATA_HOME.
  if (auto data_home = variable(environment, "XDG_DATA_HOME"); data_home && !data_home->empty()) {
    std::filesystem::path folder(*data_home);
    if (folder.is_absolute()) return folder / data_folder_name;
  }
  // Also reached when XDG_DATA_HOME is empty or relative: "data" with HOME "/home/u" gives a
  // folder under "/home/u/.local/share".
  if (auto home = variable(environment, "HOME")) {
    return std::filesystem::path(*home) / ".local/share" / data_folder_name;
  }
  return std::nullopt;
#endif
}

}  // namespace tervane_core::platform
