/*
 * Builds a dismissible dialog with a text and two footer buttons and opens it in the given window.
 * Both buttons close the panel; the first also runs the caller's function beforehand. The click
 * handlers hold the panel through a `QPointer`, which turns null once the panel is destroyed.
 */
#include "tervane_ui/photosensitivity.hpp"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/modal_panel.hpp"

namespace tervane_ui::photosensitivity {

QWidget* warn(std::function<void()> dismissed, QWidget* window) {
  if (window == nullptr) return nullptr;
  const kit::Body colors = kit::body();
  auto* panel = new kit::ModalPanel("photosensitivity-dialog", i18n::text("photosensitivity-title"), width_px,
                                    kit::ModalPanel::Leave::Dismissible);
  panel->column()->addWidget(kit::plain_text("photosensitivity-body", i18n::text("photosensitivity-body"), colors));
  QPointer<kit::ModalPanel> weak(panel);
  auto callback = std::make_shared<std::function<void()>>(std::move(dismissed));
  panel->footer()->addWidget(new key::KeyButton(key::KeySpec("photosensitivity-forever")
                                                    .label(i18n::text("photosensitivity-dismiss"))
                                                    .kind(key::KeyFace::White)
                                                    .on_click([weak, callback] {
                                                      if (!weak) return;
                                                      // The local copy keeps the function alive even if
                                                      // running it destroys the panel along with this
                                                      // handler.
                                                      auto run = *callback;
                                                      if (run) run();
                                                      // Checked again because `run` may have destroyed the
                                                      // panel.
                                                      if (weak) weak->close();
                                                    })));
  panel->footer()->addWidget(new key::KeyButton(key::KeySpec("photosensitivity-ok")
                                                    .label(i18n::text("photosensitivity-ok"))
                                                    .kind(key::KeyFace::Orange)
                                                    .on_click([weak] {
                                                      if (weak) weak->close();
                                                    })));
  // Null tells the caller that nothing was opened.
  if (!panel->open_in(window)) return nullptr;
  return panel;
}

}  // namespace tervane_ui::photosensitivity
