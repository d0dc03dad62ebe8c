// A game for the world map's tests, benchmark and review pictures: a 1.21.4 save of four regions
// around the origin shaped like a real world (an ocean freezing to the north, beaches, plains
// with oak woods, a snowy plateau and a small stone-brick build) and Xaero minimap waypoints
// linked to it. Made on disk only; nothing is fetched.
//
//   tervane_app::testing::write_map_game(service, id);
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/save_region.hpp"

namespace tervane_app::testing {

inline constexpr std::string_view map_waypoints_file = "xaero/minimap/World/dim%0/mw$default_1.txt";
inline constexpr std::string_view map_waypoints_text =
    "#\n#waypoint:name:initials:x:y:z:color:disabled:type:set:rotate_on_tp:tp_yaw:visibility_type:destination\n#\n"
    "waypoint:Home:H:40:70:52:3:false:0:gui.xaero_default:false:0:0:false\n"
    "waypoint:Ice camp:I:-120:66:-300:11:false:0:gui.xaero_default:false:0:0:false\n"
    "waypoint:Mine:M:210:62:140:12:false:0:gui.xaero_default:false:0:0:false\n"
    "sets:gui.xaero_default\n";

inline void write_map_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The ground's height: rolling hills rising to the east, the sea to the west below 63.
inline std::int32_t map_ground(std::int32_t x, std::int32_t z) {
  const double hills = 5 * std::sin(x / 41.0) * std::cos(z / 57.0) + 3 * std::sin((x + z) / 23.0);
  return static_cast<std::int32_t>(std::lround(64 + x / 40.0 + hills));
}

// One chunk of the world at chunk (cx, cz).
inline tervane_testkit::SurfaceChunk map_chunk(std::int32_t cx, std::int32_t cz) {
  tervane_testkit::SurfaceChunk chunk(3, 6);
  const bool north = cz < -12;
  chunk.biome(north ? "minecraft:snowy_plains" : cx < -4 ? "minecraft:ocean" : "minecraft:plains");
  for (unsigned z = 0; z < 16; ++z) {
    for (unsigned x = 0; x < 16; ++x) {
      const std::int32_t bx = cx * 16 + static_cast<std::int32_t>(x);
      const std::int32_t bz = cz * 16 + static_cast<std::int32_t>(z);
      const std::int32_t height = map_ground(bx, bz);
      chunk.fill(x, x, z, z, 48, height - 1, height < 62 ? "minecraft:gravel" : "minecraft:stone");
      if (height < 63) {
        chunk.set(x, height, z, "minecraft:sand").fill(x, x, z, z, height + 1, 62, "minecraft:water");
        if (north) chunk.set(x, 63, z, "minecraft:ice");
      } else if (height < 65) {
        chunk.set(x, height, z, north ? "minecraft:snow_block" : "minecraft:sand");
      } else if (north || height > 76) {
        chunk.set(x, height, z, "minecraft:snow_block");
      } else {
        chunk.set(x, height, z, "minecraft:grass_block");
        // Oak woods: a trunk and a crown every few blocks where the hash says so.
        const auto hash = static_cast<std::uint32_t>(bx) * 73856093u ^ static_cast<std::uint32_t>(bz) * 19349663u;
        if (x >= 2 && x <= 13 && z >= 2 && z <= 13 && hash % 53 == 0 && bx > 64) {
          chunk.fill(x, x, z, z, height + 1, height + 4, "minecraft:oak_log");
          chunk.fill(x - 2, x + 2, z - 2, z + 2, height + 5, height + 6, "minecraft:oak_leaves");
        }
      }
    }
  }
  // A stone-brick hall with a plank roof near the first waypoint.
  if (cx == 2 && cz == 3) {
    const std::int32_t floor = map_ground(40, 52) + 1;
    chunk.fill(1, 14, 1, 14, floor, floor + 4, "minecraft:stone_bricks")
        .fill(2, 13, 2, 13, floor, floor + 4, "minecraft:air")
        .fill(1, 14, 1, 14, floor + 5, floor + 5, "minecraft:oak_planks")
        .fill(6, 9, 1, 1, floor, floor + 2, "minecraft:air");
  }
  return chunk;
}

// The level file of a 1.21.4 save named "Generated" with seed 42.
inline std::string map_level_dat() {
  using tervane_nbt::Tag;
  const auto level = tervane_nbt::to_bytes(Tag(Tag::Compound{
      {"Data", Tag(Tag::Compound{{"RandomSeed", Tag(std::int64_t{42})},
                                 {"LevelName", Tag("Generated")},
                                 {"DataVersion", Tag(std::int32_t{4189})},
                                 {"Version", Tag(Tag::Compound{{"Name", Tag("1.21.4")}})}})}}));
  return {level.begin(), level.end()};
}

// The save "World" of the game folder `game`: regions `first` to `last` on both axes (chunks -32
// to 31 by default).
inline void write_map_save(const std::filesystem::path& game, std::int32_t first = -1, std::int32_t last = 0) {
  write_map_file(game / "saves/World/level.dat", map_level_dat());
  for (std::int32_t rz = first; rz <= last; ++rz) {
    for (std::int32_t rx = first; rx <= last; ++rx) {
      std::vector<tervane_testkit::StoredChunk> chunks;
      for (unsigned cz = 0; cz < 32; ++cz) {
        for (unsigned cx = 0; cx < 32; ++cx) {
          chunks.push_back({.x = cx,
                            .z = cz,
                            .root = map_chunk(rx * 32 + static_cast<std::int32_t>(cx),
                                              rz * 32 + static_cast<std::int32_t>(cz))
                                        .tag()});
        }
      }
      tervane_testkit::write_region(game / "saves/World/region", rx, rz, chunks);
    }
  }
}

// The save, the waypoints and the link between them, for the game `id` of `service`.
inline bool write_map_game(tervane_core::launcher_service::LauncherService& service, const std::string& id) {
  const auto game = service.layout().game(id);
  write_map_save(game);
  write_map_file(game / map_waypoints_file, map_waypoints_text);
  return tervane_core::launcher_service::link_map_xaero(service, id, "World", "World").has_value();
}

}  // namespace tervane_app::testing
