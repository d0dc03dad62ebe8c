/*
 * Filters a list of choices by the typed words and shows the matches as rows in a popup. `apply`
 * stores the list and adds or removes the search field and foot line to suit it; `apply`,
 * `open_above` and each change of the search text all end in `rebuild`, which refills `shown_` and
 * replaces the rows. A row click and Enter both lead to `choose`, which runs the caller's function
 * and then closes. Since such a function may replace the widget whose click is still being
 * handled, old rows and foot lines are hidden first and deleted later.
 */
#include "tervane_ui/navigation/choices.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include <fmt/format.h>

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::navigation {
namespace {

// Lower-cases the query before splitting, to compare with items lower-cased the same way in
// `matching`. Runs of white space yield no empty words: "Fab  1.20" gives "fab" and "1.20".
std::vector<std::string> words_of(std::string_view query) {
  std::string lower = tervane_text::unicode_lower(query);
  std::vector<std::string> words;
  std::string word;
  for (std::size_t at = 0; at < lower.size();) {
    tervane_text::Scalar scalar = tervane_text::next_scalar(lower, at);
    // Steps over the whole scalar, so a white space of several bytes, such as U+3000, is tested as
    // one character and never cut.
    at += scalar.bytes.size();
    if (tervane_text::is_white_space(scalar.value)) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string holds an unspecified value, so it is emptied before the next word is
      // gathered.
      word.clear();
    } else {
      word.append(scalar.bytes);
    }
  }
  // The last word has no white space after it to push it.
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

QLabel* caption(const QString& text, float rem, int weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(kit::ui_font(kit::rem(rem), weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(kit::body().muted));
  label->setPalette(palette);
  return label;
}

// One choice: the caller's content with the active border, the selected fill and dot.
class ChoiceRow : public QWidget {
 public:
  // Adding the content to the layout hands it to this row, so it goes when the row goes. Null
  // content leaves a row with only its border, fill and dot.
  ChoiceRow(QWidget* content, bool active, bool selected, std::function<void()> choose, QWidget* parent)
      : QWidget(parent), active_(active), selected_(selected), choose_(std::move(choose)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    const int side = static_cast<int>(kit::rem(0.5f));
    // The extra pixel on each side leaves room for the border that `paintEvent` draws.
    layout->setContentsMargins(side + 1, 5 + 1, side + 1, 5 + 1);
    layout->setSpacing(static_cast<int>(kit::rem(0.75f)));
    if (content != nullptr) layout->addWidget(content, 1);
    // Keeps the 6 pixels of the dot free, so the content does not run under it.
    if (selected_) layout->addSpacing(6);
  }

 protected:
  bool event(QEvent* event) override {
    // The fill depends on `underMouse()`, so entering and leaving must each ask for a repaint.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QWidget::event(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must still lie inside the row: pressing, dragging off and letting go picks
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      auto choose = choose_;  // choosing closes and rebuilds the list this row belongs to
      choose();
    }
  }
  void paintEvent(QPaintEvent*) override {
    kit::Body body = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the middle of the 1 pixel pen on pixel centres, so the border is
    // crisp and not cut off at the widget's edge.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(active_ ? QPen(kit::qcolor(body.orange), 1) : Qt::NoPen);
    p.setBrush(selected_ || underMouse() ? kit::qcolor(body.key_grey) : QColor(Qt::transparent));
    p.drawRoundedRect(box, 8, 8);
    if (selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(kit::qcolor(body.orange));
      // Lines the dot up with the content margin. If `rem(0.5f)` is 8 and the row is 240 wide,
      // `right` is 231 and the dot spans 225 to 231.
      const qreal right = width() - kit::rem(0.5f) - 1;
      p.drawEllipse(QRectF(right - 6, height() / 2.0 - 3, 6, 6));
    }
  }

 private:
  bool active_;
  bool selected_;
  std::function<void()> choose_;
};

// The foot action: a muted line over a faint rule, filled on hover.
class FootLine : public QLabel {
 public:
  FootLine(std::function<void()> click, QWidget* parent) : QLabel(parent), click_(std::move(click)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const int side = static_cast<int>(kit::rem(0.5f));
    setContentsMargins(side, 8, side, 8);
    setFont(kit::ui_font(kit::rem(0.875f)));
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QLabel::event(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      // The local copy stays valid even if the action destroys this widget.
      auto click = click_;
      click();
    }
  }
  void paintEvent(QPaintEvent* event) override {
    kit::Body body = kit::body();
    {
      // The block ends this painter before `QLabel::paintEvent` opens its own; two painters may
      // not be active on one widget.
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(kit::qcolor(body.key_grey));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
      }
      p.setPen(QPen(kit::qcolor(body.hairline, 0.6f), 1));
      // At y 0.5 the 1 pixel pen covers exactly the top row of pixels.
      p.drawLine(QPointF(8, 0.5), QPointF(width() - 8, 0.5));
    }
    // Read at each paint, so the text takes the muted colour in force now, not the one from
    // construction.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, kit::qcolor(body.muted));
    setPalette(palette);
    QLabel::paintEvent(event);
  }

 private:
  std::function<void()> click_;
};

}  // namespace

// Each word may sit anywhere in the item: "1.2" finds "1.20.1" but not "1.19.2". `all_of` over no
// words is true, which is how a blank query keeps every item.
std::vector<std::size_t> matching(std::string_view query, std::span<const std::string> items) {
  const std::vector<std::string> words = words_of(query);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string item = tervane_text::unicode_lower(items[i]);
    if (std::ranges::all_of(words, [&](const std::string& word) { return item.find(word) != std::string::npos; })) {
      found.push_back(i);
    }
  }
  return found;
}

ChoicePopover::ChoicePopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The heading must stay the first entry of this column, because `apply` inserts the search field
  // at index 1, right below it.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(2);
  heading_ = caption({}, 0.75f, 600, this);
  const int side = static_cast<int>(kit::rem(0.5f));
  heading_->setContentsMargins(side, 0, side, static_cast<int>(kit::rem(0.25f)));
  column->addWidget(heading_);

  auto* scroll = new QScrollArea(this);
  scroll_ = scroll;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // `rebuild` reads this cap back through `maximumHeight()`.
  scroll->setMaximumHeight(320);
  scroll->viewport()->setAutoFillBackground(false);
  // Made without a parent; `setWidget` below gives it to the scroll area.
  rows_ = new QWidget;
  rows_->setAutoFillBackground(false);
  rows_layout_ = new QVBoxLayout(rows_);
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(2);
  scroll->setWidget(rows_);
  column->addWidget(scroll);

  empty_ = caption({}, 0.875f, 400, this);
  empty_->setAlignment(Qt::AlignCenter);
  const int pad = static_cast<int>(kit::rem(1.0f));
  empty_->setContentsMargins(0, pad, 0, pad);
  column->addWidget(empty_);

  foot_box_ = new QWidget(this);
  auto* foot_layout = new QVBoxLayout(foot_box_);
  foot_layout->setContentsMargins(0, static_cast<int>(kit::rem(0.25f)), 0, 0);
  column->addWidget(foot_box_);
}

// The search field is settled before `rebuild`, which reads its text. A field that stays keeps
// that text, so an `apply` during a search filters the new items by the same query.
void ChoicePopover::apply(ChoiceList list) {
  list_ = std::move(list);
  setObjectName(qs(list_.id + "-popover"));
  rows_->setObjectName(qs(list_.id + "-choices"));
  if (list_.items.size() > unsearched_most && search_ == nullptr) {
    search_ = new QLineEdit(this);
    search_->setClearButtonEnabled(false);
    search_->addAction(QIcon(kit::icon(assets::path(assets::UiIcon::Search), kit::qcolor(kit::body().muted), {14, 14},
                                       devicePixelRatioF())),
                       QLineEdit::LeadingPosition);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(1, search_);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { confirm(); });
  } else if (list_.items.size() <= unsearched_most && search_ != nullptr) {
    delete search_;
    search_ = nullptr;
  }
  if (search_ != nullptr) {
    search_->setObjectName(qs(list_.id + "-search"));
    // Set on every apply, so a language switch shows the new placeholder.
    search_->setPlaceholderText(qs(list_.placeholder));
  }
  heading_->setText(qs(list_.title));
  empty_->setText(qs(list_.empty));
  if (foot_ != nullptr) {
    // Deletion waits for the event loop, so the old line is hidden now to take no room in the
    // layout.
    foot_->hide();
    foot_->deleteLater();  // its own click may have led here
    foot_ = nullptr;
  }
  foot_box_->setVisible(list_.manage.has_value());
  if (list_.manage) {
    // The copy lives in the foot line's click handler, so it is unaffected if the action calls
    // `apply` and replaces `list_`.
    auto on_manage = list_.on_manage;
    auto* foot = new FootLine(
        [this, on_manage] {
          if (on_manage) on_manage();
          close();
        },
        foot_box_);
    foot->setObjectName(qs(list_.manage_id));
    foot->setText(qs(*list_.manage));
    foot_box_->layout()->addWidget(foot);
    // Made while the list may be shown (the trigger redraws the bar as it opens): a child added
    // to a shown widget stays hidden until shown, and the list's height would leave it out.
    foot->show();
    foot_ = foot;
  }
  // The 16 pixels are the column's left and right margins of 8, so `list_.width` is the width of
  // the content.
  setFixedWidth(static_cast<int>(list_.width) + 16);
  rebuild();
}

