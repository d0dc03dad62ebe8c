/*
 * Builds the frames and text pieces that pages are made of, and keeps what has to outlive a
 * rebuilt page. Two process-wide maps hold that state: scroll offsets by frame id, and the last
 * entrance number by name. A new scroll frame reads its offset when constructed and writes it back
 * as it scrolls; a new entrance compares its number with the stored one to choose between
 * animating and standing complete. Widgets replaced during a rebuild are hidden at once and
 * deleted later through the event loop.
 */
#include "tervane_ui/kit/frame.hpp"

#include <QAction>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

// Shared by all scroll frames. Two live frames with the same id would write to the same entry.
std::unordered_map<std::string, int>& offsets() {
  static std::unordered_map<std::string, int> stored;
  return stored;
}

// Maps a name to the number it was last built with, so one entry per name is enough.
std::unordered_map<std::string, std::uint64_t>& entrances() {
  static std::unordered_map<std::string, std::uint64_t> played;
  return played;
}

// A column at most `page_max_width` wide, centred in the room it is given.
QWidget* centred_column(QWidget* column) {
  column->setMaximumWidth(page_max_width);
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column, 1);
  return holder;
}

}  // namespace

QHBoxLayout* row_layout(QWidget* owner, int gap) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return layout;
}

QLabel* text_label(std::string_view text, const QFont& font, Color color) {
  auto* label = new QLabel(qs(text));
  label->setFont(font);
  label->setStyleSheet(colour_rule(color));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* wrapped_label(std::string_view text, Color color, float size, int weight) {
  QLabel* label = text_label(text, ui_font(rem(size), weight), color);
  label->setWordWrap(true);
  return label;
}

QString plain_tooltip(const QString& text) {
  // Plain text that does not look like markup passes unchanged; the rest is converted so that its
  // tags show as characters.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

ElidedLine::ElidedLine(std::string_view text, const QFont& font, Color color, int least_width)
    : text_(qs(text)), font_(font), color_(color), least_width_(least_width) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(text_);
}

QSize ElidedLine::sizeHint() const {
  const QFontMetrics metrics(font_);
  return {metrics.horizontalAdvance(text_) + 2, metrics.height()};
}

void ElidedLine::set_text(std::string_view text) {
  QString next = qs(text);
  // Setting the same text again costs neither a new layout nor a repaint.
  if (next == text_) return;
  text_ = std::move(next);
  setAccessibleName(text_);
  updateGeometry();
  update();
}

QSize ElidedLine::minimumSizeHint() const { return {least_width_, QFontMetrics(font_).height()}; }

void ElidedLine::on_click(std::function<void()> click) {
  click_ = std::move(click);
  // An empty function turns the link back into plain text, with the normal cursor.
  setCursor(click_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ElidedLine::enterEvent(QEnterEvent*) {
  // Tracked even without a click, so a line that becomes a link under the pointer already knows it
  // is hovered. Only a link looks different, so only a link repaints.
  hovered_ = true;
  if (click_) update();
}

void ElidedLine::leaveEvent(QEvent*) {
  hovered_ = false;
  if (click_) update();
}

void ElidedLine::mouseReleaseEvent(QMouseEvent* event) {
  if (!click_ || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const auto click = click_;  // the click may rebuild the page that owns this line
  click();
}

void ElidedLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (click_ && hovered_) p.setOpacity(0.8);
  p.setFont(font_);
  p.setPen(qcolor(color_));
  const QString shown = QFontMetrics(font_).elidedText(text_, Qt::ElideRight, width());
  // Whether the text is cut depends on the current width, so the tooltip is settled at each paint;
  // an empty string removes it once the text fits.
  setToolTip(shown == text_ ? QString() : plain_tooltip(text_));
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// `restore_` is read through the member `id_`, as the parameter has been moved from by then. This
// relies on `id_` being declared before `restore_`.
ScrollFrame::ScrollFrame(std::string id, QWidget* content, QWidget* parent)
    : QScrollArea(parent), id_(std::move(id)), restore_(remembered_offset(id_)) {
  setObjectName(qs(id_));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(content);
  // Has to follow `setWidget`, which switches the content's background filling on.
  content->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  QScrollBar* bar = verticalScrollBar();
  // The offset comes back once the content is tall enough to hold it.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    // With 500 stored and a range that first reaches 300, the bar goes to 300 and `restore_` stays
    // 500; once the range reaches 800 the bar goes to 500 and the restoring ends.
    if (restore_ > 0 && maximum > 0) {
      bar->setValue(std::min(restore_, maximum));
      if (maximum >= restore_) restore_ = 0;
    }
  });
  connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
    // While a restore is pending, intermediate values such as the 300 above must not overwrite the
    // stored offset.
    if (restore_ == 0) offsets()[id_] = value;
  });
}

int remembered_offset(std::string_view id) {
  auto found = offsets().find(std::string(id));
  return found == offsets().end() ? 0 : found->second;
}

// Clears the stored value only: a frame already built stays where it is and stores its offset
// again when it next scrolls.
void forget_offset(std::string_view id) { offsets().erase(std::string(id)); }

void forget_offsets() { offsets().clear(); }

ScrollFrame* page(std::string id, QWidget* body) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(40, 46, 40, 96);
  layout->setSpacing(static_cast<int>(rem(1.5f)));
  layout->addWidget(body);
  // Takes the spare height, so a body shorter than the page stays at the top.
  layout->addStretch(1);
  return new ScrollFrame(std::move(id), centred_column(column));
}

