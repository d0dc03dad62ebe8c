/*
 * Shows a version choice as a key that opens a popup with a search field, a switch, a notice and a
 * list. `show_state` copies the owner's state in and fills `ChoiceRows`; `ChoiceFilter` sits
 * between those rows and the list view and hides what the search rule rejects. Typing and the
 * switch both end in `refilter`, which updates the filter first and then the notice, since the
 * notice depends on the remaining rows. A click reports the version through `on_pick` and leaves
 * the selection alone: the key changes when the owner calls `show_state` again.
 */
#include "tervane_ui/features/new_game/version_picker.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::new_game {
namespace {

// Written as #AARRGGBB, which Qt style sheets read, so a translucent colour keeps its alpha.
std::string css(kit::Color color) { return kit::qcolor(color).name(QColor::HexArgb).toStdString(); }

// The version at the left, its tag muted at the right.
class ChoiceDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const kit::Body b = kit::body();
    // The view paints its rows with one painter, so the font and pen set here must not leak into
    // the next row.
    painter->save();
    const QRect area = option.rect.adjusted(10, 0, -10, 0);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
      painter->fillRect(option.rect, kit::qcolor(b.hairline));
    }
    painter->setFont(kit::ui_font(kit::rem(0.875f)));
    painter->setPen(kit::qcolor(b.ink));
    painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    const QString tag = index.data(ChoiceRows::tag_role).toString();
    if (!tag.isEmpty()) {
      painter->setFont(kit::ui_font(kit::rem(0.75f)));
      painter->setPen(kit::qcolor(b.muted));
      painter->drawText(area, Qt::AlignVCenter | Qt::AlignRight, tag);
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // Asks for a height only; the zero width makes no demand on the list. The height is the same
    // for all rows, which `setUniformItemSizes` relies on.
    return {0, static_cast<int>(kit::rem(2.0f))};
  }
};

}  // namespace

// Replaces all rows inside one model reset, so the filter and the view drop their old indexes.
// `lowered_` runs parallel to `choices_` and is worked out once here, which saves lower-casing
// every version again at each keystroke.
void ChoiceRows::set(std::vector<Choice> choices) {
  beginResetModel();
  choices_ = std::move(choices);
  lowered_.clear();
  lowered_.reserve(choices_.size());
  for (const auto& c : choices_) lowered_.push_back(tervane_text::unicode_lower(c.version));
  endResetModel();
}

int ChoiceRows::rowCount(const QModelIndex& parent) const {
  // The rows are a flat list: a valid parent is itself a row and has no children.
  return parent.isValid() ? 0 : static_cast<int>(choices_.size());
}

QVariant ChoiceRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Choice& choice = choices_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return qs(choice.version);
  // A missing tag becomes an empty string, which the delegate takes as nothing to draw.
  if (role == tag_role) return choice.tag ? qs(*choice.tag) : QString();
  return {};
}

void ChoiceFilter::set_rule(std::string_view typed, bool show_all) {
  std::string needle = search_needle(typed);
  // Compares the trimmed, lower-cased needle, not the raw text. Going from "1.21" to "1.21 "
  // changes nothing, and the rows are not filtered again.
  if (needle == needle_ && show_all == show_all_) return;
  needle_ = std::move(needle);
  show_all_ = show_all;
  invalidateRowsFilter();
}

bool ChoiceFilter::filterAcceptsRow(int source_row, const QModelIndex&) const {
  // The cast holds because the constructor sets a `ChoiceRows` as the source model; another kind
  // of source would break it. `source_row` counts unfiltered rows, so it fits both the choices and
  // their lowered versions.
  const auto* rows = static_cast<const ChoiceRows*>(sourceModel());
  return listed(rows->choices()[static_cast<std::size_t>(source_row)].shown_by_default, rows->lowered(source_row),
                needle_, show_all_);
}

