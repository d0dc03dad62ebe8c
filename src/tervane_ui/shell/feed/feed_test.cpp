/*
 * Runs the feed and the shell against a real launcher service in a temporary folder, with the test
 * thread as the UI thread. Work finishes on pool threads and its results reach the live model only
 * while the test pumps events, so a test starts something, pumps until the model shows it, then
 * compares. Where order or failure matters, hand-made `Reads` block, throw or count their calls;
 * pings go to a local status server. The last test calls `decide` on plain values and needs no
 * fixture.
 */
#include "tervane_ui/shell/feed/feed.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/clock.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_testkit/status_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/shell/feed/context.hpp"
#include "tervane_ui/shell/feed/lists.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell::feed {
namespace {

using tervane_core::launcher_service::LauncherService;

using tervane_ui::testing::pump_until;

// For tests that expect nothing to happen and so have no condition to wait for. The events must
// keep running meanwhile, or a wrongly applied result would stay queued and never show.
void pump_for(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Member order matters here, as destruction runs backwards: the window, which owns the shell, goes
// first, then the worker, and only then the clock and the folder that the service was opened on.
class FeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto options = testing::offline_options(dir_.path() / "data");
    // The service keeps time by this manual clock, so creation times move only when a test
    // advances it.
    options.clock = &clock_;
    auto service = testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    worker_ = testing::worker_over(std::move(service));
    // The window is the parent and deletes the shell, so the raw pointer needs no delete.
    shell_ = new LauncherShell(&window_);
    shell_->with_worker(worker_);
    // The posted toasts are shared by the whole process. Emptying them keeps an earlier test's
    // toast from being counted in this one.
    toast::posted().take_all();
  }

  std::string game(const std::string& name) {
    // Ten seconds between games gives each its own creation time, so newest-first order has a
    // single answer: three games land at 1'700'000'010, 1'700'000'020 and 1'700'000'030.
    clock_.advance(std::chrono::seconds(10));
    auto created = worker_.service->instance_library().create_instance(name, "1.21.4",
                                                                       tervane_core::instances::Loader::Vanilla, {});
    // The message is evaluated only when the check fails, so `error()` is not called on a result
    // that holds a game.
    EXPECT_TRUE(created) << created.error().message();
    return created ? created->id : std::string();
  }

  std::vector<std::string> card_names() const {
    std::vector<std::string> names;
    for (const auto& card : shell_->live_model().library) names.push_back(card.name);
    return names;
  }

  QApplication& app_ = testing::test_app();  // before the window
  tervane_testkit::TempDir dir_;
  tervane_core::ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
  runtime::Worker worker_;
  QWidget window_;
  LauncherShell* shell_ = nullptr;
};

TEST_F(FeedTest, GamesMadeThroughTheServiceBecomeCardsInCardOrder) {
  game("First");
  game("Second");
  game("Third");
  shell_->follow_launcher();
  // The home refresh brings the cards, the list reload everything.
  // The halves land in any order: wait for both.
  ASSERT_TRUE(
      pump_until([&] { return shell_->live_model().accounts_loaded && shell_->live_model().library.size() == 3; }));
  EXPECT_EQ(card_names(), (std::vector<std::string>{"Third", "Second", "First"}));  // newest first

  // The fourth game has the latest clock time, so after the reload it must stand at the front, not
  // at the end.
  game("Fourth");
  shell_->reload_lists();
  ASSERT_TRUE(pump_until([&] { return shell_->live_model().library.size() == 4; }));
  EXPECT_EQ(card_names().front(), "Fourth");
}

TEST_F(FeedTest, TheFollowerReloadsTheListsWhenTheLibraryCounterMoves) {
  shell_->follow_launcher();
  ASSERT_TRUE(pump_until([&] { return shell_->live_model().library_loaded; }));
  const std::uint64_t reloads = shell_->list_reloads();
  game("Made elsewhere");  // no reload asked for: the core's library counter moves
  ASSERT_TRUE(pump_until([&] { return card_names() == std::vector<std::string>{"Made elsewhere"}; }));
  EXPECT_EQ(shell_->list_reloads(), reloads);
}

