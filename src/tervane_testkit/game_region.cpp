/*
 * Builds the bytes of a whole region file in memory from one seed. For each chunk, terrain() fills
 * a Column with block ids and derives heights, biomes and block entity positions from it;
 * section() turns each 16-block slice into palettes and packed indices, and chunk_tag() joins
 * these with heightmaps and ticks in one NBT tag. game_shaped_region() serialises and compresses
 * each tag and lays it on a 4096-byte sector boundary behind the header. One random generator runs
 * through all these steps, so an added, dropped or moved draw changes everything generated after
 * it.
 */
#include "tervane_testkit/game_region.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_nbt/tag.hpp"
#include "tervane_nbt/writer.hpp"

namespace tervane_testkit {
namespace {

using tervane_nbt::Tag;
using Compound = Tag::Compound;

constexpr int kLowestSection = -4;
constexpr int kSections = 24;
// With sections -4 to 19 the chunk spans y -64 up to 319: the lowest y is part of it, kMinY +
// kHeight = 320 is not.
constexpr int kMinY = kLowestSection * 16;
constexpr int kHeight = kSections * 16;
// The y of the topmost water layer, so a column whose ground ends at y 61 has one block of water
// on it.
constexpr int kSeaLevel = 62;
constexpr std::int32_t kDataVersion = 3700;

// One palette entry. The views point at string literals in blocks(), so they stay valid for the
// whole run and nothing here owns text.
struct Block {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> properties;
};

// The blocks the terrain uses; a column of the chunk refers to them by position in this table.
enum Id : std::uint8_t {
  // The values index both blocks() and the slot table in section(), so a new id needs its table
  // row at the same position; a row out of place would write wrong names without an error.
  Air,
  CaveAir,
  Bedrock,
  Deepslate,
  Stone,
  Dirt,
  Grass,
  Sand,
  Gravel,
  Water,
  Lava,
  Granite,
  Diorite,
  Andesite,
  Tuff,
  Clay,
  Coal,
  Iron,
  Copper,
  Gold,
  Redstone,
  Lapis,
  Diamond,
  DeepCoal,
  DeepIron,
  DeepCopper,
  DeepGold,
  DeepRedstone,
  DeepLapis,
  DeepDiamond,
  OakLog,
  // The digit is the `distance` property of the table row, which terrain() sets by drawing nested
  // spheres from the outside in.
  Leaves1,
  Leaves2,
  Leaves3,
  ShortGrass,
  Poppy,
  Dandelion,
  Chest,
  Spawner,
  MossyCobble,
  Calcite,
  Basalt,
  Dripstone,
  Moss,
  Tip,
  Frustum,
  Middle,
  Base,
  LichenNorth,
  LichenSouth,
  LichenUp,
  LichenDown,
  SnowyGrass,
  Snow1,
  Snow2,
  Snow3,
  SnowBlock,
  PowderSnow,
  SpruceLog,
  SpruceLeaves,
  Seagrass,
  Kelp,
  KelpPlant,
  // Must stay last: it sizes the block table and the slot array.
  Count
};

// The table is built on the first call and then shared by reference. An extra row does not
// compile, but a missing one does and leaves an entry with an empty name at the end.
const std::array<Block, Count>& blocks() {
  static const std::array<Block, Count> table = {{
      {"minecraft:air", {}},
      {"minecraft:cave_air", {}},
      {"minecraft:bedrock", {}},
      {"minecraft:deepslate", {{"axis", "y"}}},
      {"minecraft:stone", {}},
      {"minecraft:dirt", {}},
      {"minecraft:grass_block", {{"snowy", "false"}}},
      {"minecraft:sand", {}},
      {"minecraft:gravel", {}},
      {"minecraft:water", {{"level", "0"}}},
      {"minecraft:lava", {{"level", "0"}}},
      {"minecraft:granite", {}},
      {"minecraft:diorite", {}},
      {"minecraft:andesite", {}},
      {"minecraft:tuff", {}},
      {"minecraft:clay", {}},
      {"minecraft:coal_ore", {}},
      {"minecraft:iron_ore", {}},
      {"minecraft:copper_ore", {}},
      {"minecraft:gold_ore", {}},
      {"minecraft:redstone_ore", {{"lit", "false"}}},
      {"minecraft:lapis_ore", {}},
      {"minecraft:diamond_ore", {}},
      {"minecraft:deepslate_coal_ore", {}},
      {"minecraft:deepslate_iron_ore", {}},
      {"minecraft:deepslate_copper_ore", {}},
      {"minecraft:deepslate_gold_ore", {}},
      {"minecraft:deepslate_redstone_ore", {{"lit", "false"}}},
      {"minecraft:deepslate_lapis_ore", {}},
      {"minecraft:deepslate_diamond_ore", {}},
      {"minecraft:oak_log", {{"axis", "y"}}},
      {"minecraft:oak_leaves", {{"distance", "1"}, {"persistent", "false"}, {"waterlogged", "false"}}},
      {"minecraft:oak_leaves", {{"distance", "2"}, {"persistent", "false"}, {"waterlogged", "false"}}},
      {"minecraft:oak_leaves", {{"distance", "3"}, {"persistent", "false"}, {"waterlogged", "false"}}},
      {"minecraft:short_grass", {}},
      {"minecraft:poppy", {}},
      {"minecraft:dandelion", {}},
      {"minecraft:chest", {{"facing", "north"}, {"type", "single"}, {"waterlogged", "false"}}},
      {"minecraft:spawner", {}},
      {"minecraft:mossy_cobblestone", {}},
      {"minecraft:calcite", {}},
      {"minecraft:smooth_basalt", {}},
      {"minecraft:dripstone_block", {}},
      {"minecraft:moss_block", {}},
      {"minecraft:pointed_dripstone", {{"thickness", "tip"}, {"vertical_direction", "down"}, {"waterlogged", "false"}}},
      {"minecraft:pointed_dripstone",
       {{"thickness", "frustum"}, {"vertical_direction", "down"}, {"waterlogged", "false"}}},
      {"minecraft:pointed_dripstone",
       {{"thickness", "middle"}, {"vertical_direction", "up"}, {"waterlogged", "false"}}},
      {"minecraft:pointed_dripstone", {{"thickness", "base"}, {"vertical_direction", "up"}, {"waterlogged", "false"}}},
      {"minecraft:glow_lichen",
       {{"down", "false"},
        {"east", "false"},
        {"north", "true"},
        {"south", "false"},
        {"up", "false"},
        {"waterlogged", "false"},
        {"west", "false"}}},
      {"minecraft:glow_lichen",
       {{"down", "false"},
        {"east", "false"},
        {"north", "false"},
        {"south", "true"},
        {"up", "false"},
        {"waterlogged", "false"},
        {"west", "false"}}},
      {"minecraft:glow_lichen",
       {{"down", "false"},
        {"east", "false"},
        {"north", "false"},
        {"south", "false"},
        {"up", "true"},
        {"waterlogged", "false"},
        {"west", "false"}}},
      {"minecraft:glow_lichen",
       {{"down", "true"},
        {"east", "false"},
        {"north", "false"},
        {"south", "false"},
        {"up", "false"},
        {"waterlogged", "false"},
        {"west", "false"}}},
      {"minecraft:grass_block", {{"snowy", "true"}}},
      {"minecraft:snow", {{"layers", "1"}}},
      {"minecraft:snow", {{"layers", "2"}}},
      {"minecraft:snow", {{"layers", "3"}}},
      {"minecraft:snow_block", {}},
      {"minecraft:powder_snow", {}},
      {"minecraft:spruce_log", {{"axis", "y"}}},
      {"minecraft:spruce_leaves", {{"distance", "1"}, {"persistent", "false"}, {"waterlogged", "false"}}},
      {"minecraft:seagrass", {}},
      {"minecraft:kelp", {{"age", "21"}}},
      {"minecraft:kelp_plant", {}},
  }};
  return table;
}

// The blocks of one chunk, x fastest, then z, then y from the bottom.
class Column {
 public:
  // Does not check its arguments, so coordinates that can leave the chunk go through inside()
  // first. For example x 3, y -63, z 2 gives 3 + 32 + 256 = cell 291.
  Id& at(int x, int y, int z) { return cells_[static_cast<std::size_t>(x + z * 16 + (y - kMinY) * 256)]; }
  bool inside(int x, int y, int z) const {
    return x >= 0 && x < 16 && z >= 0 && z < 16 && y >= kMinY && y < kMinY + kHeight;
  }