VersionPicker::VersionPicker(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  key_ = new key::KeyButton;
  row->addWidget(key_);
  row->addStretch(1);

  // `Qt::Popup` makes the frame a window of its own that closes on a click outside, while the
  // parent still has it deleted with the picker.
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setObjectName(QStringLiteral("version-picker-popup"));
  popup_->setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(popup_);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("version-picker-search"));
  search_->setPlaceholderText(qs(i18n::text("discover-version-search")));
  search_->setFont(kit::ui_font(kit::rem(0.875f)));
  column->addWidget(search_);
  all_ = new controls::Checkbox;
  column->addWidget(all_);
  notice_ = new QLabel;
  notice_->setTextFormat(Qt::PlainText);  // a failure's words come from the core as written
  notice_->setObjectName(QStringLiteral("version-picker-notice"));
  notice_->setWordWrap(true);
  notice_->setFont(kit::ui_font(kit::rem(0.875f)));
  column->addWidget(notice_);
  retry_ = new key::KeyButton(key::KeySpec("version-picker-retry").label(i18n::text("common-retry")).on_click([this] {
    if (on_retry) on_retry();
  }));
  technical_ = new key::KeyButton(key::KeySpec("version-picker-technical")
                                      .label(i18n::text("common-technical-details"))
                                      .kind(key::KeyFace::Bare)
                                      .size(key::KeySize::Small)
                                      .on_click([this] {
                                        const auto* failure = std::get_if<PickerFailed>(&state_.choices);
                                        // The click acts on the state of this moment, which may no
                                        // longer be a failure.
                                        if (failure == nullptr) return;
                                        // Copied out because `failure` points into `state_`, which
                                        // a later `show_state` overwrites.
                                        std::string details = failure->details;
                                        // The dialog opens in the window, under where the popup was.
                                        close_popup();
                                        toast::technical_dialog(std::move(details), window());
                                      }));
  auto* keys = new QHBoxLayout;
  keys->setContentsMargins(0, 0, 0, 0);
  keys->setSpacing(6);
  keys->addWidget(retry_);
  keys->addWidget(technical_);
  keys->addStretch(1);
  column->addLayout(keys);
  rows_ = new ChoiceRows;
  rows_->setParent(this);
  filter_ = new ChoiceFilter;
  filter_->setParent(this);
  filter_->setSourceModel(rows_);
  list_ = new QListView;
  list_->setObjectName(QStringLiteral("version-picker-list"));
  list_->setModel(filter_);
  list_->setItemDelegate(new ChoiceDelegate(list_));
  list_->setUniformItemSizes(true);  // one height for all rows: no per-row measuring
  list_->setMouseTracking(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setMinimumHeight(240);
  column->addWidget(list_, 1);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString&) { refilter(); });
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    // Taken as a string before the callback runs: `on_pick` can lead back to `show_state`, whose
    // model reset would make `index` invalid. The index belongs to the filter, which passes the
    // display text through, so no mapping is needed.
    const std::string version = index.data(Qt::DisplayRole).toString().toStdString();
    close_popup();
    if (on_pick) on_pick(version);
  });
  update_notice();
}

void VersionPicker::show_state(const PickerState& state) {
  setObjectName(qs(state.id));
  key_->apply(key::KeySpec(state.id + "-key")
                  .label(state.selection ? *state.selection : state.placeholder)
                  .icon(assets::UiIcon::ChevronDown)
                  .disabled(state.disabled)
                  .min_width(240)
                  .on_click([this] { open_popup(); }));
  // A popup left open would still accept a pick that the disabled key is meant to refuse.
  if (state.disabled) close_popup();
  const auto* before = state_.list();
  const auto* after = state.list();
  // True when both states have no list or both have equal ones. The rows are then left alone, so a
  // refresh while the popup is open keeps the scroll position and the current row. It must be
  // worked out before `state_` is assigned, because `before` points into the old state.
  const bool same_rows = (before == nullptr) == (after == nullptr) && (after == nullptr || *before == *after);
  state_ = state;
  // A state without a list empties the rows, so no versions from an earlier list remain behind the
  // loading or failure notice.
  if (!same_rows) rows_->set(after ? *after : std::vector<Choice>{});
  popup_->setFixedWidth(state.popup_width);
  all_->apply(controls::CheckboxSpec("version-picker-all")
                  .label(i18n::text("discover-all-versions"))
                  .checked(show_all_)
                  .on_click([this] { set_show_all(!show_all_); }));
  all_->setVisible(state.offers_all);
  update_notice();
}

