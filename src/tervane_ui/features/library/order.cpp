/*
 * Filtering and sorting work on positions into the caller's cards, and the results are pointers to
 * those same cards, so a result holds only while the cards stay in place. The short `shown_cards`
 * computes the name keys and hands over to the long one, which drops cards, sorts what is left and
 * turns positions into pointers. Collections take a separate path that starts from the member ids
 * and ignores the tab, loader and order.
 */
#include "tervane_ui/features/library/order.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace tervane_ui::features::library {

// A loader missing from the table gives 0, the value that means no filter.
std::uint32_t filter_value(Loader loader) {
  for (std::uint32_t i = 0; i < std::size(every_loader); ++i) {
    if (every_loader[i] == loader) return i + 1;
  }
  return 0;
}

std::optional<Loader> filter_loader(std::uint32_t value) {
  // Zero must be turned away before the subtraction, which would wrap around. With five loaders, 3
  // gives position 2, Forge, and 6 gives none.
  if (value == 0 || value > std::size(every_loader)) return std::nullopt;
  return every_loader[value - 1];
}

std::vector<Loader> present_loaders(std::span<const live::LibraryCard> cards) {
  std::vector<Loader> present;
  for (Loader loader : every_loader) {
    if (std::ranges::any_of(cards, [&](const live::LibraryCard& c) { return c.loader == loader; })) {
      present.push_back(loader);
    }
  }
  return present;
}

std::optional<Loader> effective_loader(std::span<const live::LibraryCard> cards, std::uint32_t loader_filter) {
  std::optional<Loader> wanted = filter_loader(loader_filter);
  if (!wanted) return std::nullopt;
  // This looks at all the cards, not just favourites, so the favourites tab can come out empty
  // under a loader that only other cards use.
  const bool present = std::ranges::any_of(cards, [&](const live::LibraryCard& c) { return c.loader == *wanted; });
  return present ? wanted : std::nullopt;
}

std::vector<std::string> name_keys(std::span<const live::LibraryCard> cards) {
  std::vector<std::string> keys;
  keys.reserve(cards.size());
  for (const auto& card : cards) keys.push_back(live::name_key(card.name));
  return keys;
}

std::vector<const live::LibraryCard*> shown_cards(std::span<const live::LibraryCard> cards, const CardFilter& filter) {
  return shown_cards(cards, name_keys(cards), filter);
}

std::vector<const live::LibraryCard*> shown_cards(std::span<const live::LibraryCard> cards,
                                                  std::span<const std::string> keys, const CardFilter& filter) {
  // Both spans are read with the same index below. The other overload comes back with one key per
  // card, so this happens once at most.
  if (keys.size() != cards.size()) return shown_cards(cards, filter);
  const std::string query = live::name_key(filter.query);
  const std::optional<Loader> loader = effective_loader(cards, filter.loader_filter);
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (filter.tab == tab_favorites && !cards[i].favorite) continue;
    if (loader && cards[i].loader != *loader) continue;
    if (!query.empty() && keys[i].find(query) == std::string::npos) continue;
    kept.push_back(i);
  }
  const std::uint32_t order = std::min(filter.order, order_created);
  if (order == order_name) {
    // `kept` is in ascending card order here, so cards with equal keys stay in the order given.
    std::ranges::stable_sort(kept, [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  } else if (order == order_created) {
    std::ranges::stable_sort(kept,
                             [&](std::size_t a, std::size_t b) { return cards[a].created_at > cards[b].created_at; });
  }
  std::vector<const live::LibraryCard*> shown;
  shown.reserve(kept.size());
  for (std::size_t i : kept) shown.push_back(&cards[i]);
  return shown;
}

std::vector<const live::LibraryCard*> member_cards(std::span<const live::LibraryCard> cards,
                                                   const live::CollectionRow& row) {
  std::vector<const live::LibraryCard*> members;
  for (const auto& id : row.members) {
    // An id listed twice in the row yields its card twice.
    auto found = std::ranges::find(cards, id, &live::LibraryCard::id);
    if (found != cards.end()) members.push_back(&*found);
  }
  return members;
}

std::vector<const live::LibraryCard*> collection_cards(std::span<const live::LibraryCard> cards,
                                                       const live::CollectionRow& row, std::string_view query) {
  const std::string key = live::name_key(query);
  auto members = member_cards(cards, row);
  std::erase_if(members, [&](const live::LibraryCard* c) { return !live::name_matches(c->name, key); });
  return members;
}

}  // namespace tervane_ui::features::library
