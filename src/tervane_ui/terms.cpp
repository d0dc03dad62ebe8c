/*
 * Builds the disclaimer as a modal panel: a column of marked Markdown points on top and a row of
 * keys in the footer. Whether `show` receives answers decides the form, and with it how the panel
 * may be left and which keys it gets. The answer keys and the done key share one click handler,
 * which runs an optional answer and then closes the panel. The panel is filled first and opened
 * last.
 */
#include "tervane_ui/terms.hpp"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "tervane_core/endpoints.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/modal_panel.hpp"

namespace tervane_ui::terms {
namespace {

// Runs the answer, then closes the panel; the answer is held apart from the panel it closes.
std::function<void()> answer_then_close(QPointer<kit::ModalPanel> panel, std::function<void()> answer) {
  // Copies of the returned handler share this one stored answer.
  auto held = std::make_shared<std::function<void()>>(std::move(answer));
  return [panel, held] {
    if (!panel) return;
    // The call runs a copy on the stack, so the callable stays alive until it returns, whatever
    // happens to `held` meanwhile.
    auto run = *held;
    // An empty answer is allowed, as the read-only form passes none; calling an empty
    // std::function would throw.
    if (run) run();
    // Checked again because the answer itself may have destroyed the panel, which turns the
    // QPointer null.
    if (panel) panel->close();
  };
}

}  // namespace

std::string eula_address(std::string_view site) { return tervane_core::join_origin(site, "/eula"); }

// The index counts from zero, so the five points are named "terms-point-0" to "terms-point-4".
QWidget* item(std::size_t index, std::string_view text, const kit::Body& colors) {
  return kit::marked_point(kit::markdown("terms-point-" + std::to_string(index), text, colors), colors);
}

QWidget* show(std::optional<Answers> answers, QWidget* window, std::string_view site) {
  if (window == nullptr) return nullptr;
  const kit::Body colors = kit::body();
  // An `Answers` whose functions are empty still gives the first-run form; its keys then just
  // close the panel.
  const bool first_run = answers.has_value();
  auto* panel = new kit::ModalPanel("terms-dialog", i18n::text("terms-title"), width_px,
                                    first_run ? kit::ModalPanel::Leave::OnlyByKeys : kit::ModalPanel::Leave::Dismissible);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  for (std::size_t i = 0; i < point_ids.size(); ++i) column->addWidget(item(i, i18n::text(point_ids[i]), colors));
  if (first_run) column->addWidget(kit::plain_text("terms-agree-note", i18n::text("terms-agree-note"), colors));
  panel->column()->addWidget(content);

  // An owned string, since the click comes after `show` has returned and the text behind `site`
  // may be gone by then.
  const std::string eula = eula_address(site);
  // Position 0 puts this key ahead of what the footer already holds; the keys below are appended
  // after it.
  panel->footer()->insertWidget(0, new key::KeyButton(key::KeySpec("terms-eula")
                                                          .label(i18n::text("terms-eula"))
                                                          .kind(key::KeyFace::White)
                                                          .on_click([eula] { kit::open_address(eula); })));
  QPointer<kit::ModalPanel> weak(panel);
  if (first_run) {
    panel->footer()->addWidget(new key::KeyButton(key::KeySpec("terms-quit")
                                                      .label(i18n::text("terms-quit"))
                                                      .kind(key::KeyFace::White)
                                                      .on_click(answer_then_close(weak, std::move(answers->quit)))));
    panel->footer()->addWidget(new key::KeyButton(key::KeySpec("terms-agree")
                                                      .label(i18n::text("terms-agree"))
                                                      .kind(key::KeyFace::Orange)
                                                      .on_click(answer_then_close(weak, std::move(answers->agree)))));
  } else {
    // The label is the `release-notes-done` text, so a change to that text shows here too.
    panel->footer()->addWidget(new key::KeyButton(key::KeySpec("terms-done")
                                                      .label(i18n::text("release-notes-done"))
                                                      .kind(key::KeyFace::Orange)
                                                      .on_click(answer_then_close(weak, nullptr))));
  }
  if (!panel->open_in(window)) return nullptr;
  return panel;
}

}  // namespace tervane_ui::terms
