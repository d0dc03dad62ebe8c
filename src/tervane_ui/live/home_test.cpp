#include "tervane_ui/live/home.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/live/library.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::live {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace home_test {
namespace {

using tervane_core::instances::InstanceRecord;
using namespace home::presentation;

InstanceRecord record(const std::string& id, std::uint64_t created, std::optional<std::uint64_t> played = std::nullopt) {
  InstanceRecord made;
  made.id = id;
  made.name = "Game " + made.id;
  made.game_version = "1.21";
  made.created_at = created;
  made.last_played = played;
  return made;
}

std::optional<std::string> chosen(std::span<const InstanceRecord> records, std::optional<std::string> current,
                                  std::optional<std::string> requested) {
  return home_presentation(records, current, requested, 10'000).game;
}

TEST(HomePresentationBuilder, RequestedThenCurrentThenNewest) {
  const std::vector<InstanceRecord> none;
  EXPECT_EQ(home_presentation(none, "a", "a", 10).home, HomePresentation{NoGame{}});
  EXPECT_EQ(chosen(none, "a", "a"), std::nullopt);

  // b was played yesterday but created first; c was created later and never played.
  const std::vector<InstanceRecord> records = {record("a", 100), record("b", 50, 9'000), record("c", 200),
                                               record("d", 200)};
  EXPECT_EQ(chosen(records, "b", "a"), "a");
  EXPECT_EQ(chosen(records, "b", "gone"), "b");
  EXPECT_EQ(chosen(records, "gone", "gone"), "d");  // equal times: the later record wins
  EXPECT_EQ(chosen(records, std::nullopt, std::nullopt), "d");
  const std::vector<InstanceRecord> one = {record("x", 5)};
  EXPECT_EQ(chosen(one, std::nullopt, std::nullopt), "x");
}

TEST(HomePresentationBuilder, SubjectCarriesMetaAndAStableScene) {
  const std::vector<InstanceRecord> records = {record("a", 100)};
  const auto choice = home_presentation(records, std::nullopt, std::nullopt, 10'000);
  const Subject* subject = choice.home.subject();
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(subject->name, "Game a");
  EXPECT_EQ(subject->meta, (Words{"home-meta-never-played", {{"meta", instance_meta(records[0])}}}.text()));
  EXPECT_EQ(subject->scene, scene_index("a"));
  EXPECT_EQ(scene_index("a"), (cover_seed("a") / 7) % 4);
  EXPECT_EQ(scene_index(""), 1);

  const std::vector<InstanceRecord> played = {record("a", 100, 9'940)};
  const auto again = home_presentation(played, std::nullopt, std::nullopt, 10'000);
  EXPECT_EQ(again.home.subject()->meta,
            (Words{"home-meta-last-played",
                   {{"meta", instance_meta(played[0])}, {"when", relative_time(9'940, 10'000).text()}}}
                 .text()));
}

using tervane_core::worlds::multiplayer::ServerEntry;
using tervane_core::worlds::multiplayer::ServerStatus;
using tervane_core::worlds::WorldInfo;

WorldInfo world(const std::string& folder, std::optional<std::int64_t> played, bool unreadable = false) {
  WorldInfo made;
  made.name = folder;
  made.folder = folder;
  made.last_played = played;
  made.unreadable = unreadable;
  return made;
}

std::vector<std::string> shown(const HomePlaces& places) {
  std::vector<std::string> names;
  for (const auto& place : places.places) {
    if (const auto* w = std::get_if<WorldPlace>(&place.kind)) names.push_back(w->world.folder);
    if (const auto* s = std::get_if<ServerPlace>(&place.kind)) names.push_back(s->server.name);
  }
  return names;
}

TEST(HomePlacesBuilder, LatestReadableWorldsThenTheFirstServersFrom120On) {
  const std::vector<WorldInfo> worlds = {world("never-a", std::nullopt), world("old", 1'000),
                                         world("broken", 9'000, true),   world("newest", 5'000),
                                         world("never-b", std::nullopt), world("middle", 3'000)};
  const std::vector<ServerEntry> servers = {{.name = "One", .ip = "a.example", .icon = std::nullopt},
                                            {.name = "Two", .ip = "a.example", .icon = std::nullopt},
                                            {.name = "Three", .ip = "c.example", .icon = std::nullopt}};
  InstanceRecord game = record("g", 1);
  game.play_seconds = 4'000;
  for (const char* version : {"1.19.4", "1.20", "1.21.4"}) {
    game.game_version = version;
    const HomePlaces places = home_places(game, worlds, servers);
    const bool opens = std::string_view(version) != "1.19.4";
    const std::vector<std::string> expected =
        opens ? std::vector<std::string>{"newest", "middle", "old", "One", "Two"} : std::vector<std::string>{};
    EXPECT_EQ(shown(places), expected) << version;
    // Counts cover every world and server, the unreadable world too.
    EXPECT_EQ(places.world_count, 6u);
    EXPECT_EQ(places.server_count, 3u);
    EXPECT_EQ(places.play_seconds, 4'000u);
    const std::vector<std::string> addresses = opens ? std::vector<std::string>{"a.example"} : std::vector<std::string>{};
    EXPECT_EQ(places.server_addresses(), addresses);
  }
  // Never played worlds come after the played ones and keep their order among themselves.
  const std::vector<WorldInfo> unplayed = {world("x", std::nullopt), world("y", 10), world("z", std::nullopt)};
  EXPECT_EQ(shown(home_places(game, unplayed, {})), (std::vector<std::string>{"y", "x", "z"}));
  const auto first = home_places(game, worlds, servers).places.front();
  EXPECT_EQ(first.cover_seed, cover_seed("newest"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(first.picture));
}

TEST(HomePlacesBuilder, AnAnswerReachesEveryServerOfItsAddressAndItsIconBecomesThePicture) {
  InstanceRecord game = record("g", 1);
  const std::vector<ServerEntry> servers = {{.name = "One", .ip = "a.example", .icon = std::nullopt},
                                            {.name = "Two", .ip = "a.example", .icon = std::nullopt}};
  HomePlaces places = home_places(game, {}, servers);
  for (const auto& place : places.places) {
    EXPECT_EQ(std::get<ServerPlace>(place.kind).state, ServerState{Checking{}});
  }
  ServerStatus status;
  status.players_online = 3;
  status.favicon = tervane_image::RgbaPicture{2, 2, std::vector<std::uint8_t>(16, 0x80)};
  places.apply_status("a.example", status);
  for (const auto& place : places.places) {
    const auto* online = std::get_if<Online>(&std::get<ServerPlace>(place.kind).state);
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->status.players_online, 3u);
    EXPECT_FALSE(online->status.favicon);  // moved into the picture
    ASSERT_TRUE(std::holds_alternative<QImage>(place.picture));
    EXPECT_EQ(std::get<QImage>(place.picture).size(), QSize(2, 2));
  }
  places.apply_status("a.example", std::unexpected(tervane_core::ServiceError::cancelled()));
  EXPECT_EQ(std::get<ServerPlace>(places.places[1].kind).state, ServerState{Offline{}});
}

}  // namespace
}  // namespace home_test
}  // namespace tervane_ui::live
