/*
 * Draws a field showing the chosen item and, on demand, a separate popup window with a search
 * field over a list. The spec is the one source of truth: `apply` replaces it, `choose` changes
 * its selected index, and painting reads from it. The popup is built on the first `open`, and from
 * then on each change of the search text runs `refill`, which asks `select_matches` for the
 * matching indices and rebuilds the rows. Rows carry the item's index in the full list, so a pick
 * made by mouse or key reaches `choose` with an index that filtering does not shift.
 */
#include "tervane_ui/kit/select.hpp"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

constexpr int field_height = 34;  // as tall as the action keys beside it

// The list's ground: the `panel` colour in a rounded box with a `hairline` border.
class SelectPopup final : public QFrame {
 public:
  // The window is translucent because the box is rounded: the corners outside the painted path
  // must let the page behind show through.
  explicit SelectPopup(QWidget* parent) : QFrame(parent, Qt::Popup) { setAttribute(Qt::WA_TranslucentBackground); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Body colors = body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(qcolor(colors.hairline), 1));
    p.setBrush(qcolor(colors.panel.with_alpha(1)));
    // The one-pixel pen is centred on the path, so half a pixel in from each side puts the whole
    // stroke on the outermost pixels instead of cutting it at the window's edge.
    p.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
  }
};

// Up, Down and Enter in the search field move and choose in the list.
class SearchKeys final : public QObject {
 public:
  SearchKeys(QListWidget* list, std::function<void()> confirm, QObject* parent)
      : QObject(parent), list_(list), confirm_(std::move(confirm)) {}

 protected:
  // Returning true keeps a handled key from the search field, so the caret does not move and the
  // field never sees Enter. The rest, letters and Escape included, passes on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int rows = list_->count();
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && rows > 0) {
      const int step = key == Qt::Key_Down ? 1 : -1;
      // Stops at the ends instead of wrapping: with 3 rows, Down on row 2 asks for 3 and stays on
      // 2. With no current row (-1), Down gives 0 and Up gives -2, clamped to 0. The `rows > 0`
      // test above is needed, as a clamp between 0 and -1 is undefined.
      list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, rows - 1));
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      confirm_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QListWidget* list_;
  std::function<void()> confirm_;
};

// Item texts may hold markup-like names; a tooltip shows them as they are.
QString plain_tip(const std::string& text) {
  // The span makes Qt treat the tooltip as rich text, while escaping turns a name such as `<b>`
  // into visible characters. Empty text gives a null string, which means no tooltip.
  return text.empty() ? QString() : QStringLiteral("<span>%1</span>").arg(qs(text).toHtmlEscaped());
}

}  // namespace

std::vector<std::size_t> select_matches(std::string_view query, std::span<const std::string> items) {
  return select_matches(query, items, {});
}

std::vector<std::size_t> select_matches(std::string_view query, std::span<const std::string> items,
                                        std::span<const std::string> also) {
  // The query is matched as one piece, inner spaces included: "crash b" finds "Crash b.txt" but "b
  // crash" does not. It is lowered once here, the items as they are tested.
  const std::string key = tervane_text::unicode_lower(tervane_text::trim(query));
  auto has = [&](const std::string& text) { return tervane_text::unicode_lower(text).find(key) != std::string::npos; };
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // `also` may be shorter than `items`, so its index is checked first. With items "Log" and
    // "Crash" and `also` holding just "x", the query "X" gives {0}. A blank query skips the text
    // tests altogether.
    if (key.empty() || has(items[i]) || (i < also.size() && !also[i].empty() && has(also[i]))) found.push_back(i);
  }
  return found;
}

SearchSelect::SearchSelect(SelectSpec spec, QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  apply(std::move(spec));
}

// The popup has no parent to delete it, so the field does. Its search field, list and their
// connections, whose handlers capture this object, go with it.
SearchSelect::~SearchSelect() { delete popup_.data(); }

void SearchSelect::apply(SelectSpec spec) {
  spec_ = std::move(spec);
  // An index past the end falls back to the last item: 5 among 3 items becomes 2. `no_choice` is
  // kept, and with no items the index stays as given, which `current_text` answers with an empty
  // string.
  if (spec_.selected != no_choice && !spec_.items.empty() && spec_.selected >= spec_.items.size()) {
    spec_.selected = spec_.items.size() - 1;
  }
  setObjectName(qs(spec_.id));
  if (spec_.stretch) {
    setMinimumWidth(static_cast<int>(std::lround(spec_.width)));
    // Lifts the maximum that an earlier fixed-width spec may have set; without this the field
    // could not grow with its row.
    setMaximumWidth(QWIDGETSIZE_MAX);
    setFixedHeight(field_height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedSize(static_cast<int>(std::lround(spec_.width)), field_height);
  }
  setToolTip(plain_tip(current_text()));
  // The search field is null until the first `open`, notably when the constructor calls this.
  if (search_ != nullptr) {
    search_->setPlaceholderText(qs(spec_.placeholder));
    search_->setVisible(spec_.searchable);
  }
  // A closed list needs no update here, since `open` refills it before showing.
  if (is_open()) refill();
  update();
}

std::string SearchSelect::current_text() const {
  // `no_choice` is the largest index value, so the same bounds test covers it.
  return spec_.selected < spec_.items.size() ? spec_.items[spec_.selected] : std::string();
}

void SearchSelect::make_popup() {
  // Not a child: a popup parented to the field would be clipped by the page.
  popup_ = new SelectPopup(nullptr);
  popup_->setObjectName(qs(spec_.id + "-popup"));
  auto* column = new QVBoxLayout(popup_);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(4);
  search_ = search_field(body());
  search_->setObjectName(qs(spec_.id + "-search"));
  search_->setPlaceholderText(qs(spec_.placeholder));
  search_->setMinimumWidth(0);
  search_->setMaximumWidth(QWIDGETSIZE_MAX);
  search_->setVisible(spec_.searchable);
  column->addWidget(search_);
  list_ = new QListWidget(popup_);
  list_->setObjectName(qs(spec_.id + "-list"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFont(ui_font(rem(0.8125f)));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setAttribute(Qt::WA_TranslucentBackground);
  list_->viewport()->setAutoFillBackground(false);
  column->addWidget(list_);
  QObject::connect(search_, &QLineEdit::textChanged, list_, [this] { refill(); });
  QObject::connect(list_, &QListWidget::itemClicked, list_, [this](QListWidgetItem* item) {
    // The row number would be wrong in a narrowed list, so the index stored with the item is used.
    choose(static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()));
  });
  // Without a search field the list has the keyboard: Enter chooses there.
  QObject::connect(list_, &QListWidget::itemActivated, list_, [this](QListWidgetItem* item) {
    if (!spec_.searchable) choose(static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()));
  });
  search_->installEventFilter(new SearchKeys(
      list_,
      [this] {
        // With no matches there is no current item, so Enter does nothing and the list stays open.
        if (QListWidgetItem* item = list_->currentItem()) choose(static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()));
      },
      search_));
}

void SearchSelect::refill() {
  const Body colors = body();
  QPalette palette = list_->palette();
  palette.setColor(QPalette::Text, qcolor(colors.ink));
  palette.setColor(QPalette::Highlight, qcolor(colors.key_grey));
  palette.setColor(QPalette::HighlightedText, qcolor(colors.ink));
  list_->setPalette(palette);
  // When the search field is hidden its text is left out, so the full list is shown.
  shown_ = select_matches(spec_.searchable ? search_->text().toStdString() : std::string(), spec_.items, spec_.also);
  list_->clear();
  // Highlights the chosen item if it survived the search, otherwise the first match: with item 3
  // selected and matches {2, 3}, row 1 is current; with matches {0, 1}, row 0. No matches gives
  // -1.
  int current = shown_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    auto* item = new QListWidgetItem(qs(spec_.items[shown_[i]]), list_);
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(shown_[i]));
    if (shown_[i] < spec_.also.size() && !spec_.also[shown_[i]].empty()) {
      item->setToolTip(plain_tip(spec_.also[shown_[i]]));
    }
    item->setSizeHint(QSize(0, 28));
    if (shown_[i] == spec_.selected) current = static_cast<int>(i);
  }
  list_->setCurrentRow(current);
  // Between one and eight rows are visible, each 28 high as in the size hint: 3 matches give 88,
  // 12 give 228 with the rest scrolled to, and none gives 32.
  const int rows = std::max<int>(1, static_cast<int>(std::min<std::size_t>(shown_.size(), 8)));
  list_->setFixedHeight(rows * 28 + 4);
  if (popup_) popup_->adjustSize();
}

