#pragma once
// Xaero world-map region files for tests of the map readers: pixels set one by one are encoded
// in the mod's region layout (a version header, chunk records of 16 tiles of 256 pixels, block
// states and biomes defined once in the region's palettes, then named by index), and zipped as
// "region.xaero". A tile with any pixel set is written whole; its other pixels name no state
// (read as grass) and no biome.
//
//   XaeroRegion region;
//   region.set(256, 256, {.block = "minecraft:stone", .height = 70});
//   temp.write("xaero/world-map/World/null/mw$default/1_-1.zip", as_text(region.zip()));

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tervane_testkit {

struct XaeroOverlay {
  std::optional<std::string> block{};     // none: the reader takes water
  std::optional<std::int32_t> opacity{};  // written as a number below minor 8
  std::uint8_t packed_opacity = 0;       // 0 to 15, in the parameter word from minor 8
};

struct XaeroPixel {
  std::optional<std::string> block{};    // none: no state (read as grass)
  std::optional<std::uint32_t> state{};  // a raw state index instead of a name, kept as given
  std::optional<std::string> biome{};
  std::int16_t height = 64;  // -2,048 to 2,047
  std::vector<XaeroOverlay> overlays{};
};

class XaeroRegion {
 public:
  explicit XaeroRegion(std::uint16_t major = 7, std::uint16_t minor = 8) : major_(major), minor_(minor) {}

  // Region pixel (x, z), each 0 to 511.
  XaeroRegion& set(unsigned x, unsigned z, XaeroPixel pixel);

  // The region data, as "region.xaero" holds it.
  std::vector<std::uint8_t> bytes() const;
  // The data zipped (deflated) as the mod stores it.
  std::vector<std::uint8_t> zip() const;

 private:
  // Whether any pixel of the 16 x 16 tile from (x, z) is set.
  bool has_tile(unsigned x, unsigned z) const;

  std::uint16_t major_;
  std::uint16_t minor_;
  std::map<std::pair<unsigned, unsigned>, XaeroPixel> pixels_;
};

}  // namespace tervane_testkit
