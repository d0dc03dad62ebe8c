// The library's view-model: the cards every page shows for a game (library, home, the game
// switcher, the activity rows' game names), the collections beside them, and `relative_time`,
// the one wording of how long ago something happened. Pure functions of their inputs.
//
//   auto cards = library_cards(records, now_seconds);       // favourites, then recently played
//   relative_time(then, now).text()                          // "3 hours ago"
//
// Card lists compare field by field (`==`); a page redraws only when its new list differs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::live {

struct LibraryCard {
  std::string id;
  std::string name;
  std::string meta;  // "1.20.1 · Fabric"
  std::string game_version;
  std::string played;                      // "Last played 3 hours ago", or "Never played"
  std::optional<std::string> last_played;  // "3 hours ago"; absent when never played
  tervane_core::instances::Loader loader = tervane_core::instances::Loader::Vanilla;
  std::uint8_t cover_variant = 0;  // 0 to 3
  std::optional<std::string> source_project;
  std::uint64_t created_at = 0;
  std::uint32_t cover_seed = 0;
  bool favorite = false;

  bool operator==(const LibraryCard&) const = default;
};

struct CollectionRow {
  std::string name;
  std::vector<std::string> members;  // game ids, in the collection's order
  bool operator==(const CollectionRow&) const = default;
};

// The 32-bit FNV-1a hash of the id's bytes, which seeds the generated cover.
std::uint32_t cover_seed(std::string_view id);
// The cover's variant: the seed divided by 7, modulo 4.
std::uint8_t cover_variant(std::uint32_t seed);

// "Vanilla" in the current language, else the loader's own name.
std::string loader_label(tervane_core::instances::Loader loader);
// The game version and the loader label joined by " · ".
std::string instance_meta(const tervane_core::instances::InstanceRecord& record);

// How long ago `then` was at `now` (seconds since the Unix epoch); a future moment is just now.
Words relative_time(std::uint64_t then, std::uint64_t now);

LibraryCard library_card(const tervane_core::instances::InstanceRecord& record, std::uint64_t now);
// One card per record: favourites first, then the most recently played (played before never
// played), then the newest created; otherwise the core's order.
std::vector<LibraryCard> library_cards(std::span<const tervane_core::instances::InstanceRecord> records,
                                       std::uint64_t now);
// The key names are searched and ordered by: full Unicode lower case, compared as UTF-8 bytes.
// The library and the home page share it, so both find and sort a name alike.
std::string name_key(std::string_view name);
// Whether the name holds the query, both lower-cased by `name_key` (pass the query's key);
// an empty query matches every name.
bool name_matches(std::string_view name, std::string_view query_key);
// The cards ordered by name: Unicode lower case compared byte by byte, equal names keep their order.
void sort_by_name(std::vector<LibraryCard>& cards);

}  // namespace tervane_ui::live
