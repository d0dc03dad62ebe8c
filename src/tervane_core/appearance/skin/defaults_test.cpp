/*
 * Checks which jar entries a profile id leads to, then writes small jars to a temporary folder to
 * see which entry is really used and when there is no look at all.
 */
#include "tervane_core/appearance/skin/defaults.hpp"

#include <gtest/gtest.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::appearance::skin::defaults {
namespace {

// The parse result is used unchecked, so `hex` must be a valid id.
accounts::ProfileId id(std::string_view hex) { return *accounts::ProfileId::parse(hex); }

TEST(DefaultSkins, the_profile_id_picks_the_character_and_its_fallbacks) {
  const struct {
    std::string_view id;
    std::string first, second;
    SkinModel model;
  } cases[] = {
      {"000000000000000000000000000000ff", "player/slim/kai", "alex", SkinModel::Slim},
      {"80000000000000000000000000000000", "player/wide/sunny", "steve", SkinModel::Wide},
      {"00000000000000000000000000000001", "player/slim/ari", "alex", SkinModel::Slim},
  };
  for (const auto& c : cases) {
    const auto tried = candidates(id(c.id));
    EXPECT_EQ(tried[0].entry, "assets/minecraft/textures/entity/" + c.first + ".png") << c.id;
    EXPECT_EQ(tried[0].model, c.model);
    EXPECT_EQ(tried[1].entry, "assets/minecraft/textures/entity/" + c.second + ".png") << c.id;
    // The last fallback is the same whatever the id.
    EXPECT_EQ(tried[2].entry, "assets/minecraft/textures/entity/steve.png");
  }
}

TEST(DefaultSkins, reads_the_first_usable_entry_of_the_jar) {
  tervane_testkit::TempDir dir;
  const auto jar = dir.path() / "client.jar";
  // Each call replaces client.jar, so a case sees only its own entries. The lambda must return
  // void because ASSERT_TRUE leaves it with a bare `return`.
  const auto write_jar = [&](std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries) {
    auto out = *tervane_archive::zip::Writer::create(jar, {});
    for (auto& [name, bytes] : entries) (void)out.add_bytes(name, std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(out.finish());
  };
  const auto steve = testing::png(testing::filled(64, 64, {9, 9, 9, 255}));
  const auto someone = id("80000000000000000000000000000000");
  // This id's first choice, wide/sunny, is absent, so the look comes from the "steve" fallback and
  // takes its Wide model from the candidate.
  write_jar({{"assets/minecraft/textures/entity/steve.png", steve}});
  auto look = from_client(jar, someone);
  ASSERT_TRUE(look);
  EXPECT_EQ(look->model, SkinModel::Wide);
  EXPECT_EQ(testing::pixel(*look->skin, 1, 1).r, 9);

  // A broken first candidate moves on to the next.
  write_jar({{"assets/minecraft/textures/entity/player/wide/sunny.png", {1, 2, 3}},
             {"assets/minecraft/textures/entity/steve.png", steve}});
  EXPECT_TRUE(from_client(jar, someone));

  // A usable skin under a name that is not a candidate does not count.
  write_jar({{"other.png", steve}});
  EXPECT_FALSE(from_client(jar, someone));
  EXPECT_FALSE(from_client(dir.path() / "missing.jar", someone));
}

}  // namespace
}  // namespace tervane_core::appearance::skin::defaults