// The first match counts as active only while something is typed; with a blank query no row gets
// the active border and Enter picks nothing.
std::optional<std::size_t> ChoicePopover::active() const {
  const QString query = search_ != nullptr ? search_->text() : QString();
  if (query.trimmed().isEmpty() || shown_.empty()) return std::nullopt;
  return shown_.front();
}

void ChoicePopover::rebuild() {
  const std::string query = search_ != nullptr ? search_->text().toStdString() : std::string();
  // Must come before `active()`, which answers from `shown_`.
  shown_ = matching(query, list_.items);
  const std::optional<std::size_t> first = active();
  // Later: a row's own click may have led here.
  while (QLayoutItem* item = rows_layout_->takeAt(0)) {
    // The stretch at the end has no widget; only its layout item is deleted.
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  for (std::size_t index : shown_) {
    QWidget* content = list_.row ? list_.row(index) : nullptr;
    // `index` counts in `list_.items`, not among the matches: if item 3 is the only match, its row
    // is still named with 3 and picks 3.
    auto* row = new ChoiceRow(
        content, first == index, list_.selected == index, [this, index] { choose(index); }, rows_);
    row->setObjectName(qs(fmt::format("{}-choice-{}", list_.id, index)));
    rows_layout_->addWidget(row);
    row->show();  // counted in the rows' height below, as the foot line is
  }
  // Takes up spare height, so the rows stay together at the top.
  rows_layout_->addStretch(1);
  // A scroll area asks for a fixed small height of its own: it takes its rows' up to the cap.
  rows_layout_->activate();
  // Rows 90 high give a minimum of 90; rows 500 high stop at the cap of 320 and scroll.
  scroll_->setMinimumHeight(std::min(rows_->sizeHint().height(), scroll_->maximumHeight()));
  scroll_->setVisible(!shown_.empty());
  empty_->setVisible(shown_.empty());
  adjustSize();
}

void ChoicePopover::confirm() {
  // A blank search leaves the popover open, in agreement with `active()`.
  if (search_ == nullptr || search_->text().trimmed().isEmpty()) return;
  std::vector<std::size_t> found = matching(search_->text().toStdString(), list_.items);
  if (!found.empty()) choose(found.front());
}

void ChoicePopover::choose(std::size_t index) {
  // Copied first, since `pick` may call `apply` and replace the function while it runs. It runs
  // before the popover closes.
  auto pick = list_.pick;
  if (pick) pick(index);
  close();
}

// `trigger` must not be null. Contents and size are settled first because the position is worked
// out from them: with the trigger's top-right corner at (500, 700), a popover of 256 by 200 moves
// to (244, 496), leaving a gap of 4.
void ChoicePopover::open_above(QWidget* trigger) {
  trigger_ = trigger;
  rebuild();
  adjustSize();
  QPoint corner = trigger->mapToGlobal(QPoint(trigger->width(), 0));
  move(corner - QPoint(width(), height() + 4));
  show();
  if (search_ != nullptr) search_->setFocus(Qt::PopupFocusReason);
}

// Clearing a filled field emits `textChanged` and so runs `rebuild`. A click on a filtered row
// therefore replaces that very row while its handler is still running, which the deferred deletion
// in `rebuild` allows for.
void ChoicePopover::hideEvent(QHideEvent* event) {
  // Closing in any way empties the search, so the list opens unfiltered next time.
  if (search_ != nullptr) search_->clear();
  QFrame::hideEvent(event);
}

// The window background is translucent, so the area outside the rounded corners stays clear.
void ChoicePopover::paintEvent(QPaintEvent*) {
  kit::Body body = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kit::qcolor(body.hairline), 1));
  p.setBrush(kit::qcolor(theme::spec::over(body.panel, kit::Body::of(body.tone).page)));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace tervane_ui::navigation
