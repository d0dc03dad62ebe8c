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

}  // namespace
}  // namespace home_test
}  // namespace tervane_ui::live