 private:
  // 98304 cells of one byte. They start as Air, which stays distinct from the CaveAir that carving
  // leaves behind.
  std::vector<Id> cells_ = std::vector<Id>(static_cast<std::size_t>(16 * 16 * kHeight), Air);
};

// Within one tile: oceans some twenty blocks deep, beaches, plains, and snowy slopes and peaks
// past y 100, so that columns reach far down through water, trees and snow.
int surface_height(int world_x, int world_z) {
  // The result depends on world coordinates alone, so neighbouring chunks meet without a seam, and
  // terrain() can ask again for biomes and trees and get the ground height from before any
  // carving.
  const double x = world_x, z = world_z;
  // The waves add up to at most 53 either way, so h lies between 11 and 117 here, which leaves
  // plenty of room for trees below the top of the chunk.
  double h = 64 + 30 * std::sin(x / 57.0) * std::cos(z / 71.0) + 12 * std::sin((x - 2 * z) / 37.0) +
             5 * std::sin(x / 13.0) + 4 * std::cos(z / 11.0) + 2 * std::sin((x + z) / 5.0);
  // Depth below 40 shrinks to a third: 25 becomes 40 - 15 / 3 = 35. At 40 both forms agree, so the
  // slope has no step.
  if (h < 40) h = 40 - (40 - h) / 3;  // ocean floors level out
  return static_cast<int>(std::lround(h));
}

// Ground height from which grass turns snowy, snow layers appear and spruces take the place of
// oaks.
constexpr int kSnowLine = 96;
// From this height the dirt cover gives way to stone, snow blocks and powder snow, and trees are
// skipped.
constexpr int kPeakLine = 108;

bool is_air(Id id) { return id == Air || id == CaveAir; }
// What the game's OCEAN_FLOOR heightmap passes over: air, fluids and blocks one walks through.
bool passable(Id id) {
  // Snow1 is listed but Snow2 and Snow3 are not: a single layer is passed over, while deeper snow
  // stops the heightmap scan.
  return is_air(id) || id == Water || id == Lava || id == ShortGrass || id == Poppy || id == Dandelion ||
         id == Seagrass || id == Kelp || id == KelpPlant || id == Snow1 || id == LichenNorth || id == LichenSouth ||
         id == LichenUp || id == LichenDown;
}
// Sea plants count as fluid because they stand in water; without them a kelp column would drop out
// of the motion-blocking maps at its top.
bool is_fluid(Id id) { return id == Water || id == Lava || id == Seagrass || id == Kelp || id == KelpPlant; }
bool is_leaves(Id id) { return id == Leaves1 || id == Leaves2 || id == Leaves3 || id == SpruceLeaves; }

// Dirt and Gravel are also placed by the rock blobs, so a later blob may overwrite an earlier one
// of those two, but not granite or an ore. The cave decoration pass uses the same test for its
// floors.
bool replaceable(Id id) { return id == Stone || id == Deepslate || id == Dirt || id == Gravel; }

// Fills the sphere around (cx, cy, cz) with `id` where `where` allows it.
template <class Where>
void blob(Column& column, int cx, int cy, int cz, int radius, Id id, Where where) {
  // Parts outside the chunk are cut off, not wrapped or carried into a neighbour, so a blob may be
  // centred near or beyond an edge.
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int z = cz - radius; z <= cz + radius; ++z) {
      for (int x = cx - radius; x <= cx + radius; ++x) {
        // Squared distances avoid a root. Radius 1 gives the centre and its six neighbours, 7
        // cells; radius 2 gives 33.
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz);
        // The bounds test has to come before at(), which would index outside the vector.
        if (d > radius * radius || !column.inside(x, y, z)) continue;
        if (where(column.at(x, y, z))) column.at(x, y, z) = id;
      }
    }
  }
}

