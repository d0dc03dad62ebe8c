/*
 * Stacks a window's cover, dialogs and notification cards on one child widget laid over the whole
 * window. The open, stack, show and close calls change the lists of what is up and then run
 * `relayout`, which alone decides places, stacking order and mask. The mask limits the root to
 * what it shows, so with just a few cards up, clicks elsewhere reach the window beneath. Panels
 * and cards are held through `QPointer`, since they may be destroyed elsewhere, and closing uses
 * `deleteLater`, so a key can close the widget it sits in.
 */
#include "tervane_ui/kit/overlay.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::kit {
namespace {

constexpr int card_width = 360;
constexpr int pad = 12;
constexpr int stack_gap = 8;
constexpr int edge = 16;

}  // namespace

// A card gets at most one action key: a link wins over technical details when the toast has both.
Notification::Notification(toast::Toast toast, QWidget* parent) : QWidget(parent), toast_(std::move(toast)) {
  using key::KeyFace;
  using key::KeySize;
  using key::KeySpec;
  if (toast_.link_action) {
    std::string address = toast_.link_action->address;
    action_ = new key::KeyButton(
        KeySpec("toast-link").label(toast_.link_action->label).size(KeySize::Small).on_click([address] {
          open_address(address);
        }),
        this);
  } else if (toast_.technical_details) {
    std::string details = *toast_.technical_details;
    action_ = new key::KeyButton(KeySpec("toast-technical")
                                     .label(i18n::text("common-technical-details"))
                                     .size(KeySize::Small)
                                     .on_click([this, details] { toast::technical_dialog(details, window()); }),
                                 this);
  }
  close_ = new key::KeyButton(KeySpec("toast-close")
                                  .icon(assets::UiIcon::X)
                                  .kind(KeyFace::Bare)
                                  .size(KeySize::Mini)
                                  .tooltip(i18n::text("common-close")),
                              this);
  close_->apply(KeySpec(close_->spec()).on_click([this] {
    // The card asks its root to remove it and does not delete itself, so the list is cleaned and
    // the cards below move up.
    if (auto* root = qobject_cast<OverlayRoot*>(parentWidget())) root->close_notification(this);
  }));
  resize(sizeHint());
}

// `show_toast` starts no hiding timer for such a card, so its key stays there to be pressed.
bool Notification::stays() const { return toast_.is_sticky || action_ != nullptr; }

// The 10000 is merely a rectangle tall enough not to limit the wrapped text; the measured height
// is what counts.
int Notification::text_height(int width) const {
  QFontMetrics fm(ui_font(rem(0.875f), 400));
  return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, qs(toast_.message)).height();
}

QSize Notification::sizeHint() const {
  // 360 - 24 - 14 - 28 = 294 px, with 14 for the light before the text and the rest kept free at
  // the right. `paintEvent` works out the same width; if the two differed, the text would wrap
  // otherwise than it was measured.
  int text_width = card_width - 2 * pad - 14 - 28;
  int h = pad + text_height(text_width) + pad;
  if (action_) h += action_->sizeHint().height();
  return {card_width, std::max(h, 48)};
}

void Notification::resizeEvent(QResizeEvent*) {
  QSize close = close_->sizeHint();
  close_->move(width() - close.width() - 4, 4);
  close_->resize(close);
  if (action_) {
    QSize a = action_->sizeHint();
    action_->resize(a);
    // Shifted back by the control's own left margin, so what lies inside that margin starts at 26,
    // the left edge of the text.
    action_->move(pad + 14 - controls::Control::margins.left(), height() - a.height() - 4);
  }
}

void Notification::paintEvent(QPaintEvent*) {
  Body b = body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(qcolor(b.hairline), 1));
  p.setBrush(qcolor(theme::spec::over(b.panel, Body::of(b.tone).page)));
  p.drawPath(rounded(card, 6));
  Color tone = toast_.kind == toast::ToastKind::Error     ? b.danger_text
               : toast_.kind == toast::ToastKind::Success ? b.ok
                                                          : b.muted;
  QRectF light(pad, pad + 6, 6, 6);
  paint_shadows(p, light, 3, std::vector<Shadow>{{tone.with_alpha(tone.a * 0.75f), 0, 0, 6, 1, false}});
  p.setPen(Qt::NoPen);
  p.setBrush(qcolor(tone));
  p.drawEllipse(light);
  p.setPen(qcolor(b.ink));
  p.setFont(ui_font(rem(0.875f), 400));
  int text_width = card_width - 2 * pad - 14 - 28;
  p.drawText(QRect(pad + 14, pad, text_width, text_height(text_width)), Qt::TextWordWrap, qs(toast_.message));
}

