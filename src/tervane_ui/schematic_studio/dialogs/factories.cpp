/*
 * Binds one window into a set of closures, one for each kind of form, that the studio calls later.
 * Each closure holds the window through a QPointer, so a call after the window is destroyed opens
 * nothing and returns an already expired handle. Closing remembers nothing about what was opened:
 * it asks the window's overlay root which dialog is showing at that moment.
 */
#include "tervane_ui/schematic_studio/dialogs/factories.hpp"

#include <QPointer>
#include <utility>

#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/schematic_studio/dialogs/convert.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"
#include "tervane_ui/schematic_studio/dialogs/metadata.hpp"
#include "tervane_ui/schematic_studio/dialogs/pack_path.hpp"
#include "tervane_ui/schematic_studio/export.hpp"

namespace tervane_ui::schematic_studio::dialogs {

StudioDialogs studio_dialogs(QWidget* window) {
  QPointer<QWidget> at(window);
  StudioDialogs out;
  out.convert = [at](ConvertSetup setup) -> std::weak_ptr<ConvertPort> {
    return at ? convert::show(at.data(), std::move(setup)) : std::weak_ptr<ConvertPort>{};
  };
  out.metadata = [at](MetadataSetup setup) -> std::weak_ptr<void> {
    return at ? metadata::show(at.data(), std::move(setup)) : std::weak_ptr<void>{};
  };
  out.pack_path = [at](PackPathSetup setup) -> std::weak_ptr<void> {
    return at ? pack_path::show(at.data(), std::move(setup)) : std::weak_ptr<void>{};
  };
  out.png_export = [at](ExportSetup setup) -> std::weak_ptr<void> {
    return at ? png_export::show(at.data(), std::move(setup)) : std::weak_ptr<void>{};
  };
  // Only a form dialog of the studio's: an alert or another page's dialog stays.
  out.close = [at] {
    if (!at) return;
    kit::OverlayRoot* root = kit::OverlayRoot::of(at.data());
    if (root == nullptr) return;
    // The cast gives null for an empty layer as well as for another kind of dialog. It calls
    // close() rather than dismiss(), so the frame's busy check is not consulted.
    if (auto* frame = dynamic_cast<form::FormFrame*>(root->dialog())) frame->close();
  };
  return out;
}

}  // namespace tervane_ui::schematic_studio::dialogs
