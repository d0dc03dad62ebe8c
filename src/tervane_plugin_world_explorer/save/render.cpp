#include "tervane_plugin_world_explorer/save/render.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>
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
constexpr std::size_t document_room = 256 * 1024;  // the game's chunks inflated, nearly all
constexpr std::uint8_t covered = 255;

std::uint8_t blend(std::uint8_t over, std::uint8_t under, double a) {
  return static_cast<std::uint8_t>(std::min(std::lround(a * over + (1 - a) * under), 255L));
}

// Lookups by name for one chunk at a time. A column's biome is a view into the chunk's palettes
// (or its document), so a name met again has the same address and length: it is found by its
// address in a small table instead of hashing the name, for every column it tops.
template <class T>
class ChunkNames {
 public:
  void clear() {
    ++generation_;
    used_ = 0;
  }
  template <class Find>
  T get(std::string_view name, const Find& find) {
    if (name.data() == last_.data && name.size() == last_.size && last_.generation == generation_) {
      return last_.value;  // the column before's, most often
    }
    last_ = look_up(name, find);
    return last_.value;
  }

 private:
  static constexpr std::size_t slots = 256;
  struct Entry {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint64_t generation = 0;
    T value{};
  };
  template <class Find>
  Entry look_up(std::string_view name, const Find& find) {
    const auto address = reinterpret_cast<std::uintptr_t>(name.data());
    std::size_t slot = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15u) >> 56) & (slots - 1);
    for (;; slot = (slot + 1) & (slots - 1)) {
      Entry& entry = entries_[slot];
      if (entry.generation != generation_) {
        const Entry found{name.data(), name.size(), generation_, find(name)};
        if (used_ < slots / 2) {  // beyond that, a chunk of huge palettes looks its names up each time
          entry = found;
          ++used_;
        }
        return found;
      }
      if (entry.data == name.data() && entry.size == name.size()) return entry;
    }
  }
  std::vector<Entry> entries_ = std::vector<Entry>(slots);
  Entry last_;
  std::uint64_t generation_ = 1;
  std::size_t used_ = 0;
};

// The colour-table blocks of one chunk's palette entries, by the number the surface scan gives
// each: a column's block is then one load, looked up by name once for each entry met.
class ChunkEntries {
 public:
  void clear() { ++generation_; }
  template <class Find>
  const colors::Block* get(const tervane_anvil::surface::Column& top, const Find& find) {
    if (top.entry >= entries_.size()) entries_.resize(std::size_t{top.entry} + 1);
    Entry& entry = entries_[top.entry];
    if (entry.generation != generation_) entry = Entry{generation_, find(top.block)};
    return entry.block;
  }

 private:
  struct Entry {
    std::uint64_t generation = 0;
    const colors::Block* block = nullptr;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(256);
  std::uint64_t generation_ = 1;
};

// Names looked up in a colour table, by their text, for the whole tile: every chunk names the same
// few dozen blocks and biomes again, and the table's own hashing of a name costs more than this.
template <class T>
class TileNames {
 public:
  template <class Find>
  T get(std::string_view name, const Find& find) {
    const std::uint64_t hash = hash_of(name);
    for (std::size_t slot = static_cast<std::size_t>(hash >> 56);; slot = (slot + 1) & (slots - 1)) {
      Entry& entry = entries_[slot];
      if (!entry.used) {
        if (used_ >= slots / 2) return find(name);  // a tile of countless names looks the rest up each time
        entry = Entry{std::string(name), hash, find(name), true};
        ++used_;
        return entry.value;
      }
      if (entry.hash == hash && entry.name == name) return entry.value;
    }
  }

