// The metadata and convert dialogs over the studio's real back end on a temporary data folder:
// what they commit lands in the game's folder with its log line and backup.
#include <gtest/gtest.h>

#include <QThreadPool>

#include "kelvara/universal_schematic.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/features/game/plugins/studio_back_end_test_support.hpp"
#include "tervane_ui/schematic_studio/dialogs/convert.hpp"
#include "tervane_ui/schematic_studio/dialogs/metadata.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"

namespace tervane_ui::schematic_studio::dialogs {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace fs = std::filesystem;

// Adds a window and an overlay root to the shared back-end set-up, so a dialog shown in the window
// commits through the same view that owns the connection. Dialogs get their submit callback from
// submit_on, and until_written_and_closed then carries the commit through to the closed dialog.
class DialogsOverTheBackEnd : public back_end_testing::StudioOverTheBackEnd {
 protected:
  void SetUp() override {
    StudioOverTheBackEnd::SetUp();
    window.resize(1000, 800);
    // The window is handed over as the parent, so root is only a borrowed pointer that frame()
    // uses to find the current dialog.
    root = new kit::OverlayRoot(&window);
  }

  // Builds the callback that a dialog calls on commit. The opened file is captured by value, so
  // the write starts from what the dialog was shown with, even if the view's open file has changed
  // since. It also holds this, so it must not be called after the fixture is gone.
  SubmitFn submit_on(Opened opened) {
    return [this, opened = std::move(opened)](std::shared_ptr<Submission> submission,
                                              std::optional<std::string> save_as, EditStep edit,
                                              DescribeStep describe) {
      // The captured file is passed as an lvalue, so the callback can run more than once; the
      // arguments belong to a single call and are moved on.
      view->submit_to(std::move(submission), opened, std::move(save_as), std::move(edit), std::move(describe));
    };
  }
  // Gives null when no dialog is shown or when the shown one is not a FormFrame. Callers use the
  // result unchecked, so they call it between show and close.
  form::FormFrame* frame() const { return dynamic_cast<form::FormFrame*>(root->dialog()); }
  // The studio's next paint after the answer: the toast goes out and the dialog closes.
  void until_written_and_closed(const Submission& submission) {
    // The view's writing flag and the submission's working flag are separate, so both must drop
    // before the result is read.
    ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return !view->writing() && !submission.working; }));
    // The streamed operands are evaluated only when the assertion fails, which is exactly when
    // error holds a value.
    ASSERT_FALSE(submission.error) << submission.error->message << " " << submission.error->technical.value_or("");
    ASSERT_TRUE(view->take_close_dialog());
    frame()->close();
  }

  // Members initialise in declaration order, so test_app() runs before window is constructed; a
  // QWidget needs the application object to exist first.
  bool app_ = (tervane_ui::testing::test_app(), true);
  QWidget window;
  kit::OverlayRoot* root = nullptr;
};

TEST_F(DialogsOverTheBackEnd, AMetadataEditWritesTheFileALogLineAndABackup) {
  const std::string file = "schematics/house.litematic";
  const Bytes before = ops_testing::schematic_bytes("House", "minecraft:oak_planks");
  open_studio_on(file, before);
  MetadataSetup setup;
  setup.opened = *view->open();
  setup.name = "House";
  setup.submission = std::make_shared<Submission>();
  setup.submit = submit_on(setup.opened);
  // The setup is moved into the dialog on the next line, so a second reference is kept here to
  // follow the outcome.
  auto submission = setup.submission;
  metadata::show(&window, std::move(setup));
  auto* dialog = dynamic_cast<metadata::MetadataDialog*>(frame()->dialog());
  // The surrounding spaces must be trimmed on commit: " Cottage " is expected as "Cottage" both in
  // the file and in the log summary.
  dialog->set_name(" Cottage ");
  dialog->set_author("Ana");
  frame()->try_commit();
  until_written_and_closed(*submission);

  const std::string written = tervane_testkit::file_contents(game / file);
  auto edited = tervane_schematic::document::load_litematic(Bytes(written.begin(), written.end()));
  ASSERT_TRUE(edited);
  EXPECT_EQ(tervane_schematic::metadata::read(*edited).name, "Cottage");
  EXPECT_EQ(tervane_schematic::metadata::read(*edited).author, "Ana");
  // History and backups reach the view separately from the end of the write, so both are awaited.
  // One entry in each shows that a single commit leaves one log line and one backup.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    return view->history().ready() && view->history().ready()->size() == 1 && view->backups().ready() &&
           view->backups().ready()->size() == 1;
  }));
  const auto& entry = view->history().ready()->front();
  EXPECT_EQ(entry.operation, "metadata");
  // The summary quotes the new name alone, although the author was changed in the same edit.
  EXPECT_EQ(entry.summary, "Name \"Cottage\"");
  ASSERT_TRUE(entry.backup);
  // The toast takes "house" from the file name, which the edit leaves alone, and not the new name
  // "Cottage".
  EXPECT_EQ(view->toasts().back().message, "Saved the metadata of \"house\"");
}

TEST_F(DialogsOverTheBackEnd, AConvertedCopyIsANewFileThatTheStudioOpens) {
  kelvara::universal_schematic::UniversalSchematic castle("Castle");
  // 3465 is the number listed for 1.20.1 below, so choosing 1.21.4 asks for a conversion from 3465
  // to 4189.
  castle.metadata.data_version = 3465;
  castle.default_region.set_block(0, 0, 0, kelvara::block_state::BlockState("minecraft:stone"));
  const std::string file = "schematics/castle.litematic";
  open_studio_on(file, tervane_schematic::document::to_litematic_bytes(castle).value());

  ConvertSetup setup;
  setup.opened = *view->open();
  setup.source_data_version = 3465;
  setup.existing = {file};
  setup.submit = submit_on(setup.opened);
  auto port = convert::show(&window, std::move(setup));
  auto* dialog = dynamic_cast<convert::ConvertDialog*>(frame()->dialog());
  // The list is handed straight to the dialog, so the test does not depend on versions from the
  // back end. It comes before choose, which picks an entry by its name.
  dialog->set_versions(Loaded<VersionList>{VersionList{{"1.21.4", 4189}, {"1.20.1", 3465}}});
  dialog->choose("1.21.4");
  // Choosing a version only starts the planning; the commit has to wait until the plan has become
  // Ready.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return std::holds_alternative<convert::Ready>(dialog->planned()); }));
  const std::string copy = "schematics/castle (1.21.4).litematic";
  // The destination puts the version between stem and extension: "castle" and "1.21.4" give
  // "castle (1.21.4).litematic" in the source's folder.
  ASSERT_EQ(dialog->destination(), copy);
  auto submission = dialog->submission();
  frame()->try_commit();
  until_written_and_closed(*submission);

  ASSERT_TRUE(fs::exists(game / copy));
  const std::string written = tervane_testkit::file_contents(game / copy);
  auto converted = tervane_schematic::document::load_litematic(Bytes(written.begin(), written.end()));
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->metadata.data_version, 4189);
  // The source is read back as well: it must still carry 3465, since the conversion goes to the
  // copy only.
  const std::string kept = tervane_testkit::file_contents(game / file);
  EXPECT_EQ(tervane_schematic::document::load_litematic(Bytes(kept.begin(), kept.end()))->metadata.data_version, 3465);
  // opened() already names the copy once the write is done, while open() has to be awaited until
  // it holds the copy.
  EXPECT_EQ(view->opened(), copy);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return view->open() && view->open()->file == copy; }));
  EXPECT_EQ(view->toasts().back().message, "Saved \"castle (1.21.4).litematic\" (1.21.4)");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs
