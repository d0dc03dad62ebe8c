/*
 * Photographs four form dialogs over one window, each in an idle, a busy and a refused state. The
 * entry point builds the window with its overlay root, then gives three_states one callback per
 * dialog. That helper finds the opened dialog through the overlay root, drives its submission by
 * hand and closes it before the next one opens. The busy and failed pictures therefore come from
 * direct calls, not from a real write going wrong. A picture that cannot be written turns the
 * result false, but the remaining dialogs are still drawn.
 */
#include "tervane_app/review/testing/studio_dialogs_review.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThreadPool>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>

#include "kelvara/universal_schematic.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/schematic_studio/dialogs/convert.hpp"
#include "tervane_ui/schematic_studio/dialogs/metadata.hpp"
#include "tervane_ui/schematic_studio/dialogs/pack_path.hpp"
#include "tervane_ui/schematic_studio/export.hpp"

namespace tervane_app::review {
namespace {

namespace ss = tervane_ui::schematic_studio;
namespace i18n = tervane_ui::i18n;

// Waits for the global thread pool first, for at most 30 seconds, so work queued there is done
// before the clock starts. The event loop then runs for the given time to deliver posted results,
// timers and paints.
void dialogs_settle(int milliseconds) {
  QThreadPool::globalInstance()->waitForDone(30000);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A castle at 1.20.1 with blocks 1.19.4 lacks, and a few it knows.
ss::Bytes review_castle() {
  kelvara::universal_schematic::UniversalSchematic schematic("Castle");
  // The same number is passed as source_data_version in the convert setup and stands beside 1.20.1
  // in its version list; keep the three in step.
  schematic.metadata.data_version = 3465;
  int x = 0;
  for (const char* block : {"minecraft:cherry_planks", "minecraft:cherry_log", "minecraft:bamboo_mosaic",
                            "minecraft:decorated_pot", "minecraft:stone", "minecraft:oak_planks"}) {
    // `x` runs on from one kind to the next, so six kinds of three blocks make a single row of 18,
    // from x 0 to 17.
    for (int i = 0; i < 3; ++i) schematic.default_region.set_block(x++, 0, 0, kelvara::block_state::BlockState(block));
  }
  return tervane_schematic::document::to_litematic_bytes(schematic).value();
}

bool dialogs_save(QWidget& window, const std::filesystem::path& file) {
  if (!window.grab().save(QString::fromStdString(file.string()))) {
    std::fprintf(stderr, "could not write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

// Shows the three states of the dialog `open` makes, one picture each.
bool three_states(QWidget& window, const std::filesystem::path& out, const std::string& stem,
                  const std::function<void()>& open, std::string failure, std::optional<std::string> detail) {
  open();
  dialogs_settle(300);
  // `open` returns nothing, so the dialog is looked up here. The cast gives null when no form
  // frame is showing, for instance after a callback returned early, and then no picture is
  // written.
  auto* frame = dynamic_cast<ss::dialogs::form::FormFrame*>(tervane_ui::kit::OverlayRoot::of(&window)->dialog());
  if (frame == nullptr) return false;
  auto submission = frame->dialog()->submission();
  bool ok = dialogs_save(window, out / (stem + "-idle.png"));
  // Started by hand, so the busy state lasts until `refuse` below and the picture does not race a
  // real operation.
  submission->start();
  dialogs_settle(200);
  ok &= dialogs_save(window, out / (stem + "-busy.png"));
  submission->refuse(std::move(failure), std::move(detail));
  dialogs_settle(200);
  ok &= dialogs_save(window, out / (stem + "-failed.png"));
  frame->close();
  dialogs_settle(100);
  return ok;
}

}  // namespace

bool write_studio_dialogs(const std::filesystem::path& out, const std::string& tone) {
  QWidget window;
  window.resize(1280, 800);
  window.setAutoFillBackground(true);
  // The window is the parent and deletes the overlay root; three_states finds it again from the
  // window.
  new tervane_ui::kit::OverlayRoot(&window);
  window.show();
  dialogs_settle(100);
  bool ok = true;

  ok &= three_states(
      window, out, tone + "-dialog-convert",
      [&] {
        ss::ConvertSetup setup;
        setup.opened = ss::Opened{"builds/castle.litematic", {}, std::make_shared<const ss::Bytes>(review_castle())};
        setup.source_data_version = 3465;
        auto port = ss::dialogs::convert::show(&window, std::move(setup));
        auto dialog = std::dynamic_pointer_cast<ss::dialogs::convert::ConvertDialog>(port.lock());
        if (!dialog) return;
        // The list is set before 1.19.4 is chosen from it. That entry's 3337 is below the source's
        // 3465, so this converts to an older game.
        dialog->set_versions(ss::Loaded<ss::VersionList>{
            ss::VersionList{{"1.21.4", 4189}, {"1.20.1", 3465}, {"1.19.4", 3337}, {"1.18.2", 2975}}});
        dialog->choose("1.19.4");
        auto target = std::make_shared<tervane_block_assets::BlockCatalog>();
        // Of the castle's six kinds the target has just stone and oak planks. The other four,
        // three blocks each, are missing, which gives the loss report 12 of 18 blocks to speak of.
        for (const char* block : {"minecraft:stone", "minecraft:oak_planks", "minecraft:oak_log", "minecraft:bamboo"}) {
          target->add_variant(block, "");
        }
        dialog->convert("1.19.4", 3337, ss::CatalogPair{target, nullptr}, std::nullopt);
      },
      i18n::said("studio-write-failed"), std::string("No space left on device"));

  ok &= three_states(
      window, out, tone + "-dialog-metadata",
      [&] {
        ss::MetadataSetup setup;
        setup.opened = ss::Opened{"builds/castle.litematic", {}, nullptr};
        setup.name = "Castle";
        setup.author = "Ana";
        setup.description = "A keep with four towers and a moat.\nBuilt for the spring server.";
        setup.submission = std::make_shared<ss::Submission>();
        ss::dialogs::metadata::show(&window, std::move(setup));
      },
      i18n::said("studio-write-conflict"), std::nullopt);

  ok &= three_states(
      window, out, tone + "-dialog-pack-path",
      [&] {
        ss::PackPathSetup setup;
        setup.submission = std::make_shared<ss::Submission>();
        ss::dialogs::pack_path::show(&window, std::move(setup));
        auto* root = tervane_ui::kit::OverlayRoot::of(&window);
        if (auto* input = root->dialog()->findChild<QLineEdit*>("studio-sources-path-input")) {
          input->setText(R"(/home/ana/Packs/Faithful 32x.zip)");
          // setText does not send textEdited, which Qt keeps for edits made by the user, so the
          // signal is emitted here for code that listens to typing.
          emit input->textEdited(input->text());
        }
      },
      i18n::said("studio-sources-path-failed"), std::string("not a resource pack: no pack.mcmeta"));

  ok &= three_states(
      window, out, tone + "-dialog-png",
      [&] {
        ss::ExportSetup setup;
        setup.file = "builds/castle.litematic";
        // There is no viewer in this run, so the getter answers null.
        setup.viewer = [] { return static_cast<ss::Viewer*>(nullptr); };
        ss::png_export::show(&window, std::move(setup));
      },
      i18n::said("studio-png-failed"), std::string("frame size does not match its pixels"));
  return ok;
}

}  // namespace tervane_app::review
