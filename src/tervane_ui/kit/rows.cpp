/*
 * Builds captions, sections, lists and rows as trees of plain widgets with box layouts, plus small
 * classes that paint borders, rules and shortened text. The functions nest: the typed rows make a
 * value widget and pass it to row_frame(), the lists wrap each finished row in a Ruled, and the
 * section functions put a caption over the result. Widgets are created here without a parent and
 * get one when a layout of an enclosing widget takes them in, so the caller has to place or delete
 * whatever a function returns. Colours and fonts are fixed when a widget is built.
 */
#include "tervane_ui/kit/rows.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/outcome.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::kit {
namespace {

// The layout installs itself on `owner`, which must not have one yet. Margins start at zero, so a
// caller that needs some sets them afterwards.
QVBoxLayout* vbox(QWidget* owner, int gap) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return layout;
}

// A box with a rounded `panel` ground and a `hairline` border.
class PanelBox : public QWidget {
 public:
  explicit PanelBox(const KitColors& colors) : colors_(colors) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(qcolor(colors_.hairline), 1));
    p.setBrush(qcolor(colors_.panel));
    // Half a pixel of inset centres the 1 px pen on whole pixels and keeps the border inside the
    // widget: a box 100 px wide gets a path from 0.5 to 99.5.
    p.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6));
  }

 private:
  KitColors colors_;
};

// A full-width wrapper with a 1 px rule at its top or bottom.
class Ruled : public QWidget {
 public:
  // `child` may be null; list() starts that way and adds its rows to the layout later.
  Ruled(QWidget* child, std::optional<Color> top, std::optional<Color> bottom, int side_padding)
      : top_(top), bottom_(bottom) {
    auto* layout = new QVBoxLayout(this);
    // Each rule reserves one pixel of margin, because a child would otherwise paint over it. The
    // side padding moves only the child in; the rules still run the full width.
    layout->setContentsMargins(side_padding, top ? 1 : 0, side_padding, bottom ? 1 : 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (top_) p.fillRect(QRect(0, 0, width(), 1), qcolor(*top_));
    // The last pixel row is height() - 1, so a wrapper 40 px high has its bottom rule at y = 39.
    if (bottom_) p.fillRect(QRect(0, height() - 1, width(), 1), qcolor(*bottom_));
  }

 private:
  std::optional<Color> top_;
  std::optional<Color> bottom_;
};

// A null `body` leaves just the label row.
QWidget* caption_column(QWidget* label_row, QWidget* body) {
  auto* column = new QWidget;
  QVBoxLayout* layout = vbox(column, static_cast<int>(rem(0.75f)));
  layout->addWidget(label_row);
  if (body) layout->addWidget(body);
  return column;
}

}  // namespace

std::string silk_number(std::uint64_t number) { return fmt::format("{:02}", number); }

// Without a number there is no digits label at all, so the caption starts at the left edge. The
// caption has the only stretch and takes the width that remains.
QWidget* silk_label(std::string_view caption, std::optional<std::uint64_t> number, const KitColors& colors) {
  auto* label = new QWidget;
  QHBoxLayout* layout = row_layout(label, 10);
  if (number) {
    QLabel* digits = text_label(silk_number(*number), mono_font(rem(0.75f)), colors.orange_text);
    digits->setObjectName(QStringLiteral("silk-number"));
    layout->addWidget(digits);
  }
  QLabel* text = text_label(caption, ui_font(rem(0.75f)), colors.ink);
  text->setObjectName(QStringLiteral("silk-caption"));
  layout->addWidget(text, 1);
  return label;
}

QWidget* section(std::string_view caption, const KitColors& colors, QWidget* body) {
  return caption_column(silk_label(caption, std::nullopt, colors), body);
}

QWidget* section_at(std::uint64_t number, std::string_view caption, const KitColors& colors, QWidget* body) {
  return caption_column(silk_label(caption, number, colors), body);
}

// The caption's stretch pushes the menu key to the right edge. `menu_key` is taken by value and
// moved into its button.
QWidget* section_with(std::string_view caption, const KitColors& colors, key::KeySpec menu_key, QWidget* body) {
  auto* head = new QWidget;
  QHBoxLayout* layout = row_layout(head, static_cast<int>(rem(0.5f)));
  layout->addWidget(silk_label(caption, std::nullopt, colors), 1);
  layout->addWidget(new key::KeyButton(std::move(menu_key)));
  return caption_column(head, body);
}

// Every row gets a rule below it, the last one included. An empty vector leaves the top rule
// alone.
QWidget* list(const std::vector<QWidget*>& rows, const KitColors& colors) {
  auto* box = new Ruled(nullptr, colors.ink, std::nullopt, 0);
  // The cast holds because the constructor of Ruled always installs a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(box->layout());
  for (QWidget* item : rows) layout->addWidget(new Ruled(item, std::nullopt, colors.hairline, 0));
  return box;
}

