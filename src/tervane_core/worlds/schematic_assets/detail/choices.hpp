// Reading and writing one choice file as a JSON value. Callers hold the game's choice lock.
#pragma once

#include <expected>
#include <filesystem>

#include "tervane_core/error.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::worlds::schematic_assets::detail {

// Choice files hold a few paths; a larger one is not ours.
inline constexpr std::size_t max_choice_bytes = 16u << 20;

// The empty value for a missing, unreadable or damaged file.
template <class T>
T read_choice(const std::filesystem::path& file) {
  auto text = read_capped(file, max_choice_bytes);
  if (!text) return T{};
  auto value = tervane_json::read<T>(*text);
  return value ? std::move(*value) : T{};
}

template <class T>
std::expected<void, ServiceError> write_choice(const std::filesystem::path& file, const T& value) {
  auto text = tervane_json::write_pretty(value);
  if (!text) return std::unexpected(ServiceError::io(text.error().message()));
  return publish_text(file, *text);
}

}  // namespace tervane_core::worlds::schematic_assets::detail
