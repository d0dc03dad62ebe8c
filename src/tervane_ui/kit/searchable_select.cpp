/*
 * Replaces the combo box's own list with a pop-up that holds a search field over a filtered view
 * of the box's model. The pop-up is built at the first opening and reused; each opening clears the
 * query, then sizes and places it. Typed text reaches the filter through narrow(), while an event
 * filter on the search field handles the arrows, Enter and Escape, so focus never has to leave the
 * field. The view counts filtered rows, so a click and Enter both map back to the full list before
 * they call pick().
 */
#include "tervane_ui/kit/searchable_select.hpp"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <algorithm>

#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {

namespace searchable_select {

// Keeps the rows whose label holds every word of the query, in any case.
class Words final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // Splits at any run of white space and drops empty parts, so a blank query has no words and
  // accepts every row. The words may match in any order and inside longer ones: "21 jav" finds
  // "Java 21".
  void set_query(const QString& query) {
    words_ = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    invalidateRowsFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QString label = sourceModel()->index(row, 0, parent).data().toString();
    return std::ranges::all_of(words_, [&](const QString& word) { return label.contains(word, Qt::CaseInsensitive); });
  }

 private:
  QStringList words_;
};

// The open list's surface: the panel colour inside a hairline, rounded like the other pop-ups.
class Panel final : public QFrame {
 public:
  // A Qt::Popup window closes on a click outside it. The translucent background leaves the corners
  // outside the rounded shape clear.
  explicit Panel(QWidget* parent) : QFrame(parent, Qt::Popup) { setAttribute(Qt::WA_TranslucentBackground); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    const Body b = body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(qcolor(b.hairline), 1));
    p.setBrush(qcolor(theme::spec::over(b.panel, Body::of(b.tone).page)));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

constexpr int most_rows = 10;
constexpr int widest = 480;

}  // namespace searchable_select

SearchableSelect::SearchableSelect(std::string_view id, std::string_view search_placeholder, QWidget* parent)
    : QComboBox(parent), placeholder_(qs(search_placeholder)) {
  setObjectName(qs(id));
}

// The list goes first, so its search field never reports to a half-destroyed box.
SearchableSelect::~SearchableSelect() { delete popup_; }

// Runs once, from showPopup(). The filter takes the model the box has at that moment, so a custom
// model must be set before the first opening.
void SearchableSelect::build_popup() {
  using namespace searchable_select;
  auto* panel = new Panel(this);
  popup_ = panel;
  panel->setObjectName(objectName() + QStringLiteral("-popup"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);
  search_ = search_field(body());
  search_->setObjectName(objectName() + QStringLiteral("-search"));
  search_->setPlaceholderText(placeholder_);
  search_->setMinimumWidth(0);
  // Together with the zero minimum, this lifts any width limits the field came with, so it fills
  // the pop-up.
  search_->setMaximumWidth(QWIDGETSIZE_MAX);
  column->addWidget(search_);
  filter_ = new Words(panel);
  filter_->setSourceModel(model());
  list_ = new QListView(panel);
  list_->setObjectName(objectName() + QStringLiteral("-choices"));
  list_->setModel(filter_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(true);
  list_->setFocusPolicy(Qt::NoFocus);  // the keys stay in the search field
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFont(ui_font(rem(0.8125f)));
  const Body b = body();
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; color: %1; }"
                                      "QListView::item { padding: 4px 6px; border-radius: 6px; }"
                                      "QListView::item:selected, QListView::item:hover { background: %2; color: %1; }")
                           .arg(qcolor(b.ink).name(QColor::HexArgb), qcolor(b.key_grey).name(QColor::HexArgb)));
  column->addWidget(list_);
  QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { narrow(text); });
  // The index belongs to the filter: if rows 4 and 9 are left, a click on the second has row 1 and
  // maps back to 9.
  QObject::connect(list_, &QListView::clicked, this,
                   [this](const QModelIndex& index) { pick(filter_->mapToSource(index).row()); });
  search_->installEventFilter(this);
}

bool SearchableSelect::is_open() const { return popup_ && popup_->isVisible(); }

