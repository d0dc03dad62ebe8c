/*
 * Encodes the pixels set on a region into the byte layout its version numbers ask for, and wraps
 * the result in a zip. bytes() writes the header, then walks the 64-pixel chunks that hold a
 * pixel, their tiles and the tiles' pixels, with one Encoder for the whole region. Its palettes
 * grow as pixels are written, so the order of writing decides which index a name gets.
 */
#include "tervane_testkit/xaero_region.hpp"

#include <set>
#include <string_view>

#include "tervane_archive/zip.hpp"

namespace tervane_testkit {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Numbers go out high byte first: u16 turns 0x1234 into 12 34. The cast keeps the low eight bits,
// so u16 need not mask.
void u8(Bytes& out, std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v)); }
void u16(Bytes& out, std::uint32_t v) {
  u8(out, v >> 8);
  u8(out, v);
}
void u32(Bytes& out, std::uint32_t v) {
  u16(out, v >> 16);
  u16(out, v & 0xFFFF);
}

// A block-state compound holding only its name, under the key each major version uses.
void state_record(Bytes& out, std::string_view name, std::uint16_t major) {
  const std::string_view key = major >= 8 ? "id" : "Name";
  u8(out, 0x0A);
  u16(out, 0);
  u8(out, 0x08);
  // Each text follows its 16-bit byte count: the key "Name" is written as 00 04 and its four
  // letters.
  u16(out, static_cast<std::uint32_t>(key.size()));
  out.insert(out.end(), key.begin(), key.end());
  u16(out, static_cast<std::uint32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  u8(out, 0x00);
}

// Palette indexes by name: the first use defines the entry, later ones name its index.
struct Palette {
  std::map<std::string, std::uint32_t, std::less<>> indexes;

  // Writes the state's index, or its record on first use; true when it defined the entry.
  bool write_state(Bytes& out, const std::string& name, std::uint16_t major) {
    auto found = indexes.find(name);
    if (found != indexes.end()) {
      u32(out, found->second);
      return false;
    }
    state_record(out, name, major);
    // The size is read before the insertion, so the first name gets index 0 and the second 1.
    indexes.emplace(name, static_cast<std::uint32_t>(indexes.size()));
    return true;
  }
  // The same for a biome, defined by its name's bytes.
  bool write_biome(Bytes& out, const std::string& name) {
    auto found = indexes.find(name);
    if (found != indexes.end()) {
      u32(out, found->second);
      return false;
    }
    u16(out, static_cast<std::uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    indexes.emplace(name, static_cast<std::uint32_t>(indexes.size()));
    return true;
  }
};

// Pixels and their overlays share the `states` palette, so a name first used by either is an index
// for the other. Each definition stands in the bytes before the indexes that refer to it.
struct Encoder {
  std::uint16_t major;
  std::uint16_t minor;
  Palette states;
  Palette biomes;

  void overlay(Bytes& out, const XaeroOverlay& overlay) {
    std::uint32_t flags = minor >= 8 ? std::uint32_t{overlay.packed_opacity & 15u} << 11 : 0;
    // The flags come first in the output, but bit 10 is known only after write_state has run, so
    // the record is built aside.
    Bytes record;
    if (overlay.block.has_value()) {
      flags |= 1;
      if (states.write_state(record, overlay.block.value(), major)) flags |= 1u << 10;
    }
    if (minor < 8 && overlay.opacity.has_value()) {
      flags |= 1u << 3;
      u32(record, static_cast<std::uint32_t>(overlay.opacity.value()));
    }
    u32(out, flags);
    out.insert(out.end(), record.begin(), record.end());
  }

  void pixel(Bytes& out, const XaeroPixel& pixel) {
    // Twelve bits in two's complement: -64 becomes 0xFC0, of which 0xC0 goes to bits 12 to 19 and
    // 0xF to bit 25 upwards, or bit 24 below minor 4.
    const auto height = static_cast<std::uint32_t>(pixel.height) & 0xFFF;
    std::uint32_t params = ((height & 0xFF) << 12) | ((height >> 8) << (minor >= 4 ? 25 : 24));
    Bytes rest;
    // A raw index wins over a block name and leaves the palette alone, so a test can write an
    // index that no entry defines.
    if (pixel.state.has_value()) {
      params |= 1;
      u32(rest, pixel.state.value());
    } else if (pixel.block.has_value()) {
      params |= 1;
      if (states.write_state(rest, pixel.block.value(), major)) params |= 1u << 21;
    }
    if (!pixel.overlays.empty()) {
      params |= 2;
      // The count is one byte, so a pixel can carry at most 255 overlays.
      u8(rest, static_cast<std::uint32_t>(pixel.overlays.size()));
      for (const auto& each : pixel.overlays) overlay(rest, each);
    }
    if (pixel.biome.has_value()) {
      params |= 1u << 20;
      if (biomes.write_biome(rest, pixel.biome.value())) params |= 1u << 22;
    }
    u32(out, params);
    out.insert(out.end(), rest.begin(), rest.end());
  }

  void tile_trailer(Bytes& out) const {
    // The trailer grows with the minor version: nothing below 4, one byte at 4 and 5, five at 6,
    // six from 7.
    if (minor >= 4) u8(out, 0);
    if (minor >= 6) u32(out, 0x7FFFFFFF);
    if (minor >= 7) u8(out, 32);
  }
};

}  // namespace

XaeroRegion& XaeroRegion::set(unsigned x, unsigned z, XaeroPixel pixel) {
  // A pixel outside the region is ignored, and setting the same place again replaces the earlier
  // pixel.
  if (x < 512 && z < 512) pixels_[{x, z}] = std::move(pixel);
  return *this;
}

bool XaeroRegion::has_tile(unsigned x, unsigned z) const {
  for (unsigned column = x; column < x + 16; ++column) {
    // Keys sort by x, then z, so the first key at or after (column, z) is the only one to check in
    // each column.
    auto found = pixels_.lower_bound({column, z});
    if (found != pixels_.end() && found->first.first == column && found->first.second < z + 16) return true;
  }
  return false;
}

std::vector<std::uint8_t> XaeroRegion::bytes() const {
  Bytes out;
  u8(out, 255);
  u16(out, major_);
  u16(out, minor_);
  if (major_ == 2 && minor_ >= 5) u8(out, 0);
  Encoder encoder{major_, minor_, {}, {}};
  std::set<std::pair<unsigned, unsigned>> chunks;
  for (const auto& entry : pixels_) chunks.insert({entry.first.first / 64, entry.first.second / 64});
  const XaeroPixel blank;
  for (const auto& [cx, cz] : chunks) {
    // Chunk x takes the high four bits and z the low four: pixel (256, 100) lies in chunk (4, 1),
    // written as 65.
    u8(out, cx * 16 + cz);
    for (unsigned tile = 0; tile < 16; ++tile) {
      // Tiles run along z first: tile 6 starts 16 pixels on in x and 32 in z. The pixels inside a
      // tile follow the same order.
      const unsigned tx = cx * 64 + (tile / 4) * 16;
      const unsigned tz = cz * 64 + (tile % 4) * 16;
      if (!has_tile(tx, tz)) {
        // Stands where the first pixel's parameters would be; pixel() leaves bits 2 to 11 clear,
        // so it cannot produce this value.
        u32(out, 0xFFFFFFFF);
        continue;
      }
      for (unsigned i = 0; i < 256; ++i) {
        auto found = pixels_.find({tx + i / 16, tz + i % 16});
        encoder.pixel(out, found == pixels_.end() ? blank : found->second);
      }
      encoder.tile_trailer(out);
    }
  }
  return out;
}

std::vector<std::uint8_t> XaeroRegion::zip() const {
  auto writer = tervane_archive::zip::Writer::create_in_memory({});
  // A failure at any step gives an empty result.
  if (!writer) return {};
  const auto data = bytes();
  if (!writer->add_bytes("region.xaero", std::string(data.begin(), data.end()))) return {};
  auto archive = writer->finish_bytes();
  if (!archive) return {};
  return {archive->begin(), archive->end()};
}

}  // namespace tervane_testkit
