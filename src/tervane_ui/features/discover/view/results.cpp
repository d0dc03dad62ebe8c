/*
 * Turns search state into plain values first and widgets second, so what the results region shows
 * can be compared without drawing it. The pager goes through three steps: a status becomes a page
 * count, the count and current page become entries, and the entries become keys that send a page
 * change. Pages are zero-based along that path and one-based in the labels. The text that replaces
 * the cards and the selected kind tab are worked out from the state alone.
 */
#include "tervane_ui/features/discover/view/results.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <limits>

#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::features::discover::view {

std::uint32_t page_count(const SearchStatus& status, std::uint32_t page_size) {
  const auto* loaded = std::get_if<SearchStatus::Loaded>(&status.value);
  if (loaded == nullptr) return 0;
  const std::uint64_t size = page_size == 0 ? 1 : page_size;
  // With 20 per page, 40 results give 2 pages and 41 give 2 + 1 = 3. Testing the remainder avoids
  // a rounding sum that could overflow before the division.
  const std::uint64_t pages = loaded->total / size + (loaded->total % size != 0 ? 1 : 0);
  // The cap comes before the narrowing cast, which would otherwise keep the low 32 bits and turn
  // 2^32 pages into 0.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, std::numeric_limits<std::uint32_t>::max()));
}

PagerView pager_view(std::uint32_t page, std::uint32_t count) {
  PagerView out;
  for (const auto& item : page_items(page, count)) {
    if (item.page) {
      // Widened before adding 1, so that the highest 32-bit page cannot wrap round to the label
      // "0".
      out.entries.push_back({.page = item.page, .label = std::to_string(std::uint64_t{*item.page} + 1),
                             .current = *item.page == page});
    } else {
      out.entries.push_back({.page = std::nullopt, .label = "\u2026", .current = false});
    }
  }
  // With 3 pages, page 1 offers 2 as next and page 2 offers none. The sum is 64-bit so that the
  // highest page does not wrap to 0 and pass the test.
  if (count >= 2 && std::uint64_t{page} + 1 < count) out.next = page + 1;
  return out;
}

std::optional<EmptyView> empty_view(const DiscoverState& state) {
  const auto& status = state.status;
  // No source and a failed search are tested before the rows, so they replace the cards even when
  // the state still holds some.
  if (status.is<SearchStatus::NoSource>()) {
    return EmptyView{.title = std::string(i18n::text("discover-no-source")),
                     .help = std::string(i18n::text("discover-no-source-help")),
                     .technical = std::nullopt};
  }
  if (const auto* failed = std::get_if<SearchStatus::Failed>(&status.value)) {
    return EmptyView{
        .title = i18n::current_loader().format("discover-offline", {{"source", source_name(state, state.query.source)}}),
        .help = std::string(i18n::text("discover-offline-help")),
        .technical = failed->text};
  }
  // Rows at hand keep the cards on screen whatever the remaining status is; below this point an
  // empty list means either no results or a search not yet loaded.
  if (!state.rows.empty()) return std::nullopt;
  if (status.is<SearchStatus::Loaded>()) {
    return EmptyView{.title = std::string(i18n::text("discover-no-results")),
                     .help = std::string(i18n::text("discover-no-results-help")),
                     .technical = std::nullopt};
  }
  return EmptyView{.title = std::string(i18n::text("discover-searching")), .help = {}, .technical = std::nullopt};
}

std::string kind_label(ProjectKind kind) {
  switch (kind) {
    case ProjectKind::modpack:
      return std::string(i18n::text("discover-kind-modpack"));
    case ProjectKind::mod:
      return "Mod";
    case ProjectKind::resource_pack:
      return std::string(i18n::text("discover-kind-resource-pack"));
    case ProjectKind::shader:
      return std::string(i18n::text("discover-kind-shader"));
  }
  return "Mod";
}

std::size_t selected_kind_tab(const DiscoverState& state) {
  const auto kinds = state.discover_kinds();
  auto at = std::ranges::find(kinds, state.query.kind);
  return at == kinds.end() ? 0 : static_cast<std::size_t>(at - kinds.begin());
}

QWidget* pager_widget(const PagerView& pager, const DiscoverCtx& ctx) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("live-pager"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  const auto colors = kit::body();
  // The handlers copy the sender and the page rather than refer to ctx, which serves one drawing
  // while the keys are clicked later.
  auto send_page = [change = ctx.on_change](std::uint32_t page) {
    return [change, page] {
      if (change) change({model::DiscoverChange::Page{page}});
    };
  };
  for (const auto& entry : pager.entries) {
    if (!entry.page) {
      auto* gap = kit::text_label(entry.label, kit::mono_font(kit::rem(0.75f)), colors.muted);
      gap->setContentsMargins(4, 0, 4, 0);
      layout->addWidget(gap);
      continue;
    }
    // The id carries the zero-based page and the label the one-based number: page 2 is
    // ("live-page", 2) and reads "3".
    layout->addWidget(new key::KeyButton(key::KeySpec("live-page", *entry.page)
                                             .label(entry.label)
                                             .size(key::KeySize::Small)
                                             .kind(entry.current ? key::KeyFace::Orange : key::KeyFace::Bare)
                                             .min_width(28)
                                             .on_click(send_page(*entry.page))));
  }
  if (pager.next) {
    layout->addWidget(new key::KeyButton(key::KeySpec("live-page-next")
                                             .icon(assets::UiIcon::ChevronRight)
                                             .size(key::KeySize::Small)
                                             .on_click(send_page(*pager.next))));
  }
  return row;
}

}  // namespace tervane_ui::features::discover::view