// What terrain() hands on. Heights are world y values and come from the finished column, so a
// block changed afterwards would leave them stale.
struct ChunkBlocks {
  Column column;
  std::array<int, 256> heights{};  // the highest non-air block of each column, plus one
  // The four heightmaps as the game counts them: WORLD_SURFACE (`heights`), OCEAN_FLOOR,
  // MOTION_BLOCKING and MOTION_BLOCKING_NO_LEAVES.
  std::array<std::array<int, 256>, 3> others{};
  std::array<std::string_view, 16> biomes;  // of each 4 x 4 cell at the surface, x fastest
  // x and z are within the chunk, y is the world's; block_entity() adds the chunk's offset. Each
  // entry must match the block placed at that position.
  std::vector<std::pair<std::array<int, 3>, Id>> entities;
};

// The order of the passes matters: ground and water, blobs, caves, cave decorations, dungeon,
// trees, and the height scan last, because each pass reads or overwrites what the earlier ones
// left.
ChunkBlocks terrain(int chunk_x, int chunk_z, std::mt19937& rng) {
  ChunkBlocks out;
  Column& c = out.column;
  // Gives 0 to below - 1 and needs a positive `below`. Behind && or ?: the draw happens only when
  // that branch is reached, so conditions also shape the random sequence.
  auto roll = [&](int below) { return static_cast<int>(rng() % static_cast<unsigned>(below)); };
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) {
      // The first y above the ground: the topmost solid block is at h - 1.
      const int h = surface_height(chunk_x * 16 + x, chunk_z * 16 + z);
      for (int y = kMinY; y < h; ++y) {
        // Scattered bedrock: at y -63 the roll is one in 4, at y -62 one in 3 and at y -61 one in
        // 2.
        Id id = y < kMinY + 4 && roll(kMinY + 5 - y) == 0 ? Bedrock : y < 0 ? Deepslate : Stone;
        // The bottom layer is bedrock whatever the roll gave, so it has no holes.
        if (y == kMinY) id = Bedrock;
        if (y >= h - 4) {
          // Ground up to y 63 is sea floor or beach. The upper two of its four cover layers are
          // sand, or a clay and gravel mix where h is under 48.
          if (h <= kSeaLevel + 1) {
            id = y >= h - 2 ? (h < 48 ? (roll(3) == 0 ? Clay : Gravel) : Sand) : Gravel;
          } else if (h < kPeakLine) {
            id = y == h - 1 ? (h >= kSnowLine ? SnowyGrass : Grass) : Dirt;
          } else if (y == h - 1) {
            // The second roll is drawn when the first misses, so one peak in three is a snow
            // block, 2 in 15 powder snow and the remaining 8 in 15 bare stone.
            id = roll(3) == 0 ? SnowBlock : roll(5) == 0 ? PowderSnow : Stone;
          }
        }
        c.at(x, y, z) = id;
      }
      // Runs zero times when the ground already reaches above y 62.
      for (int y = h; y <= kSeaLevel; ++y) c.at(x, y, z) = Water;
      // The strict comparison keeps kSeaLevel - h at 1 or more for the roll below, which would
      // otherwise take a remainder by zero.
      if (h < kSeaLevel) {
        // Sea floor plants, and kelp standing up to below the surface.
        if (roll(3) == 0) {
          c.at(x, h, z) = Seagrass;
        } else if (roll(6) == 0) {
          // With h 50 the tip lands between y 50 and 61, so the water layer at y 62 stays above
          // it. A roll of 0 leaves a tip without a stem.
          const int top = h + roll(kSeaLevel - h);
          for (int y = h; y < top; ++y) c.at(x, y, z) = KelpPlant;
          c.at(x, top, z) = Kelp;
        }
      } else if (h >= kSnowLine) {
        // Snow blocks and powder snow get no layer on top; bare stone and snowy grass do.
        const Id ground = c.at(x, h - 1, z);
        if (ground != SnowBlock && ground != PowderSnow) c.at(x, h, z) = roll(6) == 0 ? Snow2 : roll(9) == 0 ? Snow3 : Snow1;
      } else if (h > kSeaLevel + 1 && roll(6) == 0) {
        c.at(x, h, z) = roll(8) == 0 ? (roll(2) ? Poppy : Dandelion) : ShortGrass;
      }
    }
  }
  // Rock and ore blobs, deeper ores below y 0.
  const Id rocks[] = {Granite, Diorite, Andesite, Tuff, Gravel, Dirt, Clay, Calcite, Basalt, Dripstone};
  // The two ore lists and the rolls of 7 that index them have to keep the same length.
  const Id ores[] = {Coal, Iron, Copper, Gold, Redstone, Lapis, Diamond};
  const Id deep_ores[] = {DeepCoal, DeepIron, DeepCopper, DeepGold, DeepRedstone, DeepLapis, DeepDiamond};
  for (int i = 0; i < 24; ++i) {
    // Centres lie between y -64 and 55 with radius 2 to 4. The roll of 10 must equal the number of
    // rocks.
    blob(c, roll(16), kMinY + roll(120), roll(16), 2 + roll(3), rocks[roll(10)], replaceable);
  }
  for (int i = 0; i < 90; ++i) {
    // Drawn once and kept, because the same y places the blob and picks the ore list. The centre
    // decides: a blob at y 0 with radius 2 puts plain ores down to y -2.
    const int y = kMinY + roll(130);
    blob(c, roll(16), y, roll(16), 1 + roll(2), y < 0 ? deep_ores[roll(7)] : ores[roll(7)], replaceable);
  }
  // Caves: worms of air, lava pools at the bottom and water at the sides of some.
  for (int i = 0; i < 6; ++i) {
    // Starts between y -56 and 93, so a worm can break through low ground and leave a cave open to
    // the sky.
    double x = roll(16), y = kMinY + 8 + roll(150), z = roll(16);
    for (int step = 0; step < 24; ++step) {
      // Decided at each step, so one worm can change from cave air to lava as it sinks below y
      // -54.
      const Id fill = y < kMinY + 10 ? Lava : CaveAir;
      // The path may wander out of the chunk; blob() then cuts the sphere. The test spares Water
      // so caves do not empty the sea, and Air so the open sky is not turned into CaveAir.
      blob(c, static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), 2 + roll(2), fill,
           [](Id id) { return id != Bedrock && id != Water && id != Air; });
      x += roll(5) - 2;
      // Half steps of at most one block make the worms run flatter than they run sideways.
      y += (roll(5) - 2) * 0.5;
      z += roll(5) - 2;
    }
  }
  // Cave walls grow lichen, moss and dripstone.
  const Id decorations[] = {LichenNorth, LichenSouth, LichenUp, LichenDown, Moss, Tip, Frustum, Middle, Base};
  // Starts one above the bottom because the loop reads the block at y - 1.
  for (int y = kMinY + 1; y < kSeaLevel; ++y) {
    for (int z = 0; z < 16; ++z) {
      for (int x = 0; x < 16; ++x) {
        // Needs cave air on plain ground. A decoration is itself not replaceable, so in this
        // upward pass none is stacked on another.
        if (c.at(x, y, z) == CaveAir && replaceable(c.at(x, y - 1, z)) && roll(4) == 0)
          c.at(x, y, z) = decorations[roll(9)];
      }
    }
  }
  // A dungeon now and then: mossy walls, a spawner and a chest.
  if (roll(3) == 0) {
    // The ranges keep the radius 3 ball inside the chunk: x and z reach from 1 to 14, and the
    // centre lies between y -44 and 15.
    const int x = 4 + roll(8), y = kMinY + 20 + roll(60), z = 4 + roll(8);
    // The full ball goes first and the smaller one hollows it, which leaves a shell about one
    // block thick. Both overwrite whatever is there.
    blob(c, x, y, z, 3, MossyCobble, [](Id) { return true; });
    blob(c, x, y, z, 2, CaveAir, [](Id) { return true; });
    // Placed after the hollowing, which would erase it. The chest one across and one down is still
    // inside the hollow.
    c.at(x, y, z) = Spawner;
    out.entities.push_back({{x, y, z}, Spawner});
    c.at(x + 1, y - 1, z) = Chest;
    out.entities.push_back({{x + 1, y - 1, z}, Chest});
  }
  for (int cell = 0; cell < 16; ++cell) {
    // Samples the middle of the cell: cell 6 is column 2, row 1, so x 10 and z 6 within the chunk.
    const int h = surface_height(chunk_x * 16 + (cell % 4) * 4 + 2, chunk_z * 16 + (cell / 4) * 4 + 2);
    const bool wooded = std::sin((chunk_x * 16 + cell % 4 * 4) / 31.0) > 0.3;
    // The first match wins, so the limits must rise: up to 45 deep ocean, to 62 ocean, to 64
    // beach, to 95 plains or forest, to 107 slopes.
    out.biomes[static_cast<std::size_t>(cell)] = h <= 45               ? "minecraft:deep_ocean"
                                                 : h <= kSeaLevel      ? "minecraft:ocean"
                                                 : h <= kSeaLevel + 2  ? "minecraft:beach"
                                                 : h < kSnowLine       ? (wooded ? "minecraft:forest" : "minecraft:plains")
                                                 : h < kPeakLine       ? "minecraft:snowy_slopes"
                                                                       : "minecraft:frozen_peaks";
  }
  // Trees on land: oaks, and spruces with snow on them up the slopes.
  for (int i = 0; i < 4; ++i) {
    // The trunk keeps two blocks from the edge; the widest leaves, radius 3, can still be cut
    // there.
    const int x = 2 + roll(12), z = 2 + roll(12);
    const int h = surface_height(chunk_x * 16 + x, chunk_z * 16 + z);
    if (h <= kSeaLevel + 1 || h >= kPeakLine) continue;
    const auto open = [](Id id) {
      // Leaves2 and Leaves3 are open so that the smaller spheres drawn later can replace the outer
      // shells. Leaves1 and logs are not, so a neighbouring tree keeps its core.
      return is_air(id) || id == ShortGrass || id == Snow1 || id == Snow2 || id == Snow3 || id == Leaves2 || id == Leaves3;
    };
    if (h >= kSnowLine) {
      // Radius 3, 2 and 1 at h + 3, h + 5 and h + 7 give a cone.
      for (int d = 3; d >= 1; --d) blob(c, x, h + 3 + 2 * (3 - d), z, d, SpruceLeaves, open);
      // The trunk is written last and without a test, so it runs through the leaves.
      for (int y = h; y < h + 7; ++y) c.at(x, y, z) = SpruceLog;
    } else {
      // All three spheres share one centre. Going from 3 down to 1 leaves nested shells numbered
      // by their distance from it; the other order would end with Leaves3 throughout.
      for (int d = 3; d >= 1; --d) blob(c, x, h + 5, z, d, d == 1 ? Leaves1 : d == 2 ? Leaves2 : Leaves3, open);
      for (int y = h; y < h + 5; ++y) c.at(x, y, z) = OakLog;
    }
  }
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) {
      const auto i = static_cast<std::size_t>(x + z * 16);
      int y = kMinY + kHeight - 1;
      while (y >= kMinY && is_air(c.at(x, y, z))) --y;
      // The layer is added before the heights are stored and y moves up with it, so the surface
      // height includes the snow.
      if (y >= kSnowLine && y + 1 < kMinY + kHeight && c.at(x, y, z) == SpruceLeaves) c.at(x, ++y, z) = Snow1;
      // An empty column gives kMinY, which chunk_tag() stores as 0.
      out.heights[i] = y + 1;
      for (int k = 0; k < 3; ++k) {
        // k 0 stops at solid blocks, k 1 also at fluids, k 2 at the same but not at leaves.
        const auto counted = [k](Id id) {
          if (k == 0) return !passable(id);
          return (!passable(id) || is_fluid(id)) && (k == 1 || !is_leaves(id));
        };
        int top = y;
        while (top >= kMinY && !counted(c.at(x, top, z))) --top;
        // The scan begins at y because there is only air above. A sea floor ending at y 49 under
        // water to y 62 gives surface 63, ocean floor 50 and motion blocking 63.
        out.others[static_cast<std::size_t>(k)][i] = top + 1;
      }
    }
  }
  return out;
}

// Values of `bits` bits, as many as fit in a word, from each word's low bits up.
Tag::LongArray pack(const std::vector<std::uint32_t>& values, unsigned bits) {
  // No value crosses a word boundary; spare high bits stay zero. With 9 bits, 7 values fill 63
  // bits and 256 heights need 37 words. `bits` must be 1 to 64.
  const std::size_t per = 64 / bits;
  Tag::LongArray words((values.size() + per - 1) / per, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto word = static_cast<std::uint64_t>(words[i / per]);
    // The value is not masked, so it must fit in `bits` or it would spill into its neighbour.
    // Value 8 at 9 bits goes to word 1, shifted by 9.
    word |= std::uint64_t{values[i]} << ((i % per) * bits);
    words[i / per] = static_cast<std::int64_t>(word);
  }
  return words;
}

Tag palette_entry(const Block& block) {
  Compound entry{{"Name", Tag(std::string(block.name))}};
  // Blocks without properties get no Properties tag at all, not an empty one.
  if (!block.properties.empty()) {
    Compound properties;
    for (const auto& [key, value] : block.properties) properties.emplace(std::string(key), Tag(std::string(value)));
    entry.emplace("Properties", Tag(std::move(properties)));
  }
  return Tag(std::move(entry));
}

// Reads the chunk without changing it; the reference is not const because Column::at() is not. The
// generator is used for the cave biomes alone, in sections below 3.
Tag section(ChunkBlocks& chunk, int section_y, std::mt19937& rng) {
  // The palette in order of first use, as the game builds it.
  std::array<int, Count> slot;
  slot.fill(-1);
  Tag::List palette;
  std::vector<std::uint32_t> indices(4096);
  for (int y = 0; y < 16; ++y) {
    for (int z = 0; z < 16; ++z) {
      for (int x = 0; x < 16; ++x) {
        const Id id = chunk.column.at(x, section_y * 16 + y, z);
        if (slot[id] < 0) {
          // The size before the push is the index the new entry gets.
          slot[id] = static_cast<int>(palette.size());
          palette.push_back(palette_entry(blocks()[id]));
        }
        // Same order as Column: x fastest, then z, then y.
        indices[static_cast<std::size_t>(x + z * 16 + y * 256)] = static_cast<std::uint32_t>(slot[id]);
      }
    }
  }
  Compound states;
  // With one palette entry there is nothing to choose between, so the index data is left out.
  if (palette.size() > 1) {
    // Wide enough for the largest index, but at least 4: 16 entries need 4 bits, 17 need 5.
    const unsigned bits = std::max(4u, static_cast<unsigned>(std::bit_width(palette.size() - 1)));
    states.emplace("data", Tag(pack(indices, bits)));
  }
  // Moves the palette away, so this has to follow the lines that read its size.
  states.emplace("palette", Tag(std::move(palette)));

  // Biomes: those of the surface from y 48 up, caves of two kinds below.
  Tag::List biome_palette;
  Compound biomes;
  std::vector<std::uint32_t> cells(64);
  if (section_y >= 3) {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < 64; ++i) {
      // The 16 surface cells repeat in each of the section's four layers.
      const std::string_view name = chunk.biomes[i % 16];
      auto at = std::ranges::find(names, name);
      // insert() may reallocate the vector, so `at` is taken from its result before the index is
      // computed.
      if (at == names.end()) at = names.insert(names.end(), name);
      cells[i] = static_cast<std::uint32_t>(at - names.begin());
    }
    for (const auto name : names) biome_palette.push_back(Tag(std::string(name)));
  } else {
    biome_palette = {Tag("minecraft:plains"), Tag("minecraft:dripstone_caves"), Tag("minecraft:lush_caves")};
    // About one cell in five gets a cave biome, split evenly between the two. The palette keeps
    // its three names even if no cell uses one of them.
    for (auto& cell : cells) cell = rng() % 5 == 0 ? 1 + rng() % 2 : 0;
  }
  if (biome_palette.size() > 1) {
    // Biomes have no minimum width: two names take 1 bit and one word, three take 2 bits and two
    // words.
    biomes.emplace("data", Tag(pack(cells, static_cast<unsigned>(std::bit_width(biome_palette.size() - 1)))));
  }
  biomes.emplace("palette", Tag(std::move(biome_palette)));

  Compound out{{"Y", Tag(static_cast<std::int8_t>(section_y))},
               {"block_states", Tag(std::move(states))},
               {"biomes", Tag(std::move(biomes))}};
  // Light: sky light down to the surface, block light around lava.
  int lowest_surface = kMinY + kHeight;
  for (int h : chunk.heights) lowest_surface = std::min(lowest_surface, h);
  // Leaves sky light out where a whole section lies deeper than 16 blocks below the lowest column.
  // With that column at 70, section 2 ends at y 47 and gets none, section 3 ends at y 63 and does.
  if (section_y * 16 + 15 >= lowest_surface - 16) {
    Tag::ByteArray sky(2048, 0);
    for (int i = 0; i < 4096; ++i) {
      const int y = section_y * 16 + i / 256;
      const int level = y >= chunk.heights[static_cast<std::size_t>(i % 256)] ? 15 : 0;
      // Half a byte per block, even positions in the low half: block 5 is the high half of byte 2.
      // The array starts at zero, so or-ing is enough.
      sky[static_cast<std::size_t>(i / 2)] |= static_cast<std::int8_t>(level << (4 * (i % 2)));
    }
    out.emplace("SkyLight", Tag(std::move(sky)));
  }
  // Lava is poured where a worm's centre is below y -54 and rises at most three blocks from there,
  // so the two lowest sections contain all of it.
  if (section_y <= -3) {
    Tag::ByteArray light(2048, 0);
    for (int i = 0; i < 4096; ++i) {
      // Only the lava cells themselves get light; their neighbours stay dark.
      if (chunk.column.at(i % 16, section_y * 16 + i / 256, (i / 16) % 16) == Lava) {
        light[static_cast<std::size_t>(i / 2)] |= static_cast<std::int8_t>(15 << (4 * (i % 2)));
      }
    }
    out.emplace("BlockLight", Tag(std::move(light)));
  }
  return Tag(std::move(out));
}

