/*
 * Runs the preview, block-name and thumbnail calls of the worlds facade against a game laid out on
 * disk, and checks what they give when assets are present, missing or damaged. The fixture writes
 * the schematics; each test then adds an index, a bundle, packs or names where the facade looks
 * for them and compares the answer. Within a test the files build up, so later steps rely on what
 * earlier ones wrote or switched. The variable named by sa::base_variable belongs to the whole
 * process, which is why the fixture clears it before and after every test.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_core/worlds/schematic_assets/switches.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_core::worlds {
namespace {

namespace fs = std::filesystem;
namespace sa = schematic_assets;
namespace ba = tervane_block_assets;
using sa::BundleUnreachable;
using sa::LoadFailed;
using sa::PlannedSource;
using testing::off_id;
using testing::shelf_id;

// The file helpers and comparisons here work on strings. Building from the two iterators keeps
// zero bytes, which a C string would end at.
std::string preview_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A root compound with the data version as its single tag. That is enough here, because these
// tests look at which assets are chosen and not at the blocks in the file.
std::string litematic(std::int32_t data_version) {
  return preview_text(tervane_nbt::to_bytes(tervane_nbt::Tag(
      tervane_nbt::Tag::Compound{{"MinecraftDataVersion", tervane_nbt::Tag(std::int32_t{data_version})}})));
}

// Builds an index entry from the real size and hash of the bytes, so an entry stops fitting as
// soon as the stored file is changed. The name goes in unescaped and must hold no quotes or
// backslashes.
std::string json_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  return R"({"file":")" + name + R"(","size":)" + std::to_string(bytes.size()) + R"(,"sha256":")" +
         sa::sha256_hex(bytes) + R"("})";
}

class SchematicPreview : public ::testing::Test, protected testing::StudioGame {
 protected:
  SchematicPreview() {
    // An address inherited from the environment would change the reasons the tests expect. It has
    // to go before the facade is called, since changing the environment while another thread reads
    // it is a data race.
    unsetenv(std::string(sa::base_variable).c_str());  // NOLINT(concurrency-mt-unsafe): before the calls
    // 4189 and 3465 are the data versions store_index gives to "1.21.4" and "1.20.1". The third
    // file is plain text and has no data version to read.
    put("schematics/new.litematic", litematic(4189));
    put("schematics/old.litematic", litematic(3465));
    put("schematics/plain.litematic", "no tag data");
  }
  ~SchematicPreview() override {
    unsetenv(std::string(sa::base_variable).c_str());  // NOLINT(concurrency-mt-unsafe)
  }

  // Used to find the folder the facade reads from, since both are built on the same model cache.
  // It is given no address.
  sa::BundleStore store() const { return {layout.model_cache(), std::nullopt}; }

  // An index of "1.20.1" (3465) and "1.21.4" (4189), both stone, in one stored bundle; the
  // bundle itself is stored only when asked.
  void store_index(bool with_bundle, const std::string& extra = "") {
    const ba::BakedPack base = sa::testing::stone_base();
    // Both versions share one pack, so a test can tell which was chosen from the plan alone, not
    // from the blocks.
    std::vector<std::pair<std::string, const ba::BakedPack*>> packs{{"1.20.1", &base}, {"1.21.4", &base}};
    bundle = ba::write_bundle(packs).value();
    // Leaving the bundle out does not delete one that an earlier call stored.
    if (with_bundle) sa::testing::write_file(store().folder() / "all.tbk", preview_text(bundle));
    // The outer braces are cut off below, so that file, size and sha256 become members of the
    // index object itself. The text in extra follows the versions list directly and must therefore
    // begin with its own comma.
    const std::string file = json_file("all.tbk", bundle);
    sa::testing::write_file(store().folder() / "blocks.json",
                            R"({"format":1,)" + file.substr(1, file.size() - 2) +
                                R"(,"versions":[{"id":"1.20.1","data_version":3465},)"
                                R"({"id":"1.21.4","data_version":4189}])" +
                                extra + "}");
  }

  // A resource pack the game has enabled, with its own block.
  fs::path enabled_pack(const std::string& name) {
    tervane_testkit::lay_out(game / "resourcepacks" / name, sa::testing::block_files(name, 7));
    // The list grows with each call and options.txt is written anew from all of it, so earlier
    // packs stay enabled. One call with "shiny" gives resourcePacks:["file/shiny"].
    options += (options.empty() ? "" : ",") + ("\"file/" + name + "\"");
    put("options.txt", "resourcePacks:[" + options + "]\n");
    return game / "resourcepacks" / name;
  }

  static std::vector<fs::path> overlays(const sa::ModelPreview& preview) { return preview.plan.overlays(); }
  static const std::string* base(const sa::ModelPreview& preview) { return preview.plan.base(); }

  // The bytes of the last bundle written, kept so that a test can store an altered copy.
  std::vector<std::uint8_t> bundle;
  std::string options;
};

TEST_F(SchematicPreview, ARefusedReadIsTheCallsAnswerAndTheReadNeedsNoAssets) {
  // Each row holds game, plug-in, file and expected message, with one thing wrong in each.
  const std::vector<std::tuple<std::string, std::string_view, std::string, std::string>> refusals{
      {"nope", shelf_id, "schematics/new.litematic", "no instance \"nope\""},
      {id, "test.nope", "schematics/new.litematic", "plugin: unknown plugin test.nope"},
      {id, off_id, "schematics/new.litematic", "plugin: the plugin is off"},
      {id, shelf_id, "options.txt", "plugin: permission denied"},
  };
  // The file has to exist, so that the last row is refused for lack of permission and not because
  // there is nothing to read.
  put("options.txt", "");
  for (const auto& [game_id, plugin, file, message] : refusals) {
    auto refused = worlds->model_switched(game_id, plugin, file, std::nullopt);
    ASSERT_FALSE(refused) << message;
    EXPECT_EQ(refused.error().message(), message);
  }
  // The refusal was not held against the plug-in, and with no address and no stored index the
  // preview still carries the file.
  auto preview = worlds->model_switched(id, shelf_id, "schematics/new.litematic", std::nullopt);
  ASSERT_TRUE(preview) << preview.error().message();
  EXPECT_EQ(preview_text(preview->bytes), litematic(4189));
  // With no address the reason is IndexUnreachable; the next test sets one while downloads are off
  // and gets DownloadOff instead.
  EXPECT_EQ(preview->plan.problem, sa::PlanProblem(BundleUnreachable::IndexUnreachable));
  EXPECT_TRUE(preview->plan.sources.empty());
}

TEST_F(SchematicPreview, WithoutIndexOrBundleThePlanSaysWhyAndHasNoSources) {
  // Downloads off (no settings here) and no stored index.
  setenv(std::string(sa::base_variable).c_str(), "http://127.0.0.1:9/block-assets/1/", 1);  // NOLINT(concurrency-mt-unsafe)
  auto off = worlds->model_switched(id, shelf_id, "schematics/new.litematic", std::nullopt);
  ASSERT_TRUE(off) << off.error().message();
  EXPECT_EQ(preview_text(off->bytes), litematic(4189));
  EXPECT_EQ(off->plan.problem, sa::PlanProblem(BundleUnreachable::DownloadOff));
  EXPECT_TRUE(off->plan.sources.empty());
  EXPECT_FALSE(off->baked);
  EXPECT_FALSE(off->entities);

  // A stored index whose base bundle is missing and cannot be fetched.
  store_index(false);
  auto missing = worlds->model_switched(id, shelf_id, "schematics/new.litematic", std::nullopt);
  ASSERT_TRUE(missing);
  // The index is now found, so the call gets as far as the bundle. Failing there resolves the plan
  // anew from the reason, which is why the sources are empty again.
  EXPECT_EQ(missing->plan.problem, sa::PlanProblem(BundleUnreachable::DownloadOff));
  EXPECT_TRUE(missing->plan.sources.empty());
  EXPECT_FALSE(missing->baked);
}

TEST_F(SchematicPreview, TheBaseFitsTheDataVersionAndGivenSwitchesOverrideStoredOnes) {
  store_index(true);
  const fs::path pack = enabled_pack("shiny");
  // The switch is stored for the folder "schematics", so it reaches the files directly in it
  // whenever a case passes nullopt.
  ASSERT_TRUE(sa::switches::switch_source(layout.schematic_sources(id), "schematics", pack, true));

  struct Case {
    std::string file;
    std::optional<std::vector<fs::path>> switched;
    std::string base;
    std::vector<fs::path> overlays;
  };
  // The last two cases pass a list of their own. The empty one turns off the stored switch; in the
  // other, elsewhere.zip is no source of this game, so {pack, elsewhere.zip} leaves only {pack} as
  // overlays.
  const std::vector<Case> cases{
      {"schematics/new.litematic", std::nullopt, "1.21.4", {pack}},
      {"schematics/old.litematic", std::nullopt, "1.20.1", {pack}},
      // Without a data version the game's own version decides.
      {"schematics/plain.litematic", std::nullopt, "1.21.4", {pack}},
      {"schematics/new.litematic", std::vector<fs::path>{}, "1.21.4", {}},
      {"schematics/new.litematic", std::vector<fs::path>{pack, data.path() / "elsewhere.zip"}, "1.21.4", {pack}},
  };
  for (const auto& c : cases) {
    auto preview = worlds->model_switched(id, shelf_id, c.file, c.switched);
    ASSERT_TRUE(preview) << preview.error().message();
    ASSERT_NE(base(*preview), nullptr) << c.file;
    EXPECT_EQ(*base(*preview), c.base) << c.file;
    EXPECT_EQ(overlays(*preview), c.overlays) << c.file;
    EXPECT_EQ(preview->plan.problem, sa::PlanProblem()) << c.file;
    const auto& baked = preview->baked;
    ASSERT_TRUE(baked.has_value());
    // The pack defines a block under its own name, so finding minecraft:shiny shows that the
    // overlay was really baked in and not merely listed in the plan.
    const bool shiny = baked && baked->assets.blockstates.contains("minecraft:shiny");
    EXPECT_EQ(shiny, !c.overlays.empty()) << c.file;
    ASSERT_FALSE(preview->plan.provided.empty());
    EXPECT_EQ(preview->plan.provided.front().role.version, c.base);
    // No entity geometry in this index: drawn with fallback shapes.
    EXPECT_FALSE(preview->plan.entity_version);
    EXPECT_FALSE(preview->entities);
  }

  // Entity geometry that cannot be read is left out; the pack stays and the plan names none.
  const std::vector<std::uint8_t> entities{'n', 'o', 't'};
  // The index entry below gives the true size and hash of these three bytes, so it is their
  // content that cannot be used.
  sa::testing::write_file(store().folder() / "entities.tbe", preview_text(entities));
  std::string entity_index = json_file("entities.tbe", entities);
  // size() - 1 is the position of the closing brace, so the versions list is put in as the entry's
  // last member.
  entity_index.insert(entity_index.size() - 1, R"(,"versions":[{"id":"1.21.4"}])");
  store_index(true, R"(,"entities":)" + entity_index);
  auto without_entities = worlds->model_switched(id, shelf_id, "schematics/new.litematic", std::nullopt);
  ASSERT_TRUE(without_entities);
  EXPECT_TRUE(without_entities->baked);
  EXPECT_FALSE(without_entities->entities);
  EXPECT_FALSE(without_entities->plan.entity_version);
  EXPECT_EQ(without_entities->plan.problem, sa::PlanProblem());

  // A file in a folder with no member of its own has nothing switched on.
  put("schematics/houses/a.litematic", litematic(4189));
  // With the parent switched off and only the neighbouring "towers" on, a pack in this plan could
  // only have come from the wrong folder. The plan must therefore hold the base and nothing else.
  ASSERT_TRUE(sa::switches::switch_source(layout.schematic_sources(id), "schematics", pack, false));
  ASSERT_TRUE(sa::switches::switch_source(layout.schematic_sources(id), "schematics/towers", pack, true));
  auto alone = worlds->model_switched(id, shelf_id, "schematics/houses/a.litematic", std::nullopt);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->plan.sources, std::vector<PlannedSource>{{PlannedSource::Base{"1.21.4"}}});
}

TEST_F(SchematicPreview, APackThatCannotBeLoadedLeavesThePreviewWithItsBytesAndNoPack) {
  store_index(true);
  // A switched-on pack holding a link to nowhere cannot be examined, so it cannot be baked.
  const fs::path pack = enabled_pack("damaged");
  fs::create_symlink(data.path() / "nowhere.png", pack / "assets" / "minecraft" / "textures" / "gone.png");
  auto damaged = worlds->model_switched(id, shelf_id, "schematics/new.litematic", std::vector<fs::path>{pack});
  ASSERT_TRUE(damaged) << damaged.error().message();
  EXPECT_EQ(damaged->plan.problem, sa::PlanProblem(LoadFailed{}));
  // The overlays are still listed because a failed load only sets the problem, while a missing
  // bundle replaces the whole plan.
  EXPECT_EQ(overlays(*damaged), std::vector<fs::path>{pack});
  // These rows are made from a loaded pack, so there are none without it.
  EXPECT_TRUE(damaged->plan.provided.empty());
  EXPECT_FALSE(damaged->baked);
  EXPECT_EQ(preview_text(damaged->bytes), litematic(4189));

  // A stored bundle of the right size whose bytes changed fails the same way.
  std::string changed = preview_text(bundle);
  // Flipping the lowest bit of the last byte changes the hash but keeps the size.
  changed.back() = static_cast<char>(changed.back() ^ 1);
  sa::testing::write_file(store().folder() / "all.tbk", changed);
  // The empty list keeps the damaged pack out, so the changed bundle alone can cause this failure.
  auto bad_bundle = worlds->model_switched(id, shelf_id, "schematics/new.litematic", std::vector<fs::path>{});
  ASSERT_TRUE(bad_bundle);
  EXPECT_EQ(bad_bundle->plan.problem, sa::PlanProblem(LoadFailed{}));
  EXPECT_FALSE(bad_bundle->baked);
}

TEST_F(SchematicPreview, NamesComeFromTheBundleElseFromTheInstalledGame) {
  // No index, no installed client: an empty table, not an error.
  auto none = worlds->schematic_names(id);
  ASSERT_TRUE(none) << none.error().message();
  EXPECT_TRUE(none->is_empty());

  sa::testing::write_zip(layout.versions() / "1.21.4" / "1.21.4.jar",
                         {{"assets/minecraft/lang/en_us.json", R"({"block.minecraft.stone":"Game Stone"})"}});
  sa::testing::write_file(layout.versions() / "1.21.4" / "1.21.4.json", R"({"id":"1.21.4"})");
  // Uses EXPECT because an ASSERT cannot return from a lambda that yields a value. A failed call
  // gives an empty string, which then fails the comparison as well.
  auto installed = [&] {
    auto names = worlds->schematic_names(id);
    EXPECT_TRUE(names);
    return names ? std::string(names->block("minecraft:stone", "en_us").value_or("")) : std::string();
  };
  EXPECT_EQ(installed(), "Game Stone");  // the index names no names file

  // A names file that reads but is empty falls back too; one with names wins.
  for (const auto& [table, expected] : {std::pair{ba::BlockNames{}, "Game Stone"},
                                        std::pair{ba::BlockNames{{{"en_us", {{"block.minecraft.stone", "Stone"}}}}},
                                                  "Stone"}}) {
    const auto bytes = table.to_bytes().value();
    sa::testing::write_file(store().folder() / "names.tbn", preview_text(bytes));
    // The index is written again in each round, because the size and hash of the names file change
    // with the table. Names need no stored bundle, hence false.
    store_index(false, R"(,"names":)" + json_file("names.tbn", bytes));
    EXPECT_EQ(installed(), expected);
  }
}

TEST_F(SchematicPreview, ThumbnailKeysAreCheckedAndAStoredThumbnailIsNotDrawnAgain) {
  int draws = 0;
  const RenderThumbnail render = [&](const sa::ModelPreview& preview) -> std::expected<std::vector<std::uint8_t>, std::string> {
    ++draws;
    if (preview.bytes.empty()) return std::unexpected(std::string("no block assets to draw with"));
    // The last byte is the number of the drawing, so a picture drawn a second time would differ
    // from the stored one.
    return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', static_cast<std::uint8_t>(draws)};
  };
  // One digit too many, no digit at all, and a letter just past the hexadecimal ones.
  for (const std::string& bad : {std::string(129, '0'), std::string(), std::string("abcg")}) {
    auto refused = worlds->schematic_thumbnail(id, shelf_id, "schematics/new.litematic", bad, render);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "install failed: not a thumbnail key: " + bad);
  }
  EXPECT_EQ(draws, 0);

  const fs::path thumbnails = layout.model_cache() / "thumbnails";
  // The longest key allowed, and one with capitals and digits. Each is drawn once and then served
  // from its file, which makes two drawings in all.
  for (const std::string& key : {std::string(128, 'a'), std::string("ABCDEF0123")}) {
    auto drawn = worlds->schematic_thumbnail(id, shelf_id, "schematics/new.litematic", key, render);
    ASSERT_TRUE(drawn) << drawn.error().message();
    // No source is on: the key, a '-' and the digit 1.
    EXPECT_EQ(tervane_testkit::file_contents(thumbnails / (key + "-1.png")), preview_text(*drawn));
    const int before = draws;
    auto again = worlds->schematic_thumbnail(id, shelf_id, "schematics/new.litematic", key, render);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *drawn);
    EXPECT_EQ(draws, before);
  }
  EXPECT_EQ(draws, 2);

  // Cancelled while drawing: the drawing ends, and its picture is neither returned nor stored.
  tervane_transfer::CancellationToken token;
  // Cancels from inside the drawing, when the checks before it have already passed, and still
  // returns a picture. Only the check after the drawing job can drop it, and the count of 3 shows
  // that it was drawn.
  const RenderThumbnail cancelling = [&](const sa::ModelPreview& preview) {
    token.cancel();
    return render(preview);
  };
  auto dropped = worlds->schematic_thumbnail(id, shelf_id, "schematics/new.litematic", "cd", cancelling, token);
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().kind(), ServiceError::Kind::Cancelled);
  EXPECT_EQ(draws, 3);
  EXPECT_FALSE(fs::exists(thumbnails / "cd-1.png"));

  // An empty file still gives a preview, so the refusal comes from render. It is turned into an
  // error before the storing step, so no file appears.
  put("schematics/empty.litematic", "");
  auto failed = worlds->schematic_thumbnail(id, shelf_id, "schematics/empty.litematic", "ab", render);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "install failed: no block assets to draw with");
  EXPECT_FALSE(fs::exists(thumbnails / "ab-1.png"));
}

}  // namespace
}  // namespace tervane_core::worlds
