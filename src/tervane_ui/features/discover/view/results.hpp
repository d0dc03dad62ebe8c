// The results region of the Discover page: what stands in place of the cards when there are
// none to show, the project-kind tab labels, and the pager (page keys, gaps and the next key)
// with the page count it is drawn for.
//
//   auto pager = pager_view(state.query.page, page_count(state.status, state.query.page_size));
//   auto* keys = pager_widget(pager, ctx);
//
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/features/discover/state.hpp"
#include "tervane_ui/features/discover/view/context.hpp"

class QWidget;

namespace tervane_ui::features::discover::view {

// Pages of the loaded total (a page size of 0 counts as 1), capped at 2^32 − 1; 0 unless loaded.
std::uint32_t page_count(const SearchStatus& status, std::uint32_t page_size);

struct PagerEntry {
  std::optional<std::uint32_t> page;  // none: a gap
  std::string label;                  // the one-based number, or "…"
  bool current = false;
  bool operator==(const PagerEntry&) const = default;
};

struct PagerView {
  std::vector<PagerEntry> entries;
  std::optional<std::uint32_t> next;  // the page the next key asks for
  bool operator==(const PagerView&) const = default;
};

PagerView pager_view(std::uint32_t page, std::uint32_t count);

// The empty state shown instead of cards; none while there are cards to show.
struct EmptyView {
  std::string title;
  std::string help;
  std::optional<std::string> technical;  // the failure text behind "live-search-technical"
  bool operator==(const EmptyView&) const = default;
};

std::optional<EmptyView> empty_view(const DiscoverState& state);

// "Modpack", "Mod" (the same in every language), "Resource pack", "Shader".
std::string kind_label(ProjectKind kind);
// The position of the query's kind among the offered kinds; the first when it is not offered.
std::size_t selected_kind_tab(const DiscoverState& state);

// The pager row: a key per page ("live-page", n), the current one full, the others bare, "…"
// for gaps, then the next key; every key sends `DiscoverChange::Page`.
QWidget* pager_widget(const PagerView& pager, const DiscoverCtx& ctx);

}  // namespace tervane_ui::features::discover::view
