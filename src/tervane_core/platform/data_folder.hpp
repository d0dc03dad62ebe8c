// The data folder's default place on this host, found from the environment.
//
//   auto root = platform::default_data_folder(environment);   // none: no home to put it in
//
// macOS: "Library/Application Support/Tervanex" under HOME. Elsewhere the XDG rule:
// XDG_DATA_HOME/Tervanex when XDG_DATA_HOME is an absolute path, else
// ".local/share/Tervanex" under HOME. A HOME that is set but empty still counts (the folder is
// then relative to the current one). Nothing is created here.
#pragma once

#include <filesystem>
#include <optional>

#include "tervane_core/platform/environment.hpp"

namespace tervane_core::platform {

inline constexpr std::string_view data_folder_name = "Tervanex";

std::optional<std::filesystem::path> default_data_folder(const Environment& environment);

}  // namespace tervane_core::platform
