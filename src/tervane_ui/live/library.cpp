/*
 * Turns instance records into the cards that pages draw. library_cards orders the records and
 * builds each card through library_card, which gathers the meta line, cover values and play times
 * from the smaller functions. The current time is a parameter and text is resolved while the card
 * is built, so a card holds wording for one moment and one language and must be rebuilt to change.
 * sort_by_name and name_matches work on finished names and share name_key.
 */
#include "tervane_ui/live/library.hpp"

#include <algorithm>
#include <utility>

#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {

using tervane_core::instances::InstanceRecord;
using tervane_core::instances::Loader;

std::uint32_t cover_seed(std::string_view id) {
  std::uint32_t hash = 0x811C9DC5u;
  for (char c : id) {
    // The cast stops bytes above 0x7F from sign-extending where char is signed, which would flip
    // the upper 24 bits and give another seed for the same id.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Seeds 0 to 6 give 0, 7 to 13 give 1, and 28 wraps round to 0 again.
std::uint8_t cover_variant(std::uint32_t seed) { return static_cast<std::uint8_t>((seed / 7u) % 4u); }

std::string loader_label(Loader loader) {
  switch (loader) {
    case Loader::Vanilla:
      return std::string(i18n::text("loader-vanilla"));
    case Loader::Fabric:
      return "Fabric";
    case Loader::Forge:
      return "Forge";
    case Loader::NeoForge:
      return "NeoForge";
    case Loader::Quilt:
      return "Quilt";
  }
  // A value matching no case gets an empty label, so the meta line would then end in its
  // separator.
  return {};
}

std::string instance_meta(const InstanceRecord& record) {
  return record.game_version + " \u00B7 " + loader_label(record.loader);
}

Words relative_time(std::uint64_t then, std::uint64_t now) {
  // Unsigned subtraction would wrap to a huge age for a future moment, so it is clamped to 0.
  const std::uint64_t s = now > then ? now - then : 0;
  constexpr std::uint64_t minute = 60;
  constexpr std::uint64_t hour = 3'600;
  constexpr std::uint64_t day = 86'400;
  constexpr std::uint64_t month = 30 * day;  // a fixed 30 days
  constexpr std::uint64_t year = 365 * day;  // a fixed 365 days
  auto counted = [](const char* id, std::uint64_t count) { return Words{id, {{"count", count_arg(count)}}}; };
  if (s < minute) return Words{"time-just-now", {}};
  if (s < hour) return counted("time-minutes-ago", s / minute);
  if (s < day) return counted("time-hours-ago", s / hour);
  // Yesterday means 24 to 48 elapsed hours, not the calendar day: 20 hours ago stays in hours even
  // across midnight.
  if (s < 2 * day) return Words{"time-yesterday", {}};
  if (s < month) return counted("time-days-ago", s / day);
  // Division rounds down, so 360 to 364 days still read as 12 months.
  if (s < year) return counted("time-months-ago", s / month);
  return counted("time-years-ago", s / year);
}

LibraryCard library_card(const InstanceRecord& record, std::uint64_t now) {
  LibraryCard card{
      .id = record.id,
      .name = record.name,
      .meta = instance_meta(record),
      .game_version = record.game_version,
      .played = {},
      .last_played = std::nullopt,
      .loader = record.loader,
      .cover_variant = 0,
      .source_project = record.source_project,
      .created_at = record.created_at,
      .cover_seed = cover_seed(record.id),
      .favorite = record.favorite,
  };
  card.cover_variant = cover_variant(card.cover_seed);
  if (record.last_played) {
    std::string when = relative_time(*record.last_played, now).text();
    card.played = Words{"home-place-last-played", {{"when", when}}}.text();
    // Moved only after the sentence above has used the phrase.
    card.last_played = std::move(when);
  } else {
    card.played = std::string(i18n::text("library-never-played"));
  }
  return card;
}

std::vector<LibraryCard> library_cards(std::span<const InstanceRecord> records, std::uint64_t now) {
  // Sorting pointers leaves the caller's records untouched and uncopied; they must stay in place
  // until the cards are built.
  std::vector<const InstanceRecord*> order;
  order.reserve(records.size());
  for (const auto& record : records) order.push_back(&record);
  std::ranges::stable_sort(order, [](const InstanceRecord* a, const InstanceRecord* b) {
    if (a->favorite != b->favorite) return a->favorite;
    if (a->last_played != b->last_played) {
      // Two absent times compare equal, so at most one is absent here: the played record wins, and
      // the line below has both values.
      if (!a->last_played || !b->last_played) return a->last_played.has_value();
      return *a->last_played > *b->last_played;
    }
    return a->created_at > b->created_at;
  });
  std::vector<LibraryCard> cards;
  cards.reserve(order.size());
  for (const auto* record : order) cards.push_back(library_card(*record, now));
  return cards;
}

std::string name_key(std::string_view name) { return tervane_text::unicode_lower(name); }

bool name_matches(std::string_view name, std::string_view query_key) {
  // Only the name is lower-cased here, so a raw query such as "Fab" would never match.
  return query_key.empty() || name_key(name).find(query_key) != std::string::npos;
}

void sort_by_name(std::vector<LibraryCard>& cards) {
  std::vector<std::pair<std::string, LibraryCard>> keyed;
  keyed.reserve(cards.size());
  // Each key is computed once, not per comparison. std::move is only a cast; the card is moved
  // inside emplace_back, after name_key has read its name.
  for (auto& card : cards) keyed.emplace_back(name_key(card.name), std::move(card));
  std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first < b.first; });
  cards.clear();
  for (auto& [key, card] : keyed) cards.push_back(std::move(card));
}

}  // namespace tervane_ui::live
