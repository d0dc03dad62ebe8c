/*
 * Checks how duplicate schematics are grouped and how files are moved to the backups, from the
 * request to the state after the answer. Each test starts a view over a scripted back end, asks
 * for a removal directly or through a dialog, and inspects the command that is held. It then
 * answers with success or a refusal and looks at the toasts, the groups and the busy state. The
 * listing and the permission live in the fixture, so a test must change them before it sends the
 * answer that makes the view ask again.
 */
#include "tervane_ui/schematic_studio/ops.hpp"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"

namespace tervane_ui::schematic_studio {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using ops_testing::log_entry;
using ops_testing::schematic_bytes;

// Two groups: a, b, c (stone and dirt) and d, e (oak); f stands alone.
const std::string kOpsA = "/g/schematics/a.litematic";
const std::string kOpsB = "/g/schematics/b.litematic";
// The subfolder and the capital ending are deliberate test data: the file must still be listed,
// grouped with a and b, and named "c" without its ending.
const std::string kOpsC = "/g/schematics/sub/c.LITEMATIC";
const std::string kOpsD = "/g/schematics/d.litematic";
const std::string kOpsE = "/g/schematics/e.litematic";
const std::string kOpsF = "/g/schematics/f.litematic";

// Sets up the six files before start(), since the view lists and reads them while it connects.
class StudioRemovals : public ops_testing::StudioOpsFixture {
 protected:
  void SetUp() override {
    StudioOpsFixture::SetUp();
    listing = {kOpsA, kOpsB, kOpsC, kOpsD, kOpsE, kOpsF};
    // The path passed as first argument differs between the files, yet they form one group, so
    // grouping goes by the blocks and not by equal bytes or names.
    for (const auto& file : {kOpsA, kOpsB, kOpsC}) contents[file] = schematic_bytes(file, "minecraft:dirt");
    for (const auto& file : {kOpsD, kOpsE}) contents[file] = schematic_bytes(file, "minecraft:oak_planks");
    contents[kOpsF] = schematic_bytes("f", "minecraft:glass");
  }

  // Reduces the rows to name and group number for short comparisons. No section at all and a
  // section without rows both come out as an empty list.
  std::vector<std::pair<std::string, std::size_t>> groups() const {
    std::vector<std::pair<std::string, std::size_t>> out;
    if (auto rows = ops::duplicate_rows(*view)) {
      for (const auto& row : *rows) out.emplace_back(row.name, row.group);
    }
    return out;
  }

  std::vector<ops::DuplicateRow> dup_rows() const {
    return ops::duplicate_rows(*view).value_or(std::vector<ops::DuplicateRow>{});
  }

