/*
 * Builds chunk tags out of blocks and turns such tags into the bytes of a region file. A
 * SurfaceChunk gathers blocks by section as a palette of names plus indices, and tag() packs them
 * into one compound. region_files() serialises and compresses the tags it is given, lays them out
 * in 4096-byte sectors behind the header and sets external chunks apart. write_region() puts that
 * result on disk.
 */
#include "tervane_testkit/save_region.hpp"

#include <zlib.h>

#include <algorithm>
#include <string_view>

#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_testkit {
namespace {

using tervane_nbt::Tag;

// compressBound gives the largest size the output can need. compress2 then replaces `size` with
// the length it used, and the vector is cut to that.
std::vector<std::uint8_t> zlib_of(const std::vector<std::uint8_t>& input) {
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  std::vector<std::uint8_t> out(size);
  compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

// Values of `bits` bits, as many as fit in each word (the layout since data version 2529).
Tag::LongArray packed(const std::vector<std::uint64_t>& values, unsigned bits) {
  // A value is not split across two words, so leftover high bits stay zero. With 9 bits, 7 values
  // fit and one bit is spare, so 256 values take (256 + 6) / 7 = 37 words.
  const std::size_t per = 64 / bits;
  Tag::LongArray words((values.size() + per - 1) / per, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto word = static_cast<std::uint64_t>(words[i / per]);
    // Values must be below 2^bits, or they would spill into the next slot. With 9 bits, value 8
    // goes to word 1, shifted by 9.
    word |= values[i] << ((i % per) * bits);
    words[i / per] = static_cast<std::int64_t>(word);
  }
  return words;
}

// The view borrows the bytes, so the vector must outlive it.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

RegionFiles region_files(std::int32_t region_x, std::int32_t region_z, const std::vector<StoredChunk>& chunks) {
  RegionFiles out;
  out.region.assign(8192, 0);  // sector locations, then timestamps
  for (const auto& chunk : chunks) {
    const auto data = zlib_of(tervane_nbt::to_bytes(chunk.root));
    std::vector<std::uint8_t> body;
    // The length counts the compression byte that follows it as well as the data. An external
    // chunk keeps just that byte here, hence 1.
    const std::uint32_t length = chunk.external ? 1 : static_cast<std::uint32_t>(data.size() + 1);
    // Written high byte first: 300 becomes 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<std::uint8_t>(length >> shift));
    // 2 stands for zlib, and the added 128 says that the data is in the external file.
    body.push_back(chunk.external ? 2 | 128 : 2);
    if (chunk.external) {
      // External files are named by chunk position in the world, not in the region: region -1 with
      // x = 3 gives -29.
      const auto name = "c." + std::to_string(region_x * 32 + static_cast<std::int32_t>(chunk.x)) + "." +
                        std::to_string(region_z * 32 + static_cast<std::int32_t>(chunk.z)) + ".mcc";
      out.externals[name] = data;
    } else {
      body.insert(body.end(), data.begin(), data.end());
    }
    // The region is a whole number of sectors at this point, so its size gives the next free one.
    // The first chunk lands in sector 2, after the two header sectors.
    const std::size_t sector = out.region.size() / 4096;
    // Rounds up, so a body of 4097 bytes takes 2 sectors, and the padding below keeps the next
    // chunk aligned.
    const std::size_t sectors = (body.size() + 4095) / 4096;
    body.resize(sectors * 4096, 0);
    // Location entries are 4 bytes wide with x running fastest: x = 3, z = 7 gives 4 * 227 = 908.
    // Both must stay below 32 to land in the location table. If a position occurs twice, the later
    // chunk takes over the entry.
    const std::size_t at = 4 * (chunk.x + 32 * chunk.z);
    out.region[at] = static_cast<std::uint8_t>(sector >> 16);
    out.region[at + 1] = static_cast<std::uint8_t>(sector >> 8);
    out.region[at + 2] = static_cast<std::uint8_t>(sector);
    // The count has a single byte, so a chunk stored in the region must fit in 255 sectors.
    out.region[at + 3] = static_cast<std::uint8_t>(sectors);
    out.region.insert(out.region.end(), body.begin(), body.end());
  }
  return out;
}

void write_region(const std::filesystem::path& folder, std::int32_t region_x, std::int32_t region_z,
                  const std::vector<StoredChunk>& chunks) {
  std::filesystem::create_directories(folder);
  const auto files = region_files(region_x, region_z, chunks);
  write_file(folder / ("r." + std::to_string(region_x) + "." + std::to_string(region_z) + ".mca"),
             as_text(files.region));
  for (const auto& [name, bytes] : files.externals) write_file(folder / name, as_text(bytes));
}

// Both ends are included, so -4 to 19 gives 24 sections. A highest section below the lowest gives
// none, since the max keeps a negative count out of the cast.
SurfaceChunk::SurfaceChunk(std::int32_t lowest_section, std::int32_t highest_section, std::int32_t data_version)
    : lowest_(lowest_section),
      data_version_(data_version),
      sections_(static_cast<std::size_t>(std::max(highest_section - lowest_section + 1, 0))) {}

SurfaceChunk::Section* SurfaceChunk::section_at(std::int32_t y) {
  // The shift rounds down for negative heights, where a division would round towards zero: y = -1
  // is in section -1, which is index 3 when the lowest section is -4.
  const std::int32_t index = (y >> 4) - lowest_;
  if (index < 0 || static_cast<std::size_t>(index) >= sections_.size()) return nullptr;
  return &sections_[static_cast<std::size_t>(index)];
}

// Positions outside the chunk's sections or its 16 by 16 area are ignored without an error.
SurfaceChunk& SurfaceChunk::set(unsigned x, std::int32_t y, unsigned z, std::string_view block) {
  Section* section = section_at(y);
  if (section == nullptr || x > 15 || z > 15) return *this;
  auto found = std::ranges::find(section->palette, block);
  // The index is taken before the append, which may invalidate `found`. For a new name, the
  // distance to the end is the index that name is about to get.
  const auto index = static_cast<std::uint16_t>(found - section->palette.begin());
  if (found == section->palette.end()) section->palette.emplace_back(block);
  // Cells run by x, then z, then y. For x = 2, y = -63, z = 1 the layer is 1, so the cell is 256 +
  // 16 + 2 = 274.
  section->indices[static_cast<std::size_t>(y & 15) * 256 + z * 16 + x] = index;
  return *this;
}

// A range whose start lies above its end places nothing, and set() drops the positions that are
// outside the chunk.
SurfaceChunk& SurfaceChunk::fill(unsigned x0, unsigned x1, unsigned z0, unsigned z1, std::int32_t y0, std::int32_t y1,
                                 std::string_view block) {
  for (std::int32_t y = y0; y <= y1; ++y) {
    for (unsigned z = z0; z <= z1; ++z) {
      for (unsigned x = x0; x <= x1; ++x) set(x, y, z, block);
    }
  }
  return *this;
}

SurfaceChunk& SurfaceChunk::biome(std::string name) {
  biome_ = std::move(name);
  return *this;
}

SurfaceChunk& SurfaceChunk::status(std::string status) {
  status_ = std::move(status);
  return *this;
}

SurfaceChunk& SurfaceChunk::without_heightmap() {
  heightmap_ = false;
  return *this;
}

Tag SurfaceChunk::tag() const {
  Tag::List sections;
  std::vector<std::uint64_t> heights(256, 0);
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const auto& section = sections_[s];
    const auto section_y = lowest_ + static_cast<std::int32_t>(s);
    Tag::List palette;
    for (const auto& name : section.palette) palette.emplace_back(Tag::Compound{{"Name", Tag(name)}});
    Tag::Compound states{{"palette", Tag(std::move(palette))}};
    // With a single name in the palette every index is 0, so the data array is left out.
    if (section.palette.size() > 1) {
      // Indices take at least 4 bits and grow with the palette: 16 names still fit in 4 bits, 17
      // need 5.
      unsigned bits = 4;
      while ((std::size_t{1} << bits) < section.palette.size()) ++bits;
      states.emplace("data", Tag(packed({section.indices.begin(), section.indices.end()}, bits)));
    }
    for (std::size_t i = 0; i < 4096; ++i) {
      // Just this exact name counts as empty; other blocks, water included, raise the surface.
      if (section.palette[section.indices[i]] == "minecraft:air") continue;
      // Heights count from the bottom of the lowest section, plus one so that 0 means an empty
      // column. With lowest section -4, a top block at y = 62 gives 112 + 14 + 1 = 127.
      const auto y = static_cast<std::uint64_t>(section_y - lowest_) * 16 + i / 256;
      heights[i % 256] = std::max(heights[i % 256], y + 1);
    }
    Tag::Compound biomes{{"palette", Tag(Tag::List{Tag(biome_)})}};
    sections.emplace_back(Tag::Compound{{"Y", Tag(static_cast<std::int8_t>(section_y))},
                                        {"block_states", Tag(std::move(states))},
                                        {"biomes", Tag(std::move(biomes))}});
  }
  Tag::Compound root{{"DataVersion", Tag(data_version_)},
                     {"yPos", Tag(lowest_)},
                     {"Status", Tag(status_)},
                     {"sections", Tag(std::move(sections))}};
  // 9 bits hold heights up to 511, and the default 24 sections reach at most 384.
  if (heightmap_) root.emplace("Heightmaps", Tag(Tag::Compound{{"WORLD_SURFACE", Tag(packed(heights, 9))}}));
  return Tag(std::move(root));
}

}  // namespace tervane_testkit