QWidget* fixed_page(std::string_view id, QWidget* header, QWidget* body) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  // No bottom margin here: `scroll_body` has its 96 px inside the scrolled content, so the body
  // can run to the bottom edge of the page.
  layout->setContentsMargins(40, 46, 40, 0);
  layout->setSpacing(static_cast<int>(rem(1.25f)));
  layout->addWidget(header);
  layout->addWidget(body, 1);
  QWidget* outer = centred_column(column);
  outer->setObjectName(qs(id));
  return outer;
}

ScrollFrame* scroll_body(std::string id, QWidget* body) {
  auto* inner = new QWidget;
  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 96);
  layout->setSpacing(0);
  layout->addWidget(body);
  layout->addStretch(1);
  auto* frame = new ScrollFrame(std::move(id), inner);
  frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  frame->setMinimumHeight(0);
  return frame;
}

QWidget* pane_body(QWidget* body) {
  auto* pane = new QWidget;
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body);
  pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  pane->setMinimumSize(0, 0);
  return pane;
}

QWidget* header(std::string_view title, std::string_view subtitle, QWidget* actions, const KitColors& colors) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(rem(1)));
  auto* texts = new QWidget;
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(rem(0.25f)));
  QLabel* heading = text_label(title, ui_font(rem(2.25f), 300), colors.ink);
  heading->setMinimumHeight(42);
  column->addWidget(heading);
  column->addWidget(text_label(subtitle, ui_font(rem(0.875f)), colors.muted));
  layout->addWidget(texts, 1, Qt::AlignBottom);
  if (actions) layout->addWidget(actions, 0, Qt::AlignBottom);
  return row;
}

QWidget* toolbar(QWidget* left, QWidget* right) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(rem(1)));
  auto* start = new QWidget;
  // The left holder takes all spare width, which keeps the right element at the far edge even when
  // `left` is null.
  start->setMinimumWidth(0);
  auto* start_layout = new QHBoxLayout(start);
  start_layout->setContentsMargins(0, 0, 0, 0);
  if (left) start_layout->addWidget(left);
  start_layout->addStretch(1);
  layout->addWidget(start, 1);
  if (right) layout->addWidget(right, 0);
  return row;
}

QLineEdit* search_field(const KitColors& colors) {
  auto* input = new QLineEdit;
  input->setFixedWidth(240);
  input->setFont(ui_font(rem(0.8125f)));
  input->setClearButtonEnabled(true);
  qreal scale = input->devicePixelRatioF();
  input->addAction(QIcon(icon(assets::path(assets::UiIcon::Search), qcolor(colors.muted), {14, 14}, scale)),
                   QLineEdit::LeadingPosition);
  return input;
}

float ease_out_quint(float progress) {
  // Clamped so that progress outside 0 to 1 gives the end values. Halfway, the result is 1 - 0.5^5
  // = 0.96875, so most of the movement happens early.
  float p = std::clamp(progress, 0.0f, 1.0f);
  return 1.0f - std::pow(1.0f - p, 5.0f);
}

Entrance::Entrance(QWidget* body, std::string_view name, std::uint64_t number, runtime::Timers* timers, QWidget* parent)
    : QWidget(parent), timers_(timers ? timers : &runtime::default_timers()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body);
  // `try_emplace` leaves an existing entry alone, so `seen->second` is still the earlier number
  // when it is compared. The number is stored before the reduced-motion test, so an entrance shown
  // at once also counts as played.
  auto [seen, fresh] = entrances().try_emplace(std::string(name), number);
  bool replay = fresh || seen->second != number;
  seen->second = number;
  if (!replay || platform::motion_reduced()) {
    // Marks the animation as finished: `playing` is false, no effect is created and no timer
    // starts.
    elapsed_ = duration;
    return;
  }
  fade_ = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(fade_);
  // Run once directly, so the body begins transparent and 8 px down before the first timer call.
  step();
}

float Entrance::progress() const {
  return ease_out_quint(static_cast<float>(elapsed_.count()) / static_cast<float>(duration.count()));
}

// After one 16 ms frame the linear progress is 0.1 and the eased one 0.40951, so the offset is 8 *
// 0.59049 = 4.72, rounded to 5 px.
int Entrance::top_offset() const { return static_cast<int>(std::lround(8.0f * (1.0f - progress()))); }

// Applies the current progress, then either ends or schedules itself again. The state is applied
// before the end test, so the last step leaves full opacity and no offset. At 16 ms a frame, 160
// ms take ten timer calls.
void Entrance::step() {
  if (fade_) fade_->setOpacity(progress());
  layout()->setContentsMargins(0, top_offset(), 0, 0);
  if (!playing()) {
    setGraphicsEffect(nullptr);  // a finished fade leaves nothing behind that costs a paint
    // `setGraphicsEffect` deletes the effect it replaces, so the pointer must not be kept.
    fade_ = nullptr;
    return;
  }
  // The page may be rebuilt between two frames; the guarded pointer lets a late timer call end
  // without touching a deleted widget.
  QPointer<Entrance> self(this);
  timers_->after(frame, [self] {
    if (!self) return;
    // Advances by a fixed frame and not by measured time, so late timers stretch the animation
    // instead of skipping steps.
    self->elapsed_ = std::min(self->elapsed_ + frame, duration);
    self->step();
  });
}

void forget_entrances() { entrances().clear(); }

Entrance* entrance(QWidget* body, std::string_view name, std::uint64_t number) {
  return new Entrance(body, name, number);
}

void retire(QWidget* widget) {
  widget->hide();
  widget->deleteLater();
}

void swap_in(QBoxLayout& layout, QWidget* current, QWidget* replacement) {
  if (current == nullptr) {
    layout.insertWidget(0, replacement);
    return;
  }
  // The layout's item that held the old widget is the caller's to delete.
  delete layout.replaceWidget(current, replacement);
  retire(current);
}

}  // namespace tervane_ui::kit
