// The game controller's loads with core reads that wait until the test lets each one answer,
// and once against the real service.
#include "tervane_ui/features/game/load.hpp"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_image/test_pictures.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/dispatch.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/frame.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::game {
namespace {

namespace fs = std::filesystem;
namespace installed = tervane_core::content::installed;
namespace intent = instance_detail::intent;
using instance_detail::Host;
using instance_detail::InstanceIntent;
using tervane_core::game_page::PageRecord;

// Each read waits under its name and call number ("size#2") until the test opens it.
class Gates {
 public:
  // Returns the call's number for the read to answer with.
  int wait(const std::string& name) {
    // One lock covers counting, logging and waiting, and the wait gives it up while it sleeps.
    // Once `called("size#2")` is true, that call has its number and is at its gate or past it.
    std::unique_lock lock(mutex_);
    // A new name starts at 0, so its first call is 1. Numbers follow the order in which calls
    // arrive here, not the order in which the test asked for them.
    const int number = ++counts_[name];
    const std::string call = name + "#" + std::to_string(number);
    calls_.push_back(call);
    changed_.notify_all();
    // The condition is tested before sleeping too, so a gate opened ahead of its call lets the
    // call straight through. Tests rely on this when they open `record#1` right after asking for
    // the load.
    changed_.wait(lock, [&] { return all_open_ || open_.contains(call); });
    return number;
  }
  void open(const std::string& call) {
    std::lock_guard lock(mutex_);
    open_.insert({call, true});
    // Waiters for different calls share one condition variable. Waking a single one could pick a
    // call whose gate is still shut and leave the opened one asleep.
    changed_.notify_all();
  }
  // Covers calls that arrive later as well, since the flag is not set back; no read can block
  // after this.
  void open_all() {
    std::lock_guard lock(mutex_);
    all_open_ = true;
    changed_.notify_all();
  }
  bool called(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return std::ranges::find(calls_, call) != calls_.end();
  }
  // Returns a copy made under the lock, because workers may still be appending.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  // Mutable so that the const queries can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> counts_;
  // Only the presence of a key counts; the stored value is not read.
  std::map<std::string, bool> open_;
  std::vector<std::string> calls_;
  bool all_open_ = false;
};

// The result becomes part of both the gate's name and the answer's file name, so a test can tell
// from either which policy a stage asked for.
std::string policy_name(installed::CachePolicy policy) {
  switch (policy) {
    case installed::CachePolicy::CachedOnly: return "cached";
    case installed::CachePolicy::Fresh: return "fresh";
    case installed::CachePolicy::Refresh: return "refresh";
  }
  return "?";
}

// A list with a single entry whose file name serves as the label of the call that answered.
installed::ContentList list_of(const std::string& file) {
  installed::ContentEntry entry;
  entry.item.file_name = file;
  return installed::ContentList{.entries = {entry}};
}

class GameLoads : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // A gated read blocks the thread it runs on, and some tests hold the reads of two loads at the
    // same time, so one thread would not be enough.
    pool_ = std::make_shared<tervane_runtime::WorkerPool>(
        tervane_runtime::WorkerPoolOptions{.workers = 4, .max_blocking_threads = 2});
    game_.set_worker(runtime::Worker{.pool = pool_, .service = nullptr, .timers = nullptr});
    CoreCalls reads;
    // The reads capture this shared pointer by value, so the gates live as long as any read that
    // may still wait on them.
    auto gates = gates_;
    reads.record = [gates](const std::string& id) -> tervane_core::Result<PageRecord> {
      // The wait stands first in the condition so that every call is counted and gated, even for
      // "gone". Only the first read can succeed: `record#2` and later ones give the no-instance
      // failure.
      if (gates->wait("record") > 1 || id == "gone") {
        return std::unexpected(tervane_core::ServiceError::no_instance(id));
      }
      PageRecord page;
      page.record.id = id;
      page.record.name = "Pack";
      return page;
    };
    reads.machine_memory = [gates]() -> std::optional<std::uint64_t> {
      gates->wait("memory");
      return 16384;
    };
    // The call number goes into the file name: the second call lists `on-disk-2.jar`.
    reads.content = [gates](const std::string&, tervane_core::content::ProjectKind) {
      const int n = gates->wait("content");
      return tervane_core::Result<std::vector<installed::ContentItem>>(
          std::vector{installed::ContentItem{.file_name = "on-disk-" + std::to_string(n) + ".jar"}});
    };
    // Calls are counted per policy. Two loads that both ask "cached" reach `details-cached#1` and
    // `#2`, while the first "refresh" is still number 1 and answers `refresh1.jar`.
    reads.details = [gates](const std::string&, tervane_core::content::ProjectKind, installed::CachePolicy policy) {
      const int n = gates->wait("details-" + policy_name(policy));
      return tervane_core::Result<installed::ContentList>(list_of(policy_name(policy) + std::to_string(n) + ".jar"));
    };
    // The gate's name holds the section's enum value, so Size waits at `section-12`. The answer is
    // a Size carrying the call number whichever section was asked for.
    reads.section = [gates](const std::string&, Section section) -> Arrived {
      const int n = gates->wait("section-" + std::to_string(static_cast<int>(section)));
      return instance_detail::arrived::Size{static_cast<std::uint64_t>(n)};
    };
    // Has no gate and only builds a path; nothing has to exist on disk for the reveal cases.
    reads.game_folder = [](const std::string& id) { return fs::path("/data/profiles") / id / "game"; };
    reads.rename = [gates](const std::string& id, const std::string& name) -> tervane_core::Result<PageRecord> {
      gates->wait("rename");
      // Refused after the gate, so the test also decides when a failure arrives.
      if (name == "refused") return std::unexpected(tervane_core::ServiceError::instance_busy(id));
      PageRecord page;
      page.record.id = id;
      page.record.name = name;
      return page;
    };
    game_.use_reads(std::move(reads));
    // Collects the paths instead of showing them, which lets a test check that nothing was
    // revealed.
    game_.use_reveal([this](const fs::path& path) { revealed_.push_back(path); });
  }

  void TearDown() override {
    // The gates must open before the shutdown, which joins the threads: a read still waiting at a
    // closed gate would keep it from returning. This also covers a test that an ASSERT ended
    // early.
    gates_->open_all();
    pool_->shutdown();
  }

  // Lets the reads end, joins the pool and hands every answer to the page.
  void settle() {
    gates_->open_all();
    pool_->shutdown();
    // After the join the remaining answers are queued for this thread. Several rounds also deliver
    // events that are queued while an earlier answer is handled.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Calls the controller directly instead of going through `page_.send`, so the page is not marked
  // busy by it, and it can be used while the page already is.
  void send(InstanceIntent intent) { game_.dispatch("pack", &page_, std::move(intent), nullptr); }

  std::shared_ptr<Gates> gates_ = std::make_shared<Gates>();
  // Shut down twice in a test that calls `settle`, since `TearDown` does it again.
  std::shared_ptr<tervane_runtime::WorkerPool> pool_;
  Game game_;
  std::vector<fs::path> revealed_;
  // Declared after `game_` and so destroyed before it: the controller that the callback uses
  // outlives the page.
  InstanceDetailView page_{"pack", [this](InstanceIntent intent, QWidget* window) {
                             game_.dispatch("pack", &page_, std::move(intent), window);
                           }};
};