// Any id but Chest is written as a spawner, so a third kind of block entity needs its own branch
// here.
Tag block_entity(const std::array<int, 3>& at, Id id, int chunk_x, int chunk_z, std::mt19937& rng) {
  Compound out{{"x", Tag(chunk_x * 16 + at[0])},
               {"y", Tag(at[1])},
               {"z", Tag(chunk_z * 16 + at[2])},
               {"keepPacked", Tag(std::int8_t{0})}};
  if (id == Chest) {
    out.emplace("id", Tag("minecraft:chest"));
    const char* items[] = {"minecraft:bread",  "minecraft:iron_ingot",   "minecraft:string",   "minecraft:bone",
                           "minecraft:saddle", "minecraft:golden_apple", "minecraft:name_tag", "minecraft:wheat"};
    Tag::List list;
    // Steps of 1 to 4 from slot 0 fill between 7 and 27 slots, in rising order and without
    // duplicates.
    for (int slot = 0; slot < 27; slot += 1 + static_cast<int>(rng() % 4)) {
      list.push_back(Tag(Compound{{"Slot", Tag(static_cast<std::int8_t>(slot))},
                                  {"id", Tag(items[rng() % 8])},
                                  {"count", Tag(static_cast<std::int32_t>(1 + rng() % 8))}}));
    }
    out.emplace("Items", Tag(std::move(list)));
  } else {
    out.emplace("id", Tag("minecraft:mob_spawner"));
    out.emplace("Delay", Tag(std::int16_t{20}));
    out.emplace("MinSpawnDelay", Tag(std::int16_t{200}));
    out.emplace("MaxSpawnDelay", Tag(std::int16_t{800}));
    out.emplace("SpawnCount", Tag(std::int16_t{4}));
    out.emplace("SpawnRange", Tag(std::int16_t{4}));
    out.emplace("MaxNearbyEntities", Tag(std::int16_t{6}));
    out.emplace("RequiredPlayerRange", Tag(std::int16_t{16}));
    out.emplace("SpawnData", Tag(Compound{{"entity", Tag(Compound{{"id", Tag("minecraft:zombie")}})}}));
    out.emplace("SpawnPotentials", Tag(Tag::List{}));
  }
  return Tag(std::move(out));
}

// Draws in a fixed order: terrain, sections from the bottom up, block entities, ticks, then
// InhabitedTime.
Tag chunk_tag(int chunk_x, int chunk_z, std::mt19937& rng) {
  ChunkBlocks chunk = terrain(chunk_x, chunk_z, rng);
  Tag::List sections;
  for (int y = kLowestSection; y < kLowestSection + kSections; ++y) sections.push_back(section(chunk, y, rng));

  Tag::List entities;
  for (const auto& [at, id] : chunk.entities) entities.push_back(block_entity(at, id, chunk_x, chunk_z, rng));

  // The four heightmaps, counted from the bottom: 9 bits, seven to a word.
  Compound heightmaps;
  const std::pair<const char*, const std::array<int, 256>*> maps[] = {{"WORLD_SURFACE", &chunk.heights},
                                                                      {"OCEAN_FLOOR", &chunk.others[0]},
                                                                      {"MOTION_BLOCKING", &chunk.others[1]},
                                                                      {"MOTION_BLOCKING_NO_LEAVES", &chunk.others[2]}};
  for (const auto& [name, map] : maps) {
    std::vector<std::uint32_t> heights(256);
    // Shifted to start at zero: a height of 63 is stored as 127. The largest possible value, 384,
    // still fits 9 bits.
    for (std::size_t i = 0; i < 256; ++i) heights[i] = static_cast<std::uint32_t>((*map)[i] - kMinY);
    heightmaps.emplace(name, Tag(pack(heights, 9)));
  }

  Tag::List fluid_ticks;
  for (int i = 0; i < 3; ++i) {
    // The position is drawn without looking at the column, so a tick may name a block that is not
    // water.
    fluid_ticks.push_back(Tag(Compound{{"i", Tag("minecraft:water")},
                                       {"x", Tag(chunk_x * 16 + static_cast<int>(rng() % 16))},
                                       {"y", Tag(kSeaLevel)},
                                       {"z", Tag(chunk_z * 16 + static_cast<int>(rng() % 16))},
                                       {"t", Tag(static_cast<std::int32_t>(rng() % 5))},
                                       {"p", Tag(std::int32_t{0})}}));
  }
  // One empty list for each section.
  Tag::List post_processing(static_cast<std::size_t>(kSections), Tag(Tag::List{}));

  return Tag(Compound{{"DataVersion", Tag(kDataVersion)},
                      {"xPos", Tag(chunk_x)},
                      {"yPos", Tag(kLowestSection)},
                      {"zPos", Tag(chunk_z)},
                      {"Status", Tag("minecraft:full")},
                      {"LastUpdate", Tag(std::int64_t{912345})},
                      {"InhabitedTime", Tag(static_cast<std::int64_t>(rng() % 40000))},
                      {"isLightOn", Tag(std::int8_t{1})},
                      {"sections", Tag(std::move(sections))},
                      {"block_entities", Tag(std::move(entities))},
                      {"Heightmaps", Tag(std::move(heightmaps))},
                      {"fluid_ticks", Tag(std::move(fluid_ticks))},
                      {"block_ticks", Tag(Tag::List{})},
                      {"PostProcessing", Tag(std::move(post_processing))},
                      {"structures", Tag(Compound{{"References", Tag(Compound{})}, {"starts", Tag(Compound{})}})}});
}

