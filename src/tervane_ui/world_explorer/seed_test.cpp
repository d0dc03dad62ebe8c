/*
 * Checks the seed form: typed text turns into a `SaveSeed` command, the form follows the shown
 * world until the user types, and saved worlds become choices. The first three tests call the free
 * functions on the fixture's `view`, while the last one drives a `SeedBar` with key presses.
 * Outcomes are read from `view.seed_form` and from the commands the back end has seen, which add
 * up within a test until `forget_seen`.
 */
#include "tervane_ui/world_explorer/seed.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/world_explorer/marks_test_support.hpp"
#include "tervane_ui/world_explorer/seed_bar.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read.
namespace tervane_ui::world_explorer::seed_test {
namespace {

using marks_testing::listed;
using marks_testing::save_world;

// Seed and version go in twice, in the context and inside its world id, so that the two agree.
WorldContext seed_world(std::int64_t seed, std::string version) {
  return WorldContext{.seed = seed,
                      .world = WorldId{WorldId::Seed{seed, version}},
                      .links = {},
                      .game_version = version,
                      .dimension = {},
                      .data_version = {}};
}

class SeedTest : public marks_testing::MarksFixture {
 protected:
  // The form is an optional in the view, so it has to exist before a test reads through it.
  SeedTest() { ensure_form(view); }

