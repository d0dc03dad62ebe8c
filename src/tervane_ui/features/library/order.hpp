// Which cards the library page lists and in what order: the search, the favourites tab, the
// loader filter and the three orders, and the cards of one collection. Pure functions over
// references into the page's inputs; nothing is copied.
//
//   auto shown = shown_cards(inputs.cards, {.tab = 1, .query = "sky", .order = 1, .loader_filter = 2});
//
// The remembered order and loader filter are small numbers that may be stale: an order above
// 2 acts as 2, a filter naming a loader no card uses acts as 0. Neither is rewritten here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::features::library {

using tervane_core::instances::Loader;

inline constexpr std::uint32_t tab_all = 0;
inline constexpr std::uint32_t tab_favorites = 1;
inline constexpr std::uint32_t tab_collections = 2;
inline constexpr std::uint32_t tab_presets = 3;

inline constexpr std::uint32_t order_recent = 0;
inline constexpr std::uint32_t order_name = 1;
inline constexpr std::uint32_t order_created = 2;

// The loaders in their fixed order; the filter value of each is 1 + its position here.
inline constexpr Loader every_loader[] = {Loader::Vanilla, Loader::Fabric, Loader::Forge, Loader::NeoForge,
                                          Loader::Quilt};

// The filter value of a loader (1 + its place in `every_loader`), and back (none for 0 or
// anything out of range).
std::uint32_t filter_value(Loader loader);
std::optional<Loader> filter_loader(std::uint32_t value);

// The loaders, in the fixed order, that at least one card uses.
std::vector<Loader> present_loaders(std::span<const live::LibraryCard> cards);

// The loader the filter applies: the present loader it names, none otherwise.
std::optional<Loader> effective_loader(std::span<const live::LibraryCard> cards, std::uint32_t loader_filter);

struct CardFilter {
  std::uint32_t tab = tab_all;
  std::string_view query;  // as typed; lower-cased here, never trimmed
  std::uint32_t order = order_recent;
  std::uint32_t loader_filter = 0;
};

// Each card's name key (`live::name_key`), in the cards' order. The page works them out once
// per change of its cards, so a search keystroke lower-cases only the query.
std::vector<std::string> name_keys(std::span<const live::LibraryCard> cards);

// The all-games or favourites tab's list: the cards of the effective loader whose name key
// holds the query's, ordered 0 as given, 1 by name key (stable), 2 newest created first
// (stable); above 2 acts as 2.
std::vector<const live::LibraryCard*> shown_cards(std::span<const live::LibraryCard> cards, const CardFilter& filter);
// The same with the cards' name keys given (`name_keys(cards)`, one per card); keys of another
// length are worked out again.
std::vector<const live::LibraryCard*> shown_cards(std::span<const live::LibraryCard> cards,
                                                  std::span<const std::string> keys, const CardFilter& filter);

// A collection's member cards in member order (members without a card are skipped), kept when
// their name holds the query; no favourites filter, loader filter or order.
std::vector<const live::LibraryCard*> collection_cards(std::span<const live::LibraryCard> cards,
                                                       const live::CollectionRow& row, std::string_view query);
// The member cards before the search: what a collection holds that still exists.
std::vector<const live::LibraryCard*> member_cards(std::span<const live::LibraryCard> cards,
                                                   const live::CollectionRow& row);

}  // namespace tervane_ui::features::library