TEST_F(GameLoads, OpenedTellsThePageOpenedBeforeTheRecordIsRead) {
  std::vector<std::string> seen;
  // The handler looks at the gate log at the moment of the signal. A read started before the
  // signal could already have left its name there.
  QObject::connect(&game_, &Game::page_opened, [&](const std::string& id) {
    seen.push_back(id + (gates_->calls().empty() ? " before any read" : " after a read"));
  });
  game_.opened(&page_);
  EXPECT_EQ(seen, std::vector<std::string>{"pack before any read"});
  gates_->open("record#1");
  ASSERT_TRUE(testing::pump_until([&] { return page_.record().has_value(); }));
  // This gate is still shut when the record shows, which proves that the record does not wait for
  // the memory figure.
  gates_->open("memory#1");
  ASSERT_TRUE(testing::pump_until([&] { return page_.machine_memory_mb().has_value(); }));
  EXPECT_EQ(page_.machine_memory_mb(), 16384u);
}

TEST_F(GameLoads, TwoLoadsOfOneSectionApplyOnlyTheSecondWhateverFinishesFirst) {
  send(intent::LoadSection{.section = Section::Size});
  // The calls are numbered as they reach their gate: the first must be there before the second.
  ASSERT_TRUE(testing::pump_until([&] { return gates_->called("section-12#1"); }));
  send(intent::LoadSection{.section = Section::Size});
  ASSERT_TRUE(testing::pump_until([&] { return gates_->called("section-12#2"); }));
  // Only the second call may answer; the first stays blocked at its gate until `settle`.
  gates_->open("section-12#2");
  ASSERT_TRUE(testing::pump_until([&] { return page_.size().has_value(); }));
  // The outer optional says that an answer arrived, the inner one that it succeeded. The value 2
  // is the number of the call that gave it.
  EXPECT_EQ(**page_.size(), 2u);
  settle();  // the first answer arrives last and is dropped
  EXPECT_EQ(**page_.size(), 2u);
}

