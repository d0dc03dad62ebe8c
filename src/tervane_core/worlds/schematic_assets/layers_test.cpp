/*
 * Runs `LocalCache::bake_over` and `forget` on real folders in a temporary directory and judges
 * them mostly by the files left in the cache. The fixture bakes under one fixed base key and
 * computes the expected layer path from the sources' current identities, so a source's path, size
 * and times decide which file a test looks for. The cases cover reuse, sweeping after a change or
 * a deletion, the limit on kept layers, damaged layers and sources that cannot be baked or stored.
 */
#include "tervane_core/worlds/schematic_assets/layers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

class Layers : public ::testing::Test {
 protected:
  // Declared before `cache`, whose folder is built from it: members are initialised in this order
  // and destroyed in reverse.
  tervane_testkit::TempDir dir{"layers"};
  LocalCache cache{dir.path() / "cache"};
  tervane_block_assets::BakedPack base = testing::stone_base();

  // Packs of the same block under different names still get different layers, because an identity
  // covers the paths of the files.
  fs::path pack(const std::string& name, const std::string& block = "dirt") const {
    fs::path folder = dir.path() / "packs" / name;
    tervane_testkit::lay_out(folder, testing::block_files(block, 3));
    return folder;
  }
  std::expected<tervane_block_assets::BakedPack, SchematicAssetsError> bake(std::vector<fs::path> sources) const {
    std::vector<Keyed> keyed;
    for (auto& source : sources) keyed.push_back({std::move(source)});
    // The base key must stay the same text as in `layer_of`, or the two would name different
    // files.
    return cache.bake_over("base:1.21.4", base, keyed);
  }
  std::vector<std::string> files_ending(std::string_view suffix) const {
    std::vector<std::string> names;
    std::error_code ignored;
    // With an error code passed in, a cache folder that was never created gives an empty list
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(cache.dir(), ignored))
      if (entry.path().native().ends_with(suffix)) names.push_back(entry.path().filename().native());
    // A directory listing has no set order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    return names;
  }
  // Uses the sources as they are now. The path of an older layer must be taken before its source
  // is touched, and every source must still exist, since a failed identity is dereferenced here.
  fs::path layer_of(const std::vector<fs::path>& sources) const {
    std::vector<Identity> ids;
    for (const auto& source : sources) ids.push_back(*identity(source));
    return cache.dir() / layer_name(layer_key("base:1.21.4", ids));
  }
};

TEST_F(Layers, BakesOnceThenReusesTheLayerAndMarksItUsed) {
  const fs::path dirt = pack("dirt");
  auto first = bake({dirt});
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_TRUE(first->assets.blockstates.contains("minecraft:dirt"));
  const fs::path layer = layer_of({dirt});
  ASSERT_TRUE(fs::exists(layer));
  EXPECT_EQ(tervane_testkit::file_contents(fs::path(layer).replace_extension(".sources")),
            R"({"stamped":[[")" + dirt.native() + R"(",")" + identity_hex(*identity(dirt)) + R"("]]})");

  // A time far in the past makes the last check conclusive: only the second bake can have moved it
  // to the present.
  testing::set_mtime(layer, 1'000'000'000);
  // The same inode after the second bake shows that no new file took the layer's place.
  const auto inode = testing::inode_of(layer);
  auto second = bake({dirt});
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(testing::inode_of(layer), inode);
  EXPECT_GT(fs::last_write_time(layer), fs::file_time_type::clock::now() - std::chrono::minutes(5));
}

TEST_F(Layers, OrderAndTouchedFilesMakeNewLayersAndTheStaleOneIsSwept) {
  const fs::path dirt = pack("dirt");
  const fs::path sand = pack("sand", "sand");
  ASSERT_TRUE(bake({dirt, sand}));
  ASSERT_TRUE(bake({sand, dirt}));
  // Identities are hashed in sequence, so the same two sources in another order make another key.
  EXPECT_NE(layer_of({dirt, sand}), layer_of({sand, dirt}));
  EXPECT_EQ(files_ending(".dat.z").size(), 2u);

  // Taken before the change below, because afterwards `layer_of` would give the path for the new
  // identity.
  const fs::path old_layer = layer_of({dirt, sand});
  // Only the modification time changes, not the bytes. That is enough for a new identity.
  testing::set_mtime(dirt / "assets/minecraft/textures/block/dirt.png", 1'600'000'000);
  ASSERT_TRUE(bake({dirt}));
  // Both layers named the touched source: both are swept, the new one stays.
  EXPECT_FALSE(fs::exists(old_layer));
  EXPECT_EQ(files_ending(".dat.z"), std::vector<std::string>{layer_of({dirt}).filename().native()});
  EXPECT_EQ(files_ending(".sources").size(), 1u);
}

TEST_F(Layers, ADeletedSourceFailsItsBakeAndItsLayersGoWithTheNextBake) {
  const fs::path dirt = pack("dirt");
  const fs::path sand = pack("sand", "sand");
  ASSERT_TRUE(bake({dirt}));
  fs::remove_all(dirt);
  // A missing folder is no directory, so `identity` tries to stat the path itself and reports an
  // Io error, although a layer baked from it is still on disk.
  auto failed = bake({dirt});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SchematicAssetsError::Kind::Io);
  // This bake does not name the deleted source, yet it removes that source's layer: the sweep
  // reaches beyond the layers of its own sources.
  ASSERT_TRUE(bake({sand}));
  EXPECT_EQ(files_ending(".dat.z"), std::vector<std::string>{layer_of({sand}).filename().native()});
}

// Nothing ever writes to a FIFO enabled as a pack: the baker's read of it would never end.
TEST_F(Layers, AFifoAsASourceFailsItsBake) {
  const fs::path fifo = dir.path() / "packs" / "pipe.zip";
  fs::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The first source is a sound pack, so the error has to come from the FIFO behind it.
  auto failed = bake({pack("dirt"), fifo});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "\"" + fifo.string() + "\" is neither a file nor a folder");
}