void SearchSelect::open() {
  if (popup_.isNull()) make_popup();
  // Clearing emits a change, and so a refill, only if there was text. The explicit refill below
  // covers the field that was already empty and picks up a new spec or colours.
  search_->clear();
  refill();
  popup_->setFixedWidth(std::max(width(), 200));
  popup_->adjustSize();
  // The popup is a window of its own, so the spot 4 pixels under the field is converted to screen
  // coordinates.
  popup_->move(mapToGlobal(QPoint(0, height() + 4)));
  popup_->show();
  if (spec_.searchable) {
    search_->setFocus();
  } else {
    list_->setFocus();
  }
}

// Asks the window itself instead of keeping a flag, so a popup closed by Escape or an outside
// click is reported correctly.
bool SearchSelect::is_open() const { return popup_ && popup_->isVisible(); }

void SearchSelect::choose(std::size_t index) {
  // An index outside the items, `no_choice` included, changes nothing and does not reach
  // `confirm`. Choosing the item already selected does call it again.
  if (index >= spec_.items.size()) return;
  spec_.selected = index;
  setToolTip(plain_tip(current_text()));
  if (popup_) popup_->hide();
  update();
  // Last: the handler may redraw the page around this field.
  if (spec_.confirm) spec_.confirm(index);
}

QSize SearchSelect::sizeHint() const { return {static_cast<int>(std::lround(spec_.width)), field_height}; }

void SearchSelect::paintEvent(QPaintEvent*) {
  const Body colors = body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.5);
  p.setPen(QPen(qcolor(hasFocus() ? colors.orange : colors.hairline), 1));
  p.setBrush(qcolor(hovered_ ? colors.key_grey : colors.panel));
  p.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6));
  const int pad = static_cast<int>(rem(0.625f));
  const QRect chevron(width() - pad - 14, (height() - 14) / 2, 14, 14);
  p.drawPixmap(chevron, icon(assets::path(assets::UiIcon::ChevronDown), qcolor(colors.muted), {14, 14}, devicePixelRatioF()));
  const QFont font = ui_font(rem(0.8125f));
  p.setFont(font);
  const bool chosen = spec_.selected < spec_.items.size();
  p.setPen(qcolor(chosen ? colors.ink : colors.muted));
  // The text ends 4 pixels before the chevron, and longer names are elided to this width.
  const QRect text(pad, 0, chevron.left() - pad - 4, height());
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
             QFontMetrics(font).elidedText(qs(chosen ? current_text() : spec_.prompt), Qt::ElideRight, text.width()));
}

void SearchSelect::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the field before release opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void SearchSelect::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
    open();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SearchSelect::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void SearchSelect::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

QWidget* labeled_search_select(std::string_view label, SearchSelect* select) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(rem(0.5f)));
  if (!label.empty()) {
    auto* caption = new QLabel(qs(label));
    caption->setFont(ui_font(rem(0.875f)));
    caption->setStyleSheet(colour_rule(body().muted));
    layout->addWidget(caption);
  }
  // The layout makes the row the parent of the select, which is then deleted with it. The row
  // itself is returned without a parent, so the caller has to place it.
  layout->addWidget(select);
  return row;
}

}  // namespace tervane_ui::kit
