/*
 * Supplies key specs and small painted widgets for pages. The widgets measure text in sizeHint()
 * and paint it in paintEvent() with the same fonts and paddings, so the two must change together.
 * Painting asks body() for the current colours, but the select's caption and the exclude key keep
 * the colour they got when built. The option rows share their ground and name painting, and have
 * no setters for their state: a changed choice needs a new row. Their clicks run on release.
 */
#include "tervane_ui/kit/controls.hpp"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

// The sizeHint() of both row classes repeats this 32 as a literal, so a new height has to be set
// there too.
constexpr float row_height = 32;
constexpr float row_gap = 10;

// Row ground: `panel` under the pointer, a hairline below.
void paint_row(QPainter& p, const QWidget& row, bool hovered, const Body& b) {
  // The hover ground goes down first, because it covers the whole row and would otherwise hide the
  // hairline.
  if (hovered) p.fillRect(row.rect(), qcolor(b.panel));
  p.fillRect(QRectF(0, row.height() - 1, row.width(), 1), qcolor(b.hairline));
}

// A name too long for `area` ends in an ellipsis. It is measured in the weight it is drawn in,
// since a bolder font needs more room.
void paint_name(QPainter& p, const QRectF& area, const std::string& name, Color color, int weight) {
  QFont font = ui_font(rem(0.875f), weight);
  p.setFont(font);
  p.setPen(qcolor(color));
  QFontMetricsF fm(font);
  p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(qs(name), Qt::ElideRight, area.width()));
}

// The exclude key of a filter row: a 13 px ban sign with 4 px around it.
class ExcludeKey : public QWidget {
 public:
  ExcludeKey(Color color, std::function<void()> on_click, QWidget* parent)
      : QWidget(parent), color_(color), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
    // 13 px of icon plus 4 px on both sides makes 21; the paint offset below uses the same 4.
    setFixedSize(21, 21);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(QPointF(4, 4), icon(assets::path(assets::UiIcon::Ban), qcolor(color_), {13, 13}, devicePixelRatioF()));
  }
  // QWidget ignores a press by default, which would pass it on to the row beneath.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();  // the row's toggle must not run
    // Letting go outside the sign cancels the click.
    if (rect().contains(event->position().toPoint()) && on_click_) on_click_();
  }

 private:
  Color color_;
  std::function<void()> on_click_;
};

}  // namespace

key::KeySpec action(std::string id, std::string_view label, std::optional<assets::UiIcon> icon, bool primary,
                    std::function<void()> on_click) {
  key::KeySpec spec = key::KeySpec(std::move(id)).label(label);
  if (icon) spec.icon_name = *icon;  // assigning the chained setter's result to itself would move from itself
  return std::move(spec).kind(primary ? key::KeyFace::Orange : key::KeyFace::White).on_click(std::move(on_click));
}

key::KeySpec ghost(std::string id, std::string_view label, std::function<void()> on_click) {
  return key::KeySpec(std::move(id))
      .label(label)
      .kind(key::KeyFace::Bare)
      .size(key::KeySize::Small)
      .on_click(std::move(on_click));
}

// Solid turns the page's colours round, with page-coloured text on ink. Plain leaves the switch
// and shares the last return with any value that matches no case.
TagColors tag_colors(TagKind kind, const Body& b) {
  switch (kind) {
    case TagKind::Solid: return {b.page, b.ink};
    case TagKind::Accent: return {b.on_orange, b.orange};
    case TagKind::Plain: break;
  }
  return {b.ink, b.key_grey};
}

Tag::Tag(std::string text, TagKind kind, QWidget* parent) : QWidget(parent), text_(std::move(text)), kind_(kind) {
  // The fixed policy makes layouts use sizeHint() as it is, so the text is neither squeezed nor
  // stretched.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Tag::set(std::string text, TagKind kind) {
  if (text == text_ && kind == kind_) return;
  // Only the text affects the width, so a new kind needs a repaint but no new layout.
  if (text != text_) {
    text_ = std::move(text);
    updateGeometry();
  }
  kind_ = kind;
  update();
}

QSize Tag::sizeHint() const {
  QFontMetricsF fm(mono_font(rem(0.6875f)));
  // The 12 is the 6 px padding at both ends. Rounding up keeps the last letter whole: an advance
  // of 40.3 gives 52.3, so 53 px.
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(qs(text_)) + 12)), 20};
}

void Tag::paintEvent(QPaintEvent*) {
  TagColors c = tag_colors(kind_, body());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(qcolor(c.ground));
  p.drawRoundedRect(QRectF(rect()), 2, 2);
  p.setPen(qcolor(c.text));
  p.setFont(mono_font(rem(0.6875f)));
  p.drawText(QRectF(rect()).adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, qs(text_));
}

Chip::Chip(std::string text, std::optional<Color> light, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), light_(light) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Chip::sizeHint() const {
  // A temporary plain tag does the measuring, so a chip without a light gets exactly a tag's size.
  if (!light_) return Tag(text_, TagKind::Plain).sizeHint();
  QFontMetricsF fm(ui_font(rem(0.75f)));
  // The two sixes are the lamp and the gap after it; the glow margin on both sides keeps the
  // lamp's glow inside the widget.
  return {static_cast<int>(std::ceil(6 + 6 + fm.horizontalAdvance(qs(text_)))) + 2 * controls::glow_margin,
          static_cast<int>(std::ceil(fm.height()))};
}

void Chip::paintEvent(QPaintEvent* event) {
  if (!light_) {
    // Exactly a plain tag.
    QPainter p(this);
    // This repeats Tag::paintEvent, including the 2 px corners and 6 px padding, so a change to
    // one belongs in both.
    TagColors c = tag_colors(TagKind::Plain, body());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor(c.ground));
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    p.setPen(qcolor(c.text));
    p.setFont(mono_font(rem(0.6875f)));
    p.drawText(QRectF(rect()).adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, qs(text_));
    (void)event;
    return;
  }
  QPainter p(this);
  qreal mid = height() / 2.0;
  controls::paint_tone_led(p, QRectF(controls::glow_margin, mid - 3, 6, 6), *light_);
  p.setPen(qcolor(body().ink));
  p.setFont(ui_font(rem(0.75f)));
  // The text starts 12 px after the glow margin, past the lamp and gap counted in sizeHint().
  p.drawText(QRectF(controls::glow_margin + 12, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, qs(text_));
}

float avatar_hue(std::string_view name) {
  // 61 is also the starting hash modulo 360, so an empty name gets the hue the loop would give
  // with no bytes.
  if (name.empty()) return 61.0f / 360.0f;
  std::uint32_t hash = 0x811C9DC5u;
  // Reading bytes as unsigned keeps non-ASCII ones from being sign-extended, and the 32-bit
  // product wraps by design. For "a" the hash is 0xE40C292C, which leaves 340 modulo 360, a hue of
  // about 0.944.
  for (unsigned char byte : name) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return static_cast<float>(hash % 360) / 360.0f;
}

std::string avatar_letter(std::string_view name) {
  QString text = qs(name);
  if (text.isEmpty()) return {};
  // A character outside the basic plane takes two QChars, and taking one would cut it in half. The
  // size check covers a high surrogate with nothing after it.
  qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  // Upper case can be longer than its source: "ß" becomes "SS".
  return text.left(length).toUpper().toStdString();
}

Avatar::Avatar(std::string name, std::optional<QImage> face, float size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), face_(std::move(face)), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Avatar::sizeHint() const {
  int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void Avatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QRectF circle(0, 0, size_, size_);
  QPainterPath clip;
  clip.addEllipse(circle);
  // The clip rounds off both the picture and the coloured ground, which are drawn as rectangles.
  p.setClipPath(clip);
  // A null image counts as no picture and falls through to the letter.
  if (face_ && !face_->isNull()) {
    // Cover: scale to fill the circle, crop what overflows.
    QSizeF scaled = QSizeF(face_->size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
    // A 64 by 32 picture in a 20 px circle scales to 40 by 20 and starts at x = -10, so 10 px is
    // cut off at both sides.
    QRectF target(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    p.drawImage(target, *face_);
    return;
  }
  // Names differ in hue alone; the fixed saturation and lightness keep the white letter's ground
  // equally strong.
  p.fillRect(circle, qcolor(Color{avatar_hue(name_), 0.42f, 0.42f, 1}));
  p.setPen(Qt::white);
  p.setFont(ui_font(0.45f * size_, 600));
  p.drawText(circle, Qt::AlignCenter, qs(avatar_letter(name_)));
}

// The row comes back without a parent, so the caller has to place it. Adding the select to the
// layout makes it a child of the row, and it is deleted with it.
QWidget* labeled_select(std::string_view label, QComboBox* select, float width) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(rem(0.5f)));
  auto* caption = new QLabel(qs(label));
  caption->setFont(ui_font(rem(0.875f)));
  caption->setStyleSheet(colour_rule(body().muted));
  layout->addWidget(caption);
  select->setFixedWidth(static_cast<int>(std::lround(width)));
  layout->addWidget(select);
  return row;
}

LedOption::LedOption(std::string id, std::string name, bool on, std::function<void()> on_click, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), on_(on), on_click_(std::move(on_click)) {
  setObjectName(qs(id));
  setFixedHeight(static_cast<int>(row_height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void LedOption::paintEvent(QPaintEvent*) {
  Body b = body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paint_row(p, *this, hovered_, b);
  // The hairline's pixel is left out of the centring: (32 - 1) / 2 = 15.5, so the lamp spans 12.5
  // to 18.5.
  qreal mid = (height() - 1) / 2.0;
  controls::paint_led(p, QRectF(controls::glow_margin, mid - 3, 6, 6), on_, b);
  qreal x = controls::glow_margin + 6 + row_gap;
  paint_name(p, QRectF(x, 0, width() - x, height() - 1), name_, on_ ? b.ink : b.muted, on_ ? 600 : 400);
}

void LedOption::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) {
    // The handler may rebuild the list and destroy this row, so a local copy is called and no
    // member is touched afterwards.
    auto handler = on_click_;
    handler();
  }
}

void LedOption::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void LedOption::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

Color FilterRow::exclude_color(FilterMark mark, const Body& b) {
  if (mark == FilterMark::Excluded) return b.danger_text;
  // The mark's own alpha is scaled, not replaced: 0.8 becomes 0.44.
  return b.muted.with_alpha(b.muted.a * 0.55f);
}

FilterRow::FilterRow(std::string id, std::string name, FilterMark mark, bool exclusion_offered,
                     std::function<void()> toggle, std::function<void()> exclude, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), mark_(mark), toggle_(std::move(toggle)) {
  setObjectName(qs(id));
  setFixedHeight(static_cast<int>(row_height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // Without the offer `exclude_` stays null, which the resize and paint code check, and the
  // exclude handler is dropped.
  if (exclusion_offered) {
    exclude_ = new ExcludeKey(exclude_color(mark, body()), std::move(exclude), this);
    exclude_->setObjectName(qs(id + "-exclude"));
  }
}

void FilterRow::resizeEvent(QResizeEvent*) {
  // The key hangs on the right edge, so it moves with the width. Vertically (32 - 1 - 21) / 2
  // gives y = 5.
  if (exclude_) exclude_->move(width() - exclude_->width(), (height() - 1 - exclude_->height()) / 2);
}

void FilterRow::paintEvent(QPaintEvent*) {
  Body b = body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paint_row(p, *this, hovered_, b);
  qreal mid = (height() - 1) / 2.0;
  qreal x = controls::glow_margin;
  if (mark_ == FilterMark::Excluded) {
    // The 14 px sign is centred where the lamp would be: the lamp covers x to x + 6 and the sign x
    // - 4 to x + 10, both around x + 3. The name therefore starts 4 px further right than beside a
    // lamp.
    p.drawPixmap(QPointF(x - 4, mid - 7),
                 icon(assets::path(assets::UiIcon::Ban), qcolor(b.danger_text), {14, 14}, devicePixelRatioF()));
    x += 10;
  } else {
    controls::paint_led(p, QRectF(x, mid - 3, 6, 6), mark_ == FilterMark::Included, b);
    x += 6;
  }
  x += row_gap;
  // The name stops one gap before the exclude key: in a 200 px row at 200 - 21 - 10 = 169. The
  // clamp below keeps a very narrow row from giving a negative width.
  qreal right = exclude_ ? width() - exclude_->width() - row_gap : width();
  Color color = mark_ == FilterMark::Off ? b.muted : mark_ == FilterMark::Included ? b.ink : b.danger_text;
  paint_name(p, QRectF(x, 0, std::max<qreal>(0, right - x), height() - 1), name_, color,
             mark_ == FilterMark::Off ? 400 : 600);
}

void FilterRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && toggle_) {
    // Copied for the same reason as in LedOption: the toggle may destroy this row while it runs.
    auto handler = toggle_;
    handler();
  }
}

void FilterRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

// Moving onto the exclude key sends the row no leave event, because the key is its child, so the
// hover ground stays.
void FilterRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace tervane_ui::kit