// Starts out hidden, since the first `relayout` finds nothing to show. The filter on the window
// keeps the root at the window's size and on top from then on.
OverlayRoot::OverlayRoot(QWidget* window, runtime::Timers* timers)
    : QWidget(window), timers_(timers != nullptr ? timers : &runtime::default_timers()) {
  setObjectName(QStringLiteral("overlay-root"));
  window->installEventFilter(this);
  setGeometry(window->rect());
  raise();
  relayout();
}

// Looks at direct children alone, so a root deeper in the tree is not taken for this window's.
OverlayRoot* OverlayRoot::of(const QWidget* window) {
  if (window == nullptr) return nullptr;
  return window->findChild<OverlayRoot*>(QString(), Qt::FindDirectChildrenOnly);
}

// Takes over the panel in either case: without a root it is deleted here, and the caller must not
// use it after a null result.
OverlayRoot* OverlayRoot::open_on(const QWidget* window, QWidget* panel, Placement placement) {
  OverlayRoot* root = of(window);
  if (root == nullptr) {
    delete panel;
    return nullptr;
  }
  if (placement == Placement::Over) {
    root->stack_dialog(panel);
  } else {
    root->open_dialog(panel);
  }
  return root;
}

void OverlayRoot::show_toast(toast::Toast toast) {
  auto* card = new Notification(std::move(toast), this);
  card->show();
  shown_.emplace_back(card);
  if (!card->stays()) {
    QPointer<Notification> weak(card);
    // The timer can fire after the card was closed by hand or the root is gone, so both are held
    // weakly and checked.
    QPointer<OverlayRoot> self(this);
    timers_->after(auto_hide, [weak, self] {
      if (weak && self) self->close_notification(weak);
    });
  }
  relayout();
}

std::vector<Notification*> OverlayRoot::notifications() const {
  std::vector<Notification*> out;
  for (const auto& card : shown_) {
    if (card) out.push_back(card);
  }
  return out;
}

void OverlayRoot::close_notification(Notification* notification) {
  // Taken off the list before `relayout`, as the card still exists until the event loop deletes it
  // and would otherwise be given a place again.
  std::erase_if(shown_, [notification](const QPointer<Notification>& c) { return !c || c == notification; });
  notification->hide();
  notification->deleteLater();
  relayout();
}

// Replaces everything that is open, the covered dialogs included. `std::exchange` empties the list
// at once, so the coming layout no longer places panels that are waiting for deletion.
void OverlayRoot::open_dialog(QWidget* panel) {
  if (dialog_) dialog_->deleteLater();
  for (auto& covered : std::exchange(covered_, {})) {
    if (covered) covered->deleteLater();
  }
  panel->setParent(this);
  dialog_ = panel;
  // `setParent` hides a widget, so the panel has to be shown again after it moves in.
  panel->show();
  relayout();
  panel->setFocus(Qt::OtherFocusReason);
}

void OverlayRoot::stack_dialog(QWidget* panel) {
  if (dialog_) {
    // A disabled panel takes neither clicks nor keyboard focus, so the covered dialog cannot be
    // worked while another lies over it. `close_dialog` enables it again.
    dialog_->setEnabled(false);
    covered_.emplace_back(dialog_);
  }
  panel->setParent(this);
  dialog_ = panel;
  panel->show();
  relayout();
  panel->setFocus(Qt::OtherFocusReason);
}

std::vector<QWidget*> OverlayRoot::covered_dialogs() const {
  std::vector<QWidget*> out;
  for (const auto& covered : covered_) {
    if (covered) out.push_back(covered.data());
  }
  return out;
}

// Closes the front dialog and brings back the nearest covered one that still exists. With A and a
// destroyed panel covered, the loop pops the empty pointer and then makes A the front dialog.
void OverlayRoot::close_dialog() {
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
  // Cleared by hand because the panel outlives `deleteLater` for a while, and the loop below runs
  // only while no dialog is set.
  dialog_ = nullptr;
  while (!covered_.empty() && !dialog_) {
    dialog_ = covered_.back();
    covered_.pop_back();
  }
  if (dialog_) {
    dialog_->setEnabled(true);
    dialog_->setFocus(Qt::OtherFocusReason);
  }
  relayout();
}

void OverlayRoot::close_dialog(QWidget* panel) {
  if (panel == nullptr) return;
  if (panel == dialog_) {
    close_dialog();
    return;
  }
  // A covered panel leaves the stack without disturbing the front dialog; when the list did not
  // change, the panel is left alone.
  const auto before = covered_.size();
  std::erase_if(covered_, [panel](const QPointer<QWidget>& covered) { return !covered || covered == panel; });
  if (covered_.size() == before) return;
  panel->hide();
  panel->deleteLater();
  relayout();
}

bool OverlayRoot::event(QEvent* event) {
  // A panel whose contents changed asks its parent for room once its own layout has run again;
  // sizing it when it redraws would read hints its child layouts have not worked out yet.
  if (event->type() == QEvent::LayoutRequest) relayout();
  return QWidget::event(event);
}

bool OverlayRoot::eventFilter(QObject* watched, QEvent* event) {
  // A child added to the window would lie above the root, so the root raises itself again, as well
  // as following each resize.
  if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    setGeometry(parentWidget()->rect());
    raise();
    relayout();
  }
  return QWidget::eventFilter(watched, event);
}

void OverlayRoot::set_cover(QWidget* cover) {
  if (cover_ == cover) return;
  if (cover_) delete cover_.data();
  cover_ = cover;
  if (cover != nullptr) {
    cover->setParent(this);
    // Covers the case of a cover destroyed by someone else: the layout runs again and its area
    // leaves the mask, so the window beneath can be reached.
    connect(cover, &QObject::destroyed, this, [this, cover] {
      if (cover_.data() == cover || !cover_) cover_ = nullptr;
      relayout();
    });
    cover->show();
  }
  relayout();
}

namespace {

// A panel's size within `room`. A panel of wrapped texts needs the height of the width it gets
// (a fixed width, mostly), which can be more than its size hint, worked out at another width.
QSize fitted(const QWidget& panel, QSize room) {
  QSize size = panel.sizeHint();
  if (panel.hasHeightForWidth()) {
    const int width = std::clamp(size.width(), panel.minimumWidth(), panel.maximumWidth());
    // A panel fixed at 520 px in a room of 368 is measured at 368, where its text wraps into more
    // lines, and then cut to the room.
    size = QSize(width, std::max(size.height(), panel.heightForWidth(std::min(width, room.width()))));
  }
  return size.boundedTo(room);
}

}  // namespace

// Later `raise` calls win, so the order here is the stacking order from the bottom: cover, covered
// dialogs, veil, front dialog, cards. The mask grows alongside, to the full rectangle for a cover
// or dialog and by each card's own rectangle.
void OverlayRoot::relayout() {
  QRegion mask;
  if (cover_) {
    cover_->setGeometry(rect());
    cover_->raise();
    mask = QRegion(rect());
  }
  if (dialog_) {
    // Leaves at least 16 px on each side of the dialog, as long as its minimum size allows.
    dialog_->resize(fitted(*dialog_, this->size() - QSize(32, 32)));
    QSize size = dialog_->size();  // after the panel's own minimum and maximum sizes
    dialog_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
    mask = QRegion(rect());  // the scrim takes every click while a dialog is open
    dialog_->raise();
  }
  // Must come before the loop below, which uses each covered panel without a null check.
  std::erase_if(covered_, [](const QPointer<QWidget>& covered) { return !covered; });
  if (!covered_.empty() && dialog_) {
    if (veil_ == nullptr) {
      veil_ = new QWidget(this);
      veil_->setObjectName(QStringLiteral("dialog-veil"));
      veil_->setAttribute(Qt::WA_StyledBackground);
    }
    const Color shade =
        context().component.colors.overlay.a > 0 ? context().component.colors.overlay : Color{0, 0, 0, 0.28f};
    // Restyling asks the root for another layout: only a new shade is set.
    const QString rule = QStringLiteral("background: %1").arg(qcolor(shade).name(QColor::HexArgb));
    if (veil_->styleSheet() != rule) veil_->setStyleSheet(rule);
    veil_->setGeometry(rect());
    for (const auto& covered : covered_) {
      covered->resize(fitted(*covered, this->size() - QSize(32, 32)));
      covered->move((width() - covered->width()) / 2, (height() - covered->height()) / 2);
      covered->raise();
    }
    // Above the covered dialogs but beneath the front one, so the veil dims all but the panel in
    // use.
    veil_->raise();
    veil_->show();
    dialog_->raise();
  } else if (veil_ != nullptr) {
    veil_->hide();
  }
  // Cards run down the right edge in the order they were shown: three of 48 px start at 16, 72 and
  // 128.
  int y = edge;
  for (Notification* card : notifications()) {
    QSize size = card->sizeHint();
    card->setGeometry(width() - edge - size.width(), y, size.width(), size.height());
    card->raise();
    mask += card->geometry();
    y += size.height() + stack_gap;
  }
  // Hidden while it shows nothing: an empty mask would mean no mask at all.
  setVisible(!mask.isEmpty());
  if (!mask.isEmpty()) setMask(mask);
  update();
}

// Paints the scrim on the root itself, which puts it behind every child. A theme overlay colour
// with no alpha falls back to black at 28 %, as for the veil.
void OverlayRoot::paintEvent(QPaintEvent*) {
  if (!dialog_) return;
  QPainter p(this);
  p.fillRect(rect(), qcolor(context().component.colors.overlay.a > 0 ? context().component.colors.overlay
                                                                     : Color{0, 0, 0, 0.28f}));
}

}  // namespace tervane_ui::kit