TEST_F(GameLoads, SupersededContentLoadStopsAfterItsSecondStage) {
  page_.ensure(Section::Mods, nullptr);  // mode 1: stage 3 asks "fresh"
  // Stage 2 gets here while `content#1` is still shut, so the first two stages do not wait for
  // each other. Waiting here also ensures that the first load owns number 1.
  ASSERT_TRUE(testing::pump_until([&] { return gates_->called("details-cached#1"); }));
  send(intent::LoadContent{.section = Section::Mods});  // mode 2: stage 3 asks "refresh"
  ASSERT_TRUE(testing::pump_until([&] { return gates_->called("details-cached#2"); }));
  // The first load's stages answer after the second started: dropped, and no stage 3.
  gates_->open("content#1");
  gates_->open("details-cached#1");
  gates_->open_all();
  ASSERT_TRUE(testing::pump_until([&] { return !page_.is_loading(Section::Mods); }));
  settle();
  // Checked after `settle` has joined the pool, so a late stage 3 of the first load cannot slip
  // past the check.
  EXPECT_FALSE(gates_->called("details-fresh#1"));
  EXPECT_TRUE(gates_->called("details-refresh#1"));
  ASSERT_TRUE(page_.content(1) && *page_.content(1));
  // The name comes from the "refresh" policy and its first call, so the list shown is stage 3 of
  // the second load and not the cached or on-disk one.
  EXPECT_EQ((*page_.content(1))->entries.at(0).item.file_name, "refresh1.jar");
  EXPECT_FALSE(page_.is_loading(Section::Mods));
}

TEST_F(GameLoads, FailedRecordReadClearsBusyAndShowsTheReadFailure) {
  game_.opened(&page_);
  gates_->open("record#1");
  ASSERT_TRUE(testing::pump_until([&] { return page_.record().has_value(); }));
  page_.send(intent::RepairFiles{}, nullptr);  // not served yet: the page stays busy
  ASSERT_TRUE(page_.busy());
  // Sent past the page, which is busy with the repair. The second record read is the one the
  // fixture fails.
  send(intent::LoadInstance{});
  gates_->open("record#2");
  ASSERT_TRUE(testing::pump_until([&] { return page_.read_failure().has_value(); }));
  EXPECT_FALSE(page_.busy());
  EXPECT_EQ(page_.read_failure(), i18n::text("instance-read-failed"));
  EXPECT_EQ(page_.read_failure_detail(), "no instance \"pack\"");
  // The failure is shown beside the old record, not in place of it.
  EXPECT_TRUE(page_.record());  // the earlier record stays
}

TEST_F(GameLoads, RenameAnswersThePageAndTellsTheListsEvenWhenThePageClosed) {
  int lists = 0;
  QObject::connect(&game_, &Game::lists_changed, [&] { ++lists; });
  page_.send(intent::Rename{.name = "New name"}, nullptr);
  gates_->open("rename#1");
  ASSERT_TRUE(testing::pump_until([&] { return !page_.busy(); }));
  EXPECT_EQ(page_.record()->name, "New name");
  EXPECT_EQ(lists, 1);

  page_.send(intent::Rename{.name = "refused"}, nullptr);
  gates_->open("rename#2");
  ASSERT_TRUE(testing::pump_until([&] { return !page_.busy(); }));
  EXPECT_EQ(page_.record()->name, "New name");  // a failed save keeps what the page had
  // The lists are told after a refused rename too, so the signal means that a save ended, not that
  // it succeeded.
  EXPECT_EQ(lists, 2);

  auto closing = std::make_unique<InstanceDetailView>("pack", Host{});
  game_.dispatch("pack", closing.get(), intent::Rename{.name = "Late"}, nullptr);
  // The page goes while its rename is unanswered. The write is still carried out, so the lists
  // must hear of it although no page is left to show the record.
  closing.reset();
  gates_->open("rename#3");
  ASSERT_TRUE(testing::pump_until([&] { return lists == 3; }));
}