TEST_F(Layers, EightLayersStayAfterNineBakesAndTheOldestGoes) {
  std::vector<fs::path> sources;
  std::vector<fs::path> layers;
  for (int i = 0; i < 9; ++i) {
    sources.push_back(pack("pack" + std::to_string(i)));
    ASSERT_TRUE(bake({sources.back()}));
    layers.push_back(layer_of({sources.back()}));
    // Strictly increasing times, whatever the clock's resolution.
    testing::set_mtime(layers.back(), 1'700'000'000 + i);
  }
  // The ninth bake meets eight layers stamped 1'700'000'000 to 1'700'000'007, and the one with the
  // lowest time, layer 0, makes room.
  EXPECT_EQ(files_ending(".dat.z").size(), max_layers);
  EXPECT_EQ(files_ending(".sources").size(), max_layers);
  EXPECT_FALSE(fs::exists(layers[0]));

  ASSERT_TRUE(bake({sources[1]}));  // a hit: the oldest becomes the newest
  // Layer 1 now carries the time of its hit, so layer 2 at 1'700'000'002 is the oldest and goes
  // when this new layer arrives.
  ASSERT_TRUE(bake({pack("extra")}));
  EXPECT_EQ(files_ending(".dat.z").size(), max_layers);
  EXPECT_TRUE(fs::exists(layers[1]));
  EXPECT_FALSE(fs::exists(layers[2]));
}

TEST_F(Layers, AGarbageLayerIsBakedAgain) {
  const fs::path dirt = pack("dirt");
  ASSERT_TRUE(bake({dirt}));
  // The name still matches the key, so only reading the content can show that the layer is
  // unusable.
  write_file(layer_of({dirt}), "garbage");
  auto again = bake({dirt});
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->assets.blockstates.contains("minecraft:dirt"));
  auto bytes = tervane_testkit::file_contents(layer_of({dirt}));
  // The file itself must be a readable pack again, not just the result handed back.
  EXPECT_TRUE(tervane_block_assets::BakedPack::from_bytes(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

TEST_F(Layers, ForgetRemovesEveryLayerNamingTheSourceAndNothingElse) {
  const fs::path dirt = pack("dirt");
  const fs::path sand = pack("sand", "sand");
  ASSERT_TRUE(bake({dirt}));
  ASSERT_TRUE(bake({dirt, sand}));
  ASSERT_TRUE(bake({sand}));
  cache.forget(dir.path() / "elsewhere");
  EXPECT_EQ(files_ending(".dat.z").size(), 3u);
  // The trailing slash must not matter. Two of the three layers name this source, alone or beside
  // another, and both go.
  cache.forget(dirt.native() + "/");
  EXPECT_EQ(files_ending(".dat.z"), std::vector<std::string>{layer_of({sand}).filename().native()});
}

TEST_F(Layers, ASourceNotInUtf8BakesButIsNeverStored) {
  // The byte 0xff never occurs in valid UTF-8, so the sidecar's JSON text could not name this path
  // exactly.
  const fs::path odd = pack("odd\xff");
  auto baked = bake({odd});
  ASSERT_TRUE(baked) << baked.error().message();
  EXPECT_TRUE(baked->assets.blockstates.contains("minecraft:dirt"));
  // A second bake has no layer to reuse and must succeed all the same.
  ASSERT_TRUE(bake({odd}));
  EXPECT_TRUE(files_ending(".dat.z").empty());
  EXPECT_TRUE(files_ending(".sources").empty());
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
