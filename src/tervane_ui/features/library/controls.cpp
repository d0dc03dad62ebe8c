/*
 * Creates the search field and the two selects, turns their signals into the hooks, and keeps
 * their rows in step with the page. `sync` is the one entry point after construction: it relabels
 * when the language generation has moved on, then compares rows and selections with what is wanted
 * and writes only the differences. `loaders_` mirrors the loader select's rows below the first, so
 * the two must change together.
 */
#include "tervane_ui/features/library/controls.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <string_view>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::library {
namespace {

// The row number is the order value itself: `activated` reports it unchanged and `sync` selects by
// it. Moving an entry would change what an already chosen number means.
constexpr std::string_view order_ids[] = {"library-sort-recent", "library-sort-name", "library-sort-created"};

}  // namespace

// The connections live as long as `owner`, and the loader one reads `loaders_` through `this`. The
// controls must therefore stay alive, at the same address, for as long as `owner` can receive
// signals.
LibraryControls::LibraryControls(QObject* owner, Hooks hooks) {
  search_ = kit::search_field(kit::body());
  search_->setObjectName(QStringLiteral("live-library-search"));
  order_select_ = new QComboBox;
  order_select_->setObjectName(QStringLiteral("live-library-order"));
  loader_select_ = new QComboBox;
  loader_select_->setObjectName(QStringLiteral("live-library-loader"));
  relabel();
  QObject::connect(search_, &QLineEdit::textChanged, owner, [searched = hooks.searched] {
    if (searched) searched();
  });
  QObject::connect(order_select_, &QComboBox::activated, owner, [ordered = hooks.ordered](int row) {
    if (ordered && row >= 0 && row < static_cast<int>(std::size(order_ids))) ordered(static_cast<std::uint32_t>(row));
  });
  // The rows map to loaders by position: row 0 is every loader, the others `loaders_` in order.
  QObject::connect(loader_select_, &QComboBox::activated, owner, [this, filtered = hooks.filtered](int row) {
    if (!filtered) return;
    const auto index = static_cast<std::size_t>(row);
    // With `loaders_` holding {4, 7}, row 2 reports 7 and row 0 reports 0. Testing `row > 0` first
    // keeps `index - 1` from wrapping around.
    filtered(row > 0 && index <= loaders_.size() ? loaders_[index - 1] : 0);
  });
}

// Leaves the loader select with its first row only and `loaders_` empty. The comparison in `sync`
// then sees a difference as soon as a loader is present and fills the rows again.
void LibraryControls::relabel() {
  labels_generation_ = i18n::generation();
  search_->setPlaceholderText(qs(i18n::text(presets_mode_ ? "preset-search" : "library-search")));
  // On the first call the select has no rows and its index is -1, which becomes row 0.
  const int chosen = std::max(order_select_->currentIndex(), 0);
  order_select_->clear();
  for (std::string_view id : order_ids) order_select_->addItem(qs(i18n::text(id)));
  order_select_->setCurrentIndex(chosen);
  loader_select_->clear();
  loader_select_->addItem(qs(i18n::text("library-all-loaders")));
  loaders_.clear();
}

void LibraryControls::sync(bool presets_tab, const std::vector<Loader>& present, std::uint32_t order,
                           std::uint32_t loader_filter) {
  if (labels_generation_ != i18n::generation()) relabel();
  if (presets_tab != presets_mode_) {
    presets_mode_ = presets_tab;
    search_->setPlaceholderText(qs(i18n::text(presets_mode_ ? "preset-search" : "library-search")));
  }
  std::vector<std::uint32_t> values;
  for (Loader loader : present) values.push_back(filter_value(loader));
  auto at = std::ranges::find(values, loader_filter);
  // With values {4, 7} a filter of 7 gives row 2. A filter whose loader is not present shows as
  // row 0, and the caller's choice is not altered.
  const int loader_row = at == values.end() ? 0 : static_cast<int>(at - values.begin()) + 1;
  if (values != loaders_ || loader_select_->count() != static_cast<int>(values.size()) + 1) {
    loader_select_->clear();
    loader_select_->addItem(qs(i18n::text("library-all-loaders")));
    for (Loader loader : present) loader_select_->addItem(qs(live::loader_label(loader)));
    loaders_ = std::move(values);
  }
  if (loader_select_->currentIndex() != loader_row) loader_select_->setCurrentIndex(loader_row);
  const int order_row = static_cast<int>(std::min(order, order_created));
  if (order_select_->currentIndex() != order_row) order_select_->setCurrentIndex(order_row);
}

}  // namespace tervane_ui::features::library