// zlib at the level the game uses (the compressor's default).
std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& input) {
  // The worst-case size, so the output has room even if the data does not shrink. The call below
  // replaces it with the number of bytes written.
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  std::vector<std::uint8_t> out(size);
  compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), Z_DEFAULT_COMPRESSION);
  // Without this cut the unused tail would be counted in the chunk's length.
  out.resize(size);
  return out;
}

}  // namespace

std::vector<std::uint8_t> game_shaped_region(std::uint32_t seed) {
  std::mt19937 rng(seed);
  // The timestamps in the second half stay zero.
  std::vector<std::uint8_t> out(8192, 0);  // sector locations, then timestamps
  for (int z = 0; z < 32; ++z) {
    for (int x = 0; x < 32; ++x) {
      const auto data = zlib_compress(tervane_nbt::to_bytes(chunk_tag(x, z, rng)));
      // Counts the compression byte along with the data, but not the four length bytes themselves.
      const std::uint32_t length = static_cast<std::uint32_t>(data.size() + 1);
      // Exact, since `out` is a multiple of 4096 bytes at the start of each round. The first chunk
      // gets sector 2, right after the header.
      const std::size_t sector = out.size() / 4096;
      // Rounds up, with 5 bytes for length and compression type: 4091 data bytes fill one sector,
      // 4092 need two.
      const std::size_t sectors = (data.size() + 5 + 4095) / 4096;
      // Four bytes per chunk, x fastest: x 1, z 2 is at byte 260.
      const std::size_t at = static_cast<std::size_t>(4 * (x + 32 * z));
      // Three bytes of sector offset, high byte first, then one byte of sector count, which limits
      // a chunk to 255 sectors.
      out[at] = static_cast<std::uint8_t>(sector >> 16);
      out[at + 1] = static_cast<std::uint8_t>(sector >> 8);
      out[at + 2] = static_cast<std::uint8_t>(sector);
      out[at + 3] = static_cast<std::uint8_t>(sectors);
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
      out.push_back(2);  // zlib
      out.insert(out.end(), data.begin(), data.end());
      // Pads to the full sector, which keeps the next chunk's offset exact.
      out.resize(out.size() + (sectors * 4096 - data.size() - 5), 0);
    }
  }
  return out;
}

}  // namespace tervane_testkit
