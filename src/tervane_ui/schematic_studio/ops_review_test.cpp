// Pictures of the History tab, the duplicates section and the two confirmations in both tones,
// written under TERVANE_STUDIO_REVIEW (skipped without it).
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>

#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/schematic_studio/history.hpp"
#include "tervane_ui/schematic_studio/ops.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"
#include "tervane_ui/test_tone.hpp"

namespace tervane_ui::schematic_studio {
namespace {

using ops_testing::log_entry;
using ops_testing::schematic_bytes;

// This is a fixed clock. The log and backup times below are counted back from it and the history
// tab reads it through its callback, so the pictures do not depend on the day of the run.
constexpr std::uint64_t kReviewNow = 1'700'000'000;

// Fills the fixture's fields with a small library before a view exists. The scripted back end
// reads those fields when a command arrives, so SetUp must finish before start() connects the
// view.
class StudioOpsReview : public ops_testing::StudioOpsFixture {
 protected:
  void SetUp() override {
    StudioOpsFixture::SetUp();
    const std::string base = "/g/schematics/";
    // The order matters, because the contents, the log, the backups and the test refer to these
    // paths by index. Index 3 is the wall and 4 its copy. The third path holds markup, so a label
    // that took it for rich text would show in the pictures.
    listing = {base + "Oak house.litematic", base + "oak house copy.litematic", base + "castles/<b>keep</b>.litematic",
               base + "castles/wall.litematic", base + "castles/wall (2).litematic", base + "farm.litematic"};
    // Files built from the same block count as duplicates although the first argument differs.
    // This gives two groups, oak planks (0 and 1) and cobblestone (3 and 4), while 2 and 5 stand
    // alone.
    contents[listing[0]] = schematic_bytes("a", "minecraft:oak_planks");
    contents[listing[1]] = schematic_bytes("b", "minecraft:oak_planks");
    contents[listing[2]] = schematic_bytes("c", "minecraft:stone_bricks");
    contents[listing[3]] = schematic_bytes("d", "minecraft:cobblestone");
    contents[listing[4]] = schematic_bytes("e", "minecraft:cobblestone");
    contents[listing[5]] = schematic_bytes("f", "minecraft:wheat");
    // The entries run from newest to oldest, with ages of 40 seconds, 10 minutes, 2 hours, 2 days
    // and 40 days. The convert entry has no backup at all, and the metadata entry names one that
    // is not in `kept`, so the three cases of a backup can be seen side by side.
    log = {log_entry(6, "restore", listing[3], "backups/wall/6", "", kReviewNow - 40),
           log_entry(5, "dedupe", listing[4], "backups/wall2/5", "Kept \"wall\"", kReviewNow - 600),
           log_entry(4, "convert", base + "castles/wall 1.20.litematic", std::nullopt, "1.21.4 → 1.20.1",
                     kReviewNow - 7200),
           log_entry(3, "replace", listing[3], "backups/wall/3", "minecraft:stone → minecraft:cobblestone (412)",
                     kReviewNow - 86400 * 2),
           log_entry(2, "metadata", listing[2], "backups/keep/gone", "", kReviewNow - 86400 * 40)};
    // The sizes fall on both sides of the unit steps: 1023 bytes is just under 1 KiB, 18432 is 18
    // KiB and 1572864 is 1.5 MiB.
    kept = {KeptBackup{"backups/wall/6", listing[3], 18'432, kReviewNow - 40},
            KeptBackup{"backups/wall2/5", listing[4], 1'572'864, kReviewNow - 600},
            KeptBackup{"backups/wall/3", listing[3], 1023, kReviewNow - 86400 * 2},
            KeptBackup{"backups/farm/1", listing[5], 2'048, kReviewNow - 86400 * 400}};
  }

  void shoot(QWidget& window, const std::filesystem::path& file) {
    // Layout and paint events still queued must run before the grab, or the picture would show the
    // state before them.
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.grab().save(QString::fromStdString(file.string()), "PNG"));
  }
};

TEST_F(StudioOpsReview, WritesTheScreensInBothTones) {
  const char* folder = std::getenv("TERVANE_STUDIO_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_STUDIO_REVIEW names no folder";
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  // The five operations of the log have a label here; an unknown one would show its raw name.
  auto labels = [](std::string_view op) {
    if (op == "replace") return std::string("Replace blocks");
    if (op == "convert") return std::string("Convert version");
    if (op == "metadata") return std::string("Edit metadata");
    if (op == "restore") return std::string("Restore");
    if (op == "dedupe") return std::string("Keep one copy");
    return std::string(op);
  };
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    // The tone is set before the view and the widgets are built, because a widget may take its
    // colours while it is constructed.
    testing::use_tone(tone);
    const std::string suffix = tone == theme::spec::Tone::Dark ? "-dark.png" : "-light.png";
    start();
    // This file has two log entries (6 and 3) and a duplicate, so the picture filtered to the open
    // file and the duplicates section both have something to show.
    open(listing[3]);
    {
      QWidget window;
      window.setAutoFillBackground(true);
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(16, 16, 16, 16);
      layout->addWidget(new history::HistoryTab(*view, [] { return kReviewNow; }, labels));
      window.resize(360, 760);
      window.show();
      shoot(window, out / ("history" + suffix));
      // The filter belongs to the view and not to the tab, so it is put back after the picture.
      view->set_history_this_file(true);
      QCoreApplication::processEvents();
      shoot(window, out / ("history-this" + suffix));
      view->set_history_this_file(false);
    }
    {
      QWidget window;
      window.setAutoFillBackground(true);
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(16, 16, 16, 16);
      layout->addWidget(new ops::DuplicatesSection(*view));
      layout->addStretch(1);
      window.resize(360, 300);
      window.show();
      shoot(window, out / ("duplicates" + suffix));
    }
    for (const char* which : {"delete", "keep"}) {
      QWidget window;
      window.setAutoFillBackground(true);
      new kit::OverlayRoot(&window);
      window.resize(720, 420);
      window.show();
      if (std::string_view(which) == "delete") {
        ASSERT_TRUE(ops::ask_delete(&window, *view));
      } else {
        ASSERT_TRUE(ops::ask_keep_only(&window, *view, listing[0], {listing[1]}));
      }
      QCoreApplication::processEvents();
      // The condition never holds, so this runs events for the whole 400 ms and then returns
      // false. The dialog has that long to finish opening before the grab.
      ASSERT_TRUE(testing::pump_until([] { return false; }, std::chrono::milliseconds(400)) == false);
      shoot(window, out / (std::string(which) + suffix));
    }
    // The windows above have left their blocks by now, so no widget is left that refers to the
    // view. The next tone starts with a new view and no kit context from this pass.
    view.reset();
    kit::use_context(nullptr);
  }
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
