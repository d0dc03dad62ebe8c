/*
 * Drives the studio view's writes from a commit to the answer, without a real disk. A test hands
 * submit_to an edit step and a function that describes the result, pumps until a Write is held or
 * the view stops writing, then answers with an Applied event of its own. The outcome is read off
 * the shared Submission, the toasts, the opened file and the commands the backend has seen. The
 * fixture's listing, contents and versions stand for the disk, so a test changes them before the
 * answer that makes the view read again.
 */
#include "tervane_ui/schematic_studio/writes.hpp"

#include <gtest/gtest.h>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"

namespace tervane_ui::schematic_studio {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using ops_testing::log_entry;
using ops_testing::schematic_bytes;

const std::string kHouse = "/g/schematics/house.litematic";
const std::string kTower = "/g/schematics/tower.litematic";

class StudioWrites : public ops_testing::StudioOpsFixture {
 protected:
  void SetUp() override {
    StudioOpsFixture::SetUp();
    listing = {kHouse, kTower};
    contents = {{kHouse, schematic_bytes("House", "minecraft:dirt")},
                {kTower, schematic_bytes("Tower", "minecraft:oak_planks")}};
  }

  // The metadata dialog's commit, opened on `opened_on`.
  void commit(const Opened& opened_on, std::string name = "Renamed", std::optional<std::string> save_as = {}) {
    // Hooked up at every commit, because the first test puts a new Submission in place for each
    // case. The counter itself is not reset between commits.
    submission->on_change = [this] { ++submission_changes; };
    // The count the step reports reaches the description, which is how a test tells that the toast
    // was built from the step's result: a metadata edit ends as "Saved (1)".
    view->submit_to(submission, opened_on, std::move(save_as),
                    writes::metadata_step({std::move(name), "Ana", "A small house"}), [](std::uint64_t count) {
                      return Described{"metadata", "name and author", "Saved (" + std::to_string(count) + ")"};
                    });
  }

  // Waits for the edit step to end in a write or a failure.
  void until_sent_or_failed() {
    // Two ends are possible, and the wait does not say which one came: a held Write means the step
    // succeeded, no Write and writing() false means it failed. A failed ASSERT here leaves this
    // helper alone, so callers still check the Write or the error themselves.
    ASSERT_TRUE(testing::pump_until([&] {
      backend->pump();
      return held<command::Write>() != nullptr || !view->writing();
    }));
  }