TEST_F(FeedTest, ANewCurrentGameRefreshesTheCardsAndTheInstalledMarks) {
  const std::string id = game("Current");
  // This feed is made by the test and followed directly, without the shell's `follow_launcher`, so
  // the counts below come from one follower.
  auto feed = std::make_shared<const Feed>(worker_, shell_);
  context::follow(feed);
  // The first context does everything once: the cards, the marks (refreshed when the current
  // game is taken and again with the cards) and the plug-in tabs. The filter choices wait until
  // Discover first needs them: start-up asks the network for nothing.
  ASSERT_TRUE(pump_until([&] { return shell_->discover().installed_refreshed() == 2; }));
  EXPECT_EQ(card_names(), std::vector<std::string>{"Current"});
  EXPECT_EQ(shell_->discover().installed_forgotten(), 1);
  EXPECT_EQ(shell_->game().plugin_reloads(), 1);
  EXPECT_EQ(shell_->discover().filters_loaded(), 0);
  // Showing the page is what first asks for the filter choices; until then the count stayed at 0.
  shell_->discover().shown();
  ASSERT_TRUE(pump_until([&] { return shell_->discover().filters_loaded() == 1; }));
  shell_->discover().reload_filters();  // once asked, a plug-in change asks again
  EXPECT_EQ(shell_->discover().filters_loaded(), 2);
  {
    // The braces end the settings lock before the wait below begins, so it is not held while
    // events are pumped.
    auto settings = worker_.service->settings()->lock();
    // A change either way: the game made may already be current.
    const bool current = worker_.service->context().get().current_instance == id;
    ASSERT_TRUE(settings->set_current_instance(current ? std::nullopt : std::optional<std::string>(id)));
  }
  // Two refreshes again for one change, one as the current game is taken and one with the cards: 2
  // + 2 = 4.
  ASSERT_TRUE(pump_until([&] { return shell_->discover().installed_refreshed() == 4; }));
  EXPECT_EQ(shell_->discover().installed_forgotten(), 2);
  // The plug-in counter did not move, so a new current game leaves the plug-in tabs alone.
  EXPECT_EQ(shell_->game().plugin_reloads(), 1);
}

// A list read with one record whose name equals its id, so the card's name tells which read was
// applied. The presets stay at their default, an empty success.
ListsRead with_card(const std::string& id) {
  ListsRead read;
  tervane_core::instances::InstanceRecord record;
  record.id = id;
  record.name = id;
  read.records.push_back(std::move(record));
  return read;
}

TEST_F(FeedTest, OfTwoReloadsOnlyTheSecondAppliesEvenWhenItFinishesFirst) {
  std::promise<void> release;
  std::shared_future<void> first_may_end = release.get_future().share();
  std::atomic<int> calls{0};
  Reads reads;
  reads.lists = [&, first_may_end] {
    // `fetch_add` returns the value before the addition, so only the first call sees 0 and waits.
    // It holds its pool thread all that time; the second read needs another thread to run on.
    if (calls.fetch_add(1) == 0) {
      first_may_end.wait();
      return with_card("first");
    }
    return with_card("second");
  };
  // Functions not set here stay empty, and calling an empty `std::function` throws, so these tests
  // set what their reload needs.
  reads.now_ms = [] { return std::uint64_t{0}; };
  const Feed feed(worker_, shell_, reads);
  lists::reload(feed);
  while (calls.load() == 0) std::this_thread::yield();  // the first read is under way
  lists::reload(feed);
  // The first read is still blocked here, so the model can have been loaded only by the second.
  ASSERT_TRUE(pump_until([&] { return shell_->live_model().library_loaded; }));
  EXPECT_EQ(card_names(), (std::vector<std::string>{"second"}));
  // Now the older read finishes last. Its result must be dropped, since applying it would put
  // "first" back on the cards.
  release.set_value();
  pump_for(200);
  EXPECT_EQ(card_names(), (std::vector<std::string>{"second"}));
}