TEST_F(GameLoads, RevealShowsOnlyPlainPathsUnderTheGameFolder) {
  struct Case {
    InstanceIntent intent;
    std::optional<fs::path> shown;
  };
  const fs::path game = "/data/profiles/pack/game";
  // A path must already be in plain form: `./saves` and `saves/../x` are refused although both
  // would end inside the game folder. Content kind 1 adds the `mods` folder, while kind 0 lies in
  // the game folder itself.
  const std::vector<Case> cases = {
      {intent::Reveal{.path = ""}, game},
      {intent::Reveal{.path = "saves/World"}, game / "saves/World"},
      {intent::Reveal{.path = "saves/../x"}, std::nullopt},
      {intent::Reveal{.path = "/tmp"}, std::nullopt},
      {intent::Reveal{.path = "./saves"}, std::nullopt},
      {intent::RevealContent{.file = "a.jar", .kind = 1}, game / "mods/a.jar"},
      {intent::RevealContent{.file = "pack.zip", .kind = 0}, game / "pack.zip"},
      {intent::RevealContent{.file = "../../launcher.db", .kind = 1}, std::nullopt},
      {intent::RevealContent{.file = "/etc/passwd", .kind = 2}, std::nullopt},
      {intent::RevealContent{.file = "..", .kind = 3}, std::nullopt},
  };
  for (const Case& c : cases) {
    revealed_.clear();
    // Nothing is pumped afterwards, so the reveal has to happen within the dispatch itself.
    send(c.intent);
    if (c.shown) {
      EXPECT_EQ(revealed_, std::vector{*c.shown});
    } else {
      // The streamed part is evaluated only when the expectation fails, that is when the vector
      // has an element, so `front()` is not called on an empty one.
      EXPECT_TRUE(revealed_.empty()) << revealed_.front();
    }
  }
}

// Record answers (reads, renames, settings saves) of one page arriving out of order. Each answer
// carries its own label as the game's name, so the page shows which one it kept.
class GameRecordAnswers : public ::testing::Test {
 protected:
  void SetUp() override { testing::test_app(); }

  // Fills in only the calls these cases reach. The others stay empty functions, and calling one
  // would throw `std::bad_function_call`.
  static CoreCalls record_reads(const std::shared_ptr<Gates>& gates) {
    CoreCalls reads;
    const auto labelled = [](const std::string& name) {
      PageRecord page;
      page.record.id = "pack";
      page.record.name = name;
      return page;
    };
    reads.record = [gates, labelled](const std::string&) -> tervane_core::Result<PageRecord> {
      // The label carries the call number, so the second read to arrive names the game "read 2".
      return labelled("read " + std::to_string(gates->wait("record")));
    };
    // Answers at once without a gate, so the memory figure plays no part in the order under test.
    reads.machine_memory = []() -> std::optional<std::uint64_t> { return std::nullopt; };
    reads.rename = [gates, labelled](const std::string& id,
                                     const std::string& name) -> tervane_core::Result<PageRecord> {
      gates->wait("rename");
      if (name == "refused") return std::unexpected(tervane_core::ServiceError::instance_busy(id));
      // A rename is labelled by the name asked for; its call number serves only the gate.
      return labelled(name);
    };
    reads.save_settings = [gates, labelled](const std::string&, const tervane_core::instances::InstanceSettings&)
        -> tervane_core::Result<PageRecord> { return labelled("settings " + std::to_string(gates->wait("settings"))); };
    return reads;
  }
};

