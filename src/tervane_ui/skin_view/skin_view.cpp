/*
 * Shows the viewer's state and hands input back to it. The outer widget builds its children once;
 * each change signal makes it refresh the notices and the stage, which repaints from the viewer's
 * current picture. Pointer, wheel and key events go the other way, from the stage into the viewer.
 * Resizing has its own path: the window's height sets the stage's height, and the stage reports
 * its new size and pixel ratio to the viewer, which requests a matching frame when needed.
 */
#include "tervane_ui/skin_view/skin_view.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <string>
#include <string_view>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::skin_view {
namespace {

// Corner radius 0.375 rem, the pinned controls 0.5 rem inside the corners.
float radius() { return kit::rem(0.375f); }
int inset() { return static_cast<int>(kit::rem(0.5f)); }

// The names are the ones after_key knows. An empty name marks a key the stage leaves alone.
std::string_view key_name(int key) {
  switch (key) {
    case Qt::Key_Plus: return "+";
    case Qt::Key_Equal: return "=";
    case Qt::Key_Minus: return "-";
    case Qt::Key_Up: return "up";
    case Qt::Key_Down: return "down";
    case Qt::Key_Left: return "left";
    case Qt::Key_Right: return "right";
    case Qt::Key_R: return "r";
    default: return {};
  }
}

QLabel* small_text(std::string_view text, kit::Color colour) {
  QLabel* label = kit::text_label(text, kit::ui_font(kit::rem(0.8125f)), colour);
  label->setWordWrap(true);
  return label;
}

// The stage: paints the frame (or the loading line) and hands pointer and keys to the viewer.
class Stage final : public QWidget {
 public:
  explicit Stage(SkinViewer& viewer) : viewer_(&viewer) {
    setObjectName(QStringLiteral("skin-view"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(qs(i18n::text("skin-view-aria")));
    setMinimumWidth(1);

    failure_ = new QWidget(this);
    auto* failure_column = new QVBoxLayout(failure_);
    failure_column->setContentsMargins(0, 0, 0, 0);
    failure_column->setSpacing(6);
    failure_text_ = small_text({}, kit::body().display_ink);
    failure_text_->setAlignment(Qt::AlignCenter);
    failure_column->addWidget(failure_text_);
    technical_ = new key::KeyButton;
    failure_column->addWidget(technical_, 0, Qt::AlignCenter);

    chip_ = new kit::Chip(std::string(i18n::text("skin-view-trial")), std::nullopt);
    chip_->setParent(this);
    chip_->setObjectName(QStringLiteral("skin-view-trial"));
    elytra_ = new key::KeyButton(this);
    elytra_->setObjectName(QStringLiteral("skin-view-elytra"));
  }

  void refresh() {
    if (!viewer_) return;
    const SkinViewer& viewer = *viewer_;
    const auto* failed = std::get_if<live::AccountFailure>(&viewer.state());
    // This is the same test paintEvent uses for drawing the frame, and the two must agree, or the
    // failure text would lie over a picture. A trial counts even when the account failed to load,
    // so its frame hides the failure once a picture exists.
    const bool showing = viewer.picture() && (viewer.trying() || std::holds_alternative<Ready>(viewer.state()));
    failure_->setVisible(!showing && failed != nullptr);
    if (failed != nullptr) {
      failure_text_->setText(qs(failed->message));
      technical_->apply(kit::technical("skin-view-technical", failed->technical, this));
    }
    chip_->setVisible(viewer.trying());
    const Look* look = viewer.shown();
    const bool cape = look != nullptr && look->cape != nullptr;
    elytra_->setVisible(cape);
    if (cape) {
      // The handler holds a guarded pointer, since a click may come after the viewer is gone, and
      // the setting this key was drawn with, which toggle_elytra turns round.
      QPointer<SkinViewer> weak(viewer_);
      const bool drawn_with = viewer.elytra();
      elytra_->apply(key::KeySpec("skin-view-elytra")
                         .label(i18n::text("skin-view-elytra"))
                         .size(key::KeySize::Mini)
                         .selected(drawn_with)
                         .on_click([weak, drawn_with] {
                           if (weak) weak->toggle_elytra(drawn_with);
                         }));
    }
    place();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const kit::Body body = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(kit::qcolor(body.display));
    p.drawPath(kit::rounded(box, radius()));
    if (!viewer_) return;
    const SkinViewer& viewer = *viewer_;
    const bool ready = std::holds_alternative<Ready>(viewer.state());
    if (viewer.picture() && (viewer.trying() || ready)) {
      // Drawn at its own device pixels: the frame was made for exactly this size.
      QImage frame = *viewer.picture();
      // The frame is a copy, so the viewer's image keeps its own ratio. At a ratio of 2, a 600 by
      // 640 frame covers a stage of 300 by 320 logical pixels.
      frame.setDevicePixelRatio(devicePixelRatioF());
      p.setClipPath(kit::rounded(box, radius()));
      p.drawImage(QPointF(0, 0), frame);
      p.setClipping(false);
    } else if (!std::holds_alternative<live::AccountFailure>(viewer.state())) {
      p.setPen(kit::qcolor(body.display_dim));
      p.setFont(kit::ui_font(kit::rem(0.875f)));
      p.drawText(box, Qt::AlignCenter, qs(i18n::text("skin-view-loading")));
    }
    if (hasFocus()) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kit::qcolor(body.orange), 1));
      // Half a pixel inwards puts the one-pixel line wholly inside the widget; on the edge itself
      // half of it would be cut off.
      p.drawPath(kit::rounded(box.adjusted(0.5, 0.5, -0.5, -0.5), radius()));
    }
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
    if (viewer_) viewer_->stage_resized(width(), height(), devicePixelRatioF());
  }

  void mousePressEvent(QMouseEvent* event) override { pressed(event, false); }
  // Qt sends the second press of a double click as this event instead of a press, so it must also
  // start a drag.
  void mouseDoubleClickEvent(QMouseEvent* event) override { pressed(event, true); }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (viewer_) viewer_->move(event->position(), (event->buttons() & Qt::LeftButton) != 0);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && viewer_) viewer_->release();
    event->accept();
  }

  void wheelEvent(QWheelEvent* event) override {
    // Touchpads may give pixels directly. Otherwise a wheel notch is an angle delta of 120: 120 /
    // 120 × 24 = 24 pixels, which scroll_amount makes 0.24, a zoom by e^0.24, about 1.27.
    const float pixels = !event->pixelDelta().isNull()
                             ? static_cast<float>(event->pixelDelta().y())
                             : static_cast<float>(event->angleDelta().y()) / 120.0f * pixels_per_line;
    if (viewer_) viewer_->scroll(pixels);
    event->accept();
  }

  void keyPressEvent(QKeyEvent* event) override {
    const std::string_view name = key_name(event->key());
    if (!name.empty() && viewer_ && viewer_->key(name)) {
      event->accept();
      return;
    }
    // Keys the viewer does not handle go to the base class, which ignores them so that the parent
    // widget can have them.
    QWidget::keyPressEvent(event);
  }

  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }

 private:
  void pressed(QMouseEvent* event, bool twice) {
    if (event->button() != Qt::LeftButton) {
      QWidget::mousePressEvent(event);
      return;
    }
    setFocus(Qt::MouseFocusReason);
    if (viewer_) viewer_->press(event->position(), twice);
    event->accept();
  }

  void place() {
    const int margin = inset();
    // The width is set before adjustSize because the height of wrapped text depends on it. The
    // lower bound of 1 covers a stage narrower than the margins.
    failure_->setFixedWidth(std::max(1, width() - 4 * margin));
    failure_->adjustSize();
    failure_->move((width() - failure_->width()) / 2, (height() - failure_->height()) / 2);
    chip_->adjustSize();
    chip_->move(margin, margin);
    elytra_->adjustSize();
    elytra_->move(width() - margin - elytra_->width(), height() - margin - elytra_->height());
  }

  QPointer<SkinViewer> viewer_;
  QWidget* failure_ = nullptr;
  QLabel* failure_text_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  kit::Chip* chip_ = nullptr;
  key::KeyButton* elytra_ = nullptr;
};

}  // namespace

SkinView::SkinView(SkinViewer& viewer, QWidget* parent) : QWidget(parent), viewer_(&viewer) {
  setObjectName(QStringLiteral("skin-view-column"));
  const kit::Body body = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  stage_ = new Stage(viewer);
  // stage_height(0) is the least height, 200; refresh at the end of the constructor sets the real
  // one.
  stage_->setFixedHeight(stage_height(0));
  column->addWidget(stage_);

  stale_ = new QWidget;
  auto* stale_row = new QHBoxLayout(stale_);
  stale_row->setContentsMargins(0, 0, 0, 0);
  stale_text_ = small_text({}, body.danger_text);
  stale_row->addWidget(stale_text_, 1);
  stale_technical_ = new key::KeyButton;
  stale_row->addWidget(stale_technical_, 0, Qt::AlignTop);
  column->addWidget(stale_);

  missing_ = small_text(i18n::text("skin-view-default-missing"), body.muted);
  column->addWidget(missing_);
  column->addWidget(small_text(i18n::text("skin-view-hint"), body.muted));

  QPointer<SkinView> self(this);
  connect(&viewer, &SkinViewer::changed, this, [self] {
    if (self) self->refresh();
  });
  refresh();
}

void SkinView::refresh() {
  follow_window();
  if (!viewer_) return;
  // stage_ is a plain QWidget in the header because Stage is local to this file; the constructor
  // stores nothing else in it, so the cast holds.
  static_cast<Stage*>(stage_)->refresh();
  const auto& stale = viewer_->stale();
  stale_->setVisible(stale.has_value());
  if (stale) {
    stale_text_->setText(qs(stale->message));
    stale_technical_->apply(kit::technical("skin-view-stale-technical", stale->technical, this));
  }
  const Look* look = viewer_->shown();
  // Without a look, while loading or after a failure, the note stays hidden; it needs a look whose
  // skin texture is null.
  missing_->setVisible(look != nullptr && look->skin == nullptr);
}

void SkinView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  follow_window();
}

// Runs on refresh, on show and on each resize of the window, because the widget may be put into
// another window after it was built. The event filter moves along to the new window.
void SkinView::follow_window() {
  QWidget* window = this->window();
  if (window != window_) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window != this) window->installEventFilter(this);
  }
  // A widget that is its own window counts as content height 0 and gets a 200-pixel stage;
  // following its own height would make that height depend on itself. In a window 800 high the
  // stage gets 320.
  const int content = window == this ? 0 : window->height();
  stage_->setFixedHeight(stage_height(content));
}

bool SkinView::eventFilter(QObject* watched, QEvent* event) {
  // The resize event is only watched: the base class result lets it go on to the window.
  if (watched == window_ && event->type() == QEvent::Resize) follow_window();
  return QWidget::eventFilter(watched, event);
}

}  // namespace tervane_ui::skin_view