TEST_F(FeedTest, AFailingPresetsLoadKeepsTheOldPresetsAndAppliesTheRest) {
  // A plain int is enough although the pool thread changes it: the second reload starts only after
  // the first one's card has been seen, so the two reads never overlap.
  int call = 0;
  Reads reads;
  reads.lists = [&call] {
    ListsRead read = with_card(call == 0 ? "before" : "after");
    if (call++ == 0) {
      tervane_core::game_settings::SettingsPreset preset;
      preset.name = "creative";
      read.presets = Presets{{preset}, {}};
    } else {
      // Only the presets fail. The record in the same read is good and must still replace the
      // card.
      read.presets = std::unexpected(tervane_core::ServiceError::no_instance("presets"));
    }
    return read;
  };
  reads.now_ms = [] { return std::uint64_t{0}; };
  const Feed feed(worker_, shell_, reads);
  lists::reload(feed);
  ASSERT_TRUE(pump_until([&] { return card_names() == std::vector<std::string>{"before"}; }));
  lists::reload(feed);
  ASSERT_TRUE(pump_until([&] { return card_names() == std::vector<std::string>{"after"}; }));
  // The preset of the first read survives beside the new error, so a failed load does not empty
  // the list the user sees.
  ASSERT_EQ(shell_->live_model().presets.size(), 1u);
  EXPECT_EQ(shell_->live_model().presets[0].name, "creative");
  EXPECT_EQ(shell_->live_model().presets_error, tervane_core::ServiceError::no_instance("presets").message());
}

TEST_F(FeedTest, AReadThatThrowsPostsWorkStoppedAndACancelledOneNothing) {
  Reads reads;
  // An exception, unlike an error result, is something the feed has no value for: it must surface
  // as one toast with the exception's text in the details.
  reads.lists = []() -> ListsRead { throw std::runtime_error("disk on fire"); };
  const Feed feed(worker_, shell_, reads);
  lists::reload(feed);
  ASSERT_TRUE(pump_until([] { return !toast::posted().toasts().empty(); }));
  // Taking the toasts also empties the list, so the check after the refused read starts from none.
  const auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::text("common-work-stopped"));
  EXPECT_NE(toasts[0].technical_details.value_or("").find("disk on fire"), std::string::npos);
  EXPECT_FALSE(shell_->live_model().library_loaded);

  // A copy of the worker, so that only this copy gets the closed pool and the fixture's own keeps
  // working.
  auto closed = worker_;
  closed.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 1});
  closed.pool->shutdown();  // every later job is refused: the read ends cancelled
  const Feed refused(closed, shell_, reads);
  lists::reload(refused);
  pump_for(200);
  EXPECT_TRUE(toast::posted().toasts().empty());
  EXPECT_FALSE(shell_->live_model().library_loaded);
}

TEST_F(FeedTest, AnAccountOnlyChangeRunsOnlyTheAccountsRefresh) {
  std::atomic<int> lists_read{0};
  std::atomic<int> settings_read{0};
  // The counting reads wrap the service's own, so the feed behaves as usual while the test sees
  // which halves ran. The counters are atomic because the reads run on pool threads.
  auto real = Reads::of(worker_.service);
  Reads reads = real;
  reads.lists = [&lists_read, real] {
    ++lists_read;
    return real.lists();
  };
  reads.settings = [&settings_read, real] {
    ++settings_read;
    return real.settings();
  };
  auto feed = std::make_shared<const Feed>(worker_, shell_, reads);
  context::follow(feed);
  ASSERT_TRUE(pump_until([&] { return shell_->live_model().accounts_loaded; }));
  EXPECT_EQ(settings_read.load(), 1);
  // A first context never asks for a list reload; the shell would do that itself, and it is not
  // following here.
  EXPECT_EQ(lists_read.load(), 0);

  {
    auto settings = worker_.service->settings()->lock();
    ASSERT_TRUE(settings->add_offline_account("Steve", std::nullopt));
  }
  ASSERT_TRUE(pump_until([&] { return shell_->live_model().accounts.size() == 1; }));
  // One more settings read for one account change, and still no list read: the accounts refresh
  // does not go through the full reload.
  EXPECT_EQ(settings_read.load(), 2);
  EXPECT_EQ(lists_read.load(), 0);
  EXPECT_EQ(shell_->live_model().accounts[0].name, "Steve");
}

