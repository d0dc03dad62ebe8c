/*
 * Turns a message of the day into at most two painted lines. `motd_text` takes the trimmed lines
 * and gives each to a `MotdLine`, which flattens the spans once, at construction, into one string
 * with ranges that index into it. Each paint then builds a text layout from that string and those
 * ranges. The choice between pixel face and monospace face is also made at construction, and both
 * the size hint and the paint follow it.
 */
#include "tervane_ui/kit/motd.hpp"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::kit::motd {
namespace {

constexpr float minimum_contrast = 4.5f;
const QString pixel_family = QStringLiteral("Monocraft");

// `trim` returns a view into the same buffer, so the distance between the two data pointers is the
// count of leading characters to drop: "  ab " gives 2 and keeps "ab ". The empty case is settled
// first, as an empty view's pointer need not lie in the text.
std::string_view trim_start(std::string_view text) {
  const std::string_view kept = tervane_text::trim(text);
  if (kept.empty()) return {};
  return text.substr(static_cast<std::size_t>(kept.data() - text.data()));
}

// Keeps the leading white space: for "  ab " the offset 2 plus the kept size 2 cuts at 4 and
// leaves "  ab".
std::string_view trim_end(std::string_view text) {
  const std::string_view kept = tervane_text::trim(text);
  if (kept.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(kept.data() - text.data()) + kept.size());
}

// Waits for the font registration before asking the database; asked too early, it could miss the
// face, and the line would keep the fallback.
bool pixel_face_registered() {
  assets::await_fonts();
  return QFontDatabase::families().contains(pixel_family);
}

}  // namespace

// The position is mixed in so that equal neighbours differ: in "aa" the first letter gives 97 mod
// 62 = 35, "J", and the second (31 + 97) mod 62 = 4, "e".
std::string obfuscated(std::string_view span) {
  static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  std::uint64_t i = 0;
  for (char32_t c : tervane_text::code_points(span)) {
    if (tervane_text::is_white_space(c)) {
      tervane_text::append_utf8(out, c);
    } else {
      out.push_back(alphabet[(31 * i + c) % alphabet.size()]);
    }
    // White space counts as a position too, so the letters after it depend on where they stand in
    // the span.
    ++i;
  }
  return out;
}

// The spans "  ", " Hi", " " come out as the single span "Hi". A line of nothing but white space
// is emptied by the first loop, and the second then has nothing to do.
MotdSpans trimmed(MotdSpans line) {
  while (!line.empty()) {
    const std::string_view rest = trim_start(line.front().text);
    if (rest.empty()) {
      line.erase(line.begin());
      continue;
    }
    // `rest` points into the very string being replaced, so a separate copy is made before the
    // assignment.
    line.front().text = std::string(rest);
    break;
  }
  while (!line.empty()) {
    const std::string_view rest = trim_end(line.back().text);
    if (rest.empty()) {
      line.pop_back();
      continue;
    }
    line.back().text = std::string(rest);
    break;
  }
  return line;
}

std::vector<MotdSpans> motd_lines(const Motd& motd) {
  std::vector<MotdSpans> shown;
  auto lines = motd.lines();
  for (std::size_t i = 0; i < lines.size() && i < 2; ++i) {
    MotdSpans line = trimmed(std::move(lines[i]));
    if (!line.empty()) shown.push_back(std::move(line));
  }
  return shown;
}

PixelSize pixel_size(float rem, float scale) {
  const float unit = std::max(1.0f, std::round(rem * 1.5f * 0.0625f * scale));
  const float font = unit * 9.0f / scale;
  return {.font = font, .line = font * 1.3333334f};
}

