/*
 * Runs the metadata dialog inside a studio fixture with a prepared listing and file contents, from
 * opening the form to the write it asks for. The usual order is start(), open() for a file,
 * open_dialog(), then a commit through the frame. Results are read from the shared submission,
 * from the held write command and from the frame. The bytes of a write are loaded back as a
 * schematic, so the test checks what would be in the file and not just the call.
 */
#include "tervane_ui/schematic_studio/dialogs/metadata.hpp"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/schematic_studio/dialogs/dialog_test_support.hpp"

namespace tervane_ui::schematic_studio::dialogs::metadata {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using ops_testing::log_entry;

const std::string kHouse = "/g/schematics/builds/house.litematic";

class MetadataDialogTest : public dialog_testing::StudioDialogFixture {
 protected:
  void SetUp() override {
    StudioDialogFixture::SetUp();
    // The listing and the contents use the same path, so the file that is listed can also be read.
    // Both are filled before a test calls start().
    listing = {kHouse};
    contents = {{kHouse, ops_testing::schematic_bytes("House", "minecraft:dirt")}};
  }

  // Opens the dialog on what the studio has open (or on nothing).
  MetadataDialog* open_dialog(std::string name = "House") {
    MetadataSetup setup;
    // With nothing open this falls back to an empty Opened, so a test can also commit without a
    // selected file.
    setup.opened = view->open().value_or(Opened{});
    setup.name = std::move(name);
    setup.author = "Ana";
    setup.description = "old";
    // The test keeps its own reference and can still read the outcome after the dialog has closed.
    setup.submission = submission;
    setup.submit = submit_on(setup.opened);
    handle = show(window.get(), std::move(setup));
    // The pointer is borrowed from the frame and dies with it; null means that no form is showing.
    return frame() != nullptr ? dynamic_cast<MetadataDialog*>(frame()->dialog()) : nullptr;
  }
  std::string failure() const { return submission->error ? submission->error->message : std::string(); }

  std::shared_ptr<Submission> submission = std::make_shared<Submission>();
  std::weak_ptr<void> handle;
};

TEST_F(MetadataDialogTest, ASavedEditWritesTheTrimmedNameAndClosesWithAToast) {
  start();
  open(kHouse);
  MetadataDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  // Spaces around all three values tell apart who trims: the dialog trims only the name, the
  // author goes on as typed yet reads back as "Bo", and the description keeps its spaces.
  dialog->set_name("  Castle  ");
  dialog->set_author("  Bo ");
  dialog->set_description("  two\nlines  ");
  frame()->commit_key()->spec().click();
  until_written_or_failed(*submission);
  const auto* write = held<command::Write>();
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write->file, kHouse);
  EXPECT_EQ(write->operation, "metadata");
  EXPECT_EQ(write->summary, "Name \"Castle\"");
  EXPECT_TRUE(write->expected.has_value());  // in place, over the file as read
  auto written = tervane_schematic::document::load_litematic(*write->bytes);
  ASSERT_TRUE(written);
  const auto info = tervane_schematic::metadata::read(*written);
  EXPECT_EQ(info.name, "Castle");
  EXPECT_EQ(info.author, "Bo");
  EXPECT_EQ(info.description, "  two\nlines  ");
  // The write has been asked for but not answered, so the submission is still working and Cancel
  // stays disabled.
  EXPECT_FALSE(frame()->cancel_key()->spec().interactive());

  answer<command::Write>(event::Applied{log_entry(1, "metadata", kHouse, "backups/house/1"), kHouse});
  EXPECT_FALSE(submission->working);
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Saved the metadata of \"house\""});
  // The answer ends the submission; the closed frame and the expired handle are checked after the
  // studio has painted.
  paint_studio();
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_TRUE(handle.expired());
}