 private:
  static constexpr std::size_t slots = 256;
  // The length and the last eight bytes, where names that share the namespace differ.
  static std::uint64_t hash_of(std::string_view name) {
    std::uint64_t tail = 0;
    const std::size_t n = name.size();
    if (n >= 8) {
      std::memcpy(&tail, name.data() + n - 8, 8);
    } else if (n > 0) {
      std::memcpy(&tail, name.data(), n);
    }
    return ((tail ^ (n * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u) ^ n;
  }
  struct Entry {
    std::string name;
    std::uint64_t hash = 0;
    T value{};
    bool used = false;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(slots);
  std::size_t used_ = 0;
};

// Relief: a channel times 220 / 255 (level with the north) or 180 / 255 (below it).
using Scale = std::array<std::uint8_t, 256>;
constexpr Scale scale_by(unsigned factor) {
  Scale scale{};
  for (unsigned c = 0; c < 256; ++c) scale[c] = static_cast<std::uint8_t>(c * factor / 255);
  return scale;
}
constexpr Scale level_scale = scale_by(220);
constexpr Scale lower_scale = scale_by(180);
constexpr Scale higher_scale = scale_by(255);  // unchanged
constexpr std::array<const Scale*, 3> scales = {&level_scale, &lower_scale, &higher_scale};

// Colours as 0xRRGGBB within the drawing: a colour built up byte by byte in memory and read back
// whole stalls the processor, once for every column.
std::uint32_t packed(colors::Rgb rgb) {
  return (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | std::uint32_t{rgb.blue};
}
colors::Rgb unpacked(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

// Water laid over the ground for the last few grounds, waters and depths met: a sea floor repeats
// them from column to column.
class UnderWater {
 public:
  std::uint32_t get(std::uint32_t ground, std::uint32_t water, std::int32_t depth) {
    if (depth < 0 || depth > 0x7FFF) return packed(under_water(unpacked(ground), unpacked(water), depth));
    // From nine blocks down the water's share stays 0.92: a deeper sea is laid over as one nine
    // deep, and its floor's few grounds and waters are found again.
    depth = std::min(depth, deepest);
    // Never 0, an empty slot's key.
    const std::uint64_t key = (std::uint64_t{ground} << 40) | (std::uint64_t{water} << 16) | 0x8000 |
                              static_cast<std::uint64_t>(depth);
    Slot& slot = slots_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 56)];
    if (slot.key != key) slot = Slot{key, packed(under_water(unpacked(ground), unpacked(water), depth))};
    return slot.rgb;
  }

 private:
  static constexpr std::int32_t deepest = 9;
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t rgb = 0;
  };
  std::array<Slot, 256> slots_{};
};

// Tinted colours of the blocks and tints met last, a few dozen of them: the ground mixes a few
// blocks of a few biomes, and a column's most often differ from the column's before.
class Tinted {
 public:
  std::uint32_t get(const colors::Block& block, const colors::Tint& tint) {
    const auto key = reinterpret_cast<std::uintptr_t>(&block) ^ (reinterpret_cast<std::uintptr_t>(&tint) << 7);
    Slot& slot = slots_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 58)];
    if (slot.block != &block || slot.tint != &tint) slot = Slot{&block, &tint, packed(colors::Table::color(block, tint))};
    return slot.rgb;
  }

 private:
  struct Slot {
    const colors::Block* block = nullptr;
    const colors::Tint* tint = nullptr;
    std::uint32_t rgb = 0;
  };
  std::array<Slot, 64> slots_{};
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
  // The height drawn last in each column of pixels, the one north of the next row's: relief is laid
  // on as a pixel is drawn, row after row. A chunk not drawn leaves its pixels without one.
  std::array<std::int32_t, side> north_height{};
  std::array<std::uint8_t, side> north_known{};
  std::set<std::string, std::less<>> unlisted;
  // Room for the chunks of a tile from the first: a chunk larger than the reader's first room
  // would be inflated twice, and the room then grown by copying.
  std::vector<std::uint8_t> buffer(document_room);
  bool any = false;