  std::shared_ptr<Submission> submission = std::make_shared<Submission>();
  int submission_changes = 0;
};

TEST_F(StudioWrites, AMetadataEditIsWrittenAndEachAnswerEndsAsItShould) {
  struct Case {
    const char* name;
    std::expected<SchematicLogEntry, WriteFailure> result;
    std::optional<std::string> error;  // the submission's, by message id
    std::optional<std::string> details;
    // Whether close_dialog() returns true after the answer. A refused write keeps the dialog, so
    // its user can retry.
    bool closes;
  };
  const std::vector<Case> cases = {
      {"conflict", std::unexpected(WriteFailure{WriteFailure::Kind::Conflict, {}}), "studio-write-conflict", {}, false},
      {"blocked", std::unexpected(WriteFailure{WriteFailure::Kind::Blocked, {}}), "studio-write-blocked", {}, false},
      {"failed", std::unexpected(WriteFailure{WriteFailure::Kind::Failed, "No space left on device"}),
       "studio-write-failed", "No space left on device", false},
      {"success", log_entry(4, "metadata", kHouse, "backups/house/1"), std::nullopt, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    open(kHouse);
    // A copy, as a dialog keeps it: the reread below replaces what view->open() gives, while the
    // dialog still holds the state it was opened on.
    const Opened opened = *view->open();
    commit(opened);
    EXPECT_TRUE(view->writing());
    until_sent_or_failed();
    const auto* write = held<command::Write>();
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->file, kHouse);
    EXPECT_EQ(write->operation, "metadata");
    EXPECT_EQ(write->summary, "name and author");
    // Overwriting names the version the edit was based on; a save under another name leaves this
    // empty.
    EXPECT_EQ(write->expected, opened.info);
    // The bytes are parsed back, since the operation and summary would look the same if the edit
    // had not reached the document.
    auto written = tervane_schematic::document::load_litematic(*write->bytes);
    ASSERT_TRUE(written);
    EXPECT_EQ(tervane_schematic::metadata::read(*written).name, "Renamed");
    EXPECT_TRUE(submission->working);

    // Cleared before the answer, so that the counts below cover what the answer set off and not
    // the opening of the file.
    backend->forget_seen();
    versions[kHouse] = 2;  // what a reread finds now
    answer<command::Write>(event::Applied{c.result, kHouse});
    EXPECT_FALSE(view->writing());
    EXPECT_FALSE(view->pending());
    EXPECT_FALSE(submission->working);
    if (c.error) {
      ASSERT_TRUE(submission->error);
      EXPECT_EQ(submission->error->message, i18n::text(*c.error));
      EXPECT_EQ(submission->error->technical, c.details);
      EXPECT_TRUE(view->toasts().empty());
    } else {
      EXPECT_TRUE(submission->finished());
      EXPECT_EQ(toast_texts(), std::vector<std::string>{"Saved (1)"});
    }
    EXPECT_EQ(view->close_dialog(), c.closes);
    // History, backups and the permission are asked again after every answer.
    EXPECT_EQ(seen("History"), 1U);
    EXPECT_EQ(seen("Backups"), 1U);
    EXPECT_EQ(seen("CanEdit"), 1U);
    // The order matters: for a success, closes is true and error() is not called on a result that
    // holds a value. Conflict and success give true, blocked and failed give false, as those two
    // leave the file as the view knows it.
    const bool reread = c.closes || c.result.error().kind == WriteFailure::Kind::Conflict;
    EXPECT_EQ(seen("Files"), reread ? 1U : 0U);
    EXPECT_EQ(seen("Read") >= 1, reread);
    if (reread) {
      // The file was read again: a retry from the same dialog starts from what is there now.
      ASSERT_TRUE(view->open());
      EXPECT_EQ(view->open()->info.sha256, "sha2");
      backend->forget_seen();
      // Commits with the old copy on purpose. The Write must still expect "sha2", so the expected
      // version comes from what the view has open now and not from the dialog.
      commit(opened);
      until_sent_or_failed();
      ASSERT_NE(held<command::Write>(), nullptr);
      EXPECT_EQ(held<command::Write>()->expected->sha256, "sha2");
      answer<command::Write>(event::Applied{log_entry(5, "metadata", kHouse, "backups/house/2"), kHouse});
      EXPECT_TRUE(submission->finished());
    }
    // The next case needs a Submission without this one's error or finish, and a file back at its
    // first version.
    submission = std::make_shared<Submission>();
    versions.clear();
  }
}

TEST_F(StudioWrites, ASecondCommitWhileTheFirstIsWrittenIsRefusedAsBusy) {
  start();
  open(kHouse);
  const Opened opened = *view->open();
  commit(opened);
  auto second = std::make_shared<Submission>();
  view->submit_to(second, opened, std::nullopt, writes::metadata_step({"Other", "", ""}), [](std::uint64_t) {
    return Described{"metadata", "", ""};
  });
  // Checked before pumping: the refusal is set within submit_to, and the first commit goes on
  // undisturbed to its single Write.
  ASSERT_TRUE(second->error);
  EXPECT_EQ(second->error->message, i18n::text("studio-write-busy"));
  until_sent_or_failed();
  EXPECT_EQ(seen("Write"), 1U);
  answer<command::Write>(event::Applied{log_entry(1, "metadata", kHouse, "b"), kHouse});
  EXPECT_TRUE(submission->finished());
}

TEST_F(StudioWrites, SaveAsOntoATakenNameConflictsAndOntoANewOneOpensTheNewFile) {
  start();
  open(kHouse);
  const Opened opened = *view->open();
  // The 7 is the count handed on to the description, seen again below as "7 kept". The step is
  // passed by copy so that both submits can use it.
  auto step = writes::convert_step(opened.bytes,
                                   std::make_shared<const Bytes>(schematic_bytes("Converted", "minecraft:stone")), 7);
  auto describe = [](std::uint64_t count) { return Described{"convert", "to 1.20", std::to_string(count) + " kept"}; };

  view->submit_to(submission, opened, kTower, step, describe);
  until_sent_or_failed();
  const auto* write = held<command::Write>();
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write->file, kTower);
  EXPECT_FALSE(write->expected);  // a new file: the back end refuses a name that exists
  answer<command::Write>(event::Applied{std::unexpected(WriteFailure{WriteFailure::Kind::Conflict, {}}), kTower});
  EXPECT_EQ(submission->error->message, i18n::text("studio-write-conflict"));
  // A conflict on the new name leaves the original file open.
  EXPECT_EQ(view->opened(), kHouse);

  const std::string fresh = "/g/schematics/house 1.20.litematic";
  view->submit_to(submission, opened, fresh, step, describe);
  until_sent_or_failed();
  // The new file has to be in the listing and readable before the success is answered, because the
  // view then opens it.
  listing.push_back(fresh);
  contents[fresh] = schematic_bytes("Converted", "minecraft:stone");
  answer<command::Write>(event::Applied{log_entry(2, "convert", fresh, std::nullopt), fresh});
  EXPECT_TRUE(submission->finished());
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"7 kept"});
  EXPECT_EQ(view->opened(), fresh);
  ASSERT_TRUE(view->open());
  EXPECT_EQ(view->open()->file, fresh);
}

