/*
 * Drives the map's command and event channels from the view's side, over a real launcher service
 * in a temporary folder and a map plug-in whose draws and edits a test can hold. The fixture opens
 * the service, creates one game and connects to it; a test then sends a command and reads the
 * event that answers it. Earlier tests check the answers to single commands, later ones overdue
 * edits, cancelled tiles, a dropped sender, a full event channel and a random mix. Gates on the
 * plug-in are set before the command that meets them, since its calls run on other threads.
 */
#include "tervane_ui/features/game/plugins/map_connection.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/plugins/map_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/world_explorer/edit.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): answers are asserted before they are read
namespace tervane_ui::features::game::plugins::map_connection_test {

using namespace world_explorer;
using namespace std::chrono_literals;
namespace core = tervane_core::launcher_service;
using map_testing::FakeMap;

namespace {

// The next event within 20 s; a test that gets none fails here.
Event next_event(EventChannel& events) {
  auto event = events.recv_for(20s);
  if (!event) {
    ADD_FAILURE() << "no answer came";
    // A caller that expects another kind gets std::bad_variant_access from std::get, and one that
    // expects an edit's answer reads a message it does not compare equal to, so a missing answer
    // cannot pass for a real one.
    return event::Edited{"no answer"};
  }
  return std::move(*event);
}

}  // namespace

class MapBackEnd : public ::testing::Test {
 protected:
  void SetUp() override { open({fake}, "data"); }

  // Replaces whatever the fixture held with a new service, a game in it and a connection to that
  // game. The ASSERTs return from this method alone: called from SetUp, a failure keeps the test
  // body from running, but a test that calls it again has to check `service` itself.
  void open(std::vector<std::shared_ptr<const tervane_plugin_api::plugin::Plugin>> plugins, const std::string& folder) {
    auto options = testing::offline_options(dir.path() / folder);
    options.workers = {.workers = 2, .max_blocking_threads = 16};
    options.plugins = std::move(plugins);
    // The new service is opened before the assignment lets go of the old one, so a second call
    // takes another folder name, as "bare" does.
    service = testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    id = created->id;
    connection.emplace(map_connection(pool, service, id));
  }

  // Takes the next event as the answer, which holds while no earlier command is still unanswered.
  // Tests that leave commands in flight send directly and read with `next`.
  Event ask(Command command) {
    EXPECT_TRUE(connection->commands.try_send(std::move(command)));
    return next();
  }
  Event next() { return next_event(*connection->events); }

  TileRequest tile(std::int32_t x) const { return map_testing::seed_tile(x); }

  // Members are destroyed from the last to the first: the connection, then the pool it was given,
  // then the service, and the folder's holder after them.
  tervane_testkit::TempDir dir;
  std::shared_ptr<FakeMap> fake = std::make_shared<FakeMap>();
  std::shared_ptr<core::LauncherService> service;
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 4, .max_blocking_threads = 4});
  std::string id;
  std::optional<Connection> connection;  // dropped first
};

TEST_F(MapBackEnd, OpenListsContextsAndProvidersOrTheFailureOfTheListing) {
  auto opened = std::get<event::Catalog>(ask(command::Open{}));
  // gtest evaluates the streamed text when the assertion fails, so error() is not read from a good
  // result.
  ASSERT_TRUE(opened.result) << opened.result.error();
  EXPECT_TRUE(opened.result->contexts.empty());
  ASSERT_EQ(opened.result->providers.base_maps.size(), 1u);
  EXPECT_EQ(opened.result->providers.base_maps[0].first, std::string(FakeMap::plugin_id));
  ASSERT_EQ(opened.result->providers.overlays.size(), 1u);

  // This seed world was not saved in the game: the catalogue above lists no contexts, yet overlays
  // are answered for it.
  auto overlays = std::get<event::Overlays>(ask(command::Overlays{tile(0).context}));
  EXPECT_EQ(overlays.world, tile(0).context);
  EXPECT_EQ(overlays.overlays.size(), 1u);

  // A game that is gone: the listing's sentence, not the providers.
  auto missing = map_connection(pool, service, "gone");
  // The second connection has channels of its own, so its answer is read from `missing.events` and
  // not with `next`.
  ASSERT_TRUE(missing.commands.try_send(command::Open{}));
  auto failed = std::get<event::Catalog>(next_event(*missing.events));
  ASSERT_FALSE(failed.result);
  EXPECT_EQ(failed.result.error(), "no instance \"gone\"");
}

