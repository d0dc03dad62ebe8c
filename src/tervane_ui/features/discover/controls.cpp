/*
 * Keeps the four inputs of the Discover page alive while panels around them come and go, and turns
 * what the user does in them into hook calls. sync pushes the page's state into the widgets; the
 * connections made in the constructor carry edits and confirmed choices back out through hooks_.
 * The inputs start under parking_ and move into panels later, so QPointers track them. The sort
 * select must hold labels in the language sort_of_label compares with, which is why sync checks
 * the language generation before anything else.
 */
#include "tervane_ui/features/discover/controls.hpp"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <utility>
#include <string>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::discover {
namespace {

// Enter submits whatever modifiers are held (Ctrl+Enter included).
class EnterFilter final : public QObject {
 public:
  EnterFilter(QObject* parent, std::function<void()> entered) : QObject(parent), entered_(std::move(entered)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (entered_) entered_();
        // Consumes the key press, so the line edit does not handle Enter itself and emits no
        // returnPressed for it.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> entered_;
};

std::string placeholder(std::string_view source) {
  return i18n::current_loader().format("discover-search", {{"source", std::string(source)}});
}

}  // namespace

// The position in sort_label_ids is the SortIndex. The select may offer fewer sorts than there are
// labels, so its row number cannot stand for the sort: with {0, 3} offered, row 1 is sort 3.
std::optional<model::SortIndex> sort_of_label(std::string_view label) {
  for (std::size_t i = 0; i < sort_label_ids.size(); ++i) {
    if (i18n::text(sort_label_ids[i]) == label) return static_cast<model::SortIndex>(i);
  }
  return std::nullopt;
}

// Only the exact decimal text counts: "15" gives 15, while "25" and "015" give none.
std::optional<std::uint32_t> page_size_of_text(std::string_view text) {
  for (auto size : page_size_choices) {
    if (std::to_string(size) == text) return size;
  }
  return std::nullopt;
}

std::string shown_source_name(const DiscoverState& state) {
  auto at = std::ranges::find(state.sources, state.query.source, &tervane_core::content::installed::ContentSourceInfo::id);
  return at == state.sources.end() ? state.query.source : at->name;
}

DiscoverControls::DiscoverControls(QObject* owner, Hooks hooks) : hooks_(std::move(hooks)) {
  // A hidden parent keeps the inputs from showing as windows of their own until a panel takes
  // them.
  parking_.hide();
  const auto colors = kit::body();
  search_input_ = kit::search_field(colors);
  search_input_->setObjectName(QStringLiteral("live-discover-search"));
  search_input_->setFixedWidth(280);
  search_input_->setParent(&parking_);
  // The filter is a child of the input it watches, so the two are destroyed together.
  search_input_->installEventFilter(new EnterFilter(search_input_, [this] {
    if (hooks_.entered) hooks_.entered();
  }));
  sort_select_ = new QComboBox(&parking_);
  sort_select_->setObjectName(QStringLiteral("live-discover-sort"));
  page_size_select_ = new QComboBox(&parking_);
  page_size_select_->setObjectName(QStringLiteral("live-discover-page-size"));
  for (auto size : page_size_choices) page_size_select_->addItem(QString::number(size));
  // Row 3 of the choices is 20.
  page_size_select_->setCurrentIndex(3);
  version_search_ = kit::search_field(colors);
  version_search_->setObjectName(QStringLiteral("live-version-search"));
  version_search_->setFixedWidth(240);
  version_search_->setParent(&parking_);
  offered_sorts_ = {0, 1, 2, 3, 4};
  // Fills the sort select from offered_sorts_, so the list has to be set before this and a row
  // chosen after it.
  relabel();
  sort_select_->setCurrentIndex(0);

  QObject::connect(search_input_, &QLineEdit::textEdited, owner, [this](const QString& text) {
    if (hooks_.typed) hooks_.typed(text.toStdString());
  });
  // The clear control changes the text without an edit.
  QObject::connect(search_input_, &QLineEdit::textChanged, owner, [this](const QString& text) {
    // Deleting the last character by hand passes both connections, so typed then gets the empty
    // text twice.
    if (text.isEmpty() && hooks_.typed) hooks_.typed(std::string());
  });
  QObject::connect(sort_select_, &QComboBox::activated, owner, [this](int row) {
    if (row < 0) return;
    if (auto sort = sort_of_label(sort_select_->itemText(row).toStdString()); sort && hooks_.changed) {
      hooks_.changed({model::DiscoverChange::Sort{*sort}});
    }
  });
  QObject::connect(page_size_select_, &QComboBox::activated, owner, [this](int row) {
    if (row < 0) return;
    if (auto size = page_size_of_text(page_size_select_->itemText(row).toStdString()); size && hooks_.changed) {
      hooks_.changed({model::DiscoverChange::PageSize{*size}});
    }
  });
  QObject::connect(version_search_, &QLineEdit::textChanged, owner, [this] {
    if (hooks_.version_typed) hooks_.version_typed();
  });
}

// An input already destroyed with its panel reads as null here, and its delete does nothing.
// Deleting a living one takes it out of its parent, so neither a panel nor parking_ deletes it
// again.
DiscoverControls::~DiscoverControls() {
  // Inputs still placed in a page's panels leave them; the parked ones go with the parking.
  delete search_input_.data();
  delete sort_select_.data();
  delete page_size_select_.data();
  delete version_search_.data();
}

void DiscoverControls::relabel() {
  generation_ = i18n::generation();
  search_input_->setPlaceholderText(qs(placeholder(shown_source_)));
  version_search_->setPlaceholderText(qs(i18n::text("discover-version-search")));
  // clear() resets the current row, so it is kept here and put back below. The list itself is
  // unchanged, so the same row still means the same sort.
  const int chosen = sort_select_->currentIndex();
  sort_select_->clear();
  for (auto sort : offered_sorts_) {
    if (sort < sort_label_ids.size()) sort_select_->addItem(qs(i18n::text(sort_label_ids[sort])));
  }
  if (chosen >= 0 && chosen < sort_select_->count()) sort_select_->setCurrentIndex(chosen);
}

void DiscoverControls::search_source(std::string_view name) {
  if (name == shown_source_) return;
  shown_source_ = std::string(name);
  search_input_->setPlaceholderText(qs(placeholder(shown_source_)));
}

// Selects the row of the current sort, or row 0 when the list lacks it: for {0, 1, 3} and current
// 3 the position is 2.
void DiscoverControls::offer_sorts(const std::vector<model::SortIndex>& sorts, model::SortIndex current) {
  auto at = std::ranges::find(sorts, current);
  const int position = at == sorts.end() ? 0 : static_cast<int>(at - sorts.begin());
  if (sorts != offered_sorts_) {
    sort_select_->clear();
    for (auto sort : sorts) {
      if (sort < sort_label_ids.size()) sort_select_->addItem(qs(i18n::text(sort_label_ids[sort])));
    }
    offered_sorts_ = sorts;
    sort_select_->setCurrentIndex(position);
    return;
  }
  if (sort_select_->currentIndex() != position) sort_select_->setCurrentIndex(position);
}

// A size of 20 selects row 3; a size outside the choices gives -1, which leaves the select without
// a chosen row.
void DiscoverControls::show_page_size(std::uint32_t size) {
  auto at = std::ranges::find(page_size_choices, size);
  const int position = at == page_size_choices.end() ? -1 : static_cast<int>(at - page_size_choices.begin());
  if (page_size_select_->currentIndex() != position) page_size_select_->setCurrentIndex(position);
}

void DiscoverControls::sync(const DiscoverState& state, const std::optional<std::string>& input) {
  if (generation_ != i18n::generation()) relabel();
  search_source(shown_source_name(state));
  offer_sorts(state.filters.sorts(state.query.kind), state.query.sort);
  show_page_size(state.query.page_size);
  // A fresh query empties the page's input; the field follows without sending anything.
  const QString text = qs(input.value_or(std::string()));
  // setText moves the cursor to the end, so an equal text is left alone and the user can go on
  // typing in the middle of it.
  if (search_input_->text() != text) {
    // Without the blocker an emptied field would emit textChanged and report an empty search
    // through typed.
    const QSignalBlocker quiet(search_input_);
    search_input_->setText(text);
  }
}

// Reparenting also hides the input and takes it out of the panel's layout, so deleting that panel
// no longer destroys it.
void DiscoverControls::park_version_search() { version_search_->setParent(&parking_); }

}  // namespace tervane_ui::features::discover