StyledLine styled(const MotdSpans& line, const KitColors& colors) {
  StyledLine out;
  for (const MotdSpan& span : line) {
    const QString text = QString::fromStdString(span.style.obfuscated ? obfuscated(span.text) : span.text);
    StyledRange range{.start = static_cast<int>(out.text.size()),
                      .length = static_cast<int>(text.size()),
                      .color = colors.muted,
                      .bold = span.style.bold,
                      .italic = span.style.italic,
                      .underlined = span.style.underlined,
                      .strikethrough = span.style.strikethrough};
    if (span.style.color) {
      const std::uint32_t rgb = *span.style.color;
      // The colour is packed as 0xRRGGBB and the casts drop the higher bits: 0xFFAA00 gives 255,
      // 170, 0.
      const Color given = Color::rgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                     static_cast<std::uint8_t>(rgb));
      range.color = theme::tokens::legible(given, colors.page, minimum_contrast);
    }
    out.text += text;
    out.ranges.push_back(range);
  }
  return out;
}

MotdLine::MotdLine(MotdSpans spans, const KitColors& colors, QWidget* parent)
    : QWidget(parent), line_(styled(spans, colors)), colors_(colors), pixel_(pixel_face_registered()) {
  setObjectName(QStringLiteral("motd-line"));
  // Ignoring the width hint keeps a long message from widening its column; the paint cuts it with
  // an ellipsis instead.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

QFont MotdLine::font() const {
  if (!pixel_) return mono_font(rem(0.75f));
  const float scale = static_cast<float>(devicePixelRatioF());
  QFont face(pixel_family);
  face.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size(rem(1.0f), scale).font))));
  // No ligatures and no contextual alternates: each cell shows its own character.
  face.setStyleStrategy(QFont::PreferNoShaping);
  return face;
}

QSize MotdLine::sizeHint() const {
  const QFontMetricsF metrics(font());
  const float line = pixel_ ? pixel_size(rem(1.0f), static_cast<float>(devicePixelRatioF())).line
                            : static_cast<float>(metrics.height());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(line_.text))), static_cast<int>(std::ceil(line))};
}

QSize MotdLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MotdLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setClipRect(rect());
  const QFont face = font();
  QList<QTextLayout::FormatRange> formats;
  for (const StyledRange& range : line_.ranges) {
    QTextCharFormat format;
    format.setForeground(qcolor(range.color));
    if (range.bold) format.setFontWeight(QFont::Bold);
    if (range.italic) format.setFontItalic(true);
    if (range.underlined) {
      format.setFontUnderline(true);
      format.setUnderlineColor(qcolor(range.color));
    }
    if (range.strikethrough) format.setFontStrikeOut(true);
    formats.push_back({range.start, range.length, format});
  }
  const QFontMetricsF metrics(face);
  const qreal ellipsis = metrics.horizontalAdvance(QStringLiteral("\u2026"));
  const bool fits = metrics.horizontalAdvance(line_.text) <= width();

  QTextLayout layout(line_.text, face);
  layout.setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return;
  // Centres the line in the widget; `top` is used again below to place the ellipsis on the same
  // baseline.
  const qreal top = (height() - line.height()) / 2;
  line.setPosition({0, top});
  if (fits) {
    layout.draw(&p, {0, 0});
    return;
  }
  // The text runs on under the ellipsis' place; the ellipsis closes it in the muted colour.
  const qreal room = std::max<qreal>(0, width() - ellipsis);
  p.save();
  p.setClipRect(QRectF(0, 0, room, height()));
  layout.draw(&p, {0, 0});
  // Brings back the full clip; under the narrowed one the ellipsis would be cut away.
  p.restore();
  p.setFont(face);
  p.setPen(qcolor(colors_.muted));
  p.drawText(QPointF(room, top + line.ascent()), QStringLiteral("\u2026"));
}

// The column comes back without a parent, so the caller takes it over; its lines belong to it
// through the layout.
QWidget* motd_text(const Motd& motd, const KitColors& colors) {
  auto lines = motd_lines(motd);
  if (lines.empty()) return nullptr;
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("motd"));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (auto& line : lines) layout->addWidget(new MotdLine(std::move(line), colors));
  return column;
}

}  // namespace tervane_ui::kit::motd
