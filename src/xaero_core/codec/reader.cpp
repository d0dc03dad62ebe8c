/*
 * Decodes a region file into tile chunks whose pixels refer to shared state and biome palettes by
 * index. `decode_region` reads the version, then loops over chunks, tiles and pixels; `read_pixel`
 * calls the state, overlay and biome readers in the order the fields are stored. Fields carry no
 * tags, so each version test must match the file exactly or everything after it is misread. `Ctx`
 * gathers the palettes during the whole read, and they move into the region at the end. Once the
 * header is accepted, bad or missing data ends the read early and what was decoded is returned,
 * marked as truncated.
 */
#include "xaero_core/codec/reader.hpp"

#include <array>

#include "tervane_text/modified_utf8.hpp"
#include "xaero_core/codec/legacy.hpp"
#include "xaero_core/codec/nbt.hpp"

namespace xaero_core::codec {
namespace {

constexpr std::uint8_t kHeaderMark = 255;
constexpr std::uint16_t kNewestVersion = 8;
constexpr std::size_t kTilesPerChunk = 16;
constexpr std::size_t kPixelsPerTile = 256;

// Palette entries one region may define, per palette: one per pixel of the region. The mod defines
// each state and biome once per region and refers to it by index afterwards, so the files it
// writes stay far below this; without a bound, a file under the size limit could define some
// thirteen million tiny entries, each costing about twenty times its size in memory.
constexpr std::size_t kMaxPaletteEntries = 512 * 512;

bool bit(std::uint32_t word, unsigned n) { return ((word >> n) & 1u) != 0; }

bool skip(Rd& rd, std::size_t n) { return rd.take(n).has_value(); }

// The colour type is coded in the parameter word only in the older layouts.
bool colour_type_rule(const Version& v) { return (v.major < 3 && !v.layout_flag) || v.minor < 5; }

// A pixel's or overlay's state record; `defines` is the bit that says a new palette entry follows.
std::optional<std::uint32_t> read_state(Rd& rd, bool defines, const Version& v, Ctx& ctx) {
  // Major 0 stores a full numeric id each time and has no palette in the file, so `defines` is not
  // consulted.
  if (v.major == 0) {
    auto id = rd.i32();
    if (!id) return std::nullopt;
    return ctx.legacy_state(static_cast<std::uint32_t>(*id));
  }
  if (defines) {
    // Tested before the record is read. Reaching the bound is handled like missing data and ends
    // the region.
    if (ctx.palettes.state_tags.size() >= kMaxPaletteEntries) return std::nullopt;
    auto record = nbt::read_state_nbt(rd, v.major);
    if (!record) return std::nullopt;
    return ctx.palettes.push_state(std::move(record->bytes), record->name.value_or(std::string()));
  }
  auto index = rd.i32();
  if (!index) return std::nullopt;
  return static_cast<std::uint32_t>(*index);
}

// Reads one overlay: a parameter word, then the optional fields its bits announce. Values the
// model does not keep are still stepped over, or the next overlay would start at the wrong byte.
std::optional<model::Overlay> read_overlay(Rd& rd, const Version& v, Ctx& ctx) {
  auto word = rd.i32();
  if (!word) return std::nullopt;
  model::Overlay overlay;
  overlay.params = static_cast<std::uint32_t>(*word);
  const std::uint32_t p = overlay.params;
  if (bit(p, 0)) {
    // Overlays flag a new palette entry with bit 10, pixels with bit 21.
    overlay.state = read_state(rd, bit(p, 10), v, ctx);
    if (!overlay.state) return std::nullopt;
  }
  if (v.minor == 0 && bit(p, 1) && !skip(rd, 4)) return std::nullopt;
  // Four bytes follow if bit 2 is set or, in the older layouts, if bits 8-9 hold 2. Both
  // conditions together still mean one value, hence a single skip.
  if ((bit(p, 2) || (colour_type_rule(v) && ((p >> 8) & 3) == 2)) && !skip(rd, 4)) return std::nullopt;
  // Without bit 3 the opacity is 1. From minor 8 on nothing is read here and the field keeps the
  // model's default.
  if (v.minor < 8) {
    if (bit(p, 3)) {
      auto opacity = rd.i32();
      if (!opacity) return std::nullopt;
      overlay.opacity = *opacity;
    } else {
      overlay.opacity = 1;
    }
  }
  return overlay;
}

// Up to major 3 a biome is a numeric id, merged by name through `legacy_biome`. Later versions
// store a palette index, or with bit 22 a new entry, given as a number if bit 23 is set and as
// text otherwise.
std::optional<std::uint32_t> read_biome(Rd& rd, std::uint32_t p, const Version& v, Ctx& ctx) {
  if (v.major <= 3) {
    auto b = rd.u8();
    if (!b) return std::nullopt;
    std::uint32_t id = *b;
    // From minor 3 on, 255 is an escape for a four-byte id. Before that it is an ordinary id,
    // which the biome table names plains.
    if (v.minor >= 3 && *b == 255) {
      auto wide = rd.i32();
      if (!wide) return std::nullopt;
      id = static_cast<std::uint32_t>(*wide);
    }
    return ctx.legacy_biome(id);
  }
  if (!bit(p, 22)) {
    auto index = rd.i32();
    if (!index) return std::nullopt;
    return static_cast<std::uint32_t>(*index);
  }
  if (ctx.palettes.biome_keys.size() >= kMaxPaletteEntries) return std::nullopt;
  if (bit(p, 23)) {
    // Numbered entries are appended at every occurrence: later plain indexes count them.
    auto id = rd.i32();
    if (!id) return std::nullopt;
    std::string name(legacy::biome_name(static_cast<std::uint32_t>(*id)));
    std::vector<std::uint8_t> key(name.begin(), name.end());
    return ctx.palettes.push_biome(std::move(key), std::move(name));
  }
  auto length = rd.u16();
  if (!length) return std::nullopt;
  auto bytes = rd.take(*length);
  if (!bytes) return std::nullopt;
  // The key keeps the stored bytes as they are; only the display name is decoded.
  return ctx.palettes.push_biome(std::vector<std::uint8_t>(bytes->begin(), bytes->end()),
                                 tervane_text::decode_modified_utf8(*bytes));
}

}  // namespace

// Entries are shared by resulting name, so ids 8 and 9, both water, give one index. This also
// limits growth to the number of distinct names, so this path needs no palette bound.
std::uint32_t Ctx::legacy_state(std::uint32_t stored_id) {
  std::string_view name = legacy::table().block_name(stored_id);
  auto found = legacy_states.find(std::string(name));
  if (found != legacy_states.end()) {
    return found->second;
  }
  const std::uint32_t index = palettes.push_state(legacy::synth_state_nbt(name), std::string(name));
  legacy_states.emplace(std::string(name), index);
  return index;
}

// Works like `legacy_state`: ids 2 and 17 both mean desert and share an entry. The name has to be
// pushed before it is moved into the map.
std::uint32_t Ctx::legacy_biome(std::uint32_t id) {
  std::string name(legacy::biome_name(id));
  auto found = legacy_biomes.find(name);
  if (found != legacy_biomes.end()) {
    return found->second;
  }
  const std::uint32_t index = palettes.push_biome(std::vector<std::uint8_t>(name.begin(), name.end()), name);
  legacy_biomes.emplace(std::move(name), index);
  return index;
}

// `params` has already been read by the caller, since a tile's first word may instead mark the
// tile as absent. Its bits decide which of the following fields exist. Nothing is returned if any
// of them is cut short, though palette entries added on the way remain.
std::optional<model::Pixel> read_pixel(Rd& rd, std::uint32_t params, const Version& v, Ctx& ctx) {
  model::Pixel pixel;
  pixel.params = params;
  const std::uint32_t p = params;
  if (bit(p, 0)) {
    pixel.state = read_state(rd, bit(p, 21), v, ctx);
    if (!pixel.state) return std::nullopt;
  }
  if (bit(p, 6)) {
    auto height = rd.u8();
    if (!height) return std::nullopt;
    pixel.has_height_byte = true;
    pixel.height_byte = *height;
    pixel.height = *height;
  } else {
    const std::uint32_t low = (p >> 12) & 0xFF;
    // From minor 4 on, bit 24 announces the extra byte, so the upper four height bits sit one
    // place higher, at 25-28.
    const std::uint32_t high = v.minor >= 4 ? (p >> 25) & 0xF : (p >> 24) & 0xF;
    const auto twelve = static_cast<std::int32_t>((high << 8) | low);
    // Sign-extends twelve bits: 0xFF0 is 4080, at least 0x800, so it becomes 4080 - 4096 = -16.
    // The range is -2048 to 2047, whereas the separate height byte above gives 0 to 255.
    pixel.height = static_cast<std::int16_t>(twelve >= 0x800 ? twelve - 0x1000 : twelve);
  }
  if (v.minor >= 4 && bit(p, 24)) {
    auto extra = rd.u8();
    if (!extra) return std::nullopt;
    pixel.has_extra_byte = true;
    pixel.extra_byte = *extra;
  }
  if (bit(p, 1)) {
    auto count = rd.u8();
    if (!count) return std::nullopt;
    for (unsigned i = 0; i < *count; ++i) {
      auto overlay = read_overlay(rd, v, ctx);
      if (!overlay) return std::nullopt;
      pixel.overlays.push_back(std::move(*overlay));
    }
  }
  const std::uint32_t colour_type = colour_type_rule(v) ? (p >> 2) & 3 : 0;
  // Type 3 carries a four-byte value that is not kept. Types 1 and 2 instead mean that a biome
  // follows, even without bit 20.
  if (colour_type == 3 && !skip(rd, 4)) return std::nullopt;
  if (bit(p, 20) || colour_type == 1 || colour_type == 2) {
    pixel.biome = read_biome(rd, p, v, ctx);
    if (!pixel.biome) return std::nullopt;
  }
  if (v.minor == 2 && bit(p, 4) && !skip(rd, 1)) return std::nullopt;
  return pixel;
}

// Errors are returned only for empty input and for a bad or unsupported header. Damage further on
// still gives a region, with `truncated` set and `remaining` counting the unread bytes.
std::expected<DecodedRegion, CodecError> decode_region(std::span<const std::uint8_t> data) {
  if (data.empty()) {
    return std::unexpected(CodecError::empty());
  }
  Rd rd(data);
  Version version;
  // 255 can mark a header because it is not a valid chunk key: it has both bits of 0x88 set.
  // Without the mark the version keeps its defaults and the first byte is read as a key.
  if (data[0] == kHeaderMark) {
    if (data.size() < 5) {
      return std::unexpected(CodecError::truncated_header());
    }
    rd.u8();
    // Both reads are dereferenced unchecked, as the size test above covers the mark and these four
    // bytes.
    version.major = *rd.u16();
    version.minor = *rd.u16();
    if (version.major == 2 && version.minor >= 5) {
      auto flag = rd.u8();
      if (!flag) {
        return std::unexpected(CodecError::truncated_header());
      }
      version.layout_flag = *flag == 1;
    }
    if (version.major > kNewestVersion || version.minor > kNewestVersion) {
      return std::unexpected(CodecError::unsupported_version(version.major, version.minor));
    }
  }

  DecodedRegion out;
  out.major = version.major;
  out.minor = version.minor;
  Ctx ctx;
  // Where each key's chunk sits in `chunks`, or -1. A key met again replaces its earlier chunk
  // in place: `Region::chunk` answers with the last one anyway, and keeping every copy would let
  // a file under the size limit repeat one chunk thousands of times, each ~1 KiB of input
  // becoming ~20 KiB of pixels. So a region holds at most 64 chunks whatever the file says.
  std::array<int, 256> slot_of_key;
  slot_of_key.fill(-1);
  auto stop = [&](std::size_t at) {
    out.truncated = true;
    out.remaining = data.size() - at;
  };

  while (rd.left() > 0) {
    const std::size_t key_at = rd.pos();
    const std::uint8_t key = *rd.u8();
    // A key holds two coordinates of 0 to 7, one in each half, so bits 3 and 7 must be clear. That
    // leaves 64 valid keys. Stopping at `key_at` counts the bad key among the remaining bytes.
    if ((key & 0x88) != 0) {
      stop(key_at);
      break;
    }
    model::TileChunk chunk;
    bool stopped = false;
    for (std::size_t t = 0; t < kTilesPerChunk && !stopped; ++t) {
      auto first = rd.i32();
      if (!first) {
        stopped = true;
        break;
      }
      // A first word of -1 stands for an absent tile with no further data. Otherwise the same word
      // is the parameter word of pixel 0, which is why the loop below reads a new one only from
      // pixel 1 on.
      if (*first == -1) {
        continue;
      }
      model::Tile tile;
      tile.pixels.reserve(kPixelsPerTile);
      std::uint32_t params = static_cast<std::uint32_t>(*first);
      for (std::size_t i = 0; i < kPixelsPerTile; ++i) {
        if (i > 0) {
          auto word = rd.i32();
          if (!word) {
            stopped = true;
            break;
          }
          params = static_cast<std::uint32_t>(*word);
        }
        auto pixel = read_pixel(rd, params, version, ctx);
        if (!pixel) {
          stopped = true;
          break;
        }
        tile.pixels.push_back(std::move(*pixel));
      }
      // An incomplete tile is dropped whole, so a stored tile has all 256 pixels. Tiles finished
      // earlier in the chunk are kept.
      if (stopped) {
        break;
      }
      if (version.minor >= 4) {
        auto b = rd.u8();
        if (!b) {
          stopped = true;
          break;
        }
        tile.tile_byte = *b;
      }
      if (version.minor >= 6) {
        auto start = rd.i32();
        if (!start) {
          stopped = true;
          break;
        }
        tile.layer_start = *start;
      }
      if (version.minor >= 7) {
        auto depth = rd.u8();
        if (!depth) {
          stopped = true;
          break;
        }
        tile.layer_depth = *depth;
      }
      chunk.tiles[t] = std::move(tile);
    }
    // Runs for a cut-off chunk too, so its finished tiles survive. If the key was seen before, the
    // partial chunk replaces the earlier one.
    if (const int slot = slot_of_key[key]; slot >= 0) {
      out.region.chunks[static_cast<std::size_t>(slot)].second = std::move(chunk);
    } else {
      // The slot is taken before the append, when the size equals the index the new chunk will
      // get.
      slot_of_key[key] = static_cast<int>(out.region.chunks.size());
      out.region.chunks.emplace_back(key, std::move(chunk));
    }
    if (stopped) {
      // A failed cursor read does not move, so this position is where the missing field would have
      // begun, not the start of the chunk.
      stop(rd.pos());
      break;
    }
  }
  out.region.palettes = std::move(ctx.palettes);
  return out;
}

}  // namespace xaero_core::codec
