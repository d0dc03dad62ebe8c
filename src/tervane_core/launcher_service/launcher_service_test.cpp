#include "tervane_core/launcher_service/launcher_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_transfer/resume_note.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;

class LauncherServiceTest : public testing::Test {
 protected:
  LauncherServiceOptions options(fs::path root) {
    return {.root = std::move(root),
            .clock = &clock_,
            .transport = std::make_shared<tervane_transfer::FileTransport>(),
            .workers = {.workers = 1, .max_blocking_threads = 2}};
  }

  tervane_testkit::TempDir dir_;
  ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
};

TEST_F(LauncherServiceTest, opens_every_service_on_an_empty_folder_and_refuses_a_second_open) {
  const auto root = dir_.path() / "data";
  auto service = LauncherService::open(options(root));
  ASSERT_TRUE(service) << service.error().message();
  EXPECT_TRUE(fs::exists(root / "locks" / "writer.lock"));
  EXPECT_TRUE(fs::exists(root / "launcher.db"));
  EXPECT_EQ((*service)->layout().root(), root);
  EXPECT_TRUE((*service)->instances().lock()->instances().empty());
  EXPECT_EQ((*service)->context().get(), context::Context{});
  EXPECT_TRUE((*service)->game_settings().settings_presets());
  EXPECT_TRUE((*service)->settings_operations().set_auto_update(false));
  EXPECT_EQ((*service)->workers().spawn_blocking([] { return 7; }).get(), 7);

  auto second = LauncherService::open(options(root));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind(), ServiceError::Kind::DataInUse);

  service->reset();
  EXPECT_TRUE(LauncherService::open(options(root)));
}

TEST_F(LauncherServiceTest, refuses_an_empty_root_and_opens_a_relative_one_as_absolute) {
  auto empty = LauncherService::open(options({}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "cannot make an empty path absolute");

  const auto before = fs::current_path();
  fs::current_path(dir_.path());
  auto relative = LauncherService::open(options("data"));
  fs::current_path(before);
  ASSERT_TRUE(relative) << relative.error().message();
  EXPECT_EQ((*relative)->layout().root(), dir_.path() / "data");
}

TEST_F(LauncherServiceTest, a_store_that_cannot_open_ends_the_open_and_frees_the_writer_lock) {
  const auto root = dir_.path() / "data";
  fs::create_directories(root);
  std::ofstream(root / "settings.json") << R"({"schema": 999})";
  auto refused = LauncherService::open(options(root));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ServiceError::Kind::Settings);
  auto lock = storage::RootLock::acquire(root);
  EXPECT_TRUE(lock);
}

TEST_F(LauncherServiceTest, sweeps_stale_partial_downloads_and_keeps_recent_ones) {
  const auto root = dir_.path() / "data";
  const tervane_transfer::Partials partials{root / "partial-downloads"};
  auto leave_part = [&](const char* name, std::chrono::hours age) {
    const auto destination = dir_.path() / "games" / name;
    const auto part = tervane_transfer::part_path(destination);
    dir_.write(fs::relative(part, dir_.path()), "x");
    fs::last_write_time(part, fs::file_time_type::clock::now() - age);
    partials.write(destination, {.part = part, .source = "http://127.0.0.1/a", .validator = "\"v\""});
    return part;
  };
  const auto old_part = leave_part("old.jar", std::chrono::hours(24 * 8));
  const auto new_part = leave_part("new.jar", std::chrono::hours(24));
  ASSERT_TRUE(LauncherService::open(options(root)));
  EXPECT_FALSE(fs::exists(old_part));
  EXPECT_TRUE(fs::exists(new_part));
}

}  // namespace
}  // namespace tervane_core::launcher_service
