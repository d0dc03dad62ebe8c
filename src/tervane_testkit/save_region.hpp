#pragma once
// Region files of a save as the game writes them, for tests of the map readers: the 8 KiB header,
// zlib-compressed chunks written with the tag writer, and chunks too large for the region kept
// in external "c.X.Z.mcc" files beside it. `SurfaceChunk` builds a finished chunk of the newer
// layout block by block, with one biome and the WORLD_SURFACE height map.
//
//   SurfaceChunk chunk;
//   chunk.fill(0, 15, 0, 15, -64, 62, "minecraft:stone").biome("minecraft:plains");
//   write_region(folder, 0, 0, {{.x = 3, .z = 7, .root = chunk.tag()}});

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_nbt/tag.hpp"

namespace tervane_testkit {

struct StoredChunk {
  unsigned x = 0;  // 0 to 31 within the region
  unsigned z = 0;
  tervane_nbt::Tag root{};
  bool external = false;  // written to "c.X.Z.mcc" with only its header in the region
};

struct RegionFiles {
  std::vector<std::uint8_t> region;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> externals;  // by file name
};

// The region (x, z)'s file and its external chunk files.
RegionFiles region_files(std::int32_t region_x, std::int32_t region_z, const std::vector<StoredChunk>& chunks);
// Writes "r.X.Z.mca" and its external files into `folder`, creating it.
void write_region(const std::filesystem::path& folder, std::int32_t region_x, std::int32_t region_z,
                  const std::vector<StoredChunk>& chunks);

class SurfaceChunk {
 public:
  // Sections from `lowest_section` up to `highest_section`, all air at first.
  explicit SurfaceChunk(std::int32_t lowest_section = -4, std::int32_t highest_section = 19,
                        std::int32_t data_version = 3953);

  SurfaceChunk& set(unsigned x, std::int32_t y, unsigned z, std::string_view block);
  // Every block with x in [x0, x1], z in [z0, z1] and y in [y0, y1].
  SurfaceChunk& fill(unsigned x0, unsigned x1, unsigned z0, unsigned z1, std::int32_t y0, std::int32_t y1,
                     std::string_view block);
  SurfaceChunk& biome(std::string name);
  SurfaceChunk& status(std::string status);
  // Leaves out the height maps, so readers scan whole columns.
  SurfaceChunk& without_heightmap();

  tervane_nbt::Tag tag() const;

 private:
  struct Section {
    std::vector<std::string> palette{"minecraft:air"};
    std::vector<std::uint16_t> indices = std::vector<std::uint16_t>(4096, 0);
  };
  Section* section_at(std::int32_t y);

  std::int32_t lowest_;
  std::int32_t data_version_;
  std::vector<Section> sections_;
  std::string biome_ = "minecraft:plains";
  std::string status_ = "minecraft:full";
  bool heightmap_ = true;
};

}  // namespace tervane_testkit
