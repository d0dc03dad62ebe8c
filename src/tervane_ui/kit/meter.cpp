/*
 * Formats numbers as digit strings of fixed length and paints them, with cell bars and segment
 * bars, for display panels. The free functions do the rounding and limiting, so the widgets can
 * paint what they are given. TransferDisplay and RecordDisplay build their child widgets in their
 * constructors, on the ground that DisplayWindow paints. SegmentDigits, CellBar and RowMeter take
 * new values later through their setters. Painted colours are read from body() at each paint,
 * while captions fix theirs when made.
 */
#include "tervane_ui/kit/meter.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include <fmt/format.h>

#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

// The colour goes into the style sheet once, so a later change of body() does not reach an
// existing caption. HexArgb keeps the colour's alpha, and the transparent background lets the
// panel show through.
QLabel* caption(std::string_view text, QFont font) {
  auto* label = new QLabel(qs(text));
  label->setFont(font);
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent").arg(qcolor(body().display_label).name(QColor::HexArgb)));
  return label;
}

// Both widgets become children of the returned box, which has no parent until the caller places
// it.
QWidget* column(QWidget* top, QWidget* bottom) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(top, 0, Qt::AlignLeft);
  layout->addWidget(bottom, 0, Qt::AlignLeft);
  return box;
}

// Digits followed by a unit on the text baseline.
QWidget* digits_with_unit(const std::string& digits, std::optional<std::string_view> unit) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(3);
  row->addWidget(new SegmentDigits(digits, 22), 0, Qt::AlignBottom);
  if (unit) row->addWidget(caption(*unit, mono_font(rem(0.625f))), 0, Qt::AlignBottom);
  return box;
}

}  // namespace

// Gives five characters for any input, so the digits do not change width as the speed changes.
// 1536 becomes "!!1.5" with KB/s, and 52428800 becomes "!50.0" with MB/s. The unit points at a
// string literal, so it stays valid after the call.
std::pair<std::string, std::string_view> speed_digits(double r) {
  double value;
  std::string_view unit;
  if (r >= 1048576.0) {
    value = r / 1048576.0;
    unit = "MB/s";
  } else {
    // NaN fails every comparison, so it lands in this branch too; a plain r < 0 would let it
    // through.
    if (!(r >= 0)) r = 0;  // negative or not a number
    value = r / 1024.0;
    unit = "KB/s";
  }
  // The KB/s range runs up to 1024, so speeds from 1000 to just under 1024 KB/s show as 999.9. An
  // infinite speed ends here as well.
  value = std::min(value, 999.9);
  std::string text = fmt::format("{:.1f}", value);
  if (text.size() > 5) text = "999.9";  // 999.95 and above round up past the cap
  // The text has three to five characters at this point, so the subtraction cannot wrap.
  return {std::string(5 - text.size(), '!') + text, unit};
}

// Pads with zeros on the left: 42 in 4 cells gives "0042". A value that does not fit is replaced
// by all eights instead of being cut to wrong digits: 12345 in 4 cells gives "8888". Either way
// the length equals cells.
std::string reading_digits(std::uint64_t value, std::uint64_t cells) {
  std::string text = fmt::format("{:0{}}", value, cells);
  if (text.size() > cells) return std::string(cells, '8');
  return text;
}

// Keeps the length and the place of each dot, so "!!1.5" becomes "888.8" and can lie under the lit
// text.
std::string unlit_digits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size());
  for (char c : digits) out.push_back(c == '.' ? '.' : '8');
  return out;
}

std::size_t lit_segments(float fraction, std::size_t segments) {
  // clamp would pass NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(fraction)) fraction = 0;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  // Rounding down keeps the last segment dark until the fraction reaches 1: 0.99 of 10 segments
  // lights 9.
  auto lit = static_cast<std::size_t>(std::floor(static_cast<double>(fraction) * static_cast<double>(segments)));
  return std::min(lit, segments);
}

SegmentDigits::SegmentDigits(std::string digits, float size, QWidget* parent)
    : QWidget(parent), digits_(std::move(digits)), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentDigits::set_digits(std::string digits) {
  digits_ = std::move(digits);
  // The size policy is fixed, so the layout must be told to ask sizeHint again; update alone would
  // repaint at the old width.
  updateGeometry();
  update();
}

// Measures the unlit text, which is painted under the digits, and takes the height from the
// nominal size, not from the font's line height.
QSize SegmentDigits::sizeHint() const {
  QFontMetricsF fm(segment_font(size_));
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(qs(unlit_digits(digits_))))),
          static_cast<int>(std::ceil(size_))};
}

void SegmentDigits::paintEvent(QPaintEvent*) {
  Body b = body();
  QPainter p(this);
  p.setFont(segment_font(size_));
  // The metrics centre the text in the line. With a size of 22, an ascent of 20 and a descent of 4
  // the baseline would be at 19, leaving 1 px over at the top and at the bottom.
  QFontMetricsF fm(p.font());
  // One line of `size` px: the baseline sits where the face's ascent ends within it.
  qreal baseline = (size_ + fm.ascent() - fm.descent()) / 2;
  p.setPen(qcolor(b.display_dim));
  // The dim segments go first; drawn second, they would cover the lit ones.
  p.drawText(QPointF(0, baseline), qs(unlit_digits(digits_)));
  p.setPen(qcolor(b.display_ink));
  p.drawText(QPointF(0, baseline), qs(digits_));
}

