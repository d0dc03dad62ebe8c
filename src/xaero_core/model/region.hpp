#pragma once
// One decoded Xaero world-map region: 512 x 512 pixels as up to 8 x 8 tile chunks of 4 x 4 tiles
// of 16 x 16 pixels. Pixels name their block state and biome by index into the region's palettes.
// Indexes are kept as the file gives them: check one against its list before use.
//
// Region pixel (X, Z), 0 to 511 each: chunk (X / 64, Z / 64), tile ((X / 16) % 4) * 4 + (Z / 16) % 4,
// pixel (X % 16) * 16 + Z % 16.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace xaero_core::model {

struct Overlay {
  // Absent reads as "minecraft:water".
  std::optional<std::uint32_t> state;
  std::optional<std::int32_t> opacity;
  std::uint32_t params = 0;

  friend bool operator==(const Overlay&, const Overlay&) = default;
};

// A pixel's overlays: the first lives inside the pixel, only further ones allocate.
class OverlayList {
 public:
  std::size_t size() const { return first_ ? 1 + rest_.size() : 0; }
  bool empty() const { return !first_; }
  const Overlay& operator[](std::size_t i) const { return i == 0 ? *first_ : rest_[i - 1]; }
  void push_back(Overlay overlay) {
    if (!first_) {
      first_ = std::move(overlay);
    } else {
      rest_.push_back(std::move(overlay));
    }
  }
  friend bool operator==(const OverlayList&, const OverlayList&) = default;

 private:
  std::optional<Overlay> first_;
  std::vector<Overlay> rest_;
};

struct Pixel {
  // Absent reads as "minecraft:grass_block".
  std::optional<std::uint32_t> state;
  std::optional<std::uint32_t> biome;
  OverlayList overlays;
  std::uint32_t params = 0;
  bool has_height_byte = false;
  std::uint8_t height_byte = 0;
  bool has_extra_byte = false;
  std::uint8_t extra_byte = 0;
  std::int16_t height = 0;
};

struct Tile {
  // 256 pixels, index pixel x * 16 + pixel z.
  std::vector<Pixel> pixels;
  std::uint8_t tile_byte = 0;
  std::int32_t layer_start = 2147483647;
  std::uint8_t layer_depth = 32;
};

struct TileChunk {
  // Index tile x * 4 + tile z.
  std::array<std::optional<Tile>, 16> tiles;
};

struct Palettes {
  std::vector<std::vector<std::uint8_t>> state_tags;
  std::vector<std::string> state_names;
  std::vector<std::vector<std::uint8_t>> biome_keys;
  std::vector<std::string> biome_names;

  std::uint32_t push_state(std::vector<std::uint8_t> tag, std::string name);
  std::uint32_t push_biome(std::vector<std::uint8_t> key, std::string name);
};

struct Region {
  // In file order, a key being chunk x * 16 + chunk z. The decoder keeps each key once: a key
  // the file repeats holds its last chunk, at the place of its first.
  std::vector<std::pair<std::uint8_t, TileChunk>> chunks;
  Palettes palettes;

  // The last chunk stored under key x * 16 + z, or null.
  const TileChunk* chunk(unsigned x, unsigned z) const;
};

}  // namespace xaero_core::model
