/*
 * Checks the in-use decision twice: worlds_in_use as a table of plain numbers, and refuse_if_open
 * on real folders whose lock files get chosen modification times.
 */
#include "tervane_core/worlds/in_use.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::in_use {
namespace {

namespace fs = std::filesystem;
using Worlds = std::vector<std::pair<std::string, std::optional<std::int64_t>>>;
using Names = std::vector<std::string>;

TEST(WorldsInUse, decides_from_lock_and_start_times) {
  struct Case {
    Worlds worlds;
    std::vector<std::int64_t> started;
    Names open;
  };
  // Row by row: the newest of two locks past the single start, a tie that keeps the first, two
  // starts where 1000 is the threshold, no start at all, and a world without a lock time.
  const std::vector<Case> cases = {
      {{{"a", 900}, {"b", 1000}, {"c", 1500}}, {1000}, {"c"}},
      {{{"a", 1000}, {"b", 1000}}, {1000}, {"a"}},
      {{{"a", 999}, {"b", 1000}, {"c", 3000}}, {2000, 1000}, {"b", "c"}},
      {{{"a", 5000}}, {}, {}},
      {{{"a", std::nullopt}, {"b", 10}}, {1}, {"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(worlds_in_use(c.worlds, c.started), c.open);
}

class OpenWorldGuard : public ::testing::Test {
 protected:
  void lock(const std::string& world, std::int64_t ms) {
    // The file is written first, because writing it afterwards would replace the chosen time with
    // the current one.
    const auto file = dir.write(fs::path("game/saves") / world / "session.lock", "");
    const auto at = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms));
    fs::last_write_time(file, std::chrono::file_clock::from_sys(at));
  }
  // Declared before `game`, whose initializer reads its path.
  tervane_testkit::TempDir dir;
  fs::path game = dir.path() / "game";
};

TEST_F(OpenWorldGuard, refuses_only_the_world_the_game_has_open) {
  lock("A", 5000);
  lock("B", 500);
  // This world has no session.lock, so it has no lock time and cannot count as open.
  dir.write("game/saves/C/level.dat", "");
  const std::vector<std::int64_t> started = {1000};
  EXPECT_EQ(lock_touched_ms(game / "saves" / "A"), 5000);
  EXPECT_EQ(refuse_if_open(game, "A", started).error().message(), "the running game has world \"A\" open");
  EXPECT_TRUE(refuse_if_open(game, "B", started).has_value());
  EXPECT_TRUE(refuse_if_open(game, "C", started).has_value());
  EXPECT_TRUE(refuse_if_open(game, "A", {}).has_value());
}

TEST_F(OpenWorldGuard, no_running_game_reads_nothing) {
  fs::create_directories(game);
  tervane_testkit::TempDir elsewhere;
  // The linked saves folder makes the last call fail, so the success before it shows that an empty
  // start list returns without looking at the folder.
  fs::create_directory_symlink(elsewhere.path(), game / "saves");
  EXPECT_TRUE(refuse_if_open(game, "A", {}).has_value());
  EXPECT_FALSE(refuse_if_open(game, "A", std::vector<std::int64_t>{1}).has_value());
}

}  // namespace
}  // namespace tervane_core::worlds::in_use