TEST_F(MapBackEnd, WithoutAMapPluginTheListsAreEmpty) {
  // Ends the first connection while the service it was built on is still there; `open` then
  // replaces both.
  connection.reset();
  open({}, "bare");
  ASSERT_TRUE(service);
  auto opened = std::get<event::Catalog>(ask(command::Open{}));
  ASSERT_TRUE(opened.result) << opened.result.error();
  EXPECT_TRUE(opened.result->providers.base_maps.empty());
  EXPECT_TRUE(opened.result->providers.overlays.empty());
  EXPECT_TRUE(std::get<event::Overlays>(ask(command::Overlays{tile(0).context})).overlays.empty());
  // Tiles of a plug-in that is not there are unavailable, with their key and generation.
  auto answer = std::get<event::Tile>(ask(command::Tile{tile(3), {}, 41}));
  EXPECT_EQ(answer.key, tile(3).key);
  EXPECT_EQ(answer.generation, 41u);
  EXPECT_EQ(answer.result.error().kind, MapFailure::Kind::Off);
}

TEST_F(MapBackEnd, SavedSeedsAnswerWithTheirWorldOrWhyNot) {
  const std::string longest(64, 'v');
  struct Case {
    std::string version;
    std::int64_t seed;
    std::optional<std::string> failure;
  };
  // Both sides of the length limit: versions of 0 and 65 characters are refused, one of 64 is
  // taken.
  const std::vector<Case> cases{
      {"", 1, "plugin: invalid map version"},
      {longest, 2, std::nullopt},
      {longest + "v", 3, "plugin: invalid map version"},
      {"1.21.4", 4, std::nullopt},
      {"1.21.4", 4, std::nullopt},  // already stored: its existing world
  };
  for (const auto& c : cases) {
    auto saved = std::get<event::SeedSaved>(ask(command::SaveSeed{c.version, c.seed}));
    if (c.failure) {
      ASSERT_FALSE(saved.result) << c.version.size();
      EXPECT_EQ(saved.result.error(), *c.failure);
      continue;
    }
    ASSERT_TRUE(saved.result) << saved.result.error();
    EXPECT_EQ(saved.result->world.world, (WorldId{WorldId::Seed{c.seed, c.version}}));
  }
  auto last = std::get<event::SeedSaved>(ask(command::SaveSeed{"1.21.4", 4}));
  ASSERT_TRUE(last.result);
  // Two worlds remain from all the saves: seed 2 with the 64-character version, and seed 4 with
  // 1.21.4, which was saved three times.
  EXPECT_EQ(last.result->contexts.size(), 2u);

  // A seed the store takes but never lists.
  {
    // Opens the service's own database file a second time. The trigger becomes part of the file's
    // schema, so it fires for the service's inserts too: the insert succeeds, its row is gone at
    // once, and the new seed cannot be found afterwards.
    auto db = tervane_core::storage::Database::open(service->layout().database());
    ASSERT_TRUE(db);
    ASSERT_TRUE(
        db->execute("CREATE TRIGGER lose_seeds AFTER INSERT ON world_map_seeds BEGIN "
                    "DELETE FROM world_map_seeds WHERE rowid = NEW.rowid; END;"));
  }
  auto lost = std::get<event::SeedSaved>(ask(command::SaveSeed{"1.20", 9}));
  ASSERT_FALSE(lost.result);
  EXPECT_EQ(lost.result.error(), "saved seed unavailable");
}

