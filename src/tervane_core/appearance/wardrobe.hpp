// What the wardrobe reads from the user's disk: a picture file the user chose, capped at 2 MiB
// before any of it is read and handed on unchanged (decoding happens where it is used).
//
//   auto bytes = wardrobe::read_skin_file(path);   // "invalid skin picture: skin exceeds size limit"
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_core/error.hpp"

namespace tervane_core::appearance::wardrobe {

[[nodiscard]] Result<std::vector<std::uint8_t>> read_skin_file(const std::filesystem::path& path);
// The same with the appearance error, for library steps.
[[nodiscard]] skin::AppearanceResult<std::vector<std::uint8_t>> read_picture_file(const std::filesystem::path& path);

}  // namespace tervane_core::appearance::wardrobe
