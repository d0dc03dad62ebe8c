/*
 * Checks the card functions at their edges: the thresholds between time wordings, the cover hash,
 * the two sort orders and the played lines. Expected wording is compared as Words or rendered
 * through the same lookup, so the time and play checks do not spell out translated text.
 */
#include "tervane_ui/live/library.hpp"

#include <gtest/gtest.h>

namespace tervane_ui::live {
namespace {

using tervane_core::instances::InstanceRecord;
using tervane_core::instances::Loader;

Words count_words(const char* id, std::int64_t count) { return Words{id, {{"count", count}}}; }

TEST(RelativeTime, BoundariesOfEachWording) {
  // Large enough that subtracting the longest age, 365 days, cannot go below zero.
  constexpr std::uint64_t now = 1'000'000'000;
  constexpr std::uint64_t day = 86'400;
  // Most rows sit on either side of a threshold, such as 59 and 60 seconds or 3,599 and 3,600. 364
  // days gives 12 months because 364 / 30 rounds down, and one day more switches to years.
  const struct {
    std::uint64_t ago;
    Words words;
  } cases[] = {
      {0, {"time-just-now", {}}},
      {59, {"time-just-now", {}}},
      {60, count_words("time-minutes-ago", 1)},
      {3'599, count_words("time-minutes-ago", 59)},
      {3'600, count_words("time-hours-ago", 1)},
      {86'399, count_words("time-hours-ago", 23)},
      {day, {"time-yesterday", {}}},
      {172'799, {"time-yesterday", {}}},
      {172'800, count_words("time-days-ago", 2)},
      {29 * day, count_words("time-days-ago", 29)},
      {30 * day, count_words("time-months-ago", 1)},
      {364 * day, count_words("time-months-ago", 12)},
      {365 * day, count_words("time-years-ago", 1)},
  };
  // The age is streamed so that a failure names its row.
  for (const auto& c : cases) EXPECT_EQ(relative_time(now - c.ago, now), c.words) << c.ago;
  EXPECT_EQ(relative_time(now + 500, now), (Words{"time-just-now", {}}));  // the future is just now
}

TEST(CoverSeed, FnvOfTheIdAndItsVariant) {
  // The empty id never enters the hash loop, so its seed is the starting value. 2166136261 / 7 is
  // 309448037, which leaves 1 modulo 4. The other rows compute their variant with the same
  // formula, so this row is the one that pins it to a literal.
  const struct {
    const char* id;
    std::uint32_t seed;
    std::uint8_t variant;
  } cases[] = {
      {"", 2166136261u, 1},
      {"a", 0xE40C292Cu, static_cast<std::uint8_t>((0xE40C292Cu / 7) % 4)},
      {"foobar", 0xBF9CF968u, static_cast<std::uint8_t>((0xBF9CF968u / 7) % 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cover_seed(c.id), c.seed) << c.id;
    EXPECT_EQ(cover_variant(cover_seed(c.id)), c.variant) << c.id;
  }
}

// Takes the id and the three fields that library_cards sorts by; the rest is fixed, so order
// differences come from the arguments.
InstanceRecord instance_record(const std::string& id, bool favorite, std::uint64_t created,
                               std::optional<std::uint64_t> played) {
  InstanceRecord r;
  r.id = id;
  r.name = "Name " + id;
  r.game_version = "1.20.1";
  r.loader = Loader::Fabric;
  r.favorite = favorite;
  r.created_at = created;
  r.last_played = played;
  return r;
}

std::vector<std::string> ids(const std::vector<LibraryCard>& cards) {
  std::vector<std::string> out;
  for (const auto& card : cards) out.push_back(card.id);
  return out;
}

TEST(LibraryCards, FavouritesThenRecentlyPlayedThenNewestThenTheCoresOrder) {
  // Each sort rule decides at least one pair. "fav-played" leads although "recent" was played
  // later, because favourites come first; "fav-200" beats "fav-100" on creation time; "old-played"
  // beats "never-a" although it was created earlier. "never-a" and "never-b" tie on everything and
  // keep their input order.
  const std::vector<InstanceRecord> records = {
      instance_record("old-played", false, 10, 900),       instance_record("never-a", false, 50, std::nullopt),
      instance_record("fav-100", true, 100, std::nullopt), instance_record("recent", false, 10, 990),
      instance_record("fav-200", true, 200, std::nullopt), instance_record("never-b", false, 50, std::nullopt),
      instance_record("fav-played", true, 1, 500),
  };
  const auto cards = library_cards(records, 1'000);
  EXPECT_EQ(ids(cards), (std::vector<std::string>{"fav-played", "fav-200", "fav-100", "recent", "old-played",
                                                  "never-a", "never-b"}));
  EXPECT_TRUE(library_cards({}, 1'000).empty());
}

TEST(LibraryCards, PlayedLinesAndMeta) {
  const auto never = library_card(instance_record("g", false, 1, std::nullopt), 1'000);
  EXPECT_EQ(never.played, Words("library-never-played", {}).text());
  EXPECT_FALSE(never.last_played);
  EXPECT_EQ(never.meta, "1.20.1 \u00B7 Fabric");
  // Played at 5,000 while now is 1,000, so the age is clamped to zero and reads as just now.
  const auto future = library_card(instance_record("g", false, 1, 5'000), 1'000);
  EXPECT_EQ(future.last_played, Words("time-just-now", {}).text());
  EXPECT_EQ(future.played, (Words{"home-place-last-played", {{"when", *future.last_played}}}.text()));
  EXPECT_NE(never, future);  // the first play changes the list
}

TEST(LibraryCards, NameOrderIsUnicodeLowerCaseAndStable) {
  auto named = [](std::string id, std::string name) {
    LibraryCard card;
    card.id = std::move(id);
    card.name = std::move(name);
    return card;
  };
  // "alp" is a prefix of "alpha" and sorts before it. "ALPHA" and "alpha" share one key, so card 3
  // stays ahead of card 4. The lower-case "ä" starts with byte 0xC3, above any ASCII letter, so
  // "Ärger" lands after "beta".
  std::vector<LibraryCard> cards = {named("1", "beta"), named("2", "Ärger"), named("3", "ALPHA"),
                                    named("4", "alpha"), named("5", "alp")};
  sort_by_name(cards);
  EXPECT_EQ(ids(cards), (std::vector<std::string>{"5", "3", "4", "1", "2"}));
}

}  // namespace
}  // namespace tervane_ui::live