TEST_F(MapBackEnd, AnnotationsAnswerWithTheFreshListOrTheFirstFailure) {
  const auto world = tile(0).context;
  Annotation marker = map_testing::marker(world, "Base");
  auto put = std::get<event::Annotations>(ask(command::SaveAnnotation{world, marker}));
  ASSERT_TRUE(put.result) << put.result.error();
  ASSERT_EQ(put.result->size(), 1u);
  // True after a save whether it passed or was refused, false after a delete or a plain listing,
  // as the checks below show.
  EXPECT_TRUE(put.answers_save);
  // The marker was sent with id 0, so the id to delete it by has to come from the answered list.
  const auto stored = put.result->front().id;

  // A refused save answers its reason, without a list.
  auto nameless = std::get<event::Annotations>(ask(command::SaveAnnotation{world, map_testing::marker(world, " ")}));
  EXPECT_EQ(nameless.world, world);
  ASSERT_FALSE(nameless.result);
  EXPECT_EQ(nameless.result.error(), "invalid map annotation: name");
  EXPECT_TRUE(nameless.answers_save);

  // Removing an id that is not there is no failure.
  auto missing = std::get<event::Annotations>(ask(command::DeleteAnnotation{world, stored + 100}));
  ASSERT_TRUE(missing.result) << missing.result.error();
  EXPECT_EQ(missing.result->size(), 1u);
  EXPECT_FALSE(missing.answers_save);
  EXPECT_FALSE(std::get<event::Annotations>(ask(command::Annotations{world})).answers_save);
  auto removed = std::get<event::Annotations>(ask(command::DeleteAnnotation{world, stored}));
  ASSERT_TRUE(removed.result);
  EXPECT_TRUE(removed.result->empty());
}

TEST_F(MapBackEnd, XaeroLinksAnswerWithTheContextsOrTheRefusal) {
  auto refused = std::get<event::Contexts>(ask(command::LinkXaero{"World", "World"}));
  ASSERT_FALSE(refused.result);
  EXPECT_EQ(refused.result.error(), "unknown Minimap directory");
  // The missing folder was the reason for the refusal: the same command passes once it exists
  // under the game.
  std::filesystem::create_directories(service->layout().game(id) / "xaero/minimap/World");
  auto linked = std::get<event::Contexts>(ask(command::LinkXaero{"World", "World"}));
  EXPECT_TRUE(linked.result) << linked.result.error();
}

TEST_F(MapBackEnd, EditsAreRefusedWhileTheGameRunsAndStoppedSourcesReadAsFailed) {
  {
    // `running` keeps the game's lease until this block ends. The same edit and the same check
    // succeed further down, after the closing brace has given it back.
    auto lease = service->instances().reserve(id);
    ASSERT_TRUE(lease);
    auto running = std::move(*lease).playing(1);
    ASSERT_TRUE(running);
    EXPECT_EQ(std::get<event::Edited>(ask(command::Edit{std::string(FakeMap::plugin_id), fake->edit()})).message,
              "map-edit-running");
    EXPECT_FALSE(std::get<event::Editable>(ask(command::CheckEditable{})).editable);
  }
  // The view shows the catalogue's sentence for the message ids an edit can answer.
  i18n::apply_language(i18n::Language::English);
  EXPECT_EQ(failure_text("map-edit-running"),
            "The game is running, or another operation is using it. Edit after it ends.");
  EXPECT_NE(failure_text("map-edit-conflict"), "map-edit-conflict");
  EXPECT_TRUE(std::get<event::Editable>(ask(command::CheckEditable{})).editable);
  EXPECT_EQ(std::get<event::Edited>(ask(command::Edit{std::string(FakeMap::plugin_id), fake->edit()})).message,
            std::nullopt);

  // Five failures stop the edit source; a failure without a text reads as a failed save.
  fake->apply_error = "boom";
  // These five answers carry the plug-in's own text. The sixth edit reads "map-edit-failed"
  // although `apply_error` is still "boom", so that answer no longer comes from the plug-in.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(std::get<event::Edited>(ask(command::Edit{std::string(FakeMap::plugin_id), fake->edit()})).message,
              "boom");
  }
  EXPECT_EQ(std::get<event::Edited>(ask(command::Edit{std::string(FakeMap::plugin_id), fake->edit()})).message,
            "map-edit-failed");
}

TEST_F(MapBackEnd, AnEditPastItsDeadlineKeepsTheLeaseUntilThePluginReturns) {
  // Short, so that the held apply overruns it long before the fake's own 20 s limit on a gate, or
  // the 20 s wait for an event, runs out.
  service->plugins()->set_map_timeout(200ms);
  // If the test ends early, destroying the promise makes the shared future ready as well, so the
  // held apply does not have to wait out its limit.
  std::promise<void> release;
  fake->apply_gate = release.get_future().share();
  EXPECT_EQ(std::get<event::Edited>(ask(command::Edit{std::string(FakeMap::plugin_id), fake->edit()})).message,
            "plugin call timed out");
  // The plug-in still writes: the game may not start, nor another edit begin.
  EXPECT_FALSE(std::get<event::Editable>(ask(command::CheckEditable{})).editable);
  EXPECT_FALSE(service->instances().reserve(id));
  release.set_value();
  // The lease comes back on another thread some time after the gate opens, hence the polling. The
  // limit turns a lease that stays held into a failed check instead of a hang.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!core::map_can_edit(*service, id) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(core::map_can_edit(*service, id));
}

