/*
 * Turns a `KeySpec` into a drawn, clickable key. `apply` stores the spec and brings the widget's
 * focus, cursor, tooltip and spinner timer in line with it; sizing and painting then read
 * everything from that stored spec. `metrics` and `face` supply the numbers and colours, and
 * `drawing` places the cap and its shadows for both the first show and each paint, so that what is
 * prepared ahead matches what is painted. `activate` opens the menu, runs the click handler, or
 * does both.
 */
#include "tervane_ui/key/key.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include <fmt/format.h>

#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::key {
namespace {

constexpr float radius = 4;
constexpr float gap = 6;
// Side of the square the spinner takes in place of the icon, the same in each key size.
constexpr float spinner = 12;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SizeMetrics metrics(KeySize size) {
  switch (size) {
    case KeySize::Regular: return {34, 16, 0.875f, 14};
    case KeySize::Large: return {44, 16, 0.875f, 14};
    case KeySize::Small: return {28, 12, 0.75f, 13};
    case KeySize::Mini: return {24, 12, 0.75f, 13};
  }
  // Reached only by a value outside the enum, which is measured as Regular.
  return {34, 16, 0.875f, 14};
}

FaceColors face(KeyFace kind, bool disabled, const Body& body) {
  // Grey at zero alpha: the bare face has no visible fill until it is hovered.
  Color clear = body.key_grey.with_alpha(0);
  // Disabled wins over the face kind. Such a key is not raised either, so `drawn_down` is false
  // for it even when it is selected.
  if (disabled) {
    return {kind == KeyFace::Bare ? clear : body.key_grey, body.muted, body.key_grey, false};
  }
  if (kind == KeyFace::Bare) return {clear, body.ink, body.key_grey, false};
  // Danger has no case of its own: these starting values are its colours, and the default branch
  // leaves them as they are.
  Color fill = body.danger;
  Color text = body.on_orange;
  switch (kind) {
    case KeyFace::White:
      fill = body.key_white;
      text = body.on_white;
      break;
    case KeyFace::Black:
      fill = body.key_black;
      text = body.on_black;
      break;
    case KeyFace::Orange:
      fill = body.orange;
      text = body.on_orange;
      break;
    default: break;
  }
  return {fill, text, theme::tokens::step(fill), true};
}

// Gives rows of keys distinct object names: "row" and 3 make "row-3".
KeySpec::KeySpec(std::string_view name, std::size_t index) : id(fmt::format("{}-{}", name, index)) {}

KeyButton::KeyButton(QWidget* parent) : KeyButton(KeySpec(), parent) {}

// Defined here because the header only forward-declares `kit::DrawnAhead`, and the `unique_ptr`
// needs the complete type to destroy it.
KeyButton::~KeyButton() = default;

KeyButton::KeyButton(KeySpec spec, QWidget* parent) : Control(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  apply(std::move(spec));
}

void KeyButton::apply(KeySpec spec) {
  spec_ = std::move(spec);
  setObjectName(qs(spec_.id));
  controls::focusable(*this, spec_.interactive(), controls::FocusOnPress::No);
  // Tooltips may name a game, an account or a plug-in's help: shown as written.
  setToolTip(spec_.tooltip_text ? kit::plain_tooltip(qs(*spec_.tooltip_text)) : QString());
  // A key without a label text is announced by its tooltip, or by nothing when it has neither.
  setAccessibleName(spec_.label_text ? qs(*spec_.label_text) : qs(spec_.tooltip_text.value_or("")));
  if (spec_.interactive()) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  // With reduced motion the spinner stands still.
  if (spec_.is_busy && spin_ == nullptr && !platform::motion_reduced()) {
    spin_ = new QTimer(this);
    spin_->setInterval(33);
    connect(spin_, &QTimer::timeout, this, [this] {
      spin_angle_ = (spin_angle_ + 15) % 360;  // a turn every 0.8 s
      update();
    });
    spin_->start();
  } else if (!spec_.is_busy && spin_ != nullptr) {
    delete spin_;
    spin_ = nullptr;
  }
  // The new spec may change the label, icon or size, so layouts have to ask for the size hint
  // again.
  updateGeometry();
  update();
}

qreal KeyButton::label_advance(const QFont& font, const QString& label) const {
  // One measurement is kept. `cap_size` and `paintEvent` build the same font and label, so
  // painting normally finds the value that the layout already measured.
  if (!measured_ || measured_->font != font || measured_->text != label) {
    measured_ = Measured{.font = font, .text = label, .advance = QFontMetricsF(font).horizontalAdvance(label)};
  }
  return measured_->advance;
}

QSizeF KeyButton::cap_size() const {
  SizeMetrics m = metrics(spec_.key_size);
  // Square unless `least_width` is larger; the spinner or icon does not widen it.
  if (spec_.icon_only()) return {std::max(m.height, spec_.least_width), m.height};
  float content = 0;
  // The spinner replaces the icon rather than joining it. A Regular key with an icon and a label
  // 50 px wide is 14 + 6 + 50 + 2 * 16 = 102 px wide, and 100 px while busy.
  if (spec_.is_busy) {
    content += spinner + gap;
  } else if (!spec_.icon_path().empty()) {
    content += m.icon + gap;
  }
  content += static_cast<float>(label_advance(kit::ui_font(kit::rem(m.label_rem), spec_.is_strong ? 600 : 500),
                                              spec_.label_text ? qs(*spec_.label_text) : QString()));
  return {std::max(std::ceil(content + 2 * m.padding), spec_.least_width), m.height};
}

QSize KeyButton::sizeHint() const {
  QSizeF cap = cap_size();
  // The width is rounded up so that a fractional `least_width` is not cut, and the margins are
  // added around the cap.
  return QSize(static_cast<int>(std::ceil(cap.width())), static_cast<int>(cap.height())).grownBy(margins);
}

bool KeyButton::drawn_down() const {
  FaceColors colors = face(spec_.face_kind, spec_.is_disabled, kit::body());
  if (!colors.raised) return false;
  // A busy key can still be drawn down by its selection or open menu, but not by a press.
  return spec_.is_selected || menu_open() || (spec_.interactive() && pressed());
}

void KeyButton::activate() {
  if (spec_.menu) {
    auto* menu = new QMenu(this);
    // The menu is built anew for each opening and deletes itself once closed; `menu_` is a
    // `QPointer`, so it cannot dangle.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Filled before it is placed, since the size hints below depend on its entries.
    spec_.menu(*menu);
    menu_ = menu;
    connect(menu, &QMenu::aboutToHide, this, [this] {
      menu_ = nullptr;
      update();
    });
    QRect cap = box().toRect();
    QPoint at;
    switch (spec_.menu_anchor) {
      case Qt::TopLeftCorner: at = cap.topLeft(); break;
      case Qt::TopRightCorner: at = cap.topRight() - QPoint(menu->sizeHint().width(), 0); break;
      case Qt::BottomRightCorner: at = cap.bottomRight() - QPoint(menu->sizeHint().width(), -2); break;
      case Qt::BottomLeftCorner: at = cap.bottomLeft() + QPoint(0, 2); break;
    }
    QPoint shown = mapToGlobal(at);
    // A menu that would run past the window's lower edge opens above its key instead, so no
    // entry (the card's Delete last of all) is cut off.
    const QWidget* frame = window();
    const int tall = menu->sizeHint().height();
    const int window_top = frame->mapToGlobal(QPoint(0, 0)).y();
    const int above = mapToGlobal(cap.topLeft()).y() - 2 - tall;
    // With the window from 100 to 700, a cap from 566 to 599 and a menu 150 px tall, opening below
    // at 601 would end at 751, so it opens at 566 - 2 - 150 = 414. When there is no room above
    // either, it stays where the anchor put it.
    if (shown.y() + tall > window_top + frame->height() && above >= window_top) shown.setY(above);
    update();
    // `popup` returns at once, so a click handler in the same spec runs while the menu is open.
    menu->popup(shown);
  }
  if (spec_.click) {
    auto handler = spec_.click;  // the handler may apply a new spec to this key
    handler();
  }
}

struct KeyButton::Drawing {
  QRectF cap;
  std::vector<kit::Shadow> outer;
  std::vector<kit::Shadow> inner;
};

KeyButton::Drawing KeyButton::drawing(const Body& body, const FaceColors& colors) const {
  const bool down = drawn_down();
  Drawing drawn;
  drawn.cap = QRectF(box().topLeft(), cap_size());
  // Moves the cap only, not the widget; the shadows and content follow because they are placed
  // from this rectangle.
  if (down) drawn.cap.translate(0, 1);
  std::vector<kit::Shadow> shadows;
  if (down) {
    shadows.push_back({Color{0, 0, 0, 0.22f}, 0, 1, 2, 0, true});
  } else if (colors.raised) {
    shadows = theme::tokens::key_shadow(body);
  }
  // Added after the pressed or raised shadow, so a flat key with keyboard focus gets its ring too.
  if (focus_visible()) shadows.push_back(kit::focus_ring(body));
  auto [outer, inner] = kit::split_shadows(shadows);
  drawn.outer = std::move(outer);
  drawn.inner = std::move(inner);
  return drawn;
}

QColor KeyButton::icon_tint(const FaceColors& colors) const {
  return kit::qcolor(spec_.icon_colour ? *spec_.icon_colour : colors.text);
}

QSizeF KeyButton::icon_size() const {
  const float side = metrics(spec_.key_size).icon;
  return {side, side};
}

void KeyButton::showEvent(QShowEvent* event) {
  Control::showEvent(event);
  // Nothing to prepare once the key has been painted; later shows rely on the normal paint.
  if (painted_) return;
  if (!ahead_) ahead_ = std::make_unique<kit::DrawnAhead>();
  const Body body = kit::body();
  const FaceColors colors = face(spec_.face_kind, spec_.is_disabled, body);
  const Drawing drawn = drawing(body, colors);
  const qreal dpr = devicePixelRatioF();
  ahead_->shadows(drawn.cap, radius, drawn.outer, dpr);
  ahead_->shadows(drawn.cap, radius, drawn.inner, dpr);
  // Uses the same tint, size and pixel ratio as `paintEvent`, or the prepared icon would not be
  // the one painted. A busy key paints no icon.
  if (!spec_.is_busy) ahead_->icon(spec_.icon_path(), icon_tint(colors), icon_size(), dpr);
}

void KeyButton::paintEvent(QPaintEvent*) {
  painted_ = true;
  const Body body = kit::body();
  const FaceColors colors = face(spec_.face_kind, spec_.is_disabled, body);
  const SizeMetrics m = metrics(spec_.key_size);
  const Drawing drawn = drawing(body, colors);
  const QRectF& cap = drawn.cap;

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Set before anything is drawn, so the shadows, cap and content all fade together.
  if (spec_.is_busy) p.setOpacity(0.8);
  kit::paint_shadows(p, cap, radius, drawn.outer);
  bool hover = spec_.interactive() && (hovered() || pressed());
  p.setPen(Qt::NoPen);
  p.setBrush(kit::qcolor(hover ? colors.hover : colors.fill));
  p.drawPath(kit::rounded(cap, radius));
  // Painted after the fill, which would otherwise cover the inner shadows.
  kit::paint_shadows(p, cap, radius, drawn.inner);

  // Content: spinner or icon, then the label, centred as one row.
  QColor ink = kit::qcolor(colors.text);
  const QFont font = kit::ui_font(kit::rem(m.label_rem), spec_.is_strong ? 600 : 500);
  QString label = spec_.label_text ? qs(*spec_.label_text) : QString();
  const qreal advance = label_advance(font, label);
  float lead = spec_.is_busy ? spinner : (spec_.icon_path().empty() ? 0 : m.icon);
  // Counts the gap only between two parts, as an icon alone must sit in the centre. For the 102 px
  // key above the row is 70 px wide and starts 16 px in, exactly its padding.
  float width = lead + (lead > 0 && !label.isEmpty() ? gap : 0) + static_cast<float>(advance);
  qreal x = cap.center().x() - width / 2;
  if (spec_.is_busy) {
    // Inset by 1.5 px so that the 1.5 px stroke, half of which falls outside the ring, stays
    // within the spinner's square.
    QRectF ring(x + 1.5, cap.center().y() - spinner / 2 + 1.5, spinner - 3, spinner - 3);
    QPen pen(ink, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the
    // three-quarter ring turn clockwise.
    p.drawArc(ring, -spin_angle_ * 16, 270 * 16);
  } else if (!spec_.icon_path().empty()) {
    QPixmap pix = kit::icon(spec_.icon_path(), icon_tint(colors), icon_size(), devicePixelRatioF());
    p.drawPixmap(QPointF(x, cap.center().y() - m.icon / 2), pix);
  }
  if (!label.isEmpty()) {
    p.setPen(ink);
    p.setFont(font);
    // The spare pixel leaves room for rounding and does not shift the label, which is
    // left-aligned.
    QRectF text(x + lead + (lead > 0 ? gap : 0), cap.top(), advance + 1, cap.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
  }
  // What was drawn ahead is in the picture caches now: the key lets go of its copies.
  ahead_.reset();
}

}  // namespace tervane_ui::key