TEST_F(GameRecordAnswers, AnAnswerOlderThanTheShownOneLeavesThePageAsItIs) {
  struct Case {
    std::string label;
    std::vector<InstanceIntent> asked;  // in this order, each reaching its core call first
    std::string first, last;            // the gate opened first, the one opened last
    std::string shown;                  // the name on the page at the end
    // A write is asked after the first answer: only an answer of a save or one the page takes
    // ends its busy state.
    bool busy = false;
  };
  // Reads give way to any newer answer, saves only to a newer save. With a rename asked as 1 and a
  // read as 2, the read shows first and the rename still replaces it; with renames 1 and 2, once 2
  // is shown, 1 is dropped.
  const std::vector<Case> cases = {
      {"a read still running when a rename lands",
       {intent::LoadInstance{}, intent::Rename{.name = "renamed"}},
       "rename#1",
       "record#1",
       "renamed",
       true},
      {"a read still running when a settings save lands",
       {intent::LoadInstance{}, intent::SaveSettings{}},
       "settings#1",
       "record#1",
       "settings 1",
       true},
      {"two reads, the second answering first",
       {intent::LoadInstance{}, intent::LoadInstance{}},
       "record#2",
       "record#1",
       "read 2",
       true},
      // Read while the rename ran, the read may hold the state from before it.
      {"a rename answering after a read asked later",
       {intent::Rename{.name = "renamed"}, intent::LoadInstance{}},
       "record#1",
       "rename#1",
       "renamed",
       false},
      {"a refused rename shows nothing, the older read still counts",
       {intent::LoadInstance{}, intent::Rename{.name = "refused"}},
       "rename#1",
       "record#1",
       "read 1",
       false},
      {"two renames, the second answering first",
       {intent::Rename{.name = "one"}, intent::Rename{.name = "two"}},
       "rename#2",
       "rename#1",
       "two",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Gates, pool, game and page are new for each case, so call numbers start at 1 again and no
    // answer of an earlier case can reach this page.
    auto gates = std::make_shared<Gates>();
    auto pool = std::make_shared<tervane_runtime::WorkerPool>(
        tervane_runtime::WorkerPoolOptions{.workers = 4, .max_blocking_threads = 2});
    Game game;
    game.set_worker(runtime::Worker{.pool = pool, .service = nullptr, .timers = nullptr});
    game.use_reads(record_reads(gates));
    // Counts ended saves, refused ones included.
    int saves = 0;
    QObject::connect(&game, &Game::lists_changed, [&] { ++saves; });
    InstanceDetailView page("pack", Host{});

    // The test's own count per gate name, kept in step with the one in `Gates` to predict the next
    // call's number.
    std::map<std::string, int> calls;
    for (const InstanceIntent& asked : c.asked) {
      const std::string gate = std::holds_alternative<intent::LoadInstance>(asked) ? "record"
                               : std::holds_alternative<intent::Rename>(asked)     ? "rename"
                                                                                   : "settings";
      game.dispatch("pack", &page, asked, nullptr);
      const std::string call = gate + "#" + std::to_string(++calls[gate]);
      // The next request goes out only when this one is at its gate. Otherwise two reads could
      // arrive in either order and `record#1` might be the one asked second.
      ASSERT_TRUE(testing::pump_until([&] { return gates->called(call); })) << call;
    }
    gates->open(c.first);
    // A read shows itself by the page's record. A save is awaited through the signal, because a
    // refused rename leaves the page without a record.
    ASSERT_TRUE(
        testing::pump_until([&] { return c.first.starts_with("record") ? page.record().has_value() : saves > 0; }));
    // The page has an empty host, so nobody answers this repair. The page stays busy unless the
    // last answer ends that state, which the final check on `busy` looks at.
    ASSERT_TRUE(page.send(intent::RepairFiles{}, nullptr));
    gates->open(c.last);
    pool->shutdown();  // joins the last answer, which then reaches the page
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    ASSERT_TRUE(page.record());
    EXPECT_EQ(page.record()->name, c.shown);  // NOLINT(bugprone-unchecked-optional-access): asserted above
    EXPECT_EQ(page.busy(), c.busy);
  }
}

TEST(GameWithoutWorker, OpenedNeitherSignalsNorLoads) {
  testing::test_app();
  Game game;
  int opened = 0;
  QObject::connect(&game, &Game::page_opened, [&](const std::string&) { ++opened; });
  InstanceDetailView page("pack", {});
  game.opened(&page);
  // Neither a pool nor any reads are set, so both calls must return without touching them.
  game.dispatch("pack", &page, intent::LoadInstance{}, nullptr);
  EXPECT_EQ(opened, 0);
}

// The real service: a created game's page loads its record, size and history; a deleted one
// shows the no-instance text.
class GameLoadsReal : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service_);
    auto created = service_->instance_library().create_instance("Pack", "1.21.4",
                                                                tervane_core::instances::Loader::Vanilla, std::nullopt);
    ASSERT_TRUE(created) << created.error().message();
    id_ = created->id;
    // No `use_reads` here: the answers come from the service handed over with the worker.
    game_.set_worker(runtime::Worker{
        .pool = std::make_shared<tervane_runtime::WorkerPool>(
            tervane_runtime::WorkerPoolOptions{.workers = 2, .max_blocking_threads = 2}),
        .service = service_,
        .timers = nullptr,
    });
  }

  // Declared first and so destroyed last: the service and the controller are gone before their
  // data folder is removed.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::string id_;
  Game game_;
};

