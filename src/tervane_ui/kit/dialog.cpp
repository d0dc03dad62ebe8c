/*
 * Builds the dialog panel from nested layouts and, on top of it, the confirm-or-cancel alert.
 * open_alert() looks up the window's overlay root, fills a panel and hands it to that root. A
 * press on either key goes back through close_dialog_of(), which finds the root again from the
 * panel's window, and then runs the caller's handler. The handlers are copied out of the spec, so
 * the caller's AlertSpec need not outlive the call.
 */
#include "tervane_ui/kit/dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

}  // namespace

DialogPanel::DialogPanel(std::string_view id, std::string_view title, int width, QWidget* parent) : QWidget(parent) {
  setObjectName(qs(id));
  setFixedWidth(width);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 18, 20, 16);
  outer->setSpacing(14);
  head_ = new QHBoxLayout;
  head_->setContentsMargins(0, 0, 0, 0);
  title_ = new QLabel(qs(title));
  title_->setObjectName(QStringLiteral("dialog-title"));
  title_->setWordWrap(true);
  // Plain text shows markup characters in a title as they are; QLabel would otherwise guess
  // whether to render them.
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(ui_font(rem(1.0f), 600));
  title_->setStyleSheet(colour_rule(body().ink));
  head_->addWidget(title_, 1);
  // The title has had no parent until now; attaching its layout to the panel's makes it a child of
  // the panel.
  outer->addLayout(head_);
  column_ = new QVBoxLayout;
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  outer->addLayout(column_);
  footer_ = new QHBoxLayout;
  footer_->setContentsMargins(0, 4, 0, 0);
  // The keys' own margins hold room for their shadows; the gap between the caps is 0.5 rem.
  footer_->setSpacing(static_cast<int>(rem(0.5f)) - 2 * controls::Control::margins.left());
  // The stretch comes first, so keys added later line up after it at the right edge.
  footer_->addStretch(1);
  outer->addLayout(footer_);
}

key::KeyButton* DialogPanel::add_close(std::string id, std::function<void()> on_click) {
  auto* close = new key::KeyButton(key::KeySpec(std::move(id))
                                       .icon(assets::UiIcon::X)
                                       .kind(key::KeyFace::Bare)
                                       .size(key::KeySize::Small)
                                       .tooltip(i18n::text("common-close"))
                                       .on_click(std::move(on_click)));
  // Aligned to the top, the X stays beside the first line when a long title wraps.
  head_->addWidget(close, 0, Qt::AlignTop);
  return close;
}

void DialogPanel::paintEvent(QPaintEvent*) {
  Body b = body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(qcolor(b.hairline), 1));
  // A panel surface with alpha 0 counts as not set; the tone's own panel colour is then laid over
  // its page colour.
  p.setBrush(qcolor(context().component.colors.panel_surface.a > 0 ? context().component.colors.panel_surface
                                                                   : theme::spec::over(b.panel, Body::of(b.tone).page)));
  // A 1 px pen is centred on its path, so the half-pixel inset puts the border on whole pixels
  // inside the widget.
  p.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
}

void close_dialog_of(QWidget* panel) {
  // Callers pass a QPointer's content, which is null once the panel has been deleted.
  if (panel == nullptr) return;
  OverlayRoot* root = OverlayRoot::of(panel->window());
  if (root != nullptr) root->close_dialog(panel);
}

bool open_alert(QWidget* window, const AlertSpec& spec) {
  OverlayRoot* root = OverlayRoot::of(window);
  // Leaving before anything is created means there is no panel to free, and neither handler will
  // run.
  if (root == nullptr) return false;
  auto* panel = new DialogPanel(spec.id, spec.title, 420);
  auto* text = new QLabel(qs(spec.body));
  text->setObjectName(QStringLiteral("alert-body"));
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setFont(ui_font(rem(0.875f)));
  text->setStyleSheet(colour_rule(body().muted));
  panel->column()->addWidget(text);
  // The keys' handlers hold the panel weakly, since it can be deleted while they still exist.
  QPointer<QWidget> weak(panel);
  auto cancelled = std::make_shared<std::function<void()>>(spec.cancelled);
  panel->footer()->addWidget(new key::KeyButton(key::KeySpec("alert-cancel")
                                                    .label(i18n::text("common-cancel"))
                                                    .kind(key::KeyFace::White)
                                                    .on_click([weak, cancelled] {
                                                      // The handler is copied to the stack before closing,
                                                      // so it does not depend on the key or its lambda
                                                      // surviving the close.
                                                      auto run = *cancelled;
                                                      close_dialog_of(weak.data());
                                                      // `cancelled` is empty by default, and calling an
                                                      // empty std::function throws.
                                                      if (run) run();
                                                    })));
  auto confirmed = std::make_shared<std::function<void()>>(spec.confirmed);
  panel->footer()->addWidget(new key::KeyButton(key::KeySpec("alert-confirm")
                                                    .label(spec.confirm)
                                                    .kind(spec.face)
                                                    .on_click([weak, confirmed] {
                                                      // With the panel already gone, the press is dropped
                                                      // and `confirmed` does not run.
                                                      if (!weak) return;
                                                      // Closing deletes the panel later; the
                                                      // handler is kept apart from it.
                                                      auto run = *confirmed;
                                                      close_dialog_of(weak.data());
                                                      // Running after the close lets the handler open
                                                      // another dialog without this alert's close request
                                                      // following it.
                                                      if (run) run();
                                                    })));
  // The panel was made without a parent and passes to the overlay root here, in either branch.
  if (spec.over_dialog) {
    root->stack_dialog(panel);
  } else {
    root->open_dialog(panel);
  }
  return true;
}

}  // namespace tervane_ui::kit
