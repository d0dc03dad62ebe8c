/*
 * Checks the choice of a current game on a plain store with hand-made records, then on the shared
 * store together with a real library and the context hub. The fixture writes a settings file and
 * opens a store from it, so each case starts from a known stored id.
 */
#include "tervane_core/launcher_service/current.hpp"

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::launcher_service {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace current_test {

namespace {
using namespace tervane_core::settings;  // NOLINT(google-build-using-namespace)

using instances::InstanceRecord;

InstanceRecord game(std::string id, std::uint64_t created, std::optional<std::uint64_t> played = std::nullopt) {
  InstanceRecord record;
  record.id = std::move(id);
  record.created_at = created;
  record.last_played = played;
  return record;
}

class CurrentGame : public testing::Test {
 protected:
  SettingsStore open_with(std::optional<std::string> current) {
    // The id goes into the JSON as it is, so it must not contain characters that need escaping.
    dir.write("settings.json", current ? R"({"current_instance": ")" + *current + "\"}" : std::string("{}"));
    return *SettingsStore::open(dir.path());
  }
  tervane_testkit::TempDir dir;
};

TEST_F(CurrentGame, settles_against_the_library) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    std::vector<InstanceRecord> records;
    std::optional<std::string> expected;
  };
  // Each case isolates one step of the ranking. For equal times, "ab" comes before both "abc" and
  // "b", although it is not the first record.
  const Case cases[] = {
      {"empty library, no current game", std::nullopt, {}, std::nullopt},
      {"empty library, stale current game", "gone", {}, std::nullopt},
      {"never played: newest creation", std::nullopt, {game("a", 10), game("b", 30), game("c", 20)}, "b"},
      {"same second: smaller id", "gone", {game("b", 30), game("ab", 30), game("abc", 30)}, "ab"},
      {"played beats never played", std::nullopt, {game("new", 900), game("old", 1, 5)}, "old"},
      {"latest play wins", std::nullopt, {game("a", 1, 5), game("b", 1, 50), game("c", 99, 7)}, "b"},
      {"existing current game stays", "a", {game("a", 1), game("b", 2, 500)}, "a"},
  };
  for (const auto& c : cases) {
    // Writes the settings file anew, so no choice carries over from the case before.
    auto store = open_with(c.stored);
    ASSERT_TRUE(settle_current_in(c.records, store)) << c.what;
    EXPECT_EQ(store.settings().current_instance, c.expected) << c.what;
  }
}

TEST_F(CurrentGame, settles_the_shared_store_and_tells_the_hub) {
  auto opened = instances::InstanceStore::open(dir.path());
  ASSERT_TRUE(opened);
  instances::Instances library(std::move(*opened));
  {
    auto store = library.lock();
    ASSERT_TRUE(store->create({.name = "First", .game_version = "1.21.1"}, 100));
    // Neither game was played, so the later creation, 200 against 100, makes the second one
    // current.
    ASSERT_TRUE(store->create({.name = "Second", .game_version = "1.21.1"}, 200));
  }
  auto store = open_with("deleted");
  context::ContextHub hub(store.settings().current_instance, store.settings().selected_account);
  // Connects the store to the hub before the store is moved into the shared settings; the hub's
  // new value below depends on this.
  store.publish_to(hub);
  SharedSettings shared(std::move(store));

  settle_current(library, shared, hub);
  EXPECT_EQ(hub.get().current_instance, "second");
  EXPECT_EQ(shared.snapshot().current_instance, "second");

  // A current game that exists is left alone.
  auto receiver = hub.subscribe();
  // The receiver subscribed after the first settlement, so a change seen now could come only from
  // this call.
  settle_current(library, shared, hub);
  EXPECT_FALSE(receiver.has_changed());
}

}  // namespace
}  // namespace current_test
}  // namespace tervane_core::launcher_service