TEST_F(MapBackEnd, ACancelledTileAnswersCancelledForItsKey) {
  std::promise<void> release;
  fake->tile_gate = release.get_future().share();
  CancellationToken token;
  // The command carries a copy of the token that shares its state, so cancelling the local one
  // reaches the tile already sent.
  ASSERT_TRUE(connection->commands.try_send(command::Tile{tile(5), token, 7}));
  // Makes sure the cancel meets a draw in progress and not a tile still waiting to start.
  ASSERT_TRUE(fake->wait_drawing(1));
  token.cancel();
  // Read before the gate opens, so the answer comes from the cancellation and not from a finished
  // draw.
  auto answer = std::get<event::Tile>(next());
  release.set_value();
  EXPECT_EQ(answer.key, tile(5).key);
  EXPECT_EQ(answer.generation, 7u);
  EXPECT_EQ(answer.result.error().kind, MapFailure::Kind::Cancelled);

  // Objects pass their key and generation through.
  OverlayRequest request;
  request.context = tile(0).context;
  request.layer = "pins";
  auto objects = std::get<event::Objects>(
      ask(command::Objects{ObjectKey{}, request, std::string(FakeMap::plugin_id), CancellationToken(), 12}));
  EXPECT_EQ(objects.generation, 12u);
  ASSERT_TRUE(objects.result) << objects.result.error().message;
  EXPECT_EQ(objects.result->size(), 1u);
}

TEST_F(MapBackEnd, DroppingTheSenderAbortsTilesInFlight) {
  std::promise<void> release;
  fake->tile_gate = release.get_future().share();
  // These share their state with the copies sent below, which is how the test sees that the back
  // end cancelled them.
  std::vector<CancellationToken> tokens(10);
  for (int x = 0; x < 10; ++x) ASSERT_TRUE(connection->commands.try_send(command::Tile{tile(x), tokens[x], 1}));
  ASSERT_TRUE(fake->wait_drawing(1));  // the others wait for a worker or a call permit
  // Keeps the event channel alive: the reset destroys the connection's own pointer to it together
  // with the sender.
  auto events = connection->events;
  connection.reset();
  // The loop saw the sender go: the channel closes with nothing in it, and the view's tokens
  // are cancelled so the plug-in calls end too.
  // The loop closes the channel first and cancels the tokens right after, so wait for both.
  const auto all_cancelled = [&] {
    return std::all_of(tokens.begin(), tokens.end(),
                       [](const CancellationToken& token) { return token.is_cancelled(); });
  };
  const auto until = std::chrono::steady_clock::now() + 10s;
  while ((!events->is_closed() || !all_cancelled()) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(events->is_closed());
  for (const auto& token : tokens) EXPECT_TRUE(token.is_cancelled());
  release.set_value();
  // The held draws may finish now, and none of their tiles may turn up on the closed channel.
  EXPECT_FALSE(events->recv_for(300ms));
}

TEST_F(MapBackEnd, TheHundredTwentyNinthAnswerWaitsForTheViewToRead) {
  // One more command than the event channel has places: while nobody reads, 128 answers fill it
  // and the last has to wait.
  for (int i = 0; i < 129; ++i) ASSERT_TRUE(connection->commands.send(command::CheckEditable{}));
  auto& events = *connection->events;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (events.size() < map_channel_capacity && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(events.size(), map_channel_capacity);
  // Gives the waiting answer time to slip in, should the limit not hold.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(events.size(), map_channel_capacity);
  // One read makes room, and the waiting answer takes it.
  ASSERT_TRUE(events.try_recv());
  // 129 answers less the one just read: 127 that were in the channel and the one that waited.
  for (int i = 0; i < 128; ++i) EXPECT_TRUE(std::holds_alternative<event::Editable>(next()));
  EXPECT_FALSE(events.recv_for(100ms));
}

// Answers may overtake one another, so the test compares counts by kind of event and sets of
// generations, not the order.
TEST_F(MapBackEnd, ManyRandomCommandsAreEachAnsweredOnce) {
  std::mt19937 random(20'240'601);   // NOLINT(cert-msc32-c,cert-msc51-cpp): a fixed mix, repeatable
  std::map<std::size_t, int> asked;  // event index → commands that it answers
  std::set<std::uint64_t> tiles;
  std::set<std::uint64_t> objects;
  const auto world = tile(0).context;
  const std::uint64_t total = 1000;
  std::thread reader;
  // Until the join, the reader thread alone touches the `answered` and `_back` containers and the
  // sending thread alone `asked`, `tiles` and `objects`, so no lock is needed.
  std::map<std::size_t, int> answered;
  std::set<std::uint64_t> tiles_back;
  std::set<std::uint64_t> objects_back;
  auto events = connection->events;
  // Reading has to run beside sending, since unread answers stop at 128 and 1,000 are asked for.
  // After 20 s without an event the reader gives up, and the counts compared at the end show what
  // is missing.
  reader = std::thread([&] {
    for (std::uint64_t i = 0; i < total; ++i) {
      auto event = events->recv_for(20s);
      if (!event) return;
      ++answered[event->index()];
      if (auto* t = std::get_if<event::Tile>(&*event)) {
        // A generation is the number of the sending round and goes out once, so a second insert of
        // it means a tile answered twice.
        EXPECT_TRUE(tiles_back.insert(t->generation).second);
      }
      if (auto* o = std::get_if<event::Objects>(&*event)) {
        EXPECT_TRUE(objects_back.insert(o->generation).second);
      }
    }
  });
  for (std::uint64_t i = 0; i < total; ++i) {
    Command command;
    switch (random() % 10) {
      case 0: command = command::Open{}; break;
      case 1: command = command::Annotations{world}; break;
      case 2: command = command::SaveAnnotation{world, map_testing::marker(world, "M" + std::to_string(i))}; break;
      case 3: command = command::DeleteAnnotation{world, static_cast<std::int64_t>(random() % 20)}; break;
      case 4: command = command::SaveSeed{"1.21", static_cast<std::int64_t>(random() % 5)}; break;
      case 5: {
        // About one tile in four goes out already cancelled and still needs its answer. With six
        // values of x the same key comes up again and again; the generation tells the requests
        // apart.
        CancellationToken token;
        if (random() % 4 == 0) token.cancel();
        command = command::Tile{tile(static_cast<std::int32_t>(random() % 6)), token, i};
        tiles.insert(i);
        break;
      }
      case 6: command = command::CheckEditable{}; break;
      case 7: command = command::Overlays{world}; break;
      case 8: command = command::Edit{std::string(FakeMap::plugin_id), fake->edit()}; break;
      default: {
        OverlayRequest request;
        request.context = world;
        request.layer = "pins";
        command = command::Objects{ObjectKey{}, request, std::string(FakeMap::plugin_id), CancellationToken(), i};
        objects.insert(i);
        break;
      }
    }
    // Worked out before the command is moved away below. Each index comes from an event built of
    // the expected type, so reordering the variant does not upset the mapping.
    const std::size_t answer_index = std::visit(
        [](const auto& c) -> std::size_t {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, command::Open>) return Event(event::Catalog{}).index();
          if constexpr (std::is_same_v<C, command::SaveSeed>) return Event(event::SeedSaved{}).index();
          if constexpr (std::is_same_v<C, command::Tile>) return Event(event::Tile{}).index();
          if constexpr (std::is_same_v<C, command::CheckEditable>) return Event(event::Editable{}).index();
          if constexpr (std::is_same_v<C, command::Objects>) return Event(event::Objects{}).index();
          if constexpr (std::is_same_v<C, command::Overlays>) return Event(event::Overlays{}).index();
          if constexpr (std::is_same_v<C, command::Edit>) return Event(event::Edited{}).index();
          // Listing, saving and deleting annotations share this kind of answer. A new command
          // without a line of its own above would be counted here too.
          return Event(event::Annotations{}).index();
        },
        command);
    ++asked[answer_index];
    ASSERT_TRUE(connection->commands.send(std::move(command)));
  }
  reader.join();
  EXPECT_EQ(answered, asked);
  EXPECT_EQ(tiles_back, tiles);
  EXPECT_EQ(objects_back, objects);
  EXPECT_FALSE(events->recv_for(100ms));  // nothing twice
}

}  // namespace tervane_ui::features::game::plugins::map_connection_test
// NOLINTEND(bugprone-unchecked-optional-access)
