// File helpers shared by the schematic-asset modules: bounded reads of outside files, path
// equality part by part, and the per-game lock and publication of the choice files.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tervane_core/error.hpp"

namespace tervane_core::worlds::schematic_assets::detail {

// The whole regular file, or nothing when it is none, cannot be read or holds more than `cap`
// bytes.
std::optional<std::string> read_capped(const std::filesystem::path& path, std::size_t cap);

// Equal part by part: "a/b", "a//b" and "a/b/" are one path.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether `list` holds `path` by `same_path`.
bool listed(std::span<const std::filesystem::path> list, const std::filesystem::path& path);

// The one lock of the game whose choice file this is (keyed by the file's folder), held around
// each read, change and write so that two quick changes never lose one another.
std::unique_lock<std::mutex> lock_choices(const std::filesystem::path& file);

// Creates the folder, writes the text to a uniquely named sibling and renames it over the file.
std::expected<void, ServiceError> publish_text(const std::filesystem::path& file, std::string_view text);

// The path's extension is `extension` (without the dot), ASCII case ignored.
bool has_extension(const std::filesystem::path& path, std::string_view extension);

}  // namespace tervane_core::worlds::schematic_assets::detail
