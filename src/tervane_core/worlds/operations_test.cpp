/*
 * Tests the facade against a real instance registry and real files in a temporary directory. The
 * fixture creates one game and passes an empty runner, so file work runs on the calling thread.
 * Its helpers put worlds on disk, mark the game as running and read its history back. Two tests
 * build their own facade over the same registry, one for a short ping deadline and one for a
 * runner that holds jobs back.
 */
#include "tervane_core/worlds/operations.hpp"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>

#include <sys/socket.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/worlds/detail/pictures.hpp"
#include "tervane_testkit/status_server.hpp"
#include "tervane_core/worlds/screenshots.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds {
namespace {

namespace fs = std::filesystem;
using instances::ChangeKind;
using tervane_testkit::Bytes;

class WorldsFacade : public ::testing::Test {
 protected:
  WorldsFacade() {
    auto store = instances::InstanceStore::open(layout);
    // A constructor cannot use ASSERT_TRUE, which returns from the function it stands in.
    EXPECT_TRUE(store.has_value());
    registry = std::make_unique<instances::Instances>(std::move(*store));
    // The ping test relies on this version: 1.12.2 speaks protocol 340.
    id = registry->lock()->create({.name = "Game", .game_version = "1.12.2"}, 100)->id;
    game = layout.game(id);
    worlds = std::make_unique<Worlds>(WorldsParts{.layout = layout, .instances = *registry, .blocking = {}});
  }

