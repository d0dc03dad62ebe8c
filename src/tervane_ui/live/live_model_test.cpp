/*
 * Drives the model through sequences of updates, since most of its results depend on what came
 * before: speeds on the previous sample, the attention revision on the held rows and flags, ping
 * answers on the current places. Times are passed in as plain milliseconds, so no test waits.
 */
#include "tervane_ui/live/live_model.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace tervane_ui::live {
namespace {

// The total is fixed, so a row's speed depends only on the done count and the time passed in.
ActivityRow running(std::uint64_t id, std::uint64_t done, std::string game = {}) {
  ActivityRow row;
  row.running_id = id;
  row.progress = std::pair{done, std::uint64_t{1'000'000}};
  row.game = std::move(game);
  return row;
}

TEST(LiveModel, TaskSpeedsFollowTheSamplingRule) {
  LiveModel model;
  model.set_activity({running(7, 0)}, 10'000);
  EXPECT_FALSE(model.activity[0].rate);
  model.set_activity({running(7, 1'000)}, 10'150);  // 150 ms: nothing new
  EXPECT_FALSE(model.activity[0].rate);
  // 5,000 bytes over the 250 ms since 10,000 make 20,000 per second. Had the reading at 10,150
  // become the base, 4,000 bytes over 100 ms would give 40,000.
  model.set_activity({running(7, 5'000)}, 10'250);
  ASSERT_TRUE(model.activity[0].rate);
  EXPECT_DOUBLE_EQ(*model.activity[0].rate, 20'000.0);

  auto paused = running(7, 5'000);
  paused.paused = true;
  model.set_activity({paused}, 10'500);
  EXPECT_FALSE(model.activity[0].rate);  // paused: the sample stays, no rate shown
  EXPECT_TRUE(model.rates.contains(7));

  model.set_activity({}, 11'000);  // the task went away
  EXPECT_TRUE(model.rates.empty());
  model.set_activity({running(7, 9'000)}, 11'500);
  EXPECT_FALSE(model.activity[0].rate);  // back again: starts over
}

TEST(LiveModel, ARestartedDownloadKeepsItsShownSpeed) {
  LiveModel model;
  model.set_activity({running(1, 0)}, 0);
  model.set_activity({running(1, 10'000)}, 1'000);
  ASSERT_EQ(model.activity[0].rate, 10'000.0);
  model.set_activity({running(1, 500)}, 2'000);  // the counter went down
  EXPECT_EQ(model.activity[0].rate, 10'000.0);
  // The drop kept the old rate but moved the base to 500, so this is 10,000 bytes in one second.
  // Against the old base of 10,000 it would be 500 bytes over two seconds, or 250 per second.
  model.set_activity({running(1, 10'500)}, 3'000);  // measured from 500 at 2,000 ms
  EXPECT_DOUBLE_EQ(*model.activity[0].rate, 10'000.0);
}

TEST(LiveModel, GameNamesComeFromTheCards) {
  LiveModel model;
  LibraryCard card;
  card.id = "g1";
  card.name = "Survival";
  model.set_library({card});
  // "gone" has no card, so its name becomes empty, yet the row stays and counts as an active task.
  model.set_activity({running(1, 0, "g1"), running(2, 0, "gone")}, 0);
  EXPECT_EQ(model.activity[0].game, "Survival");
  EXPECT_EQ(model.activity[1].game, "");
  EXPECT_TRUE(model.library_loaded);
  EXPECT_FALSE(model.accounts_loaded);
  EXPECT_EQ(model.active_tasks(), 2u);
}

TEST(LiveModel, TotalSpeedShowsOnlyWithARateAndOpenConnections) {
  LiveModel model;
  // A first reading has nothing to be measured against, so no speed shows even with connections
  // open.
  model.set_speed({.open = 2, .size = 16, .received = 0}, 0);
  EXPECT_FALSE(model.speed_shown);
  model.set_speed({.open = 2, .size = 16, .received = 4'000}, 1'000);
  EXPECT_TRUE(model.speed_shown);
  EXPECT_DOUBLE_EQ(model.speed, 4'000.0);
  // Another 4,000 bytes in a second still give a rate; the zero open connections alone hide it.
  model.set_speed({.open = 0, .size = 16, .received = 8'000}, 2'000);
  EXPECT_FALSE(model.speed_shown);
  // The counter falls from 8,000 to 100, so the earlier rate of 4,000 is carried over, and an open
  // connection lets it show again.
  model.set_speed({.open = 1, .size = 8, .received = 100}, 3'000);  // a new budget counts from 0
  EXPECT_TRUE(model.speed_shown);
  EXPECT_DOUBLE_EQ(model.speed, 4'000.0);
}

// Rows differ only in their game, so that alone decides whether two lists are equal.
home::presentation::AttentionRow attention_of(std::string game) {
  return {.game = std::move(game), .game_name = "Game", .title = "t", .help = "h", .action = std::nullopt, .more = 0};
}

TEST(LiveModel, AttentionRevisionMovesOnNewsOnly) {
  LiveModel model;
  model.begin_check();
  EXPECT_TRUE(model.checking);
  EXPECT_TRUE(model.set_attention({attention_of("a"), attention_of("b")}));
  EXPECT_EQ(model.attention_revision, 1u);
  EXPECT_FALSE(model.checking);
  // Equal rows after a check are news; equal rows again are not; different rows are.
  model.begin_check();
  EXPECT_TRUE(model.set_attention({attention_of("a"), attention_of("b")}));
  // The call above cleared the stale flag, so an equal list now leaves the revision at 2.
  EXPECT_FALSE(model.set_attention({attention_of("a"), attention_of("b")}));
  EXPECT_EQ(model.attention_revision, 2u);
  EXPECT_TRUE(model.set_attention({attention_of("a")}));
  EXPECT_EQ(model.attention_revision, 3u);

  // A game that left the library takes its row along, once.
  model.set_attention({attention_of("a"), attention_of("b")});
  // Read after the rows are set, because setting them raised the revision too.
  const std::uint64_t before = model.attention_revision;
  LibraryCard kept;
  kept.id = "b";
  const std::vector<LibraryCard> cards = {kept};
  model.keep_attention_of(cards);
  // The second call finds nothing to remove, so the revision rises by one in total.
  model.keep_attention_of(cards);
  ASSERT_EQ(model.attention.size(), 1u);
  EXPECT_EQ(model.attention[0].game, "b");
  EXPECT_EQ(model.attention_revision, before + 1);
}

TEST(LiveModel, APingAnswerForAnotherGameChangesNothing) {
  LiveModel model;
  tervane_core::instances::InstanceRecord game;
  game.id = "now";
  game.game_version = "1.21";
  // The server's ip "s" is the address both answers below use.
  model.places = home_places(game, {}, std::vector<tervane_core::worlds::multiplayer::ServerEntry>{{.name = "S", .ip = "s", .icon = {}}});
  const auto before = model.places;
  // Both calls carry the same address and status, so only the game id can explain the different
  // outcomes.
  EXPECT_FALSE(model.apply_status("earlier", "s", tervane_core::worlds::multiplayer::ServerStatus{}));
  EXPECT_EQ(model.places, before);
  EXPECT_TRUE(model.apply_status("now", "s", tervane_core::worlds::multiplayer::ServerStatus{}));
  EXPECT_NE(model.places, before);
}

}  // namespace
}  // namespace tervane_ui::live