  // Returns every `SaveSeed` seen since the last `forget_seen`, not just the one this call caused.
  // An unchanged count therefore means that nothing went out.
  std::vector<command::SaveSeed> applied(const std::string& text) {
    seed_text_changed(view, text);
    apply_seed(view);
    return sent<command::SaveSeed>();
  }
};

TEST_F(SeedTest, SeedTextsApplyAsTheGameReadsThem) {
  struct Case {
    std::string text;
    std::int64_t seed;
  };
  // A plus sign and surrounding blanks drop out. "abc" is no number and takes Java's string hash:
  // 97 * 31 * 31 + 98 * 31 + 99 = 96354.
  const std::vector<Case> cases = {{"42", 42},   {"+42", 42},        {" 42\t", 42},
                                   {"-7", -7},   {"abc", 96354},     {"99999999999999999999", 1'260'560'192}};
  for (const auto& c : cases) {
    // The first three cases all mean seed 42, and a repeated seed and version is not sent again,
    // so each case needs a new form and an empty record.
    view.seed_form.reset();
    ensure_form(view);
    backend->forget_seen();
    const auto seeds = applied(c.text);
    ASSERT_EQ(seeds.size(), 1U) << c.text;
    EXPECT_EQ(seeds[0].seed, c.seed) << c.text;
    EXPECT_EQ(seeds[0].version, "1.21.4");  // the shown world's version
    EXPECT_FALSE(view.seed_form->seed_edited);
  }
  // Beyond 64 bits the digits are a text seed, hashed rather than cut.
  EXPECT_NE(tervane_core::worlds::map::seeds::parse_seed("99999999999999999999"), std::nullopt);
  // Blank text is ignored rather than reported: no command and no error.
  backend->forget_seen();
  EXPECT_TRUE(applied("   ").empty());
  EXPECT_FALSE(view.seed_form->seed_error.has_value());
}

// The counts are running totals. `choose_version` applies at once, so the second command appears
// without a call to `apply_seed`.
TEST_F(SeedTest, TheSameSeedAndVersionGoOutOnceUntilASavedWorldWasChosen) {
  EXPECT_EQ(applied("5").size(), 1U);
  EXPECT_EQ(applied("5").size(), 1U);  // nothing new sent
  choose_version(view, "1.20.6");
  auto seeds = sent<command::SaveSeed>();
  ASSERT_EQ(seeds.size(), 2U);
  EXPECT_EQ(seeds[1].version, "1.20.6");

  // The fields below are written directly to match the last pair sent, 5 and 1.20.6. Only the
  // saved world chosen in between lets that pair go out a third time.
  choose_world(view, save_world("w").world);
  EXPECT_FALSE(view.seed_form->seed_edited);
  view.seed_form->seed_text = "5";
  view.seed_form->version = "1.20.6";
  apply_seed(view);
  EXPECT_EQ(sent<command::SaveSeed>().size(), 3U);

  // Without room the apply fails and may be tried again.
  backend->make_full();
  // The refused apply leaves the form marked as edited and is not remembered as sent, so the retry
  // with the same values takes the total from three to four.
  choose_version(view, "1.19.2");
  EXPECT_EQ(view.seed_form->seed_error, "map-seed-save-failed");
  EXPECT_TRUE(view.seed_form->seed_edited);
  backend->make_room();
  apply_seed(view);
  EXPECT_FALSE(view.seed_form->seed_error.has_value());
  EXPECT_EQ(sent<command::SaveSeed>().size(), 4U);
}

TEST_F(SeedTest, TheFormFollowsTheShownWorldUnlessTheUserIsTyping) {
  EXPECT_EQ(view.seed_form->seed_text, "7");
  EXPECT_EQ(view.seed_form->version, "1.21.4");
  struct Case {
    std::optional<std::string> version;
    std::string selected;
  };
  // The first two versions are selected as they are; 1.21.2, a snapshot and a missing version fall
  // back to 26.3, not to the nearest release.
  const std::vector<Case> versions = {{"1.21.4", "1.21.4"}, {"1.21.10", "1.21.10"}, {"1.21.2", "26.3"},
                                      {"25w02a", "26.3"},   {std::nullopt, "26.3"}};
  std::int64_t seed = 100;
  for (const auto& c : versions) {
    view.world->game_version = c.version;
    view.world->seed = ++seed;
    ensure_form(view);
    EXPECT_EQ(view.seed_form->version, c.selected);
    EXPECT_EQ(view.seed_form->seed_text, std::to_string(seed));
  }

  seed_text_changed(view, "my seed");
  view.world = seed_world(9, "1.18.2");
  ensure_form(view);
  EXPECT_EQ(view.seed_form->seed_text, "my seed");  // typing survives a world change
  // The version is held back together with the text: 26.3 is left from the last case above.
  EXPECT_EQ(view.seed_form->version, "26.3");
  apply_seed(view);
  view.world = seed_world(11, "1.18.2");
  ensure_form(view);
  EXPECT_EQ(view.seed_form->seed_text, "11");  // applied: following again
  EXPECT_EQ(view.seed_form->version, "1.18.2");

  // A field that already reads as the world's seed keeps its spelling.
  seed_text_changed(view, " +11 ");
  // With the flag cleared the form is free to follow, so the text survives only because " +11 "
  // already reads as 11.
  view.seed_form->seed_edited = false;
  view.world->game_version = "1.16.5";
  ensure_form(view);
  EXPECT_EQ(view.seed_form->seed_text, " +11 ");
}

TEST_F(SeedTest, SavedWorldsAreChoicesAndSeedWorldsAreNot) {
  // The seed world sits between the saves so that the positions differ: Beta is context 2 but
  // choice 1.
  view.contexts = {listed(save_world("a"), "Alpha"), listed(seed_world(3, "26.3"), "seed"),
                   listed(save_world("b"), "Beta")};
  ensure_form(view);
  ASSERT_EQ(view.seed_form->choices.size(), 2U);
  EXPECT_EQ(view.seed_form->choices[1].label, "Beta");

  SeedBar bar(view);
  EXPECT_TRUE(bar.world_select()->isVisibleTo(&bar));
  // Searching narrows the saved worlds; the one chosen from the narrowed list is shown.
  bar.world_select()->open();
  QTest::keyClicks(bar.world_select()->search(), "bet");
  // Indices count in the full list of choices, so Beta stays 1 although it is the only row left.
  EXPECT_EQ(bar.world_select()->shown(), std::vector<std::size_t>{1});
  QTest::keyClick(bar.world_select()->search(), Qt::Key_Return);
  EXPECT_EQ(view.world->world, save_world("b").world);
  EXPECT_EQ(bar.world_select()->selected(), 1U);

  view.contexts = {listed(seed_world(3, "26.3"), "seed")};
  view.world = seed_world(3, "26.3");
  // The view was changed directly, so the bar learns of it through this signal.
  emit view.changed();
  EXPECT_TRUE(view.seed_form->choices.empty());
  EXPECT_FALSE(bar.world_select()->isVisibleTo(&bar));
  EXPECT_EQ(bar.version_select()->current_text(), "26.3");

  // The keys are added to the world's seed already in the field: "3" and "12" make 312.
  QTest::keyClicks(bar.seed_input(), "12");
  QTest::keyClick(bar.seed_input(), Qt::Key_Return);
  const auto seeds = sent<command::SaveSeed>();
  ASSERT_EQ(seeds.size(), 1U);
  EXPECT_EQ(seeds[0].seed, 312);

  // A version found by searching applies the seed with it.
  bar.version_select()->open();
  QTest::keyClicks(bar.version_select()->search(), "1.18");
  EXPECT_EQ(bar.version_select()->shown().size(), 1U);
  QTest::keyClick(bar.version_select()->search(), Qt::Key_Return);
  EXPECT_EQ(view.seed_form->version, "1.18.2");
  ASSERT_EQ(sent<command::SaveSeed>().size(), 2U);
  EXPECT_EQ(sent<command::SaveSeed>()[1].version, "1.18.2");
}

}  // namespace
}  // namespace tervane_ui::world_explorer::seed_test
// NOLINTEND(bugprone-unchecked-optional-access)
