/*
 * Checks the tab's values and its clicks on a log of three changes and a list of two backups. Most
 * tests call `history::tab` at a fixed moment and compare plain values, while the last one clicks
 * through a real `HistoryTab` in a window. Answers given by hand, through `answer` or
 * `view->event`, let a test look at the view while a request is still waiting.
 */
#include "tervane_ui/schematic_studio/history.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"

namespace tervane_ui::schematic_studio {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using ops_testing::log_entry;
using ops_testing::schematic_bytes;

const std::string kHistHouse = "/g/schematics/house.litematic";
const std::string kHistWall = "/g/schematics/wall.litematic";
// The fixture's times are offsets from this moment, so the relative times read the same on every
// run.
constexpr std::uint64_t kNow = 1'700'000'000;

TEST(StudioHistoryWords, SizesAreWordedInTheirUnit) {
  // The values sit at the unit borders, 1023 against 1024, and in the middle, 1536. The last is
  // 5120 times 1024³ and shows that GB has no unit above it.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},
      {1536, "1.5 KB"},     {1'572'864, "1.5 MB"},     {1'073'741'824, "1.0 GB"},
      {5'497'558'138'880, "5120.0 GB"}};
  for (const auto& [bytes, words] : cases) EXPECT_EQ(history::size_words(bytes), words) << bytes;
}

class StudioHistory : public ops_testing::StudioOpsFixture {
 protected:
  void SetUp() override {
    // The base comes first; this fixture then sets its own files, log and backups. They reach the
    // view after `start()`, so a test can still change them before that.
    StudioOpsFixture::SetUp();
    listing = {kHistHouse, kHistWall};
    contents = {{kHistHouse, schematic_bytes("House", "minecraft:dirt")},
                {kHistWall, schematic_bytes("Wall", "minecraft:stone_bricks")}};
    log = {log_entry(3, "replace", kHistWall, "backups/wall/3", "", kNow - 7200),
           log_entry(2, "convert", kHistWall, std::nullopt, "to 1.20", kNow - 120),
           log_entry(1, "metadata", kHistWall, "backups/wall/gone", "name", kNow - 30)};
    kept = {KeptBackup{"backups/wall/3", kHistWall, 1536, kNow - 7200},
            KeptBackup{"backups/house/9", kHistHouse, 1023, kNow - 86400 * 3}};
  }