QWidget* panel_list(const std::vector<QWidget*>& rows, const KitColors& colors) {
  auto* box = new PanelBox(colors);
  QVBoxLayout* layout = vbox(box, 0);
  // Keeps the rows off the 1 px border that PanelBox paints, since children are drawn over their
  // parent.
  layout->setContentsMargins(1, 1, 1, 1);
  int side = static_cast<int>(rem(1));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool last = i + 1 == rows.size();
    // The padding goes to Ruled and not to the box, so the text is inset while the hairline still
    // spans the panel. With three rows, those at 0 and 1 get a rule and the one at 2 gets none.
    layout->addWidget(new Ruled(rows[i], std::nullopt, last ? std::nullopt : std::optional(colors.hairline), side));
  }
  // Without rows the layout would ask for its two margin pixels only; the minimum keeps the panel
  // visible.
  if (rows.empty()) box->setMinimumHeight(12);
  return box;
}

// The layout has no margins, so a caller that wants its content clear of the border sets them
// through layout().
QWidget* surface(const KitColors& colors) {
  auto* box = new PanelBox(colors);
  vbox(box, 0);
  return box;
}

QWidget* row(std::string_view title, QWidget* detail, QWidget* leading, QWidget* trailing, const KitColors& colors) {
  return row(text_label(title, ui_font(rem(0.875f), 500), colors.ink), detail, leading, trailing);
}

// `title` is required and added unchecked; the other three may be null and then take no space. The
// text column holds the stretch, which keeps `trailing` at the right edge.
QWidget* row(QWidget* title, QWidget* detail, QWidget* leading, QWidget* trailing) {
  auto* line = new QWidget;
  QHBoxLayout* layout = row_layout(line, static_cast<int>(rem(0.75f)));
  layout->setContentsMargins(0, 11, 0, 11);
  if (leading) layout->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  texts->setMinimumWidth(0);
  QVBoxLayout* column = vbox(texts, 2);
  column->addWidget(title);
  if (detail) column->addWidget(detail);
  layout->addWidget(texts, 1);
  if (trailing) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  return line;
}

// The detail goes to text_label() even when it is empty. To leave the second line out, use the
// overload that takes a widget and pass null.
QWidget* row(std::string_view title, std::string_view detail, QWidget* leading, QWidget* trailing,
             const KitColors& colors) {
  return row(title, text_label(detail, ui_font(rem(0.75f)), colors.muted), leading, trailing, colors);
}

// The label group keeps its natural width and the value area takes the rest. The optional text is
// called `info_text` here because a parameter named `info` would hide the info() function called
// below.
QWidget* row_frame(std::string_view id, std::string_view label, std::optional<std::string_view> info_text,
                   QWidget* value, QWidget* trailing, const KitColors& colors) {
  auto* line = new QWidget;
  line->setObjectName(qs(id));
  QHBoxLayout* layout = row_layout(line, static_cast<int>(rem(0.75f)));
  layout->setContentsMargins(0, 11, 0, 11);
  auto* group = new QWidget;
  QHBoxLayout* group_layout = row_layout(group, static_cast<int>(rem(0.25f)));
  group_layout->addWidget(text_label(label, ui_font(rem(0.875f), 500), colors.ink));
  if (info_text) group_layout->addWidget(new key::KeyButton(info("info", *info_text)));
  layout->addWidget(group, 0, Qt::AlignVCenter);
  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("row-value"));
  area->setMinimumWidth(0);
  QHBoxLayout* area_layout = row_layout(area, 0);
  // The stretch takes the spare width and so pushes the value to the right. When space is short it
  // collapses first, and then the value has to shrink.
  area_layout->addStretch(1);
  if (value) area_layout->addWidget(value, 0, Qt::AlignVCenter);
  layout->addWidget(area, 1);
  // The slot exists only when there is a trailing element, while the value area is present even
  // with a null `value`.
  if (trailing) {
    auto* slot = new QWidget;
    slot->setObjectName(QStringLiteral("row-trailing"));
    row_layout(slot, 0)->addWidget(trailing);
    layout->addWidget(slot, 0, Qt::AlignVCenter);
  }
  return line;
}

QWidget* value_row(std::string_view id, std::string_view label, std::optional<std::string_view> info_text,
                   std::string_view value, QWidget* trailing, const KitColors& colors) {
  return row_frame(id, label, info_text, value_text(value, colors), trailing, colors);
}