TEST_F(MetadataDialogTest, RefusalsComeInTheirOrderAndNothingRuns) {
  // The game runs and nothing is selected: the running game is named first.
  can_edit = false;
  start();
  open_dialog();
  frame()->try_commit();
  EXPECT_EQ(failure(), i18n::text("studio-write-blocked"));
  EXPECT_FALSE(frame()->technical_key()->isVisibleTo(frame()));

  can_edit = true;
  start();
  // A new submission for each round, so a failure left from the round before cannot satisfy the
  // next check.
  submission = std::make_shared<Submission>();
  open_dialog();
  frame()->try_commit();
  EXPECT_EQ(failure(), i18n::text("studio-pick-first"));

  // A removal of the same studio is in flight: the commit is refused and its work never runs.
  open(kHouse);
  // Left unanswered on purpose: the removal has to be in flight still when the form commits.
  view->remove({kHouse}, "delete", "one");
  ASSERT_TRUE(view->writing());
  submission = std::make_shared<Submission>();
  open_dialog();
  frame()->try_commit();
  EXPECT_EQ(failure(), i18n::text("studio-write-busy"));
  EXPECT_EQ(held<command::Write>(), nullptr);
}

TEST_F(MetadataDialogTest, AWorkErrorShowsItsDetailAndARetryIsAccepted) {
  // Three bytes are no readable schematic, so the edit fails in its work and not in a check made
  // before it.
  contents[kHouse] = {1, 2, 3};
  start();
  open(kHouse);
  open_dialog();
  frame()->try_commit();
  // The work does not finish within the commit call, so the event loop is run until the submission
  // stops working.
  ASSERT_TRUE(testing::pump_until([&] { return !submission->working; }));
  EXPECT_EQ(failure(), i18n::text("studio-edit-failed"));
  ASSERT_TRUE(submission->error->technical);
  EXPECT_FALSE(submission->error->technical->empty());
  EXPECT_TRUE(frame()->technical_key()->isVisibleTo(frame()));
  EXPECT_FALSE(view->writing());
  frame()->try_commit();  // accepted again at once
  // The retry may still be running or may already have failed again, so either state shows that it
  // was taken.
  EXPECT_TRUE(submission->working || submission->error);
  ASSERT_TRUE(testing::pump_until([&] { return !submission->working; }));
  EXPECT_EQ(failure(), i18n::text("studio-edit-failed"));
}

TEST_F(MetadataDialogTest, ABlankNameIsRefusedAndOnlyNameOrAuthorEditsClearTheFailure) {
  start();
  open(kHouse);
  MetadataDialog* dialog = open_dialog("   ");
  auto* name = frame()->findChild<QLineEdit*>("studio-meta-name");
  ASSERT_NE(name, nullptr);
  // No failure after Return proves that no commit ran, since a commit with this blank name would
  // have set one.
  QTest::keyClick(name, Qt::Key_Return);  // Enter never commits
  EXPECT_FALSE(submission->error);
  frame()->try_commit();
  EXPECT_EQ(failure(), i18n::text("studio-meta-name-empty"));
  EXPECT_FALSE(submission->working);
  EXPECT_EQ(held<command::Write>(), nullptr);

  auto* description = frame()->findChild<QPlainTextEdit*>("studio-meta-description");
  ASSERT_NE(description, nullptr);
  // setPlainText() emits textChanged, so the new text reaches the dialog just as typing would,
  // while the failure stays.
  description->setPlainText("new words");
  EXPECT_EQ(dialog->description(), "new words");
  EXPECT_TRUE(submission->error);
  // The typed letters land after the three spaces already there, and name() returns them untrimmed
  // because only commit() trims.
  QTest::keyClicks(name, "Keep");
  EXPECT_EQ(dialog->name(), "   Keep");
  EXPECT_FALSE(submission->error);
}

TEST(MetadataFileLabel, IsTheLastPartWithoutItsEnding) {
  EXPECT_EQ(file_label("builds/house.litematic"), "house");
  // The ending is matched whatever its case, and a path without a slash is taken whole.
  EXPECT_EQ(file_label("Tower.LITEMATIC"), "Tower");
  EXPECT_EQ(file_label("a/b/notes.schem"), "notes.schem");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs::metadata