TEST_F(FeedTest, ASessionThatEndsTellsTheGameControllerNotRunning) {
  const std::string id = game("Played");
  auto feed = std::make_shared<const Feed>(worker_, shell_);
  context::follow(feed);
  auto hub = worker_.service->context();  // copies share the hub
  hub.session(id, tervane_core::context::SessionState::Playing);
  // The start must be seen before the end is published. A burst gives a single notice and the
  // decision compares earlier and present state, so a session begun and ended in between could
  // pass as no change at all.
  ASSERT_TRUE(pump_until([&] { return !shell_->game().game_changes().empty(); }));
  hub.session(id, tervane_core::context::SessionState::Ended);
  ASSERT_TRUE(pump_until([&] { return shell_->game().game_changes().size() == 2; }));
  EXPECT_EQ(shell_->game().game_changes(), (std::vector<std::pair<std::string, bool>>{{id, true}, {id, false}}));
}

// A "level.dat" of a world named as its folder, last played at `played` (milliseconds).
std::string level_dat(const std::string& name, std::int64_t played) {
  // Writes the smallest world file these tests need: an unnamed root holding "Data", which holds
  // the time and the name.
  std::string out;
  // A text is its length in two bytes, high byte first, then its characters: "LastPlayed" starts
  // with 0x00 0x0A. One byte per character holds for the plain ASCII names used here.
  const auto name_of = [&](std::string_view text) {
    out.push_back(static_cast<char>(text.size() >> 8));
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out.append(text);
  };
  out.push_back(0x0A);
  name_of("");
  out.push_back(0x0A);
  name_of("Data");
  out.push_back(0x04);
  name_of("LastPlayed");
  // Eight bytes, highest first: 1'000 is 0x3E8, so six zero bytes, then 0x03 and 0xE8.
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((played >> shift) & 0xFF));
  out.push_back(0x08);
  name_of("LevelName");
  name_of(name);
  // One closing byte for "Data" and one for the root.
  out.push_back(0x00);
  out.push_back(0x00);
  return out;
}

// A status answer with players and a message of the day, after `wait` when given.
tervane_testkit::StatusServer::Handler answering(std::atomic<int>& asked, const std::shared_future<void>& wait = {}) {
  return [&asked, wait](int fd) {
    // Counted before the wait, so a test can tell that a ping is under way while its answer is
    // still held back.
    ++asked;
    // The client's two frames are read before anything is sent back; their content does not matter
    // here.
    tervane_testkit::read_frame(fd);
    tervane_testkit::read_frame(fd);
    if (wait.valid()) wait.wait();
    const std::string json =
        R"({"version": {"name": "Paper 1.21.4"}, "players": {"online": 3, "max": 20}, "description": "\u00a7aHello"})";
    tervane_testkit::Bytes body = {0x00};
    tervane_core::worlds::multiplayer::ping::write_varint(body, static_cast<std::uint32_t>(json.size()));
    body.insert(body.end(), json.begin(), json.end());
    tervane_testkit::send_all(fd, tervane_core::worlds::multiplayer::ping::packet(body));
  };
}

// Adds what the home places depend on: the game's version, world folders on disk and the current
// game.
class PlacesFeed : public FeedTest {
 protected:
  std::string game_on(const std::string& name, const std::string& version) {
    clock_.advance(std::chrono::seconds(10));
    auto created =
        worker_.service->instance_library().create_instance(name, version, tervane_core::instances::Loader::Vanilla, {});
    EXPECT_TRUE(created) << created.error().message();
    return created ? created->id : std::string();
  }
  void world(const std::string& game, const std::string& folder, std::optional<std::int64_t> played) {
    // The layout gives a full path, while the temporary folder is handed one relative to its own
    // root.
    const auto path = std::filesystem::relative(worker_.service->layout().game(game) / "saves" / folder / "level.dat",
                                                dir_.path());
    // Without a time the file holds text that is no world data, for a world that exists but cannot
    // be read.
    dir_.write(path.string(), played ? level_dat(folder, *played) : std::string("not a tag document"));
  }
  void make_current(const std::string& game) {
    auto settings = worker_.service->settings()->lock();
    // In a helper a failed ASSERT leaves only the helper; the test goes on, and a later wait then
    // fails.
    ASSERT_TRUE(settings->set_current_instance(game));
  }
  // Points into the live model, so it is good only until the places are next replaced. Copy the
  // value to compare across pumping.
  const live::HomePlaces* places() const {
    const auto& shown = shell_->live_model().places;
    return shown ? &*shown : nullptr;
  }
  // False while there are no places, so that waiting on it cannot end too early. Worlds have
  // nothing to answer; a server counts once it has left `Checking`, whatever the outcome.
  bool all_answered() const {
    if (places() == nullptr || places()->places.empty()) return false;
    return std::ranges::all_of(places()->places, [](const live::Place& place) {
      const auto* server = std::get_if<live::ServerPlace>(&place.kind);
      return server == nullptr || !std::holds_alternative<live::Checking>(server->state);
    });
  }
};

TEST_F(PlacesFeed, TheCurrentGamesLatestWorldsAndServersArriveWithOnePingPerAddress) {
  std::atomic<int> asked{0};
  tervane_testkit::StatusServer server(answering(asked));
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  const std::string id = game_on("Places", "1.20");
  // Played at 1'000 for w0 up to 5'000 for w4, so the latest three are w4, w3 and w2.
  for (int i = 0; i < 5; ++i) world(id, "w" + std::to_string(i), 1'000 * (i + 1));
  world(id, "broken", std::nullopt);
  for (const char* name : {"First", "Second"}) {
    // Both entries have the same address, which is what makes a single ping observable.
    ASSERT_TRUE(worker_.service->world_operations().add_server(id, {.name = name, .ip = address, .icon = std::nullopt}));
  }
  make_current(id);
  shell_->follow_launcher();
  ASSERT_TRUE(pump_until([&] { return all_answered(); }));
  const live::HomePlaces& shown = *places();
  EXPECT_EQ(shown.instance_id, id);
  EXPECT_EQ(shown.world_count, 6u);  // the unreadable world counts, but is never a place
  EXPECT_EQ(shown.server_count, 2u);
  std::vector<std::string> names;
  for (const auto& place : shown.places) {
    if (const auto* world = std::get_if<live::WorldPlace>(&place.kind)) names.push_back(world->world.folder);
    if (const auto* server = std::get_if<live::ServerPlace>(&place.kind)) {
      names.push_back(server->server.name);
      const auto* online = std::get_if<live::Online>(&server->state);
      // All servers have answered by now, but the answer may also be a failure; this stops the
      // test before `online` is used.
      ASSERT_NE(online, nullptr);
      EXPECT_EQ(online->status.players_online, 3u);
      EXPECT_EQ(online->status.version_name, "Paper 1.21.4");
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"w4", "w3", "w2", "First", "Second"}));
  // Time for a second ping to arrive, were one sent.
  pump_for(100);
  EXPECT_EQ(asked.load(), 1);  // two servers, one address
}

TEST_F(PlacesFeed, AGameBefore120HasNoPlacesButItsCounts) {
  const std::string id = game_on("Old", "1.19.4");
  world(id, "w", 1'000);
  make_current(id);
  shell_->follow_launcher();
  // Waits for the places to be present, not filled: for this version an empty list is the final
  // result, while the one world is still counted.
  ASSERT_TRUE(pump_until([&] { return places() != nullptr; }));
  EXPECT_TRUE(places()->places.empty());
  EXPECT_EQ(places()->world_count, 1u);
}

TEST_F(PlacesFeed, APingAnswerAfterTheCurrentGameChangedChangesNothing) {
  std::promise<void> release;
  std::atomic<int> asked{0};
  tervane_testkit::StatusServer server(answering(asked, release.get_future().share()));
  const std::string first = game_on("First", "1.21.4");
  ASSERT_TRUE(worker_.service->world_operations().add_server(
      first, {.name = "Slow", .ip = "127.0.0.1:" + std::to_string(server.port()), .icon = std::nullopt}));
  const std::string second = game_on("Second", "1.21.4");
  world(second, "w", 1'000);
  make_current(first);
  shell_->follow_launcher();
  // Both conditions are needed: the ping must have reached the server, and the first game's places
  // must be shown, before the current game changes.
  ASSERT_TRUE(pump_until([&] { return asked.load() == 1 && places() != nullptr; }));
  make_current(second);
  ASSERT_TRUE(pump_until([&] { return places() != nullptr && places()->instance_id == second; }));
  // A copy, since the pointer would show the later value and the comparison would prove nothing.
  const live::HomePlaces before = *places();
  // The slow answer for the first game arrives only now, when the second is current, and must
  // leave its places as they were.
  release.set_value();
  pump_for(300);
  EXPECT_EQ(*places(), before);
}

TEST_F(FeedTest, ChecksRaiseTheAttentionRevisionAndADeletedGameLosesItsRow) {
  const std::string id = game("Unchecked");  // never installed: it needs attention
  // Not const, because the wording is set after construction. It is set before the follow, whose
  // first check already needs it to give rows.
  auto feed = std::make_shared<Feed>(worker_, shell_);
  feed->word_problem = [](const tervane_core::diagnostics::problems::Problem& problem) {
    return live::ProblemWording{.title = "kind " + std::to_string(problem.kind.index()), .help = "", .action = {}};
  };
  context::follow(feed);
  const live::LiveModel& model = shell_->live_model();
  ASSERT_TRUE(pump_until([&] { return !model.attention.empty() && !model.checking && model.library_loaded; }));
  EXPECT_EQ(model.attention[0].game, id);
  const std::uint64_t first = model.attention_revision;
  const auto rows = model.attention;

  context::recheck(*feed);
  // The flag is up as soon as the call returns, before events run. Otherwise the wait below could
  // end before the check began.
  EXPECT_TRUE(model.checking);
  ASSERT_TRUE(pump_until([&] { return !model.checking; }));
  EXPECT_EQ(model.attention, rows);
  EXPECT_EQ(model.attention_revision, first + 1);  // renewed, though equal
  // Summarizing the same check again gives the same rows, which must not raise the revision: only
  // a completed check renews equal rows.
  context::summarize(*feed);
  pump_for(300);
  EXPECT_EQ(model.attention_revision, first + 1);

  ASSERT_TRUE(worker_.service->instance_library().delete_instance(id));
  context::refresh_home(*feed);
  ASSERT_TRUE(pump_until([&] { return model.attention.empty(); }));
  // Losing the row is a real change, so the revision rises once more: one for the recheck and one
  // for the deletion.
  EXPECT_EQ(model.attention_revision, first + 2);
}

// Each case changes one field of an empty context, so what `decide` asks for can be traced to that
// field alone.
TEST(FeedDecisions, WhatEachChangeAsksFor) {
  using tervane_core::context::Context;
  const Context base;
  const auto first = context::decide(nullptr, base);
  EXPECT_TRUE(first.refresh_home && first.recheck && first.refresh_accounts && first.reload_plugins);
  Context account = base;
  account.selected_account = "Steve";
  // The account alone calls for a new summary of the last check, not for a new check of the games.
  const auto only_account = context::decide(&base, account);
  EXPECT_TRUE(only_account.refresh_accounts && only_account.summarize);
  EXPECT_FALSE(only_account.refresh_home || only_account.recheck || only_account.reload_plugins);
  Context java = base;
  java.java_revision = 1;
  const auto java_change = context::decide(&base, java);
  EXPECT_TRUE(java_change.recheck);
  // A recheck ends in a summary of its own, so asking for both would do the work twice.
  EXPECT_FALSE(java_change.summarize || java_change.refresh_accounts || java_change.reload_lists);
  Context library = base;
  library.library_revision = 4;
  const auto library_change = context::decide(&base, library);
  EXPECT_TRUE(library_change.reload_lists);
  EXPECT_FALSE(library_change.refresh_home || library_change.recheck || library_change.refresh_accounts);
  EXPECT_FALSE(first.reload_lists);  // the shell reloads after its first follow
  Context current = base;
  current.current_instance = "a";
  EXPECT_TRUE(context::decide(&base, current).refresh_home);
  Context plugins = base;
  plugins.plugins_revision = 1;
  // A plug-in change asks for both at once: the tabs are reloaded and the problems checked anew.
  const auto plugin_change = context::decide(&base, plugins);
  EXPECT_TRUE(plugin_change.reload_plugins && plugin_change.recheck);
}

}  // namespace
}  // namespace tervane_ui::shell::feed