// The value is a MiddleLine, which can shrink to nothing and shortens its text to fit, where
// value_row() uses a QLabel.
QWidget* line_row(std::string_view id, std::string_view label, std::optional<std::string_view> info_text,
                  std::string_view value, QWidget* trailing, const KitColors& colors) {
  return row_frame(id, label, info_text, value_line("line", value, colors), trailing, colors);
}

QWidget* path_row(std::string_view id, std::string_view label, std::optional<std::string_view> info_text,
                  std::string_view path, QWidget* trailing, const KitColors& colors) {
  auto* value = new QWidget;
  value->setMinimumWidth(0);
  QHBoxLayout* layout = row_layout(value, static_cast<int>(rem(0.25f)));
  layout->addWidget(value_line("path", path, colors), 1);
  // The click comes long after `path` may have stopped being valid, so the handler holds its own
  // string. It copies this full text, even when the line on screen is shortened.
  std::string copied(path);
  layout->addWidget(new key::KeyButton(key::KeySpec("copy")
                                           .icon(assets::UiIcon::Copy)
                                           .kind(key::KeyFace::Bare)
                                           .size(key::KeySize::Mini)
                                           .tooltip(i18n::text("common-copy-path"))
                                           .on_click([copied] {
                                             toast::copy_text(copied);
                                             toast::post(
                                                 toast::Toast::success(std::string(i18n::text("common-path-copied"))));
                                           })));
  return row_frame(id, label, info_text, value, trailing, colors);
}

QLabel* value_text(std::string_view text, const KitColors& colors) {
  QLabel* label = text_label(text, mono_font(rem(0.75f)), colors.muted);
  label->setMinimumWidth(0);
  return label;
}

MiddleLine::MiddleLine(std::string_view id, std::string text, const QFont& font, Color color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(font), color_(color) {
  setObjectName(qs(id));
  // Reads the member, because the `text` parameter has already been moved from.
  setToolTip(plain_tooltip(qs(text_)));
  // The height stays at one line, while the width may go below the hint, down to
  // minimumSizeHint().
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Worked out anew for each width. Text that fits comes back unchanged; otherwise the start and end
// stay and an ellipsis replaces the middle.
QString MiddleLine::shown(int width) const { return QFontMetrics(font_).elidedText(qs(text_), Qt::ElideMiddle, width); }

QSize MiddleLine::sizeHint() const {
  QFontMetrics metrics(font_);
  // The extra pixel gives the text room to be drawn whole at its preferred width: an advance of
  // 120 px asks for 121.
  return {metrics.horizontalAdvance(qs(text_)) + 1, metrics.height()};
}

// Zero width lets a layout squeeze the line; with the full text width as the minimum, a long path
// would force its window wider.
QSize MiddleLine::minimumSizeHint() const { return {0, QFontMetrics(font_).height()}; }

void MiddleLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font_);
  p.setPen(qcolor(color_));
  p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown(width()));
}

MiddleLine* middle_line(std::string_view id, std::string_view text) {
  return new MiddleLine(id, std::string(text), ui_font(rem(0.875f)), body().ink);
}

MiddleLine* value_line(std::string_view id, std::string_view text, const KitColors& colors) {
  return new MiddleLine(id, std::string(text), mono_font(rem(0.75f)), colors.muted);
}

key::KeySpec info(std::string_view id, std::string_view text) {
  return key::KeySpec(std::string(id))
      .icon(assets::UiIcon::Info)
      .kind(key::KeyFace::Bare)
      .size(key::KeySize::Mini)
      .tooltip(text);
}

key::KeySpec technical(std::string_view id, std::string_view technical_text, QWidget* window_of) {
  // The key can outlive the widget. A QPointer turns null when its widget is destroyed, and a
  // click then does nothing.
  QPointer<QWidget> anchor(window_of);
  return key::KeySpec(std::string(id))
      .label(i18n::text("common-technical-details"))
      .kind(key::KeyFace::Bare)
      .size(key::KeySize::Small)
      .on_click([technical_text = std::string(technical_text), anchor] {
        // The window is looked up at the click, so it is right even if the widget has moved to
        // another window since.
        if (anchor) toast::technical_dialog(technical_text, anchor->window());
      });
}

// Both labels keep their own width and are centred, with the same padding above and below the
// pair.
QWidget* empty(std::string_view title, std::string_view help, const KitColors& colors) {
  auto* box = new QWidget;
  QVBoxLayout* layout = vbox(box, static_cast<int>(rem(0.25f)));
  int pad = static_cast<int>(rem(2.5f));
  layout->setContentsMargins(0, pad, 0, pad);
  layout->addWidget(text_label(title, ui_font(rem(1), 600), colors.ink), 0, Qt::AlignHCenter);
  layout->addWidget(text_label(help, ui_font(rem(0.875f)), colors.muted), 0, Qt::AlignHCenter);
  return box;
}

}  // namespace tervane_ui::kit