CellBar::CellBar(std::uint64_t cells, std::uint64_t lit, float height, QWidget* parent)
    : QWidget(parent), cells_(cells), lit_(lit), height_(height) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CellBar::set(std::uint64_t cells, std::uint64_t lit) {
  cells_ = cells;
  lit_ = lit;
  updateGeometry();
  update();
}

QSize CellBar::sizeHint() const {
  // Very long bars are cut at what a screen can show; the count beside them tells the rest.
  auto n = static_cast<int>(std::min<std::uint64_t>(cells_, 2000));
  // A cell is 4 px wide with 2 px after it, and the last gap is taken off: 10 cells need 58 px.
  // Zero cells are handled apart because the formula would give -2.
  return {n == 0 ? 0 : n * 6 - 2, static_cast<int>(height_)};
}

void CellBar::paintEvent(QPaintEvent*) {
  Body b = body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The same limit as in sizeHint; the two must change together, or cells would be cut off or
  // leave empty space.
  auto n = std::min<std::uint64_t>(cells_, 2000);
  for (std::uint64_t i = 0; i < n; ++i) {
    // A lit count above the number of cells just lights them all.
    p.setBrush(qcolor(i < lit_ ? b.display_ink : b.display_dim));
    p.drawRoundedRect(QRectF(static_cast<qreal>(i) * 6, 0, 4, height_), 1, 1);
  }
}

DisplayWindow::DisplayWindow(QWidget* parent) : QWidget(parent) {}

void DisplayWindow::paintEvent(QPaintEvent*) {
  Body b = body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF window(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(qcolor(b.display));
  // The ground comes before the shadow, which would otherwise be painted over.
  p.drawPath(rounded(window, 6));
  Shadow inset{Color{0, 0, 0, 0.6f}, 0, 1, 3, 0, true};
  paint_shadows(p, window, 6, std::span<const Shadow>(&inset, 1));
}

TransferDisplay::TransferDisplay(std::string_view id, TransferDisplaySpec t, QWidget* parent) : DisplayWindow(parent) {
  setObjectName(qs(id));
  auto* flow = new FlowLayout(this, 28, 12);
  flow->setContentsMargins(14, 12, 14, 12);
  flow->set_align_bottom(true);

  // A missing speed is shown as zero, "!!0.0" KB/s.
  auto [speed, unit] = speed_digits(t.speed.value_or(0));
  flow->addWidget(column(caption(t.speed_caption, ui_font(rem(0.6875f))), digits_with_unit(speed, unit)));

  auto* count = new QWidget;
  // As tall as the 22 px digits beside it, so the captions above line up although the cells are
  // only 16 px high.
  count->setFixedHeight(22);
  auto* count_row = new QHBoxLayout(count);
  count_row->setContentsMargins(0, 0, 0, 0);
  count_row->setSpacing(8);
  count_row->addWidget(new CellBar(t.total, t.done, 16), 0, Qt::AlignVCenter);
  count_row->addWidget(caption(fmt::format("{}/{}", t.done, t.total), mono_font(rem(0.625f))), 0, Qt::AlignVCenter);
  flow->addWidget(column(caption(t.count_caption, ui_font(rem(0.6875f))), count));

  if (!t.readings.empty()) {
    auto* readings = new QWidget;
    auto* row = new QHBoxLayout(readings);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    for (const Reading& r : t.readings) {
      row->addWidget(
          column(caption(r.label, ui_font(rem(0.6875f))), new SegmentDigits(reading_digits(r.value, r.cells), 22)));
    }
    flow->addWidget(readings);
    // Set only when there are readings; without them the last item is the count column, which
    // would be moved instead.
    flow->set_last_to_end(true);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

RecordDisplay::RecordDisplay(std::string_view id, const std::vector<Reading>& readings, QWidget* parent)
    : DisplayWindow(parent) {
  setObjectName(qs(id));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(20);
  for (const Reading& r : readings) {
    row->addWidget(
        column(caption(r.label, ui_font(rem(0.6875f))), digits_with_unit(reading_digits(r.value, r.cells), r.unit)), 0,
        Qt::AlignBottom);
  }
  // Stays at the size its readings need, where TransferDisplay expands across the width it is
  // given.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

RowMeter::RowMeter(std::string_view id, std::size_t segments, bool muted, QWidget* parent)
    : QWidget(parent), segments_(static_cast<int>(segments)), muted_(muted) {
  setObjectName(qs(id));
  setFixedHeight(3);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only a repaint is needed, since the meter's size does not depend on the fraction.
void RowMeter::set_fraction(float fraction) {
  lit_ = lit_segments(fraction, static_cast<std::size_t>(segments_));
  update();
}

void RowMeter::paintEvent(QPaintEvent*) {
  // Zero segments would divide by zero below.
  if (segments_ <= 0) return;
  Body b = body();
  QPainter p(this);
  // Equal segments with 1 px between them over the whole width.
  qreal each = (width() - (segments_ - 1)) / static_cast<qreal>(segments_);
  // The gaps are taken off before dividing, so the row ends at the right edge: 100 px with 5
  // segments gives 19.2 px each, and the last runs from 80.8 to 100.
  for (int i = 0; i < segments_; ++i) {
    // muted_ changes only the lit colour; unlit segments look the same either way.
    Color c = static_cast<std::size_t>(i) < lit_ ? (muted_ ? b.muted : b.orange) : b.led_off;
    p.fillRect(QRectF(i * (each + 1), 0, each, height()), qcolor(c));
  }
}

}  // namespace tervane_ui::kit
