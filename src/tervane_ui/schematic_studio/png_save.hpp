// The studio's half of a PNG export: where the save panel starts, and writing the picture the
// export dialog encoded (`StudioView::open_export`, `save_png` in png_save.cpp). The suggested
// name comes with the dialog (`png_export::suggested_name`).
//
// UI thread only, except `write_file`.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio::png_save {

// HOME, else USERPROFILE (empty ones count as unset), else the system's temporary folder; read
// from `environment`, or from the process's when it is empty.
std::filesystem::path start_folder(const EnvLookup& environment);

// Writes the bytes as the whole file at `path`, replacing one that is there; the system's error
// text on failure, the earlier file untouched then.
std::expected<void, std::string> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace tervane_ui::schematic_studio::png_save
