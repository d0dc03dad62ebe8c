// Pictures of the replace dialog (rows with chips, the scheme menu, the naming popover) in both
// tones, written under TERVANE_STUDIO_REVIEW (skipped without it).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <cstdlib>
#include <filesystem>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/popover.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {
namespace {

// Drives one replace dialog per tone through a fixed script and saves a PNG at each stage. The
// fixture castle feeds the setup, the dialog is filled row by row, and the window, scheme menu and
// naming popover are grabbed in turn. Order matters because each picture shows the state left by
// the steps before it. The helper drains pending events before grabbing, and its failed assertion
// returns from the helper alone, so the script goes on to the next picture.
void shoot_replace(QWidget& widget, const std::filesystem::path& file) {
  QCoreApplication::processEvents();
  ASSERT_TRUE(widget.grab().save(QString::fromStdString(file.string()), "PNG"));
}

TEST(ReplaceReview, WritesTheDialogMenuAndPopoverInBothTones) {
  const char* folder = std::getenv("TERVANE_STUDIO_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_STUDIO_REVIEW names no folder";
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  testing::test_app();
  i18n::apply_language(i18n::Language::English, {});
  runtime::Worker worker;
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});

  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    testing::use_tone(tone);
    const std::string suffix = tone == theme::spec::Tone::Dark ? "-dark.png" : "-light.png";
    auto setup = fixture::setup_for(fixture::castle());
    setup.selection = ScopeBox{{0, 0, 0}, {3, 1, 0}};
    // One scheme uses a block the castle has, the other carries tags in its name, so the menu
    // picture shows how markup-like text is drawn.
    setup.schemes.schemes = {{"Castle walls", {{fixture::stairs, {}, "minecraft:stone"}}},
                             {"moat <b>edge</b>", {{"minecraft:stone", {}, "minecraft:wheat"}}}};
    setup.schemes.recent = {"minecraft:stone"};
    {
      // This inner scope destroys the window and the menu before the context is reset and the next
      // tone begins.
      QWidget window;
      window.setAutoFillBackground(true);
      new kit::OverlayRoot(&window);
      window.resize(1000, 860);
      window.show();
      auto made = std::make_unique<ReplaceDialog>(setup, worker);
      // Taken before the pointer is moved into the form; moving it leaves the dialog object where
      // it is, so the reference stays good.
      ReplaceDialog& dialog = *made;
      auto* frame = form::show(std::move(made), "Replace blocks", &window);
      ASSERT_NE(frame, nullptr);
      ASSERT_TRUE(testing::pump_until([&] { return !dialog.document().loading(); }));
      dialog.preset(fixture::stairs, {{"facing", "north"}, {"half", "top"}});
      dialog.add_row_key();
      dialog.add_row_key();
      auto choose = [&](std::size_t row, const std::string& id) {
        // Rows are read afresh on each call, and the position found in the target list is the
        // index passed on: an id at the fourth place gives 3.
        const auto& targets = dialog.rows()[row].targets;
        dialog.choose_target(dialog.rows()[row].id, static_cast<std::size_t>(
                                                        std::ranges::find(targets, id, &BlockChoice::id) - targets.begin()));
      };
      choose(0, "minecraft:stone");
      choose(1, "minecraft:wheat");
      dialog.toggle_any(dialog.rows()[2].id);
      // The condition is never true, so this simply runs events for 300 ms; the third row still
      // awaits its chosen target in this picture.
      testing::pump_until([] { return false; }, std::chrono::milliseconds(300));
      shoot_replace(window, out / ("replace-unready" + suffix));
      choose(2, "minecraft:note_block");
      ASSERT_TRUE(testing::pump_until([&] { return dialog.ready(); }));
      shoot_replace(window, out / ("replace" + suffix));

      QMenu menu;
      kit::fill_menu(menu, dialog.scheme_entries());
      menu.adjustSize();
      shoot_replace(menu, out / ("replace-menu" + suffix));

      dialog.set_name_text("Castle <i>walls</i>");
      dialog.set_naming_open(true);
      QCoreApplication::processEvents();
      auto* popover = frame->findChild<kit::Popover*>("studio-replace-scheme-popover");
      ASSERT_NE(popover, nullptr);
      shoot_replace(*popover, out / ("replace-popover" + suffix));
      dialog.set_naming_open(false);
      dialog.save_scheme();
      // Saving again under the same name replaces the stored rows, so the last picture covers an
      // overwrite and not a second scheme.
      dialog.set_name_text("Castle <i>walls</i>");
      dialog.save_scheme();
      shoot_replace(window, out / ("replace-saved" + suffix));
    }
    kit::use_context(nullptr);
  }
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
}

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs::replace
