/*
 * Builds the panel around a form's view and carries one submission from the commit key to its
 * outcome. A click goes through `detail::submit`, which checks readiness, sets `busy` and calls
 * `commit`; `Sending::finish` later clears `busy` and deals with the toasts and the closing.
 * `Frame::refresh` reads the form afresh and reapplies the footer keys, so a change of state needs
 * a `redraw` to show there. A redraw finds its frame by climbing the view's parents.
 */
#include "tervane_ui/game_settings/form.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::game_settings::form {
namespace {

// Null for a view that is not framed yet, as when a dialog redraws in its own constructor. `Frame`
// has no Q_OBJECT, so the test is a dynamic_cast.
Frame* frame_of(QWidget* view) {
  for (QWidget* up = view; up != nullptr; up = up->parentWidget()) {
    if (auto* frame = dynamic_cast<Frame*>(up)) return frame;
  }
  return nullptr;
}

void close_dialog_of(QWidget* window) {
  if (auto* root = kit::OverlayRoot::of(window)) root->close_dialog();
}

}  // namespace

void Sending::finish(const Outcome& outcome, QWidget* window) {
  busy = false;
  if (!outcome.ok) {
    toasts.push_back(toast::Toast::error(outcome.text));
    return;
  }
  if (!outcome.text.empty()) toasts.push_back(toast::Toast::success(outcome.text).sticky());
  toast::flush(toasts, window);
  // Closing comes last: the dialog holds this object, so no member is touched after it.
  if (window != nullptr && toast::has_root(window)) close_dialog_of(window);
}

Frame::Frame(QWidget* view, Form& form, std::string_view title, int width) : view_(view), form_(&form) {
  setObjectName(QStringLiteral("form-dialog"));
  setFixedWidth(width);
  kit::Body b = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(qs(title));
  heading->setObjectName(QStringLiteral("form-title"));
  heading->setWordWrap(true);
  heading->setFont(kit::ui_font(kit::rem(1.0f), 600));
  QPalette palette = heading->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(b.ink));
  heading->setPalette(palette);
  column->addWidget(heading);
  column->addWidget(view, 1);

  footer_ = new QHBoxLayout;
  footer_->setContentsMargins(0, 0, 0, 0);
  // The keys carry their own margins, so two of them are taken off the gap: for a half rem of 8
  // pixels and margins of 3, the layout adds 2.
  footer_->setSpacing(std::max(0, static_cast<int>(kit::rem(0.5f)) - 2 * key::KeyButton::margins.left()));
  footer_->addStretch(1);
  cancel_ = new key::KeyButton;
  commit_ = new key::KeyButton;
  footer_->addWidget(cancel_);
  footer_->addWidget(commit_);
  column->addLayout(footer_);
  refresh();
}

void Frame::refresh() {
  // `form_` is a plain pointer to the same object as the view when opened through the template, so
  // this check also covers each use of `form_` below.
  if (!view_) return;
  toast::flush(form_->sending().toasts, window());
  const bool busy = form_->sending().busy;
  const bool ready = form_->ready();

  std::optional<key::KeySpec> aside = form_->aside();
  if (aside && aside_ == nullptr) {
    aside_ = new key::KeyButton;
    footer_->insertWidget(0, aside_);
  } else if (!aside && aside_ != nullptr) {
    delete aside_;
    aside_ = nullptr;
  }
  if (aside) aside_->apply(std::move(*aside));

  QPointer<QWidget> weak_view(view_);
  Form* form = form_;
  commit_->apply(key::KeySpec("form-commit")
                     .label(form_->commit_label())
                     .kind(key::KeyFace::Orange)
                     .disabled(!ready && !busy)
                     .busy(busy)
                     .on_click([weak_view, form] {
                       if (weak_view) detail::submit(weak_view, *form, weak_view->window());
                     }));
  QPointer<Frame> weak(this);
  cancel_->apply(key::KeySpec("form-cancel")
                     .label(i18n::text("common-cancel"))
                     .kind(key::KeyFace::White)
                     .disabled(busy)
                     .on_click([weak] {
                       if (weak) close_dialog_of(weak->window());
                     }));
  // The body may have grown with its state: its size is measured afresh, not from the caches.
  if (QLayout* inner = view_->layout()) inner->invalidate();
  view_->updateGeometry();
  layout()->invalidate();
  refit();
}

// A body that grew or shrank with its state gets room for it: the root has no layout to ask.
void Frame::refit() {
  // The refresh in the constructor runs before the root knows the frame, so it refits nothing.
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) root->refit();
}

bool Frame::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest) refit();
  return handled;
}

QSize Frame::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  if (layout() != nullptr && layout()->hasHeightForWidth()) {
    hint.setHeight(std::max(hint.height(), layout()->heightForWidth(width())));
  }
  return hint;
}

void Frame::paintEvent(QPaintEvent*) {
  kit::Body b = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kit::qcolor(b.hairline), 1));
  const auto& surface = kit::context().component.colors.panel_surface;
  p.setBrush(kit::qcolor(surface.a > 0 ? surface : theme::spec::over(b.panel, kit::Body::of(b.tone).page)));
  // Half a pixel in on each side keeps the 1-pixel stroke inside the widget: at width 440 the path
  // runs from 0.5 to 439.5.
  p.drawPath(kit::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
}

namespace detail {

void open(QWidget* view, Form& form, std::string_view title, QWidget* window, int width) {
  kit::OverlayRoot* root = window != nullptr ? kit::OverlayRoot::of(window) : nullptr;
  auto* frame = new Frame(view, form, title, width);
  // The frame is built first because it has adopted the view by now: deleting it deletes the
  // dialog too, and the caller's plain pointer is dead.
  if (root == nullptr) {
    delete frame;
    return;
  }
  root->open_dialog(frame);
}

void submit(QWidget* view, Form& form, QWidget* window) {
  if (!form.ready()) return;
  if (form.sending().busy) return;
  // Set before `commit`, since the opener may finish inside that call: its `finish` then clears
  // the flag for good, and the dialog may be gone afterwards, which `alive` detects.
  form.sending().busy = true;
  QPointer<QWidget> alive(view);
  form.commit(window);
  if (alive) redraw(view);
}

void redraw(QWidget* view) {
  if (Frame* frame = frame_of(view)) frame->refresh();
  view->update();
}

}  // namespace detail

}  // namespace tervane_ui::game_settings::form