  // The back end moved `files`: they leave the listing and the answer carries their entries.
  void moved(const std::vector<std::string>& files, const std::string& operation) {
    std::vector<SchematicLogEntry> entries;
    for (const auto& file : files) {
      // The listing must lose the file before the answer goes out, because the view lists again
      // when the answer arrives and would otherwise find the file still there.
      std::erase(listing, file);
      // The size is read before the entry is added, so the line numbers run 1, 2 and so on.
      entries.push_back(log_entry(entries.size() + 1, operation, file, "backups/x"));
    }
    answer<command::Remove>(event::Removed{entries});
  }
};

TEST_F(StudioRemovals, GroupsAreNumberedInOrderAndKeepOnlySendsTheOthersInGroupOrder) {
  start();
  EXPECT_EQ(groups(), (std::vector<std::pair<std::string, std::size_t>>{
                          {"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}, {"e", 2}}));
  const auto rows = *ops::duplicate_rows(*view);
  // Row 1 is b. Its `others` are the rest of its group in group order, without b itself.
  EXPECT_EQ(rows[1].others, (std::vector<std::string>{kOpsA, kOpsC}));
  EXPECT_FALSE(rows[1].reason);

  auto words = ops::keep_only_alert(kOpsB, 2);
  EXPECT_EQ(words.title, "Keep only \"b\"?");
  EXPECT_NE(words.body.find("The 2 other copies"), std::string::npos);
  EXPECT_FALSE(words.danger);

  view->remove(rows[1].others, "dedupe", "Kept \"b\"");
  // The view is busy as soon as remove() returns, before the back end has taken the command.
  EXPECT_TRUE(view->writing());
  const auto* removal = held<command::Remove>();
  ASSERT_NE(removal, nullptr);
  ASSERT_EQ(removal->files.size(), 2U);
  EXPECT_EQ(removal->files[0].first, kOpsA);
  EXPECT_EQ(removal->files[1].first, kOpsC);
  // The file info from the last read travels with each path, which lets the back end notice a file
  // that has changed since.
  EXPECT_EQ(removal->files[0].second, info_of(kOpsA));
  EXPECT_EQ(removal->operation, "dedupe");
  // While it runs every keep key says why it waits.
  for (const auto& row : dup_rows()) EXPECT_EQ(row.reason, i18n::said("studio-write-busy"));

  // Clears the record of commands, so the counts below cover what the answer sets off and not the
  // first scan.
  backend->forget_seen();
  moved({kOpsA, kOpsC}, "dedupe");
  EXPECT_FALSE(view->writing());
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Moved 2 duplicate schematics to the backups"});
  // With a and c gone, b has no copy left and its group disappears. Numbers are given anew in
  // order, so the oak group moves from 2 to 1.
  EXPECT_EQ(groups(), (std::vector<std::pair<std::string, std::size_t>>{{"d", 1}, {"e", 1}}));
  for (const char* name : {"Files", "History", "Backups", "CanEdit"}) EXPECT_EQ(seen(name), 1U) << name;

  // The last group goes: no section.
  view->remove({kOpsE}, "dedupe", "Kept \"d\"");
  moved({kOpsE}, "dedupe");
  EXPECT_EQ(view->toasts().back().message, "Moved 1 duplicate schematic to the backups");
  EXPECT_FALSE(ops::duplicate_rows(*view));
}

TEST_F(StudioRemovals, DeletingTheOpenFileNamesItWithoutItsEndingAndClosesIt) {
  start();
  open(kOpsC);
  // The last field is the danger flag: it is true for a delete and false for keeping one copy, as
  // the test above checks.
  EXPECT_EQ(ops::delete_alert(kOpsC), (ops::Alert{"Delete \"c\"?", i18n::said("studio-delete-body"), "Delete", true}));
  view->remove({kOpsC}, "delete", "");
  moved({kOpsC}, "delete");
  // The operation picks the wording: a delete names its file, while a dedupe gives a count.
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Moved \"c\" to the backups"});
  EXPECT_FALSE(view->opened());
  EXPECT_FALSE(view->tree().lists(kOpsC));
}

TEST_F(StudioRemovals, UnreadFilesAndUnsentRemovalsFailAtOnceWithoutLeavingTheViewBusy) {
  start();
  // One unread file fails the whole request, so a is not sent either although it was read.
  view->remove({kOpsA, "/g/schematics/never read.litematic"}, "dedupe", "");
  view->remove({}, "delete", "");
  EXPECT_EQ(seen("Remove"), 0U);
  EXPECT_FALSE(view->writing());
  ASSERT_EQ(view->toasts().size(), 2U);
  for (const auto& t : view->toasts()) {
    EXPECT_EQ(t.message, i18n::text("studio-remove-failed"));
    EXPECT_EQ(t.technical_details, "file not read yet");
  }

  // With the back end closed no answer can ever come, so the view has to drop its busy state
  // within remove() itself.
  backend->close();
  view->remove({kOpsA}, "delete", "");
  EXPECT_FALSE(view->writing());
  EXPECT_EQ(view->toasts().back().message, i18n::text("studio-remove-failed"));
}

TEST_F(StudioRemovals, RefusedRemovalsSayWhyAndAConflictReadsTheFilesAgain) {
  start();
  // The game started meanwhile: the toast, and the keys follow the new permission.
  view->remove({kOpsD}, "dedupe", "");
  // The permission changes before the answer, because the view asks for it again after the refusal
  // and the rows take their reason from that reply.
  can_edit = false;
  answer<command::Remove>(event::Removed{std::unexpected(WriteFailure{WriteFailure::Kind::Blocked, {}})});
  EXPECT_EQ(toast_texts(), std::vector<std::string>{i18n::said("studio-write-blocked")});
  EXPECT_FALSE(view->writing());
  for (const auto& row : dup_rows()) EXPECT_EQ(row.reason, i18n::said("studio-write-blocked"));
  can_edit = true;
  // A change of the files makes the view ask for the permission again too, which clears the reason
  // on the rows.
  view->files_changed();
  settle();
  for (const auto& row : dup_rows()) EXPECT_FALSE(row.reason);

  // A file changed after it was read: it is read afresh, so a second try sends what is there now.
  view->remove({kOpsD}, "dedupe", "");
  // The first read gave version 0, that is "sha0". From here info_of() answers "sha3", which the
  // view learns by reading the file again after the conflict.
  versions[kOpsD] = 3;
  answer<command::Remove>(event::Removed{std::unexpected(WriteFailure{WriteFailure::Kind::Conflict, {}})});
  EXPECT_EQ(view->toasts().back().message, i18n::text("studio-write-conflict"));
  EXPECT_EQ(view->files().at(kOpsD).sha256, "sha3");
  view->remove({kOpsD}, "dedupe", "");
  EXPECT_EQ(held<command::Remove>()->files[0].second.sha256, "sha3");
}

TEST_F(StudioRemovals, RowsOpenTheirFileButTheKeepKeyOnlyAsks) {
  start();
  open(kOpsB);
  QWidget window;
  new kit::OverlayRoot(&window);
  auto* section = new ops::DuplicatesSection(*view);
  (new QVBoxLayout(&window))->addWidget(section);
  window.resize(480, 400);
  window.show();
  // Laid out first: a key takes a click only inside its box.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  // Builds the rows now, so that the clicks below find them by object name.
  section->refresh();
  ASSERT_EQ(section->rows().size(), 5U);

  // Clicking the open file's row does nothing; another row opens its file.
  QTest::mouseClick(window.findChild<QWidget*>(QString::fromStdString("studio-duplicate-row-" + kOpsB)), Qt::LeftButton);
  EXPECT_EQ(view->opened(), kOpsB);
  auto* keep = window.findChild<key::KeyButton*>(QString::fromStdString("studio-keep-" + kOpsD));
  ASSERT_NE(keep, nullptr);
  QTest::mouseClick(keep, Qt::LeftButton);
  // The key lies inside a row, and its click must not also reach the row and open d.
  EXPECT_EQ(view->opened(), kOpsB);
  ASSERT_NE(window.findChild<QWidget*>("studio-keep-dialog"), nullptr);
  QTest::mouseClick(window.findChild<key::KeyButton*>("alert-confirm"), Qt::LeftButton);
  const auto* removal = held<command::Remove>();
  ASSERT_NE(removal, nullptr);
  ASSERT_EQ(removal->files.size(), 1U);
  // Keeping d in the group of d and e leaves e as the one file to move.
  EXPECT_EQ(removal->files[0].first, kOpsE);
  EXPECT_EQ(removal->summary, "Kept \"d\"");
  QTest::mouseClick(window.findChild<QWidget*>(QString::fromStdString("studio-duplicate-row-" + kOpsA)), Qt::LeftButton);
  // The removal is still unanswered here, so this also shows that a busy view goes on opening
  // files.
  EXPECT_EQ(view->opened(), kOpsA);

}

TEST_F(StudioRemovals, ConfirmingAfterTheViewWentOnlyCloses) {
  start();
  open(kOpsA);
  QWidget window;
  new kit::OverlayRoot(&window);
  window.show();
  ASSERT_TRUE(ops::ask_delete(&window, *view));
  // The dialog belongs to the window and outlives the view. Its confirm handler must notice that
  // the view is gone instead of calling into it.
  view.reset();
  QTest::mouseClick(window.findChild<key::KeyButton*>("alert-confirm"), Qt::LeftButton);
  // The back end is a member of its own and survives the view, so it can still be asked what it
  // received.
  EXPECT_EQ(held<command::Remove>(), nullptr);
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio
