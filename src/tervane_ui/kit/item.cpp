/*
 * Builds list tiles and the small widgets in them, some composed of labels and some painted by
 * hand. `Item::render` lays out the lead, the text column, the readings and the actions from left
 * to right and passes the widgets it was given on to the layouts. The status, reading and count
 * functions return finished widgets for the caller to place. The cover, the signal bars and the
 * cells take their values and their fixed size at construction and only read them when painting.
 */
#include "tervane_ui/kit/item.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/kit/flow_layout.hpp"

namespace tervane_ui::kit {
namespace {

// The full text goes into the label first and from there into the tooltip, then a shortened copy
// replaces it. It is cut once, for `most_width`, and not again on a resize. The ignored horizontal
// policy lets a layout make the label narrower than its text.
QLabel* one_line(std::string_view text, const QFont& font, Color color, int most_width) {
  QLabel* label = text_label(text, font, color);
  label->setMinimumWidth(0);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QString whole = label->text();
  label->setToolTip(plain_tooltip(whole));
  label->setText(QFontMetrics(font).elidedText(whole, Qt::ElideRight, most_width));
  return label;
}

// The plain dot of an idle status: 6 px in `led_off`, no glow.
class Dot : public QWidget {
 public:
  explicit Dot(Color color) : color_(color) {
    // The dot keeps the glow's margin on every side although it has no glow, so the gap computed
    // in `status` comes out at 6 px for it as well.
    setFixedSize(6 + 2 * controls::glow_margin, 6 + 2 * controls::glow_margin);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor(color_));
    p.drawEllipse(QRectF(controls::glow_margin, controls::glow_margin, 6, 6));
  }

 private:
  Color color_;
};

}  // namespace

// Live and Ok share the ink colour, so only the light tells them apart.
Color status_text_color(Tone tone, const KitColors& colors) {
  switch (tone) {
    case Tone::Live:
    case Tone::Ok: return colors.ink;
    case Tone::Fault: return colors.danger_text;
    case Tone::Idle: return colors.muted;
  }
  return colors.ink;
}

QWidget* status(std::string_view text, Tone tone, const KitColors& colors) {
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("status"));
  // The lamp carries the room of its glow, which counts towards the 6 px gap.
  QHBoxLayout* layout = row_layout(line, 6 - controls::glow_margin);
  QWidget* light = nullptr;
  if (tone == Tone::Idle) {
    light = new Dot(colors.led_off);
  } else {
    auto* lamp = new controls::Lamp;
    lamp->set_on(true);
    // Live sets no tone and keeps the lamp's own colour.
    if (tone == Tone::Ok) lamp->set_tone(colors.ok);
    if (tone == Tone::Fault) lamp->set_tone(colors.danger_text);
    light = lamp;
  }
  layout->addWidget(light, 0, Qt::AlignVCenter);
  layout->addWidget(text_label(text, ui_font(rem(0.75f)), status_text_color(tone, colors)), 0, Qt::AlignVCenter);
  line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return line;
}

QWidget* reading(std::string_view text, const KitColors& colors) {
  QLabel* label = text_label(text, mono_font(rem(0.75f)), colors.muted);
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  return label;
}

// Only a missing total leaves the second part empty; a total of 0 still gives "/0". `count_of`
// relies on this to decide whether to add the second label.
std::pair<std::string, std::string> count_parts(std::uint64_t count, std::optional<std::uint64_t> total) {
  return {fmt::format("{}", count), total ? fmt::format("/{}", *total) : std::string()};
}

QWidget* count_of(std::uint64_t count, std::optional<std::uint64_t> total, const KitColors& colors) {
  auto [shown, of] = count_parts(count, total);
  auto* line = new QWidget;
  QHBoxLayout* layout = row_layout(line, 0);
  QLabel* number = text_label(shown, mono_font(rem(0.75f)), colors.ink);
  number->setObjectName(QStringLiteral("count"));
  layout->addWidget(number);
  if (!of.empty()) {
    QLabel* rest = text_label(of, mono_font(rem(0.75f)), colors.muted);
    rest->setObjectName(QStringLiteral("total"));
    layout->addWidget(rest);
  }
  line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return line;
}

// Uses the item up: each widget handed to it is released into a layout, which is why this can only
// be called on an rvalue. The returned tile has no parent yet, so the caller must give it one or
// delete it. Widgets of an item that is never rendered are deleted with the item.
QWidget* Item::render(const KitColors& colors) && {
  auto* tile = new QWidget;
  tile->setObjectName(QStringLiteral("item"));
  QHBoxLayout* layout = row_layout(tile, static_cast<int>(rem(0.75f)));
  layout->setContentsMargins(0, 10, 0, 10);
  if (lead_) layout->addWidget(lead_.release(), 0, Qt::AlignVCenter);

  auto* text_column = new QWidget;
  text_column->setObjectName(QStringLiteral("item-text"));
  text_column->setMinimumWidth(0);
  auto* column = new QVBoxLayout(text_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* title_line = new QWidget;
  QHBoxLayout* title_layout = row_layout(title_line, static_cast<int>(rem(0.5f)));
  QLabel* name = text_label(title_, ui_font(rem(0.875f), 500), colors.ink);
  name->setObjectName(QStringLiteral("item-title"));
  name->setMinimumWidth(0);
  title_layout->addWidget(name, 0);
  if (status_) title_layout->addWidget(kit::status(status_->first, status_->second, colors), 0, Qt::AlignVCenter);
  // The stretch takes the spare width, so the status stays next to the title instead of moving to
  // the right edge.
  title_layout->addStretch(1);
  column->addWidget(title_line);
  // Without tags and a note no line is added, as even an empty one would cost the column another 4
  // px of spacing.
  if (!tags_.empty() || note_) {
    auto* tags_line = new QWidget;
    tags_line->setObjectName(QStringLiteral("item-tags"));
    QHBoxLayout* tags_layout = row_layout(tags_line, 6);
    for (auto& [text, kind] : tags_) {
      auto* tag = new Tag(text, kind);
      tag->setMaximumWidth(180);
      tags_layout->addWidget(tag);
    }
    if (note_) {
      QLabel* note = one_line(*note_, mono_font(rem(0.75f)), colors.muted, 360);
      note->setObjectName(QStringLiteral("item-note"));
      // The stretch factor gives the note the width the tags leave over, though its text was
      // already cut to 360 px.
      tags_layout->addWidget(note, 1);
    }
    tags_layout->addStretch(0);
    column->addWidget(tags_line);
  }
  if (detail_) {
    auto* holder = new QWidget;
    auto* holder_layout = new QVBoxLayout(holder);
    // The 4 px here add to the column's spacing of 4 px, so the detail starts 8 px below the line
    // above it.
    holder_layout->setContentsMargins(0, 4, 0, 0);
    holder_layout->addWidget(detail_.release());
    column->addWidget(holder);
  }

  if (aside_) {
    // The aside wraps under the text when the tile is narrower than both.
    auto* main = new QWidget;
    main->setMinimumWidth(0);
    auto* flow = new FlowLayout(main, 24, 4);
    // These minimums keep either part from being squeezed: side by side they need 280 + 200 = 480
    // px and the gap between them.
    text_column->setMinimumWidth(280);
    aside_->setMinimumWidth(200);
    flow->addWidget(text_column);
    flow->addWidget(aside_.release());
    layout->addWidget(main, 1);
  } else {
    layout->addWidget(text_column, 1);
  }
  if (!readings_.empty()) {
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("item-readings"));
    group->setMinimumWidth(88);
    QHBoxLayout* readings = row_layout(group, static_cast<int>(rem(0.75f)));
    // The leading stretch pushes the readings to the right edge of the group, so a set narrower
    // than the 88 px minimum gets its empty room on the left.
    readings->addStretch(1);
    for (auto& element : readings_) readings->addWidget(element.release(), 0, Qt::AlignVCenter);
    layout->addWidget(group, 0);
  }
  if (actions_) layout->addWidget(actions_.release(), 0, Qt::AlignVCenter);
  return tile;
}

CoverTile::CoverTile(std::optional<QImage> picture, std::uint32_t seed, std::uint8_t variant, const KitColors& colors,
                     QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), seed_(seed), variant_(variant), colors_(colors) {
  setFixedSize(48, 48);
}

void CoverTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The clip has to be set before anything is drawn, since it rounds the corners of the ground,
  // the picture and the generated cover alike. The ground is filled first and shows through the
  // transparent parts of a picture.
  p.setClipPath(rounded(QRectF(rect()), 3));
  p.fillRect(rect(), qcolor(colors_.display));
  // A picture that is present but null is treated like a missing one and falls through to the
  // generated cover.
  if (picture_ && !picture_->isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), *picture_);
    return;
  }
  const theme::spec::Rgb ground = theme::spec::to_rgb(colors_.display);
  // The variant is split into a palette from 0 to 4 and an accent from 0 to 3: variant 13 gives
  // palette 13 % 5 = 3 and accent 13 / 5 = 2. That makes 20 combinations, and variant 20 gives the
  // same pair as 0.
  const cover::Params params{
      .seed = seed_,
      .palette = static_cast<std::uint8_t>(variant_ % 5),
      .accent = static_cast<std::uint8_t>((variant_ / 5) % 4),
      .background = {ground.r, ground.g, ground.b},
      .background_alpha = colors_.display.a,
  };
  cover::paint(p, QRectF(rect()), params, static_cast<float>(devicePixelRatioF()));
}

CoverTile* cover_tile(std::optional<QImage> picture, std::uint32_t seed, std::uint8_t variant,
                      const KitColors& colors) {
  return new CoverTile(std::move(picture), seed, variant, colors);
}

// The result is never 0, so even the slowest server shows one lit bar.
int signal_bars(std::uint64_t ping_ms) {
  if (ping_ms < 150) return 5;
  if (ping_ms < 300) return 4;
  if (ping_ms < 600) return 3;
  if (ping_ms < 1000) return 2;
  return 1;
}

Signal::Signal(std::uint64_t id, std::uint64_t ping_ms, const KitColors& colors, QWidget* parent)
    : QWidget(parent), lit_(signal_bars(ping_ms)), colors_(colors) {
  setObjectName(QString::fromStdString(fmt::format("server-signal-{}", id)));
  setToolTip(QString::fromStdString(fmt::format("{} ms", ping_ms)));
  setFixedSize(sizeHint());
}

void Signal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int j = 0; j < 5; ++j) {
    // The heights run 4, 6, 8, 10 and 12 px, and each bar stands on the bottom edge: the first
    // starts at y = 12 - 4 = 8. The last one covers x from 16 to 19, which is the full width of
    // the size hint.
    int bar = 4 + 2 * j;
    p.setBrush(qcolor(j < lit_ ? colors_.ok : colors_.led_off));
    p.drawRoundedRect(QRectF(j * 4, height() - bar, 3, bar), 1, 1);
  }
}

Signal* signal(std::uint64_t id, std::uint64_t ping_ms, const KitColors& colors) {
  return new Signal(id, ping_ms, colors);
}

Cells::Cells(std::uint64_t cells, std::uint64_t lit, Color lit_color, Color unlit_color, float height, QWidget* parent)
    : QWidget(parent),
      cells_(std::min<std::uint64_t>(cells, 2000)),
      lit_(lit),
      lit_color_(lit_color),
      unlit_color_(unlit_color),
      height_(height) {
  setFixedSize(sizeHint());
}

QSize Cells::sizeHint() const {
  int n = static_cast<int>(cells_);
  // The last cell has no gap after it, so 10 cells take 10 * 6 - 2 = 58 px. Zero cells are handled
  // apart, as the formula would give -2. A fractional height is rounded up so that the cells are
  // not cut off.
  return {n > 0 ? n * 6 - 2 : 0, static_cast<int>(std::ceil(height_))};
}

void Cells::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (std::uint64_t j = 0; j < cells_; ++j) {
    p.setBrush(qcolor(j < lit_ ? lit_color_ : unlit_color_));
    p.drawRoundedRect(QRectF(static_cast<qreal>(j) * 6, 0, 4, height_), 1, 1);
  }
}

Cells* cells(std::uint64_t count, std::uint64_t lit, Color lit_color, Color unlit_color, float height) {
  return new Cells(count, lit, lit_color, unlit_color, height);
}

}  // namespace tervane_ui::kit