  const colors::Block* water = table.block("minecraft:water");
  ChunkEntries blocks;
  ChunkNames<const colors::Tint*> tints;
  TileNames<const colors::Block*> tile_blocks;
  TileNames<const colors::Tint*> tile_tints;
  const auto block_named = [&](std::string_view name) {
    return tile_blocks.get(name, [&table](std::string_view m) { return table.block(m); });
  };
  const auto tint_of = [&](std::optional<std::string_view> biome) -> const colors::Tint& {
    if (!biome) return table.tint(std::nullopt);
    return *tints.get(*biome, [&](std::string_view n) {
      return tile_tints.get(n, [&table](std::string_view m) { return &table.tint(m); });
    });
  };
  // Asked once for each palette entry a column reaches.
  const auto see_through = [&](std::string_view name) {
    const colors::Block* block = block_named(name);
    return block != nullptr && (block->kind & colors::see_through) != 0;
  };
  constexpr std::uint8_t tinted = colors::grass_tinted | colors::foliage_tinted | colors::water_tinted;
  std::vector<std::optional<tervane_anvil::surface::Column>> tops(256);
  UnderWater laid_over;
  Tinted tinted_colors;
  // The water colour of the column before, which the next one most often shares.
  const colors::Tint* last_water_tint = nullptr;
  std::uint32_t last_water = 0;

  // Whether chunk (cx, cz) was drawn.
  const auto draw_chunk = [&](unsigned cx, unsigned cz) {
    auto document = region.document(first_x + cx, first_z + cz, buffer);
    if (!document || !*document) return false;
    any = true;  // stored, even when it then fails to decode
    // A column rarely reaches more than a section or two: the others stay packed.
    auto chunk = tervane_anvil::Chunk::from_document(**document, tervane_anvil::Indices::Packed);
    if (!chunk || !chunk->is_complete() || !is_chunk(*chunk)) return false;
    blocks.clear();
    tints.clear();
    if (under_roof) {
      tervane_anvil::surface::columns(*chunk, top_y, true, see_through, tops);
    } else {
      tervane_anvil::surface::columns(*chunk, see_through, tops);
    }
    for (unsigned i = 0; i < 256; ++i) {
      const std::size_t column = cx * 16 + i % 16;
      const std::size_t pixel = (cz * 16 + i / 16) * side + column;
      std::uint32_t rgb = packed(bare_column_color);
      if (const auto& top = tops[i]) {
        const colors::Tint* tint = nullptr;
        if (const colors::Block* block = blocks.get(*top, block_named)) {
          if ((block->kind & tinted) == 0) {
            rgb = packed({block->red, block->green, block->blue});
          } else {
            tint = &tint_of(top->biome);
            rgb = tinted_colors.get(*block, *tint);
          }
        } else {
          rgb = packed(unlisted_color);
          note_unlisted(unlisted, top->block);
        }
        if (top->water_depth > 0 && water != nullptr) {
          if (tint == nullptr) tint = &tint_of(top->biome);
          if (tint != last_water_tint) {
            last_water = packed(colors::Table::color(*water, *tint));
            last_water_tint = tint;
          }
          rgb = laid_over.get(rgb, last_water, top->water_depth);
        }
        // Chosen without a branch: whether a column is above, level with or below the one to its
        // north changes from pixel to pixel.
        const std::int32_t height = top->y + top->water_depth;
        const bool known = north_known[column] != 0;
        const Scale& scale = *scales[known && height > north_height[column]   ? 2
                                     : known && height < north_height[column] ? 1
                                                                              : 0];
        north_height[column] = height;
        north_known[column] = 1;
        rgb = (std::uint32_t{scale[rgb >> 16]} << 16) | (std::uint32_t{scale[(rgb >> 8) & 0xFF]} << 8) |
              std::uint32_t{scale[rgb & 0xFF]};
      } else {
        north_known[column] = 0;
      }
      const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                    static_cast<std::uint8_t>(rgb), 255};
      std::memcpy(&out.image.rgba[pixel * 4], rgba, 4);
      out.coverage[pixel] = covered;
    }
    return true;
  };

  for (unsigned cz = 0; cz < 16; ++cz) {
    for (unsigned cx = 0; cx < 16; ++cx) {
      if (cancelled()) return std::unexpected(answers::cancelled());
      if (!draw_chunk(cx, cz)) std::fill_n(north_known.begin() + cx * 16, 16, std::uint8_t{0});
    }
  }
  if (!any) return TileReply{TileReply::Empty{}};
  out.unknown.assign(unlisted.begin(), unlisted.end());
  return TileReply{std::move(out)};
}

}  // namespace tervane_plugin_world_explorer::save::render