  // The empty label makes titles show the raw operation ids.
  history::Tab shown() const { return history::tab(*view, kNow, {}); }
};

TEST_F(StudioHistory, RowsTellTheirOperationTimeAndBackup) {
  start();
  const auto t = shown();
  ASSERT_EQ(t.state, history::Tab::State::Ready);
  // 1536 and 1023 bytes make 2559, and 2559 / 1024 is 2.499, worded with one decimal as 2.5.
  EXPECT_EQ(t.summary, "3 operations · 2 backups · 2.5 KB");
  EXPECT_FALSE(t.this_file);  // no open file: no filter
  ASSERT_EQ(t.rows.size(), 3U);
  // An empty summary shows the path; the backup kept, made, gone.
  EXPECT_EQ(t.rows[0].title, "replace · wall");
  EXPECT_EQ(t.rows[0].detail, "2 hours ago · " + kHistWall);
  EXPECT_EQ(t.rows[0].note, "Backup 1.5 KB");
  EXPECT_FALSE(t.rows[0].disabled);
  EXPECT_EQ(t.rows[1].note, i18n::said("studio-history-made"));
  EXPECT_EQ(t.rows[1].target, (RestoreTarget{RestoreTarget::Logged{2, true}}));
  EXPECT_EQ(t.rows[2].note, i18n::said("studio-history-copy-gone"));
  // Editing is allowed here, so the missing copy alone disables this row.
  EXPECT_TRUE(t.rows[2].disabled);
  // The house's backup is in no entry: it stands apart.
  EXPECT_EQ(t.loose_title, "Backups not in the log · 1");
  ASSERT_EQ(t.loose_rows.size(), 1U);
  EXPECT_EQ(t.loose_rows[0].title, kHistHouse);
  EXPECT_EQ(t.loose_rows[0].detail, "3 days ago · 1023 B");
  EXPECT_EQ(t.loose_rows[0].target, (RestoreTarget{RestoreTarget::Loose{"backups/house/9"}}));

  const auto labelled = history::tab(*view, kNow, [](std::string_view op) { return op == "replace" ? "Replace blocks" : std::string(op); });
  EXPECT_EQ(labelled.rows[0].title, "Replace blocks · wall");
}

TEST_F(StudioHistory, TheFilterKeepsTheOpenFilesRowsAndTheSummaryCountsAll) {
  start();
  view->set_history_this_file(true);
  EXPECT_EQ(shown().rows.size(), 3U);  // no open file: all, whatever the choice

  // The log's entries are all about the wall, so opening the house empties the list, while its one
  // loose backup remains.
  open(kHistHouse);
  auto t = shown();
  EXPECT_EQ(t.this_file, true);
  EXPECT_TRUE(t.rows.empty());
  EXPECT_EQ(t.none_here, i18n::said("studio-history-none-here"));
  EXPECT_EQ(t.summary, "3 operations · 2 backups · 2.5 KB");
  EXPECT_EQ(t.loose_rows.size(), 1U);

  view->set_history_this_file(false);
  t = shown();
  EXPECT_EQ(t.this_file, false);
  EXPECT_EQ(t.rows.size(), 3U);
}

TEST_F(StudioHistory, StatesBeforeAndWithoutEntries) {
  // This view has not been through `start()`, so its history is still loading. The failure below
  // is then handed to it directly.
  view = std::make_unique<StudioView>(worker, "game", root, false, StudioHooks{});
  EXPECT_EQ(history::tab(*view, kNow, {}).line, i18n::said("studio-history-loading"));
  view->event(event::History{std::unexpected(std::string("Permission denied"))});
  auto t = history::tab(*view, kNow, {});
  EXPECT_EQ(t.state, history::Tab::State::Failed);
  EXPECT_EQ(t.technical, "Permission denied");

  log.clear();
  kept.clear();
  start();
  EXPECT_EQ(shown().state, history::Tab::State::Empty);
  EXPECT_EQ(shown().line, i18n::said("studio-history-empty"));

  // Only loose backups: no list, the section; unreadable backups: no loose section, 0 B.
  kept = {KeptBackup{"backups/house/9", kHistHouse, 10, kNow}};
  view->want_history();
  settle();
  t = shown();
  EXPECT_EQ(t.state, history::Tab::State::Ready);
  EXPECT_TRUE(t.rows.empty());
  EXPECT_FALSE(t.none_here);
  EXPECT_EQ(t.loose_rows.size(), 1U);
  // The entry names a backup, but the backup list fails. Whether the copy exists is then unknown:
  // the row has no note and its key stays enabled.
  view->event(event::History{std::vector{log_entry(1, "delete", kHistHouse, "backups/house/1")}});
  view->event(event::Backups{std::unexpected(std::string("gone"))});
  t = shown();
  EXPECT_EQ(t.summary, "1 operation · 0 backups · 0 B");
  EXPECT_FALSE(t.rows[0].note);
  EXPECT_FALSE(t.rows[0].disabled);
}

TEST_F(StudioHistory, RestoreKeysSayWhyTheyWait) {
  // Set before `start()`, so the view's first answer already forbids editing.
  can_edit = false;
  start();
  for (const auto& row : shown().rows) {
    EXPECT_TRUE(row.disabled);
    EXPECT_EQ(row.refusal, i18n::said("studio-write-blocked"));
  }
  EXPECT_EQ(shown().loose_rows[0].refusal, i18n::said("studio-write-blocked"));
  can_edit = true;
  view->files_changed();
  settle();
  // The removal is left unanswered, which keeps a write in flight and changes the refusal to busy.
  view->remove({kHistWall}, "delete", "");
  EXPECT_EQ(shown().rows[0].refusal, i18n::said("studio-write-busy"));
  // A failed removal ends the wait as well, and the rows are free again.
  answer<command::Remove>(event::Removed{std::unexpected(WriteFailure{WriteFailure::Kind::Failed, "x"})});
  EXPECT_FALSE(shown().rows[0].disabled);

  view->restore(RestoreTarget{RestoreTarget::Logged{3, false}});
  EXPECT_TRUE(view->restoring());
  for (const auto& row : shown().rows) EXPECT_TRUE(row.disabled);
  // A running restore disables the rows without giving them a refusal text.
  EXPECT_FALSE(shown().rows[0].refusal);
}

TEST_F(StudioHistory, RestoringAFileThatIsNotOpenRefreshesTheListAndTheHistory) {
  start();
  open(kHistHouse);
  QWidget window;
  new kit::OverlayRoot(&window);
  auto* tab = new history::HistoryTab(*view, [] { return kNow; }, {}, &window);
  window.resize(420, 600);
  window.show();
  // With the house open, the wall's rows are hidden under "This schematic". Choosing all files
  // makes sure the `studio-restore3` key exists.
  QTest::mouseClick(window.findChild<key::KeyButton*>("studio-history-filter-1"), Qt::LeftButton);
  ASSERT_TRUE(testing::pump_until([&] { return tab->shown().rows.size() == 3; }));
  QTest::mouseClick(window.findChild<key::KeyButton*>("studio-restore3"), Qt::LeftButton);
  ASSERT_NE(window.findChild<QWidget*>("studio-restore-dialog"), nullptr);
  EXPECT_EQ(window.findChild<QLabel*>("alert-body")->text().toStdString(), i18n::said("studio-restore-body"));
  QTest::mouseClick(window.findChild<key::KeyButton*>("alert-confirm"), Qt::LeftButton);
  ASSERT_NE(held<command::Restore>(), nullptr);
  EXPECT_EQ(held<command::Restore>()->entry, 3U);

  // Clears the recorded requests, so the counts below cover just what the restore's answer sets
  // off.
  backend->forget_seen();
  auto restored = log_entry(4, "restore", kHistWall, "backups/wall/4", "", kNow);
  // The new entry goes into the log before the answer, because the answer makes the view ask for
  // the history again and the fourth row has to be in that reply.
  log.insert(log.begin(), restored);
  answer<command::Restore>(event::Restored{restored});
  EXPECT_FALSE(view->restoring());
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Restored \"wall\""});
  for (const char* name : {"Files", "History", "Backups", "CanEdit"}) EXPECT_EQ(seen(name), 1U) << name;
  // Restoring the wall must not switch the studio away from the house.
  EXPECT_EQ(view->opened(), kHistHouse);
  ASSERT_TRUE(testing::pump_until([&] { return tab->shown().rows.size() == 4; }));
  EXPECT_EQ(tab->shown().rows[0].id, "studio-history4");

  // Calls the view directly, without the dialog, to check that a loose backup goes out by name and
  // that the failure's text lands in the toast's technical details.
  view->restore(RestoreTarget{RestoreTarget::Loose{"backups/house/9"}});
  ASSERT_NE(held<command::RestoreBackup>(), nullptr);
  answer<command::RestoreBackup>(event::Restored{std::unexpected(std::string("no such backup"))});
  EXPECT_EQ(view->toasts().back().message, i18n::said("studio-restore-failed"));
  EXPECT_EQ(view->toasts().back().technical_details, "no such backup");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio
