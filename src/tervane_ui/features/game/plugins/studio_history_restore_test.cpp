// A studio view over the real back end on a temporary data folder: an edit is written with its
// log line and backup, and the History tab puts the old bytes back.
#include <gtest/gtest.h>

#include <QTest>

#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/features/game/plugins/studio_back_end_test_support.hpp"
#include "tervane_ui/schematic_studio/history.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"

namespace tervane_ui::features::game::plugins::studio_connection {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace ss = schematic_studio;

class StudioBackEndHistory : public ss::back_end_testing::StudioOverTheBackEnd {};

TEST_F(StudioBackEndHistory, AMetadataEditIsLoggedWithABackupAndRestoringItBringsTheOldBytesBack) {
  const std::string file = "schematics/house.litematic";
  const ss::Bytes before = ss::ops_testing::schematic_bytes("House", "minecraft:oak_planks");
  open_studio_on(file, before);
  ASSERT_FALSE(HasFatalFailure());

  auto submission = std::make_shared<ss::Submission>();
  view->submit_to(submission, *view->open(), std::nullopt, ss::writes::metadata_step({"Cottage", "Ana", ""}),
                  [](std::uint64_t) { return ss::Described{"metadata", "Cottage", "Saved"}; });
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return !view->writing(); }));
  ASSERT_TRUE(submission->finished()) << submission->error->message << submission->error->technical.value_or("");
  const std::string written = tervane_testkit::file_contents(game / file);
  const ss::Bytes written_bytes(written.begin(), written.end());
  auto edited = tervane_schematic::document::load_litematic(written_bytes);
  ASSERT_TRUE(edited);
  EXPECT_EQ(tervane_schematic::metadata::read(*edited).name, "Cottage");

  QWidget window;
  new kit::OverlayRoot(&window);
  auto* tab = new ss::history::HistoryTab(*view, ss::history::system_seconds, {}, &window);
  window.resize(420, 600);
  // Laid out over the window: a child left at its first size squeezes the key to no height,
  // and a click at its middle then falls outside it.
  tab->setGeometry(0, 0, 420, 600);
  window.show();
  // The back end says whether the studio may write on its own time: the row's key waits for it.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    return tab->shown().rows.size() == 1 && !tab->shown().rows.front().disabled && view->backups().ready() &&
           view->backups().ready()->size() == 1;
  }));
  const auto& row = tab->shown().rows.front();
  EXPECT_EQ(row.title, "metadata · house");
  EXPECT_NE(row.detail.find("Cottage"), std::string::npos);
  ASSERT_TRUE(row.note);
  EXPECT_EQ(*row.note, "Backup " + ss::history::size_words(before.size()));

  auto* restore = window.findChild<key::KeyButton*>(QString::fromStdString(row.key_id));
  ASSERT_NE(restore, nullptr);
  QTest::mouseClick(restore, Qt::LeftButton);
  auto* confirm = window.findChild<key::KeyButton*>("alert-confirm");
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return tab->shown().rows.size() == 2 && !view->restoring(); }));
  EXPECT_EQ(tab->shown().rows.front().title, "restore · house");
  EXPECT_EQ(tervane_testkit::file_contents(game / file), std::string(before.begin(), before.end()));
  EXPECT_EQ(view->toasts().back().message, "Restored \"house\"");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::features::game::plugins::studio_connection
