// What the Discover page's views draw a search answer with: the pager entries, short counts,
// dates read from the sources, the labels of environments and tags, the tags a result card
// shows and the row model of one result. Pure functions of their inputs and the current
// language.
//
//   auto row = search_row(hit, now_seconds, query, model);   // row.tags.shown, row.count_label, ...
//   for (auto item : page_items(query.page, pages)) draw(item);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_ui/features/discover/model/filters.hpp"
#include "tervane_ui/features/discover/model/query.hpp"

namespace tervane_ui::features::discover {

using tervane_core::content::Environment;
using tervane_core::content::ProjectKind;
using tervane_core::content::SearchHit;

// One pager entry: a page (zero-based) or a gap.
struct PageItem {
  std::optional<std::uint32_t> page;  // none: a gap
  static PageItem gap() { return {}; }
  static PageItem at(std::uint32_t index) { return {index}; }
  bool operator==(const PageItem&) const = default;
};

enum class CardTagKind : std::uint8_t { Category, Loader };

struct CardTag {
  std::string text;  // as the source gave it
  CardTagKind kind = CardTagKind::Category;
  bool operator==(const CardTag&) const = default;
};

struct CardTags {
  std::vector<CardTag> shown;        // at most five, in drawing order
  std::vector<std::string> hidden;   // every other tag's text, in order
  bool operator==(const CardTags&) const = default;
};

// One result row as the cards draw it; only `summary_translation` changes after it is built.
struct SearchRow {
  std::string source;
  std::string project_id;
  std::string slug;
  std::string title;
  std::string author;
  std::string summary;
  CardTags tags;
  std::string count_label;
  std::string date_label;  // empty when the hit's date does not read
  std::string url;
  std::optional<std::string> summary_translation;
  std::optional<std::string> icon_url;
  std::uint32_t icon_seed = 0;
  bool count_is_follows = false;
  bool date_is_updated = false;
  bool site_only = false;
  ProjectKind kind = ProjectKind::mod;
  std::optional<Environment> environment;
  bool operator==(const SearchRow&) const = default;
};

// Empty for no pages; else the first, the last, the current (clamped) and its neighbours, a
// single missing page shown by number and longer holes as one gap.
std::vector<PageItem> page_items(std::uint32_t current, std::uint32_t count);
// "1.2K" in English, "1.2 万" in Chinese; the unit is chosen before rounding.
std::string count_label(std::uint64_t count);
// Seconds since 1970 of an RFC 3339 date-time, the zone ignored; nothing for a text that does
// not read, a date before 1970 or numbers beyond 64 bits.
std::optional<std::int64_t> parse_rfc3339(std::string_view text);
std::string environment_label(Environment environment);
// A fixed name, the catalogue's "tag-" message, else the text with spaces for hyphens and its
// first character upper-cased.
std::string tag_label(std::string_view tag);
CardTags card_tags(const SearchHit& hit, const model::DiscoverQuery& query, const model::FilterModel& model);
SearchRow search_row(const SearchHit& hit, std::uint64_t now, const model::DiscoverQuery& query,
                     const model::FilterModel& model);

}  // namespace tervane_ui::features::discover
