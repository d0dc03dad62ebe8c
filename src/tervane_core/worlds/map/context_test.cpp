/*
 * Builds small game folders on disk and checks what the save reader makes of them. Helpers write
 * tag files in the layout of a save, and the tests then call the reader directly or list the whole
 * game. The cases cover where a seed is taken from, paths that leave the game or pass a link, and
 * a pipe standing where a file is expected.
 */
#include "tervane_core/worlds/map/context.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/fifo.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::map::context {
namespace {

namespace fs = std::filesystem;
using tervane_nbt::Tag;
using tervane_plugin_api::map::SourceLink;

void write_tag(const fs::path& path, Tag::Compound root) {
  fs::create_directories(path.parent_path());
  const auto bytes = tervane_nbt::to_bytes(Tag(std::move(root)));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Uses the folder as the level name too, which lets the tests look a world up by its folder.
void level(const fs::path& game, const std::string& folder, Tag::Compound data) {
  data.emplace("LevelName", Tag(folder));
  write_tag(game / "saves" / folder / "level.dat", {{"Data", Tag(std::move(data))}});
}

// Looks up by name so that the tests do not depend on the scan's order. The reference points into
// the given vector, which must outlive it; a missing name throws and so fails the test.
const WorldMapContext& find(const std::vector<WorldMapContext>& worlds, const std::string& name) {
  for (const auto& world : worlds) {
    if (world.name == name) return world;
  }
  throw std::runtime_error("no world " + name);
}

SourceLink origin(SeedOrigin from) { return {SourceLink::Kind::Generator, {}, static_cast<std::uint8_t>(from)}; }

TEST(MapContexts, saves_give_their_seed_spawn_and_data_version) {
  tervane_testkit::TempDir tmp;
  const auto game = tmp.path() / "game";
  // Two different seeds: 11 must win over 22, as the path under "WorldGenSettings" is tried first.
  level(game, "Both",
        {{"WorldGenSettings", Tag(Tag::Compound{{"seed", Tag(std::int64_t{11})}})},
         {"RandomSeed", Tag(std::int64_t{22})},
         {"SpawnX", Tag(std::int32_t{1})},
         {"SpawnY", Tag(std::int32_t{64})},
         {"SpawnZ", Tag(std::int32_t{-3})},
         {"DataVersion", Tag(std::int32_t{3953})}});
  // Has no "SpawnY", so no spawn may be reported, and a data version one above the 32-bit maximum,
  // which must be dropped. The seed is a 32-bit tag, to show that narrower integers are accepted.
  level(game, "Old",
        {{"RandomSeed", Tag(std::int32_t{-5})},
         {"SpawnX", Tag(std::int32_t{1})},
         {"SpawnZ", Tag(std::int32_t{1})},
         {"DataVersion", Tag(std::int64_t{2'147'483'648})}});
  level(game, "Settings", {});
  write_tag(game / "saves/Settings/data/minecraft/world_gen_settings.dat", {{"seed", Tag(std::int64_t{33})}});
  // The text under "RandomSeed" yields no integer, so 7 must come from the nested "data" form of
  // the settings file.
  level(game, "Text", {{"RandomSeed", Tag("not a number")}});
  write_tag(game / "saves/Text/data/minecraft/world_gen_settings.dat",
            {{"data", Tag(Tag::Compound{{"seed", Tag(std::int8_t{7})}})}});

  const auto worlds = contexts("inst", game);
  ASSERT_TRUE(worlds);
  ASSERT_EQ(worlds->size(), 4u);
  const auto& both = find(*worlds, "Both");
  EXPECT_EQ(both.context.world, (WorldId{WorldId::Save{"inst", "Both"}}));
  EXPECT_EQ(both.context.seed, 11);
  EXPECT_EQ(both.context.links,
            (std::vector<SourceLink>{{SourceLink::Kind::SaveFolder, "Both", 0}, origin(SeedOrigin::LevelDat)}));
  EXPECT_EQ(both.spawn, (std::array<std::int64_t, 3>{1, 64, -3}));
  EXPECT_EQ(both.context.data_version, 3953);

  const auto& old = find(*worlds, "Old");
  EXPECT_EQ(old.context.seed, -5);
  EXPECT_EQ(old.spawn, std::nullopt);
  EXPECT_EQ(old.context.data_version, std::nullopt);

  const auto& settings = find(*worlds, "Settings");
  EXPECT_EQ(settings.context.seed, 33);
  EXPECT_EQ(settings.context.links.back(), origin(SeedOrigin::GenSettings));
  // A non-integer seed in the level file falls through to the settings file.
  EXPECT_EQ(find(*worlds, "Text").context.seed, 7);
}

TEST(MapContexts, files_reached_through_links_are_not_read) {
  tervane_testkit::TempDir tmp;
  const auto game = tmp.path() / "game";
  level(game, "Real", {{"RandomSeed", Tag(std::int64_t{1})}});
  write_tag(tmp.path() / "elsewhere/level.dat", {{"Data", Tag(Tag::Compound{{"RandomSeed", Tag(std::int64_t{2})}})}});
  write_tag(tmp.path() / "elsewhere/gen.dat", {{"seed", Tag(std::int64_t{3})}});
  // The folders are real and just the last step of either path is a link, so a check of the parent
  // folders alone would not catch it.
  fs::create_directories(game / "saves/Linked/data/minecraft");
  fs::create_symlink(tmp.path() / "elsewhere/level.dat", game / "saves/Linked/level.dat");
  fs::create_symlink(tmp.path() / "elsewhere/gen.dat", game / "saves/Linked/data/minecraft/world_gen_settings.dat");

  EXPECT_TRUE(read(game, game / "saves/Real/level.dat"));
  EXPECT_FALSE(read(game, game / "saves/Linked/level.dat"));
  // The file exists, but relative to this root its path begins with "..".
  EXPECT_FALSE(read(game / "saves/Real", tmp.path() / "elsewhere/level.dat"));
  // Begins inside the game and climbs out to the existing "elsewhere/level.dat", so the refusal
  // must come from the ".." steps and not from a missing file.
  EXPECT_FALSE(read(game, game / "saves/Real/../../../elsewhere/level.dat"));
  const auto worlds = contexts("inst", game);
  ASSERT_TRUE(worlds);
  // Holds whether or not the scan lists "Linked"; if it does, neither seed 2 nor seed 3 may show
  // up.
  for (const auto& world : *worlds) {
    if (std::get<WorldId::Save>(world.context.world.value).folder == "Linked") {
      EXPECT_EQ(world.context.seed, std::nullopt);
    }
  }
}

// A FIFO in a save, left by a mod or by anyone who can write the game folder, must not hold the
// world list until something writes to it.
TEST(MapContexts, a_fifo_in_place_of_a_save_file_is_no_file) {
  tervane_testkit::TempDir tmp;
  const auto game = tmp.path() / "game";
  // Without a seed in "level.dat" the listing goes on to the settings path, where the pipe waits.
  level(game, "Piped", {});
  const auto fifo = game / "saves/Piped/data/minecraft/world_gen_settings.dat";
  fs::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // Starts as an error, and the flag below as true, so the checks after the call pass only if the
  // callback really ran and replaced both.
  std::expected<std::vector<WorldMapContext>, WorldError> worlds = std::unexpected(WorldError::not_a_world());
  bool read_it = true;
  EXPECT_TRUE(tervane_testkit::returns_without_a_writer(fifo, [&] {
    read_it = read(game, fifo).has_value();
    worlds = contexts("inst", game);
  }));
  EXPECT_FALSE(read_it);
  ASSERT_TRUE(worlds);
  // The save stays in the list, just without a seed.
  ASSERT_EQ(worlds->size(), 1u);
  EXPECT_EQ(worlds->front().context.seed, std::nullopt);
}

}  // namespace
}  // namespace tervane_core::worlds::map::context