// Gives row numbers of the full list, and nothing before the first opening, when there is no
// filter yet.
std::vector<int> SearchableSelect::shown() const {
  std::vector<int> rows;
  if (filter_ == nullptr) return rows;
  for (int i = 0; i < filter_->rowCount(); ++i) rows.push_back(filter_->mapToSource(filter_->index(i, 0)).row());
  return rows;
}

void SearchableSelect::narrow(const QString& query) {
  // The query must be set first, because the mapping below depends on which rows pass.
  static_cast<searchable_select::Words*>(filter_)->set_query(query);
  // The chosen row stays marked while it is shown; otherwise Enter takes the first match.
  QModelIndex mark = filter_->mapFromSource(model()->index(currentIndex(), 0));
  if (!mark.isValid()) mark = filter_->index(0, 0);
  // With no match the mark is invalid, which leaves no current row for Enter to pick.
  list_->setCurrentIndex(mark);
  if (mark.isValid()) list_->scrollTo(mark);
}

void SearchableSelect::showPopup() {
  if (!popup_) build_popup();
  search_->clear();
  // Called directly because clear() sends no textChanged when the field was already empty, and the
  // chosen row still has to be marked.
  narrow({});
  // The size hint is -1 for an empty list, hence the floor of 1.
  const int row = std::max(list_->sizeHintForRow(0), 1);
  const int rows = std::clamp(count(), 1, searchable_select::most_rows);
  // Set from the full list and kept while typing, so the pop-up does not change height. At 24 px a
  // row, 3 items give 76 px and 40 items give 244.
  list_->setFixedHeight(rows * row + 4);
  const int wanted = list_->sizeHintForColumn(0) + 16 + 2 * 8 + 4;
  // Never narrower than the box, and at most 480 px unless the box itself is wider. The inner max
  // keeps the upper bound from falling below the lower, which std::clamp requires. For a box of
  // 200 px, a wanted 336 stays and 636 becomes 480.
  const int width = std::clamp(wanted, this->width(), std::max(this->width(), searchable_select::widest));
  popup_->resize(width, popup_->sizeHint().height());
  // Below the box, or above it when the screen ends first.
  QPoint at = mapToGlobal(QPoint(0, height() + 2));
  if (const QScreen* shown_on = screen()) {
    const QRect room = shown_on->availableGeometry();
    if (at.y() + popup_->height() > room.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height() - 2);
    // If the pop-up is wider than the screen, the inner max makes both bounds equal and it starts
    // at the left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup_->width())));
  }
  popup_->move(at);
  popup_->show();
  search_->setFocus(Qt::PopupFocusReason);
}

void SearchableSelect::hidePopup() {
  if (popup_) popup_->hide();
  QComboBox::hidePopup();
}

// A row out of range is ignored and the list stays open. Otherwise the list closes and the index
// changes before the signal, so a handler already sees the new choice. `activated` is sent even
// when the same row is picked again.
void SearchableSelect::pick(int row) {
  if (row < 0 || row >= count()) return;
  hidePopup();
  setCurrentIndex(row);
  emit activated(row);
}

bool SearchableSelect::eventFilter(QObject* watched, QEvent* event) {
  if (watched != search_ || event->type() != QEvent::KeyPress) return QComboBox::eventFilter(watched, event);
  const auto* press = static_cast<QKeyEvent*>(event);
  const int rows = filter_->rowCount();
  switch (press->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
      if (rows == 0) return true;
      const int now = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
      // Stops at both ends instead of wrapping: with 5 rows, Down on row 4 stays there. Without a
      // current row `now` is -1, and either key goes to row 0.
      const int next = std::clamp(now + (press->key() == Qt::Key_Down ? 1 : -1), 0, rows - 1);
      list_->setCurrentIndex(filter_->index(next, 0));
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (list_->currentIndex().isValid()) pick(filter_->mapToSource(list_->currentIndex()).row());
      // Enter is consumed even when nothing matches, and the list then stays open.
      return true;
    case Qt::Key_Escape:
      hidePopup();
      return true;
    // Other keys go on to the search field as ordinary typing.
    default: return QComboBox::eventFilter(watched, event);
  }
}

}  // namespace tervane_ui::kit