TEST_F(StudioWrites, AConversionRetriedAfterTheFileChangedUnderItWritesNothing) {
  // The dialog converted the bytes it was opened on; a conflict makes the view read the file
  // again, and a retry from the same dialog must not write the old conversion over what is there.
  start();
  open(kHouse);
  const Opened opened = *view->open();
  // The step gets both the bytes the conversion started from and its finished result. On the retry
  // the open file holds gold blocks instead of dirt, and the step ends in a conflict.
  auto step =
      writes::convert_step(opened.bytes, std::make_shared<const Bytes>(schematic_bytes("House", "minecraft:stone")), 0);
  auto describe = [](std::uint64_t) { return Described{"convert", "to 1.20", "Converted"}; };
  view->submit_to(submission, opened, std::nullopt, step, describe);
  until_sent_or_failed();
  ASSERT_NE(held<command::Write>(), nullptr);
  versions[kHouse] = 2;
  contents[kHouse] = schematic_bytes("House", "minecraft:gold_block");  // changed by another program
  answer<command::Write>(event::Applied{std::unexpected(WriteFailure{WriteFailure::Kind::Conflict, {}}), kHouse});
  ASSERT_TRUE(view->open());
  ASSERT_EQ(view->open()->info.sha256, "sha2");

  backend->forget_seen();
  view->submit_to(submission, opened, std::nullopt, step, describe);
  until_sent_or_failed();
  EXPECT_EQ(seen("Write"), 0U);
  EXPECT_FALSE(view->writing());
  ASSERT_TRUE(submission->error);
  // The step's own refusal arrives as the technical text, as the empty name's does in the test of
  // refusals.
  EXPECT_EQ(submission->error->technical, i18n::said("studio-write-conflict"));
}

TEST_F(StudioWrites, RefusalsSendNothing) {
  // Before the first answer on the permission, while the game runs, with no file read, and
  // when the host switched files under the dialog.
  can_edit = false;
  start();
  open(kHouse);
  const Opened on_house = *view->open();
  // Nothing is pumped between the commit and the check: a missing permission is refused on the
  // spot.
  commit(on_house);
  EXPECT_EQ(submission->error->message, i18n::text("studio-write-blocked"));

  can_edit = true;
  // The view has to learn of the new permission first, or the next commit would be refused as
  // blocked before the change of file could show.
  view->files_changed();
  settle();
  view->select_file(kTower);
  settle();
  commit(on_house);
  EXPECT_EQ(submission->error->message, i18n::text("studio-write-conflict"));
  EXPECT_FALSE(view->writing());

  // A document that refuses the edit: the edit's text, nothing sent.
  commit(*view->open(), "   ");
  // A blank name passes the checks made at the commit and fails within the step, so this refusal
  // has to be waited for.
  until_sent_or_failed();
  EXPECT_EQ(submission->error->message, i18n::text("studio-edit-failed"));
  EXPECT_EQ(submission->error->technical, "the name must not be empty");
  EXPECT_EQ(seen("Write"), 0U);
  EXPECT_FALSE(view->writing());
  // Three commits on one Submission each ended in an error, and each must have been announced at
  // least once.
  EXPECT_GE(submission_changes, 3);
}

TEST_F(StudioWrites, AFreshViewRefusesEveryWriteUntilThePermissionArrives) {
  // Replaces the fixture's view with one that was not started, so no answer on the permission has
  // reached it.
  view = std::make_unique<StudioView>(worker, "game", root, false, StudioHooks{});
  view->submit_to(submission, Opened{kHouse, {}, {}}, std::nullopt, writes::metadata_step({"x", "", ""}),
                  [](std::uint64_t) { return Described{}; });
  EXPECT_EQ(submission->error->message, i18n::text("studio-write-blocked"));
  EXPECT_EQ(writes::refusal(*view), i18n::said("studio-write-blocked"));
}

TEST_F(StudioWrites, AWriteThatCannotBeSentFailsAtOnceAndFreesTheView) {
  start();
  open(kHouse);
  const Opened opened = *view->open();
  backend->close();
  commit(opened);
  // Waits on writing() alone, because with the backend closed no Write can be held.
  ASSERT_TRUE(testing::pump_until([&] { return !view->writing(); }));
  EXPECT_EQ(submission->error->message, i18n::text("studio-write-failed"));
  EXPECT_FALSE(view->pending());
}

TEST_F(StudioWrites, AnAnswerWithoutADialogIsAToastAndAMenuEntryOutlivingItsViewDoesNothing) {
  start();
  // Sent straight to the view with no submit_to before it, so there is no Submission to take the
  // error.
  view->event(event::Applied{std::unexpected(WriteFailure{WriteFailure::Kind::Failed, "disk full"}), kHouse});
  ASSERT_EQ(view->toasts().size(), 1U);
  EXPECT_EQ(view->toasts().front().message, i18n::text("studio-write-failed"));
  EXPECT_EQ(view->toasts().front().technical_details, "disk full");

  int calls = 0;
  auto entry = writes::on_studio(*view, [&](StudioView&, QWidget*) { ++calls; });
  entry(nullptr);
  EXPECT_EQ(calls, 1);
  // The entry is still callable once the view is gone, and must notice this instead of passing on
  // a dead reference; the count stays at 1.
  view.reset();
  entry(nullptr);
  EXPECT_EQ(calls, 1);
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio
