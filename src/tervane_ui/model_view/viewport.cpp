/*
 * Puts a viewer on screen as a Qt widget: input events are translated into the viewer's own key,
 * press, pointer and wheel values, and the viewer's pictures are painted back. Painting also
 * drives the viewer, since paintEvent passes on style and bounds, starts the load and requests a
 * picture for the current size; the viewer's redraw signal then schedules the next paint. The
 * widget does not own the viewer, and its handlers check viewer_ before using it. Losing
 * activation, or a move or resize of the widget's window, is reported through window_changed().
 */
#include "tervane_ui/model_view/viewport.hpp"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <string>

#include "tervane_pointer/qt_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/model_view/render.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::model_view {

// Gives the name under which the viewer looks up a key, or an empty string when there is none.
// Special keys and letters go by key code, other keys by the text they type, so "[" is found
// wherever the layout puts it, while F1, which types nothing, has no name.
std::string key_name(int key, const QString& text) {
  switch (key) {
    case Qt::Key_Escape:
      return "escape";
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return "enter";
    case Qt::Key_Space:
      return "space";
    case Qt::Key_Left:
      return "left";
    case Qt::Key_Right:
      return "right";
    case Qt::Key_Up:
      return "up";
    case Qt::Key_Down:
      return "down";
    default:
      break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    // The letter as typed, so "R" with Shift stays "R"; a control chord's text is a control code.
    const bool upper = !text.isEmpty() && text.at(0).isUpper();
    // With Ctrl+C the text is the control code 3, which is not upper case, and Key_C lies 2 after
    // Key_A, so the name is "c".
    return std::string(1, static_cast<char>((upper ? 'A' : 'a') + (key - Qt::Key_A)));
  }
  // Only visible ASCII passes: space was named above, and control codes, DEL and letters such as é
  // give no name.
  if (text.size() == 1 && text.at(0).unicode() > 0x20 && text.at(0).unicode() < 0x7F) return text.toStdString();
  return {};
}

interaction::Modifiers modifiers_of(Qt::KeyboardModifiers modifiers) {
  return {.shift = modifiers.testFlag(Qt::ShiftModifier),
          .control = modifiers.testFlag(Qt::ControlModifier),
          .alt = modifiers.testFlag(Qt::AltModifier),
          .command = modifiers.testFlag(Qt::MetaModifier)};
}

ViewerWidget::ViewerWidget(viewer::Viewer& viewer, QWidget* parent) : QWidget(parent), viewer_(&viewer) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports moves only while a button is held, and the viewer would not see
  // the pointer hover.
  setMouseTracking(true);
  viewer.set_window(this);
  // update() has several overloads, so the one without arguments is picked by hand. Qt merges
  // repeated calls into one paint.
  connect(&viewer, &viewer::Viewer::redraw, this, qOverload<>(&QWidget::update));
}

ViewerWidget::~ViewerWidget() {
  if (watched_window_) watched_window_->removeEventFilter(this);
  if (viewer_) {
    // The capture ends while the viewer still has its window; only then is the pointer to this
    // dying widget cleared.
    viewer_->release_capture();
    viewer_->set_window(nullptr);
  }
}

std::shared_ptr<tervane_pointer::Backend> ViewerWidget::pointer_backend() {
  QWindow* handle = window()->windowHandle();
  // The top-level widget has no native window until Qt creates one, and until then there is no
  // back end to offer.
  if (handle == nullptr) return nullptr;
  return std::make_shared<tervane_pointer::QtBackend>(handle);
}

float ViewerWidget::scale() const { return static_cast<float>(devicePixelRatioF()); }

bool ViewerWidget::active() const { return isActiveWindow(); }

// Asks the keyboard itself, so the answer holds even when this widget has not received the latest
// key event.
bool ViewerWidget::shift_held() const { return QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

std::optional<std::pair<float, float>> ViewerWidget::pointer() const {
  const QPoint at = mapFromGlobal(QCursor::pos());
  // A pointer outside the widget counts as no pointer, rather than as a position beyond the edges.
  if (!rect().contains(at)) return std::nullopt;
  return std::pair{static_cast<float>(at.x()), static_cast<float>(at.y())};
}

// Brings the viewer up to date first, then draws from back to front: panel, picture, text,
// crosshair, border. Calling request() on each paint does not loop, because a view and size equal
// to the last ones put no new picture.
void ViewerWidget::paintEvent(QPaintEvent* /*event*/) {
  const kit::Body body = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool embedded = !viewer_ || viewer_->is_inline();
  const qreal radius = embedded ? 6 : 0;
  // The half-pixel inset centres the one-pixel border pen inside the outermost pixels; on the bare
  // rectangle half of it would be cut off.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.fillPath(kit::rounded(box, radius), kit::qcolor(body.panel));
  if (!viewer_) return;
  viewer::Viewer& viewer = *viewer_;
  // The widget can be moved to another top-level window, so the filter follows it here instead of
  // being installed once.
  if (watched_window_ != window()) {
    // The window's own moves and activation end a capture.
    if (watched_window_) watched_window_->removeEventFilter(this);
    watched_window_ = window();
    watched_window_->installEventFilter(this);
  }
  // The theme's colours first: a changed background makes the request below a new one.
  render::apply_style(viewer, render::style_of(body, scale()));
  viewer.set_bounds({0, 0, static_cast<float>(width()), static_cast<float>(height())});
  // Loading waits for the first paint, so a widget that is never shown starts nothing.
  if (!viewer.started()) viewer.start();
  // Size and scale go separately: 400 x 300 at a scale of 1.5 asks for a picture of 600 x 450
  // pixels.
  viewer.request(static_cast<float>(width()), static_cast<float>(height()), scale());

  // The id tells a new picture from one already converted, so repaints for focus or text reuse
  // picture_ without copying pixels.
  if (const auto& image = viewer.image(); image.has_value() && viewer.image_id() != picture_id_) {
    const auto& frame = image.value();
    // Blue, green, red, alpha in memory: ARGB32's order; copied, as the frame may go.
    picture_ = QImage(frame.pixels.data(), static_cast<int>(frame.width), static_cast<int>(frame.height),
                      static_cast<qsizetype>(frame.width) * 4, QImage::Format_ARGB32)
                   .copy();
    picture_id_ = viewer.image_id();
  }
  const auto& state = viewer.state();
  if (!picture_.isNull() && state.kind != viewer::State::Kind::Failed) {
    // Fitted with its aspect kept: a picture made for an earlier size shows until the next.
    QSizeF shown = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // A 400 x 300 picture in an 800 x 300 widget keeps its size and is centred, with 200 of panel
    // on either side.
    QRectF at(QPointF(0, 0), shown);
    at.moveCenter(QRectF(rect()).center());
    // The rounded clip must end with the picture, or it would also cut the text, crosshair and
    // border drawn later.
    p.save();
    p.setClipPath(kit::rounded(box, radius));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(at, picture_);
    p.restore();
  }
  // The load state's sentence stands alone in the middle; a capture message must not hide the
  // model, so it sits on a plate along the bottom.
  std::string line;
  // When paints_failure is off the line stays empty and the failure is not written here, though
  // the picture is still hidden.
  if (state.kind == viewer::State::Kind::Failed && paints_failure) {
    line = state.text();
  } else if (state.kind == viewer::State::Kind::Loading && picture_.isNull()) {
    // Only said when there is nothing to look at; during a retry the old picture stays up without
    // this sentence.
    line = i18n::text("model-loading");
  }
  p.setFont(kit::ui_font(kit::rem(0.875f)));
  if (!line.empty()) {
    p.setPen(kit::qcolor(state.kind == viewer::State::Kind::Failed ? body.ink : body.muted));
    p.drawText(QRectF(rect()).adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, qs(line));
  } else if (const auto& message = viewer.capture_message(); message.has_value() && embedded) {
    // The dialog says it on its notice line instead.
    const QString text = qs(i18n::text(message.value()));
    const QRectF room = QRectF(rect()).adjusted(16, 16, -16, -64);
    // The text is measured with wrapping inside the room, and the plate is then grown by 12 at the
    // sides and 8 above and below as padding.
    QRectF plate = p.boundingRect(room, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    plate.adjust(-12, -8, 12, 8);
    plate.moveTop(room.top());
    p.setPen(QPen(kit::qcolor(body.hairline), 1));
    p.setBrush(kit::qcolor(body.panel, 0.92f));
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(kit::qcolor(body.ink));
    p.drawText(plate, Qt::AlignCenter | Qt::TextWordWrap, text);
  }
  if (viewer.captured() && embedded) {
    // The crosshair, where explore mode's clicks inspect: `ink` bars outlined in `panel`.
    const QPointF corner = QRectF(rect()).center() - QPointF(7, 7);
    p.setPen(QPen(kit::qcolor(body.panel), 1));
    p.setBrush(kit::qcolor(body.ink));
    // Both bars are 14 long and 3 thick within a 14 x 14 square; the offset 5.5 is (14 - 3) / 2,
    // which makes them cross at the widget's centre.
    p.drawRect(QRectF(corner + QPointF(0, 5.5), QSizeF(14, 3)));
    p.drawRect(QRectF(corner + QPointF(5.5, 0), QSizeF(3, 14)));
  }
  // The border: `orange` while the keyboard is here, else none embedded and `hairline` in the
  // dialog.
  QColor border = Qt::transparent;
  // Gaining or losing focus does not change the picture, so the focus handlers call update() to
  // have this colour redrawn.
  if (hasFocus()) {
    border = kit::qcolor(body.orange);
  } else if (!embedded) {
    border = kit::qcolor(body.hairline);
  }
  p.setPen(QPen(border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box, radius, radius);
}

void ViewerWidget::keyPressEvent(QKeyEvent* event) {
  if (viewer_) {
    interaction::Key key{key_name(event->key(), event->text()), modifiers_of(event->modifiers()),
                         event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter};
    const bool handled = viewer_->key_down(key);
    // The modifiers are passed on after the key and whether or not it was handled, so a Shift
    // pressed alone still reaches the viewer.
    viewer_->modifiers_changed(key.modifiers);
    if (handled) {
      event->accept();
      return;
    }
  }
  // The base class ignores the event, which lets a parent widget have the keys the viewer did not
  // want.
  QWidget::keyPressEvent(event);
}

void ViewerWidget::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats as release and press pairs; passing on those releases would make the viewer
  // believe the key was let go.
  if (viewer_ && !event->isAutoRepeat()) {
    const interaction::Key key{key_name(event->key(), event->text()), modifiers_of(event->modifiers()), false};
    const bool handled = viewer_->key_up(key);
    viewer_->modifiers_changed(key.modifiers);
    if (handled) {
      event->accept();
      return;
    }
  }
  QWidget::keyReleaseEvent(event);
}

void ViewerWidget::press(QMouseEvent* event, int clicks) {
  if (event->button() != Qt::LeftButton || !viewer_) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QPointF at = event->position();
  viewer_->press({static_cast<float>(at.x()), static_cast<float>(at.y()), clicks, modifiers_of(event->modifiers())});
  event->accept();
}

void ViewerWidget::mousePressEvent(QMouseEvent* event) { press(event, 1); }

// Qt sends this in place of the second press, so the viewer sees a press with one click and then a
// press with two.
void ViewerWidget::mouseDoubleClickEvent(QMouseEvent* event) { press(event, 2); }

void ViewerWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!viewer_) return;
  const QPointF at = event->position();
  // A move event names no single button, so the held state has to come from buttons().
  viewer_->move({static_cast<float>(at.x()), static_cast<float>(at.y()), event->buttons().testFlag(Qt::LeftButton)});
}

void ViewerWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !viewer_) return;
  const QPointF at = event->position();
  // Qt keeps sending the mouse to the widget where the press began, so a release may land outside;
  // the second argument says whether it was inside.
  viewer_->release({static_cast<float>(at.x()), static_cast<float>(at.y()), false}, rect().contains(at.toPoint()));
}

void ViewerWidget::leaveEvent(QEvent* event) {
  if (viewer_) viewer_->leave();
  QWidget::leaveEvent(event);
}

void ViewerWidget::wheelEvent(QWheelEvent* event) {
  if (!viewer_) return;
  // Rolling the wheel away from the person brings the camera closer.
  interaction::Wheel wheel;
  // Touchpads can report pixels, which are used as they are. Otherwise one usual wheel notch is
  // 120, so a notch away from the person gives a delta of -1, marked as lines.
  if (!event->pixelDelta().isNull()) {
    wheel.delta = -static_cast<float>(event->pixelDelta().y());
  } else {
    wheel.delta = -static_cast<float>(event->angleDelta().y()) / 120.0f;
    wheel.lines = true;
  }
  viewer_->wheel(wheel);
  event->accept();
}

void ViewerWidget::focusInEvent(QFocusEvent* event) {
  if (viewer_) viewer_->set_focused(true);
  update();
  QWidget::focusInEvent(event);
}

void ViewerWidget::focusOutEvent(QFocusEvent* event) {
  if (viewer_) viewer_->set_focused(false);
  update();
  QWidget::focusOutEvent(event);
}

void ViewerWidget::resizeEvent(QResizeEvent* event) {
  // The first size a widget gets (late, when it was sized while hidden) is no change.
  if (viewer_ && event->oldSize().isValid()) viewer_->window_changed();
  QWidget::resizeEvent(event);
}

void ViewerWidget::changeEvent(QEvent* event) {
  // The event comes both when the window becomes active and when it stops being so; only the
  // second matters here.
  if (event->type() == QEvent::ActivationChange && viewer_ && !isActiveWindow()) viewer_->window_changed();
  QWidget::changeEvent(event);
}

bool ViewerWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_ && viewer_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    viewer_->window_changed();
  }
  // The filter only listens: the event goes on to the window as usual.
  return QWidget::eventFilter(watched, event);
}

bool ViewerWidget::focusNextPrevChild(bool next) {
  // Tab leaves the picture only while the pointer is free.
  if (viewer_ && viewer_->captured()) return false;
  return QWidget::focusNextPrevChild(next);
}

}  // namespace tervane_ui::model_view
