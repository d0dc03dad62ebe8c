#include "tervane_plugin_world_explorer/save/render.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/surface.hpp"
#include "tervane_plugin_world_explorer/answers.hpp"

namespace tervane_plugin_world_explorer::save::render {
namespace {

using tervane_plugin_api::map::ImageData;

constexpr std::size_t side = 256;
constexpr std::uint8_t covered = 255;

std::uint8_t blend(std::uint8_t over, std::uint8_t under, double a) {
  return static_cast<std::uint8_t>(std::min(std::lround(a * over + (1 - a) * under), 255L));
}

// Lookups by name for one chunk at a time. A column's block and biome are views into the chunk's
// palettes, so a name met again has the same address and length, and a short scan of those
// replaces hashing the name for every column.
template <class T>
class ChunkNames {
 public:
  void clear() { entries_.clear(); }
  template <class Find>
  T get(std::string_view name, const Find& find) {
    for (const auto& entry : entries_) {
      if (entry.data == name.data() && entry.size == name.size()) return entry.value;
    }
    T value = find(name);
    entries_.push_back(Entry{name.data(), name.size(), value});
    return value;
  }

 private:
  struct Entry {
    const char* data;
    std::size_t size;
    T value;
  };
  std::vector<Entry> entries_;
};

// A record with neither a status nor any section is something other than a chunk: drawn, it
// would paint a chunk of bare columns over whatever the world has there.
bool is_chunk(const tervane_anvil::Chunk& chunk) { return chunk.status || !chunk.sections.empty(); }

}  // namespace

void note_unlisted(std::set<std::string, std::less<>>& names, std::string_view name) {
  if (names.size() < unlisted_names && name.size() <= unlisted_name_bytes) names.emplace(name);
}

colors::Rgb under_water(colors::Rgb ground, colors::Rgb water, std::int32_t depth) {
  const double a = std::min(0.6 + 0.04 * depth, 0.92);
  return {blend(water.red, ground.red, a), blend(water.green, ground.green, a), blend(water.blue, ground.blue, a)};
}

PluginResult<TileReply> draw(const tervane_anvil::Region& region, unsigned first_x, unsigned first_z,
                             const colors::Table& table, bool under_roof, std::int32_t top_y,
                             const std::function<bool()>& cancelled) {
  TileReply::Partial out;
  out.image = ImageData{side, side, std::vector<std::uint8_t>(side * side * 4, 0)};
  out.coverage.assign(side * side, 0);
  std::vector<std::int32_t> heights(side * side, 0);
  std::vector<bool> has_height(side * side, false);
  std::set<std::string, std::less<>> unlisted;
  std::vector<std::uint8_t> buffer;
  bool any = false;

  const colors::Block* water = table.block("minecraft:water");
  ChunkNames<const colors::Block*> blocks;
  ChunkNames<const colors::Tint*> tints;
  const auto block_of = [&](std::string_view name) {
    return blocks.get(name, [&table](std::string_view n) { return table.block(n); });
  };
  const auto tint_of = [&](std::optional<std::string_view> biome) -> const colors::Tint& {
    if (!biome) return table.tint(std::nullopt);
    return *tints.get(*biome, [&table](std::string_view n) { return &table.tint(n); });
  };
  const auto see_through = [&](std::string_view name) {
    const colors::Block* block = block_of(name);
    return block != nullptr && (block->kind & colors::see_through) != 0;
  };
  constexpr std::uint8_t tinted = colors::grass_tinted | colors::foliage_tinted | colors::water_tinted;
  std::vector<std::optional<tervane_anvil::surface::Column>> tops(256);

  for (unsigned cz = 0; cz < 16; ++cz) {
    for (unsigned cx = 0; cx < 16; ++cx) {
      if (cancelled()) return std::unexpected(answers::cancelled());
      auto document = region.document(first_x + cx, first_z + cz, buffer);
      if (!document || !*document) continue;
      any = true;  // stored, even when it then fails to decode
      auto chunk = tervane_anvil::Chunk::from_document(**document);
      if (!chunk || !chunk->is_complete() || !is_chunk(*chunk)) continue;
      blocks.clear();
      tints.clear();
      if (under_roof) {
        for (unsigned i = 0; i < 256; ++i) {
          tops[i] = tervane_anvil::surface::column(*chunk, i % 16, i / 16, top_y, true, see_through);
        }
      } else {
        tops = tervane_anvil::surface::columns(*chunk, see_through);
      }
      for (unsigned i = 0; i < 256; ++i) {
        const std::size_t pixel = (cz * 16 + i / 16) * side + cx * 16 + i % 16;
        colors::Rgb rgb = bare_column_color;
        if (const auto& top = tops[i]) {
          if (const colors::Block* block = block_of(top->block)) {
            rgb = (block->kind & tinted) != 0 ? colors::Table::color(*block, tint_of(top->biome))
                                              : colors::Rgb{block->red, block->green, block->blue};
          } else {
            rgb = unlisted_color;
            note_unlisted(unlisted, top->block);
          }
          if (top->water_depth > 0 && water != nullptr) {
            rgb = under_water(rgb, colors::Table::color(*water, tint_of(top->biome)), top->water_depth);
          }
          heights[pixel] = top->y + top->water_depth;
          has_height[pixel] = true;
        }
        auto* rgba = &out.image.rgba[pixel * 4];
        rgba[0] = rgb.red;
        rgba[1] = rgb.green;
        rgba[2] = rgb.blue;
        rgba[3] = 255;
        out.coverage[pixel] = covered;
      }
    }
  }
  if (!any) return TileReply{TileReply::Empty{}};

  for (std::size_t pixel = 0; pixel < side * side; ++pixel) {
    if (!has_height[pixel]) continue;
    unsigned factor = 220;
    if (pixel >= side && has_height[pixel - side]) {
      const auto north = heights[pixel - side];
      if (heights[pixel] > north) factor = 255;
      if (heights[pixel] < north) factor = 180;
    }
    auto* rgba = &out.image.rgba[pixel * 4];
    for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>(rgba[c] * factor / 255);
  }
  out.unknown.assign(unlisted.begin(), unlisted.end());
  return TileReply{std::move(out)};
}

}  // namespace tervane_plugin_world_explorer::save::render
