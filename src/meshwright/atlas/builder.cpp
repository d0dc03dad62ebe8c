#include "meshwright/atlas/builder.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace meshwright::atlas::builder {
namespace {

using Entry = std::pair<std::string, resource_pack::TextureData>;

std::optional<TextureAtlas> pack_at(const std::vector<Entry>& textures, std::uint32_t size, std::uint32_t p) {
  TextureAtlas atlas{.data = std::vector<std::uint8_t>(std::size_t{size} * size * 4, 0), .width = size, .height = size};
  std::uint64_t x = 0, y = 0, shelf = 0;
  for (const auto& [name, texture] : textures) {
    std::uint64_t pw = std::uint64_t{texture.width} + 2 * p;
    std::uint64_t ph = std::uint64_t{texture.height} + 2 * p;
    if (x + pw > size) {
      y += shelf;
      x = 0;
      shelf = ph;
    } else {
      shelf = std::max(shelf, ph);
    }
    if (y + ph > size || pw > size) return std::nullopt;
    if (texture.width > 0 && texture.height > 0) {
      for (std::uint64_t j = 0; j < ph; ++j) {
        auto ty = static_cast<std::uint64_t>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(j) - p, 0, texture.height - 1));
        for (std::uint64_t i = 0; i < pw; ++i) {
          auto tx = static_cast<std::uint64_t>(
              std::clamp<std::int64_t>(static_cast<std::int64_t>(i) - p, 0, texture.width - 1));
          std::size_t from = (ty * texture.width + tx) * 4;
          std::size_t to = ((y + j) * size + x + i) * 4;
          if (from + 4 > texture.pixels.size()) continue;
          std::copy_n(texture.pixels.begin() + static_cast<std::ptrdiff_t>(from), 4,
                      atlas.data.begin() + static_cast<std::ptrdiff_t>(to));
        }
      }
    }
    auto s = static_cast<float>(size);
    atlas.regions[name] =
        AtlasRegion{static_cast<float>(x + p) / s, static_cast<float>(y + p) / s,
                    static_cast<float>(x + p + texture.width) / s, static_cast<float>(y + p + texture.height) / s};
    x += pw;
  }
  return atlas;
}

}  // namespace

resource_pack::TextureData missing_texture() {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(16 * 16 * 4);
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      bool magenta = (row < 8) == (column < 8);
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(magenta ? 248 : 0), 0,
                                   static_cast<std::uint8_t>(magenta ? 248 : 0), 255});
    }
  return resource_pack::TextureData::make(16, 16, std::move(pixels));
}

Result<TextureAtlas> AtlasBuilder::build() && {
  if (textures.empty())
    return TextureAtlas{.data = std::vector<std::uint8_t>(16 * 16 * 4, 255), .width = 16, .height = 16};
  std::vector<Entry> sorted(std::make_move_iterator(textures.begin()), std::make_move_iterator(textures.end()));
  resource_pack::sort_for_atlas(sorted);
  long double area = 0;
  for (const auto& [name, t] : sorted)
    area += static_cast<long double>(std::uint64_t{t.width} + 2 * padding) * (std::uint64_t{t.height} + 2 * padding);
  auto side = static_cast<std::uint64_t>(std::ceil(std::sqrt(area)));
  std::uint64_t want = std::min<std::uint64_t>(side, max_size);
  std::uint64_t start = 64;
  while (start < want) start *= 2;
  for (std::uint64_t size = start; size <= max_size; size *= 2)
    if (auto atlas = pack_at(sorted, static_cast<std::uint32_t>(size), padding)) return std::move(*atlas);
  return std::unexpected(MesherError{MesherError::Kind::AtlasBuild, "Failed to pack " + std::to_string(sorted.size()) +
                                                                        " textures into " + std::to_string(max_size) +
                                                                        "x" + std::to_string(max_size) + " atlas"});
}

}  // namespace meshwright::atlas::builder
