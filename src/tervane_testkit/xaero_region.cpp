#include "tervane_testkit/xaero_region.hpp"

#include <set>
#include <string_view>

#include "tervane_archive/zip.hpp"

namespace tervane_testkit {
namespace {

using Bytes = std::vector<std::uint8_t>;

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
  u16(out, static_cast<std::uint32_t>(key.size()));
  out.insert(out.end(), key.begin(), key.end());
  u16(out, static_cast<std::uint32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  u8(out, 0x00);
}

// Palette indexes by name: the first use defines the entry, later ones name its index.
struct Palette {
  std::map<std::string, std::uint32_t, std::less<>> indexes;
  std::optional<std::uint32_t> known(std::string_view name) const {
    auto found = indexes.find(name);
    return found == indexes.end() ? std::nullopt : std::optional(found->second);
  }
  void define(std::string_view name) { indexes.emplace(std::string(name), static_cast<std::uint32_t>(indexes.size())); }
};

}  // namespace

XaeroRegion& XaeroRegion::set(unsigned x, unsigned z, XaeroPixel pixel) {
  if (x < 512 && z < 512) pixels_[{x, z}] = std::move(pixel);
  return *this;
}

std::vector<std::uint8_t> XaeroRegion::bytes() const {
  Bytes out;
  u8(out, 255);
  u16(out, major_);
  u16(out, minor_);
  if (major_ == 2 && minor_ >= 5) u8(out, 0);
  Palette states;
  Palette biomes;
  std::set<std::pair<unsigned, unsigned>> chunks;
  for (const auto& [at, pixel] : pixels_) chunks.insert({at.first / 64, at.second / 64});
  const XaeroPixel blank;
  for (const auto& [cx, cz] : chunks) {
    u8(out, cx * 16 + cz);
    for (unsigned tile = 0; tile < 16; ++tile) {
      const unsigned tx = cx * 64 + (tile / 4) * 16;
      const unsigned tz = cz * 64 + (tile % 4) * 16;
      bool present = false;
      for (unsigned px = 0; px < 16 && !present; ++px) {
        auto found = pixels_.lower_bound({tx + px, tz});
        present = found != pixels_.end() && found->first.first == tx + px && found->first.second < tz + 16;
      }
      if (!present) {
        u32(out, 0xFFFFFFFF);
        continue;
      }
      for (unsigned i = 0; i < 256; ++i) {
        auto found = pixels_.find({tx + i / 16, tz + i % 16});
        const XaeroPixel& pixel = found == pixels_.end() ? blank : found->second;
        const auto height = static_cast<std::uint32_t>(pixel.height) & 0xFFF;
        std::uint32_t params = ((height & 0xFF) << 12) | ((height >> 8) << (minor_ >= 4 ? 25 : 24));
        Bytes rest;
        if (pixel.state) {
          params |= 1;
          u32(rest, *pixel.state);
        } else if (pixel.block) {
          params |= 1;
          if (auto index = states.known(*pixel.block)) {
            u32(rest, *index);
          } else {
            params |= 1u << 21;
            state_record(rest, *pixel.block, major_);
            states.define(*pixel.block);
          }
        }
        if (!pixel.overlays.empty()) {
          params |= 2;
          u8(rest, static_cast<std::uint32_t>(pixel.overlays.size()));
          for (const auto& overlay : pixel.overlays) {
            std::uint32_t flags = minor_ >= 8 ? std::uint32_t{overlay.packed_opacity & 15u} << 11 : 0;
            Bytes record;
            if (overlay.block) {
              flags |= 1;
              if (auto index = states.known(*overlay.block)) {
                u32(record, *index);
              } else {
                flags |= 1u << 10;
                state_record(record, *overlay.block, major_);
                states.define(*overlay.block);
              }
            }
            if (minor_ < 8 && overlay.opacity) {
              flags |= 1u << 3;
              u32(record, static_cast<std::uint32_t>(*overlay.opacity));
            }
            u32(rest, flags);
            rest.insert(rest.end(), record.begin(), record.end());
          }
        }
        if (pixel.biome) {
          params |= 1u << 20;
          if (auto index = biomes.known(*pixel.biome)) {
            u32(rest, *index);
          } else {
            params |= 1u << 22;
            u16(rest, static_cast<std::uint32_t>(pixel.biome->size()));
            rest.insert(rest.end(), pixel.biome->begin(), pixel.biome->end());
            biomes.define(*pixel.biome);
          }
        }
        u32(out, params);
        out.insert(out.end(), rest.begin(), rest.end());
      }
      if (minor_ >= 4) u8(out, 0);
      if (minor_ >= 6) u32(out, 0x7FFFFFFF);
      if (minor_ >= 7) u8(out, 32);
    }
  }
  return out;
}

std::vector<std::uint8_t> XaeroRegion::zip() const {
  auto writer = tervane_archive::zip::Writer::create_in_memory({});
  if (!writer) return {};
  const auto data = bytes();
  if (!writer->add_bytes("region.xaero", std::string(data.begin(), data.end()))) return {};
  auto archive = writer->finish_bytes();
  if (!archive) return {};
  return {archive->begin(), archive->end()};
}

}  // namespace tervane_testkit
