// The page half of a game page's locked writes, with a core write the test scripts: the toast
// title a failure gets, what is loaded again, and what the shell hears with or without a page.
#include "tervane_ui/features/game/write.hpp"

#include <QCoreApplication>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::game {
namespace {

namespace intent = instance_detail::intent;
namespace core_page = tervane_core::game_page;
using instance_detail::InstanceIntent;
using tervane_core::ServiceError;
using Answer = std::expected<core_page::Written, core_page::WriteFailure>;

// `failure_of` keeps a worded failure's sections and turns each of its lines into "file: message:
// text", leaving out an empty part along with its separator. The first line has all three parts;
// the second has no message key, so it becomes "d.jar: disk full".
TEST(WriteFailureText, WordsEachFileLineInTheCurrentLanguage) {
  testing::test_app();
  const core_page::WordedFailure update{
      .message = "instance-content-update-partial",
      .arguments = {{"ok", std::int64_t{3}}, {"failed", std::int64_t{2}}},
      .partial = true,
      .sections = {core_page::Reload::Mods},
      .lines = {{.file = "b.jar", .message = "discover-manual-download", .arguments = {{"file", std::string("B")}},
                 .text = "https://example.invalid/b"},
                {.file = "d.jar", .message = {}, .arguments = {}, .text = "disk full"}}};
  // `std::get` throws if `failure_of` answers with the service error alternative, so this line
  // also checks which alternative comes back.
  const auto worded = std::get<WordedFailure>(failure_of(update));
  EXPECT_EQ(worded.reload, std::vector<Section>{Section::Mods});
  // The expected words come from the same loader, so the check holds whichever language is
  // current.
  const std::string manual = i18n::current_loader().format("discover-manual-download", {{"file", std::string("B")}});
  // A search, not a comparison, because this failure also has a message of its own in the text.
  EXPECT_NE(worded.text.find("b.jar: " + manual + ": https://example.invalid/b\nd.jar: disk full"), std::string::npos)
      << worded.text;
  // Lines alone, when the failure has no message of its own.
  const core_page::WordedFailure pending{
      .message = {}, .arguments = {}, .partial = false, .sections = {},
      .lines = {{.file = {}, .message = "instance-pending-not-wanted", .arguments = {{"file", std::string("x.jar")}}, .text = {}}}};
  // Full equality here shows that the empty file and text leave no stray colon or line break
  // behind.
  EXPECT_EQ(std::get<WordedFailure>(failure_of(pending)).text,
            i18n::current_loader().format("instance-pending-not-wanted", {{"file", std::string("x.jar")}}));
  // A write's outcome names the intent that asked for it.
  EXPECT_EQ(operated_of(std::expected<core_page::Written, WriteFailure>(core_page::Written{.message = "instance-content-unchanged", .arguments = {}, .sections = {}, .record = {}}), instance_detail::intent_index<intent::SwitchVersion>).cause,
            instance_detail::intent_index<intent::SwitchVersion>);
}

// Two kinds of service error have titles of their own, and the others tried here, cancelling
// included, share the general one. A worded failure gets its title from `partial`.
TEST(WriteFailureTitle, SaysBusyOpenWorldPartialOrFailed) {
  struct Case {
    WriteFailure failure;
    std::string_view title;
  };
  const std::vector<Case> cases = {
      {ServiceError::instance_busy("pack"), "instance-write-busy"},
      {ServiceError::world_open("World"), "instance-write-world-open"},
      {ServiceError::io("disk full"), "instance-write-failed"},
      {ServiceError::cancelled(), "instance-write-failed"},
      {WordedFailure{.text = "a.jar: locked", .partial = false, .reload = {}}, "instance-write-failed"},
      {WordedFailure{.text = "2 of 5 failed", .partial = true, .reload = {Section::Mods}}, "instance-write-partial"},
  };
  // The failure's text is printed on a mismatch, since the loop alone would not tell which row
  // went wrong.
  for (const Case& c : cases) EXPECT_EQ(failure_title(c.failure), c.title) << failure_text(c.failure);
}

// An outcome splits a failure in two: the title goes to `message` and the details to `failure`.
// `reload` is filled from a worded failure and stays empty for a busy game, where nothing was
// changed.
TEST(WriteOutcome, PartialFailureStillNamesWhatToReadAgain) {
  // The sentences below are compared literally, so the language has to be fixed first. It is
  // shared by the whole process, which is why the test sets it to Simplified Chinese at the end.
  i18n::apply_language(i18n::Language::English);
  const auto partial =
      operated_of(std::unexpected(WriteFailure(WordedFailure{.text = "b.jar: locked", .partial = true, .reload = {Section::Mods}})));
  EXPECT_EQ(partial.message, "Only part of that went through; the changes that worked are kept");
  EXPECT_EQ(partial.reload, std::vector{Section::Mods});
  EXPECT_EQ(partial.failure, "b.jar: locked");

  const auto busy = operated_of(std::unexpected(WriteFailure(ServiceError::instance_busy("pack"))));
  EXPECT_EQ(busy.message, "This game is busy with another task. Try again when it finishes");
  EXPECT_EQ(busy.failure, "instance \"pack\" has an operation in progress");
  EXPECT_TRUE(busy.reload.empty());

  // This toast takes its values from the record, not from `arguments`, which stay empty: version
  // 1.12.2 and loader Forge give "1.12.2 · Forge".
  core_page::Written changed{.message = "instance-runtime-changed", .arguments = {}, .sections = {}, .record = {}};
  changed.record = tervane_core::instances::InstanceRecord{};
  changed.record->game_version = "1.12.2";
  changed.record->loader = tervane_core::instances::Loader::Forge;
  EXPECT_EQ(operated_of(changed).message, "Switched to 1.12.2 \u00B7 Forge");
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

// Only an empty note is replaced by a default label, and the world decides which: none gives
// "Manual snapshot", a named one "Manual backup". A note of three spaces is not empty, so it is
// stored untrimmed.
TEST(WriteRequests, LabelsAreWordedAndNotesKeptAsTyped) {
  i18n::apply_language(i18n::Language::English);
  // Both snapshot intents must map to the core's `CreateSnapshot` request; `std::get` throws on
  // any other request. The dereference needs an intent for which `request_of` has an answer.
  auto label = [](InstanceIntent asked) { return std::get<core_page::write_request::CreateSnapshot>(*request_of(asked)).label; };
  EXPECT_EQ(label(intent::CreateSnapshotNow{}), "Manual snapshot");
  EXPECT_EQ(label(intent::CreateSnapshot{.note = "", .world = {}}), "Manual snapshot");
  EXPECT_EQ(label(intent::CreateSnapshot{.note = "", .world = "World"}), "Manual backup");
  EXPECT_EQ(label(intent::CreateSnapshot{.note = "   ", .world = {}}), "   ");
  EXPECT_FALSE(is_write(intent::LoadSection{}));
  EXPECT_TRUE(is_write(intent::DeleteGame{}));
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

// Drives a real `Game` and worker pool while the core's calls are scripted here. Those calls run
// off the test's thread, so `sections_` and `answer_` are locked and `records_` is atomic.
// `lists_` and `gone_` have no lock, which relies on `Game` emitting its signals on the test's
// thread.
class GameWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // Posted toasts are shared between tests, so leftovers are taken out before a test counts its
    // own.
    toast::posted().take_all();
    pool_ = std::make_shared<tervane_runtime::WorkerPool>(
        tervane_runtime::WorkerPoolOptions{.workers = 2, .max_blocking_threads = 1});
    // There is no service behind this worker, so whatever a test reaches has to be answered by the
    // calls scripted below.
    game_.set_worker(runtime::Worker{.pool = pool_, .service = nullptr, .timers = nullptr});
    CoreCalls reads;
    reads.record = [this](const std::string& id) -> tervane_core::Result<tervane_core::game_page::PageRecord> {
      ++records_;
      tervane_core::game_page::PageRecord page;
      page.record.id = id;
      return page;
    };
    reads.machine_memory = [] { return std::optional<std::uint64_t>{}; };
    // Each load is noted and then answered as failed; the tests look at which sections were asked
    // for, not at their content.
    reads.section = [this](const std::string&, Section section) -> instance_detail::Arrived {
      std::lock_guard lock(mutex_);
      sections_.push_back(section);
      return instance_detail::failed(section, "read");
    };
    // Tests assign `answer_` without the lock, so they may do it only between writes: before a
    // dispatch, or after the earlier outcome has been waited for.
    reads.write = [this](const std::string&, core_page::WriteRequest, const tervane_transfer::CancellationToken&) {
      std::lock_guard lock(mutex_);
      return answer_;
    };
    game_.use_reads(std::move(reads));
    // These lambdas have no context object, so they run directly in whichever thread emits the
    // signal.
    QObject::connect(&game_, &Game::lists_changed, [this] { ++lists_; });
    QObject::connect(&game_, &Game::game_gone, [this](const std::string& id) { gone_.push_back(id); });
  }

  std::shared_ptr<tervane_runtime::WorkerPool> pool_;
  Game game_;
  std::mutex mutex_;
  Answer answer_;
  std::vector<Section> sections_;
  std::atomic<int> records_ = 0;
  int lists_ = 0;
  std::vector<std::string> gone_;
};

// A null page stands for one the player has closed. The outcome must still reach the shell, while
// the toast and the section loads are dropped.
TEST_F(GameWrites, DeleteForAClosedPageStillMakesTheShellForgetTheGame) {
  answer_ = core_page::Written{.message = "instance-game-deleted", .arguments = {}, .sections = {}, .record = {}};
  game_.dispatch("pack", nullptr, intent::DeleteGame{}, nullptr);
  // The list signal comes after successes and failures alike, so it serves as the end mark of a
  // write in these tests.
  ASSERT_TRUE(testing::pump_until([&] { return lists_ == 1; }));
  // Checked with no further pumping, so the game must be reported gone by the time the list signal
  // has been seen.
  EXPECT_EQ(gone_, std::vector<std::string>{"pack"});
  EXPECT_TRUE(toast::posted().toasts().empty());  // no page, nothing shown
  EXPECT_TRUE(sections_.empty());

  answer_ = std::unexpected(core_page::WriteFailure(ServiceError::instance_busy("pack")));
  game_.dispatch("pack", nullptr, intent::DeleteGame{}, nullptr);
  ASSERT_TRUE(testing::pump_until([&] { return lists_ == 2; }));
  EXPECT_EQ(gone_.size(), 1u);  // a failed delete forgets nothing
}

// The same intent is sent twice to an open page, first failing and then succeeding. The record
// count tells the outcomes apart: it stays 0 after the failure and becomes 1 after the success.
TEST_F(GameWrites, InstallReloadsTheRecordAndTheAnsweredSectionsOnlyOnSuccess) {
  auto page = std::make_unique<InstanceDetailView>(
      "pack", [this](InstanceIntent intent, QWidget* window) { game_.dispatch("pack", nullptr, std::move(intent), window); });
  // Marks History as a section the page has already received, which makes it the one to be read
  // again later.
  page->arrived(instance_detail::arrived::History{tervane_core::instances::HistoryRead{}});
  answer_ = std::unexpected(core_page::WriteFailure(ServiceError::install_failed("offline")));
  game_.dispatch("pack", page.get(), intent::InstallFiles{}, nullptr);
  ASSERT_TRUE(testing::pump_until([&] { return lists_ == 1; }));
  EXPECT_EQ(records_, 0);
  ASSERT_EQ(toast::posted().toasts().size(), 1u);
  EXPECT_EQ(toast::posted().toasts()[0].message, i18n::text("instance-write-failed"));

  answer_ = core_page::Written{.message = "instance-files-installed", .arguments = {}, .sections = {}, .record = {}};
  game_.dispatch("pack", page.get(), intent::InstallFiles{}, nullptr);
  ASSERT_TRUE(testing::pump_until([&] { return lists_ == 2 && records_ == 1; }));
  // Section loads finish on the pool after the outcome has arrived, so the count needs a wait of
  // its own, under the lock.
  ASSERT_TRUE(testing::pump_until([&] {
    std::lock_guard lock(mutex_);
    return sections_.size() == 2u;
  }));
  // The successful answer names no section and the failure is a plain service error, yet History
  // is read after both because the page already held it.
  EXPECT_EQ(sections_, (std::vector{Section::History, Section::History}));  // after each outcome
}

}  // namespace
}  // namespace tervane_ui::features::game