TEST_F(GameLoadsReal, OpeningACreatedGameLoadsRecordSizeAndHistory) {
  // Declared before it is filled because the callback captures the pointer itself and looks up the
  // page only when an intent is sent.
  std::unique_ptr<InstanceDetailView> page;
  page = std::make_unique<InstanceDetailView>(
      id_, [&](InstanceIntent intent, QWidget* window) { game_.dispatch(id_, page.get(), std::move(intent), window); });
  game_.opened(page.get());
  ASSERT_TRUE(testing::pump_until([&] { return page->record().has_value(); }));
  EXPECT_EQ(page->record()->name, "Pack");
  instance_detail::before_drawing(*page, nullptr);  // the first frame asks for the overview's sections
  // This waits for answers of either kind; the two checks below tell success from failure and
  // print the error's text.
  ASSERT_TRUE(testing::pump_until([&] { return page->size() && page->history(); }));
  EXPECT_TRUE(*page->size()) << page->size()->error();
  EXPECT_TRUE(*page->history()) << page->history()->error();
}

TEST_F(GameLoadsReal, DeletedGameGivesTheNoInstanceTextWithoutFileWork) {
  ASSERT_TRUE(service_->instance_library().delete_instance(id_));
  // The profile folder is the parent of the game folder. Its absence at the end shows that the
  // failed reads did not create it again.
  const fs::path profile = service_->layout().game(id_).parent_path();
  std::unique_ptr<InstanceDetailView> page;
  page = std::make_unique<InstanceDetailView>(
      id_, [&](InstanceIntent intent, QWidget* window) { game_.dispatch(id_, page.get(), std::move(intent), window); });
  game_.opened(page.get());
  for (Section section : {Section::Size, Section::History, Section::Snapshots}) page->ensure(section, nullptr);
  // A failure counts as an answer here: each section must hold an error instead of loading on.
  ASSERT_TRUE(testing::pump_until(
      [&] { return page->read_failure() && page->size() && page->history() && page->snapshots(); }));
  const std::string gone = "no instance \"" + id_ + "\"";
  EXPECT_EQ(page->read_failure_detail(), gone);
  EXPECT_EQ(page->size()->error(), gone);
  EXPECT_EQ(page->history()->error(), gone);
  EXPECT_EQ(page->snapshots()->error(), gone);
  EXPECT_FALSE(fs::exists(profile));
}

TEST(ViewerPicture, RefusesAnOversizedScreenshotBeforeDecodingIt) {
  // A PNG that declares 20000 x 20000 pixels: 1.6 GB decoded, refused before any pixel.
  auto huge = tervane_image::testing_pictures::encode_png(1, 1, {0, 0, 0, 255});
  // 20000 as a big-endian 32-bit number: 0x4E20 is 78 * 256 + 32.
  const std::uint8_t side[4] = {0x00, 0x00, 0x4E, 0x20};
  // In a PNG the width starts at byte 16, after the 8-byte signature and the 4-byte length and
  // 4-byte type of the header chunk; the height follows at byte 20.
  std::copy(std::begin(side), std::end(side), huge.begin() + 16);
  std::copy(std::begin(side), std::end(side), huge.begin() + 20);
  EXPECT_FALSE(viewer_picture(huge));
  // 4 x 2 pixels of 4 bytes each make the 32 bytes. Both sides are far below `viewer_edge`, and
  // the picture must keep its size instead of being enlarged.
  const auto small = viewer_picture(tervane_image::testing_pictures::encode_png(4, 2, std::vector<std::uint8_t>(32, 200)));
  ASSERT_TRUE(small) << small.error();
  EXPECT_EQ(small->size(), QSize(4, 2));
}

}  // namespace
}  // namespace tervane_ui::features::game
