#include "tervane_core/network/network.hpp"

#include <future>

#include <gtest/gtest.h>

#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::network {
namespace {

namespace tt = tervane_transfer;

// Nothing here is downloaded; a transport without threads of its own keeps each test self-contained.
std::shared_ptr<const tt::Transport> transport() { return std::make_shared<tt::FileTransport>(); }

// The store over `settings.json` in `dir`, written first when `document` is given.
std::shared_ptr<settings::SharedSettings> settings_in(const tervane_testkit::TempDir& dir,
                                                      std::optional<std::string> document = std::nullopt) {
  if (document) dir.write("settings.json", *document);
  auto store = settings::SettingsStore::open(dir.path());
  EXPECT_TRUE(store.has_value());
  return std::make_shared<settings::SharedSettings>(std::move(*store));
}

TEST(Network, the_budget_follows_the_concurrency_setting) {
  tervane_testkit::TempDir dir;
  auto settings = settings_in(dir);
  Network network(transport(), settings, dir.path() / "partial-downloads");
  EXPECT_EQ(network.traffic().size, 16u);
  EXPECT_EQ(network.connections().size(), 16u);  // unset: 16

  ASSERT_TRUE(settings->lock()->set_download_concurrency(5).has_value());
  EXPECT_EQ(network.fetcher().budget.size(), 16u);  // the fetcher never resizes
  auto engine = network.transfer_engine();
  EXPECT_EQ(engine.budget.size(), 5u);
  ASSERT_TRUE(engine.partials().has_value());
  EXPECT_EQ(engine.partials()->folder, dir.path() / "partial-downloads");
  EXPECT_FALSE(network.fetcher().partials().has_value());
  // Every engine runs its threads on the handle's one executor.
  EXPECT_EQ(&engine.executor(), &network.executor());
  EXPECT_EQ(&network.fetcher().executor(), &network.executor());

  // Every engine and every copy of the handle shares the one budget.
  Network copy = network;
  ASSERT_TRUE(settings->lock()->set_download_concurrency(3).has_value());
  (void)copy.connections();
  EXPECT_EQ(engine.budget.size(), 3u);
  EXPECT_EQ(network.traffic(), (Traffic{0, 3, 0}));
  EXPECT_EQ(network.partial_downloads(), dir.path() / "partial-downloads");
}

TEST(Network, a_stored_value_is_used_as_it_stands_and_zero_leaves_the_budget_alone) {
  tervane_testkit::TempDir zero_dir;
  Network zero(transport(), settings_in(zero_dir, R"({"schema": 1, "download_concurrency": 0})"), "/p");
  EXPECT_EQ(zero.transfer_engine().budget.size(), 16u);

  tervane_testkit::TempDir many_dir;
  Network many(transport(), settings_in(many_dir, R"({"schema": 1, "download_concurrency": 40})"), "/p");
  EXPECT_EQ(many.connections().size(), 40u);
}

TEST(Network, chain_gives_the_settings_chain_or_their_error) {
  tervane_testkit::TempDir dir;
  Network network(transport(), settings_in(dir), "/p");
  auto chain = network.chain();
  ASSERT_TRUE(chain.has_value());
  EXPECT_EQ(chain->candidates("https://example.invalid/a.jar").front(), "https://example.invalid/a.jar");

  tervane_testkit::TempDir broken_dir;
  Network broken(
      transport(),
      settings_in(broken_dir, R"({"schema": 1, "mirrors": [{"official_prefix": "", "mirror_prefix": "x"}]})"), "/p");
  auto failed = broken.chain();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), ServiceError::Kind::Settings);
}

TEST(ReadUnlessCancelled, gives_the_reads_result_unchanged_and_ignores_pausing) {
  tt::ThreadExecutor executor;
  tt::CancellationToken token;
  token.pause();
  auto value = read_unless_cancelled(token, executor, [] { return Result<int>(42); });
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 42);

  auto failed =
      read_unless_cancelled(token, executor, [] { return Result<int>(std::unexpected(ServiceError::no_account())); });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), ServiceError::Kind::NoAccount);
}

TEST(ReadUnlessCancelled, a_cancelled_token_ends_the_wait_and_leaves_the_settings_lock_alone) {
  tervane_testkit::TempDir dir;
  auto settings = settings_in(dir);
  Network network(transport(), settings, "/p");
  auto& executor = network.executor();
  tt::CancellationToken token;

  std::optional<settings::SharedSettings::Guard> saving(settings->lock());  // a save in progress
  // The read is abandoned, not stopped: these tell when it reached the lock and when it ended.
  auto reading = std::make_shared<std::promise<void>>();
  auto read_ended = std::make_shared<std::promise<void>>();
  auto read_ended_future = read_ended->get_future();
  auto waiting = std::async(std::launch::async, [&] {
    return read_unless_cancelled(token, executor, [network, reading, read_ended] {
      reading->set_value();
      auto chain = network.chain();
      read_ended->set_value();
      return chain;
    });
  });
  reading->get_future().wait();
  token.cancel();
  auto result = waiting.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "operation was cancelled");

  // The abandoned read finishes once the save lets go, and gives the lock back.
  saving.reset();
  read_ended_future.wait();
  EXPECT_TRUE(settings->lock()->set_download_concurrency(4).has_value());

  auto never = read_unless_cancelled(token, executor, [] { return Result<int>(1); });
  // The abandoned read ran on the handle's executor, which waits for it at shutdown.
  network.shutdown();
  EXPECT_EQ(network.executor_threads(), 0u);
  EXPECT_EQ(never.error().kind(), ServiceError::Kind::Cancelled);
}

}  // namespace
}  // namespace tervane_core::network