  void world(const std::string& folder) {
    const auto bytes = tervane_nbt::to_bytes(tervane_nbt::Tag(tervane_nbt::Tag::Compound{}));
    fs::create_directories(game / "saves" / folder);
    std::ofstream(game / "saves" / folder / "level.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The game runs from `started`, and has `folder` open when given.
  instances::GameHold play(std::int64_t started, std::optional<std::string> folder) {
    if (folder) {
      const auto lock = game / "saves" / *folder / "session.lock";
      // The temporary stream closes at the end of this statement, before the time is set below; a
      // later flush would overwrite that time.
      std::ofstream(lock).put('x');
      // Dates the lock 10 ms after the game's start, so a start of 1000 gives 1010 and the lock
      // belongs to this run, not to an earlier one.
      const auto at = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(started + 10));
      fs::last_write_time(lock, std::chrono::file_clock::from_sys(at));
    }
    auto lease = registry->reserve(id);
    EXPECT_TRUE(lease.has_value());
    // The lease is moved into the hold, so the caller keeps the result for as long as the game
    // should count as running.
    return *std::move(*lease).playing(started);
  }

  // Gives the change events in the order the log returns them and skips other kinds of event. An
  // unreadable log gives an empty list, which then fails the caller's comparison.
  std::vector<std::pair<ChangeKind, std::string>> changes() {
    std::vector<std::pair<ChangeKind, std::string>> out;
    auto read = instances::HistoryLog::for_instance(data.path(), id).read();
    if (!read) return out;
    for (const auto& event : read->events) {
      if (const auto* change = std::get_if<instances::ChangeEvent>(&event))
        out.emplace_back(change->kind, change->subject);
    }
    return out;
  }

  // Declaration order matters: the layout is built from this directory's path, and destruction in
  // reverse drops the facade before the registry it refers to, and the directory last.
  tervane_testkit::TempDir data;
  storage::Layout layout{data.path()};
  std::unique_ptr<instances::Instances> registry;
  std::string id;
  fs::path game;
  std::unique_ptr<Worlds> worlds;
};

TEST_F(WorldsFacade, an_unknown_game_touches_nothing) {
  const std::string text = "no instance \"nope\"";
  EXPECT_EQ(worlds->worlds("nope").error().message(), text);
  EXPECT_EQ(worlds->servers("nope").error().message(), text);
  EXPECT_EQ(worlds->server_status("nope", "localhost").error().message(), text);
  EXPECT_EQ(worlds->screenshots("nope").error().message(), text);
  EXPECT_EQ(worlds->screenshot_bytes("nope", "a.png").error().message(), text);
  EXPECT_EQ(worlds->delete_screenshot("nope", "a.png").error().message(), text);
  EXPECT_EQ(worlds->screenshot_thumbnail("nope", "a.png").error().message(), text);
  // Deleting asks for the lease before it looks up the folder, and an unknown id must give the
  // same text on that path too.
  EXPECT_EQ(worlds->delete_world("nope", "W").error().message(), text);
}

TEST_F(WorldsFacade, world_writes_beside_a_running_game_spare_the_open_world) {
  world("A");
  world("B");
  // Kept to the end of the test, so the calls below run beside a game that has "A" open.
  auto hold = play(1000, "A");
  EXPECT_EQ(worlds->delete_world(id, "A").error().message(), "the running game has world \"A\" open");
  EXPECT_EQ(worlds->copy_world(id, "A", std::nullopt).error().kind(), ServiceError::Kind::WorldOpen);
  EXPECT_EQ(worlds->export_world(id, "A", data.path() / "A.zip").error().kind(), ServiceError::Kind::WorldOpen);
  EXPECT_TRUE(fs::exists(game / "saves" / "A" / "level.dat"));
  EXPECT_EQ(worlds->copy_world(id, "B", std::nullopt), "B copy");
  ASSERT_TRUE(worlds->delete_world(id, "B").has_value());
  ASSERT_TRUE(worlds->export_world(id, "B copy", data.path() / "B.zip").has_value());
  // The name comes from inside the archive, not from "B.zip": "B" is free again by now, but the
  // archive holds "B copy", which still exists, so the import becomes "B copy 2".
  EXPECT_EQ(worlds->import_world(id, data.path() / "B.zip"), "B copy 2");
  // Neither the refused calls on "A" nor the successful export leave an entry.
  EXPECT_EQ(changes(), (std::vector<std::pair<ChangeKind, std::string>>{{ChangeKind::WorldCopied, "B copy"},
                                                                        {ChangeKind::WorldDeleted, "B"},
                                                                        {ChangeKind::WorldImported, "B copy 2"}}));
  // Server edits wait for the game to end.
  EXPECT_EQ(worlds->add_server(id, {.name = "S", .ip = "s", .icon = std::nullopt}).error().message(),
            fmt::format("instance \"{}\" has an operation in progress", id));
}

TEST_F(WorldsFacade, a_second_operation_is_refused_while_one_runs) {
  world("A");
  // Holding the lease directly stands in for an operation that is still running.
  auto lease = registry->reserve_beside_games(id);
  ASSERT_TRUE(lease.has_value());
  const std::string busy = fmt::format("instance \"{}\" has an operation in progress", id);
  EXPECT_EQ(worlds->delete_world(id, "A").error().message(), busy);
  // This archive does not exist, so the busy message also shows that the lease is checked before
  // the archive is opened.
  EXPECT_EQ(worlds->import_world(id, data.path() / "x.zip").error().message(), busy);
  // Listing takes no lease and still works while the game is busy.
  EXPECT_EQ(worlds->worlds(id)->size(), 1u);
}

TEST_F(WorldsFacade, edits_the_server_list) {
  ASSERT_TRUE(worlds->add_server(id, {.name = "S", .ip = "s.example", .icon = std::nullopt}));
  const auto listed = worlds->servers(id);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  // Position 0 is right but the expected address is not, so the edit is refused instead of
  // removing an entry the caller has not seen.
  EXPECT_EQ(worlds->remove_server(id, 0, {.name = "S", .ip = "other", .icon = std::nullopt}).error().message(),
            "the server list changed; read it again");
  ASSERT_TRUE(worlds->remove_server(id, 0, listed->front()));
  EXPECT_TRUE(worlds->servers(id)->empty());
  // Neither the successful edits nor the refused one may leave the lease behind.
  EXPECT_FALSE(registry->is_busy(id));
}

TEST_F(WorldsFacade, pings_with_the_protocol_of_the_game_version) {
  Bytes handshake;
  tervane_testkit::StatusServer server([&](int fd) {
    // Stored before the reply is sent, so it is filled in by the time the ping returns
    // successfully.
    handshake = tervane_testkit::read_frame(fd);
    tervane_testkit::read_frame(fd);
    const std::string json = R"({"players": {"online": 5, "max": 10}})";
    // Packet id 0, then the JSON's length as a VarInt. One byte is enough below 128, and this text
    // has 37; a longer one would need more length bytes.
    Bytes body = {0x00, static_cast<std::uint8_t>(json.size())};
    body.insert(body.end(), json.begin(), json.end());
    tervane_testkit::send_all(fd, multiplayer::ping::packet(body));
  });
  // The spaces around the address are deliberate: the ping must accept them.
  auto status = worlds->server_status(id, fmt::format(" 127.0.0.1:{} ", server.port()));
  ASSERT_TRUE(status.has_value()) << status.error().message();
  EXPECT_EQ(status->players_online, 5u);
  ASSERT_GE(handshake.size(), 3u);
  // Skips the packet id and compares the protocol VarInt, low seven bits first: 0xD4 gives 84,
  // 0x02 gives 2 * 128 = 256, together 340.
  EXPECT_EQ(Bytes(handshake.begin() + 1, handshake.begin() + 3), (Bytes{0xD4, 0x02}));  // 340
  EXPECT_EQ(worlds->server_status(id, "host:").error().message(), "the address is not valid");
}

TEST_F(WorldsFacade, a_server_that_accepts_and_never_answers_runs_out_of_time) {
  using namespace std::chrono_literals;
  tervane_testkit::StatusServer silent([](int fd) {
    std::uint8_t sink[256];
    // Reads and discards until the client closes, which keeps the connection open without an
    // answer, so only the deadline can end the ping.
    while (::recv(fd, sink, sizeof sink, 0) > 0) {
    }
  });
  Worlds patient(WorldsParts{.layout = layout, .instances = *registry, .blocking = {}, .probe = {.deadline = 200ms}});
  auto status = patient.server_status(id, fmt::format("127.0.0.1:{}", silent.port()));
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message(), "the server did not answer in time");
}

TEST_F(WorldsFacade, makes_at_most_two_thumbnails_at_a_time) {
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    fs::create_directories(game / "screenshots");
    const auto png = *detail::encode_png({8, 8, Bytes(8 * 8 * 4, 0x11)});
    std::ofstream(game / "screenshots" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  bool release = false;
  // Counts each job that reaches the runner, then holds it until the release. The lock is dropped
  // before the job runs, so released jobs do not wait for one another.
  Worlds gated(WorldsParts{.layout = layout, .instances = *registry, .blocking = [&](const std::function<void()>& job) {
                             std::unique_lock lock(mutex);
                             ++running;
                             changed.notify_all();
                             changed.wait(lock, [&] { return release; });
                             lock.unlock();
                             job();
                             return Result<void>{};
                           }});
  // Declared after the mutex, the condition and the facade, so that on an early exit these
  // futures, whose destructors wait for their threads, go first.
  std::vector<std::future<Result<fs::path>>> made;
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    made.push_back(std::async(std::launch::async, [&, name] { return gated.screenshot_thumbnail(id, name); }));
  }
  {
    std::unique_lock lock(mutex);
    // Waits until two calls are inside the runner, each still holding its permit, so the checks
    // below do not depend on thread timing.
    changed.wait(lock, [&] { return running == 2; });
  }
  // Both permits are taken and the third call waits for one of them.
  EXPECT_EQ(screenshots::THUMBNAILS.try_acquire().error(), tervane_runtime::AcquireError::WouldBlock);
  EXPECT_EQ(running, 2);
  {
    std::lock_guard lock(mutex);
    // Set under the mutex, so no waiter can test the flag, miss the notification and sleep on. A
    // job that arrives later finds it already true and passes straight through.
    release = true;
  }
  changed.notify_all();
  for (auto& result : made) {
    auto path = result.get();
    ASSERT_TRUE(path.has_value()) << path.error().message();
    EXPECT_EQ(path->parent_path(), layout.thumbnails(id));
  }
  // The count is never lowered, so 3 means the third call also reached the runner once a permit
  // came free.
  EXPECT_EQ(running, 3);
}

}  // namespace
}  // namespace tervane_core::worlds