void VersionPicker::open_popup() {
  if (state_.disabled) return;
  // The chosen version is marked and in sight when the list opens.
  list_->clearSelection();
  if (state_.selection) {
    const auto& all = rows_->choices();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].version != *state_.selection) continue;
      // The selection is found among all rows, but the view works with the filter's. If the search
      // or the switch hides the chosen version, the mapped index is invalid and nothing is marked.
      const QModelIndex at = filter_->mapFromSource(rows_->index(static_cast<int>(i)));
      if (at.isValid()) {
        list_->setCurrentIndex(at);
        list_->scrollTo(at);
      }
      break;
    }
  }
  popup_->adjustSize();
  // The popup is a window, so the key's lower left corner is turned into screen coordinates.
  popup_->move(key_->mapToGlobal(QPoint(0, key_->height())));
  popup_->show();
  search_->setFocus(Qt::PopupFocusReason);
}

void VersionPicker::close_popup() { popup_->hide(); }

bool VersionPicker::popup_open() const { return popup_->isVisible(); }

void VersionPicker::set_search(const QString& typed) { search_->setText(typed); }

void VersionPicker::set_show_all(bool on) {
  show_all_ = on;
  // Starts from the present spec and changes only the tick, which keeps the label and the click
  // handler that `show_state` gave the box.
  all_->apply(controls::CheckboxSpec(all_->spec()).checked(on));
  refilter();
}

void VersionPicker::refilter() {
  filter_->set_rule(search_->text().toStdString(), show_all_);
  update_notice();
}

// Derives the notice, its colour, both keys and the list from the state. Loading shows muted text
// alone. A failure shows its message in the danger colour with retry, and the details key if there
// are details. A list shows the rows, plus the no-match text when none remain, which also covers a
// list that arrived empty.
void VersionPicker::update_notice() {
  const kit::Body b = kit::body();
  std::string text;
  kit::Color color = b.muted;
  bool failed = false;
  bool technical = false;
  if (std::holds_alternative<PickerLoading>(state_.choices)) {
    text = i18n::text("version-picker-loading");
  } else if (const auto* failure = std::get_if<PickerFailed>(&state_.choices)) {
    text = failure->message;
    color = b.danger_text;
    failed = true;
    technical = !failure->details.empty();
  } else if (filter_->rowCount() == 0) {
    text = i18n::text("version-picker-no-match");
  }
  // A keystroke usually changes none of these; a style sheet is costly to apply again.
  const QString shown = qs(text);
  if (notice_->text() != shown) notice_->setText(shown);
  const QString style = qs("color: " + css(color));
  if (notice_->styleSheet() != style) notice_->setStyleSheet(style);
  // Equal values mean a mismatch: the notice is shown with nothing to say, or hidden with text to
  // show. Visibility is asked relative to `popup_` because the popup itself is often closed, when
  // `isVisible` would be false for all its parts.
  if (notice_->isVisibleTo(popup_) == text.empty()) notice_->setVisible(!text.empty());
  if (retry_->isVisibleTo(popup_) != failed) retry_->setVisible(failed);
  if (technical_->isVisibleTo(popup_) != technical) technical_->setVisible(technical);
  const bool listing = state_.list() != nullptr;
  if (list_->isVisibleTo(popup_) != listing) list_->setVisible(listing);
}

}  // namespace tervane_ui::features::new_game
