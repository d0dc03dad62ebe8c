/*
 * Turns a search hit into the row a result card draws, and a page number and count into pager
 * entries. search_row is the widest path: it calls card_tags for the tags, count_label for the
 * number and parse_rfc3339 for the date. The parsing helpers check every step that could overflow
 * and return nothing instead of a wrapped number. No state is kept between calls, but the labels
 * depend on the current language.
 */
#include "tervane_ui/features/discover/presentation.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include <fmt/format.h>

#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::features::discover {
namespace {

// A decimal integer with an optional sign and nothing else; none when it does not fit 64 bits.
std::optional<std::int64_t> signed_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Refuses both an empty text and a sign with nothing after it.
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Digits are subtracted, so "12" goes 0, -1, -12 and is negated at the end, while "-12" is
    // returned as it stands.
    const std::int64_t digit = c - '0';
    if (__builtin_mul_overflow(value, 10, &value)) return std::nullopt;
    if (__builtin_sub_overflow(value, digit, &value)) return std::nullopt;  // built negative: reaches INT64_MIN
  }
  if (negative) return value;
  // Without a minus sign this is 9223372036854775808, one more than the largest value, and
  // negating it would overflow.
  if (value == INT64_MIN) return std::nullopt;
  return -value;
}

// Keeps empty parts, so n separators give n + 1 parts: "12:30:" gives "12", "30" and "", and an
// empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    auto at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// Days since 0000-03-01 of the proleptic Gregorian calendar, in eras of 146,097 days.
std::optional<std::int64_t> civil_days(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Years start in March here, so January and February count to the year before and a leap day is
  // the last day of its year.
  std::int64_t y = year;
  if (month <= 2 && __builtin_sub_overflow(y, 1, &y)) return std::nullopt;
  std::int64_t shifted = y;
  // Division truncates towards zero, so a negative year is shifted first to round down: -1 becomes
  // -400, which gives era -1 and year_of_era 399.
  if (y < 0 && __builtin_sub_overflow(y, 399, &shifted)) return std::nullopt;
  const std::int64_t era = shifted / 400;
  const std::int64_t year_of_era = y - era * 400;  // 0 to 399, cannot overflow
  // Months count from March as 0, and the fraction gives the days before each: April is (153 + 2)
  // / 5 = 31. A day past the month's end runs on, so 30 February 2024 gives the same total as 1
  // March.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  std::int64_t days = 0;
  if (__builtin_mul_overflow(era, 146'097, &days)) return std::nullopt;
  if (__builtin_add_overflow(days, day_of_era, &days)) return std::nullopt;
  return days;
}

// The loaders that card_tags puts ahead of all others, so they are the last to be cut by its
// limit.
constexpr std::array<std::string_view, 6> primary_loaders{"fabric", "forge", "iris", "neoforge", "optifine", "vanilla"};

bool is_primary(std::string_view loader) {
  return std::ranges::find(primary_loaders, loader) != primary_loaders.end();
}

template <class T>
bool among(const std::vector<T>& list, std::string_view text) {
  return std::ranges::find(list, text) != list.end();
}

}  // namespace

// Collects the pages that must show, sorts them, removes repeats and then fills the holes. Page 5
// of 10 collects 0, 9, 5, 4 and 6, which becomes 0, gap, 4, 5, 6, gap, 9.
std::vector<PageItem> page_items(std::uint32_t current, std::uint32_t count) {
  if (count == 0) return {};
  const std::uint32_t last = count - 1;
  const std::uint32_t middle = std::min(current, last);
  std::vector<std::uint32_t> pages{0, last, middle};
  // The guards keep the unsigned numbers from wrapping below 0 and the neighbours from passing the
  // last page.
  if (middle > 0) pages.push_back(middle - 1);
  if (middle < last) pages.push_back(middle + 1);
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  std::vector<PageItem> out{PageItem::at(pages.front())};
  for (std::size_t i = 1; i < pages.size(); ++i) {
    // Widened to 64 bits so that before + 2 cannot wrap for page numbers near the 32-bit limit.
    const auto before = static_cast<std::uint64_t>(pages[i - 1]);
    const auto page = static_cast<std::uint64_t>(pages[i]);
    // A distance of 2 means one page is missing, and a gap would take as much room as its number.
    // Page 3 of 10 collects 0, 2, 3, 4 and 9, so 1 is filled in.
    if (page == before + 2) out.push_back(PageItem::at(pages[i - 1] + 1));
    if (page > before + 2) out.push_back(PageItem::gap());
    out.push_back(PageItem::at(pages[i]));
  }
  return out;
}

std::string count_label(std::uint64_t count) {
  struct Unit {
    std::uint64_t size;
    std::string_view suffix;
  };
  const bool chinese = i18n::locale() == i18n::Locale::ZhCn;
  const std::array<Unit, 3> english{{{1'000'000'000, "B"}, {1'000'000, "M"}, {1'000, "K"}}};
  // The entry of size 0 only pads the list to the length of the English one, since both branches
  // of the choice below need the same type; the loop skips it.
  const std::array<Unit, 3> simplified{{{100'000'000, " \u4EBF"}, {10'000, " \u4E07"}, {0, ""}}};
  for (const auto& unit : chinese ? simplified : english) {
    if (unit.size != 0 && count >= unit.size) {
      return fmt::format("{:.1f}{}", static_cast<double>(count) / static_cast<double>(unit.size), unit.suffix);
    }
  }
  return std::to_string(count);
}

std::optional<std::int64_t> parse_rfc3339(std::string_view text) {
  const auto t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  const auto date = split(text.substr(0, t), '-');
  // A leading minus also splits off an empty part, so a negative year has four parts and is
  // refused here.
  if (date.size() != 3) return std::nullopt;
  const auto year = signed_decimal(date[0]);
  const auto month = signed_decimal(date[1]);
  const auto day = signed_decimal(date[2]);
  // The day is checked against 31 and not against the month; civil_days carries the excess into
  // the next month.
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  auto time = text.substr(t + 1);
  // Cuts at the first character that is neither digit nor colon, which drops fractions and the
  // zone: "12:30:45.123+08:00" leaves "12:30:45".
  const auto kept = std::ranges::find_if(time, [](char c) { return !(c == ':' || (c >= '0' && c <= '9')); });
  time = time.substr(0, static_cast<std::size_t>(kept - time.begin()));
  const auto parts = split(time, ':');
  if (parts.size() < 2) return std::nullopt;
  const auto hour = signed_decimal(parts[0]);
  const auto minute = signed_decimal(parts[1]);
  if (!hour || !minute) return std::nullopt;
  // Missing or unreadable seconds count as 0 and do not reject the date.
  const auto second = parts.size() > 2 ? signed_decimal(parts[2]).value_or(0) : 0;
  const auto days = civil_days(*year, *month, *day);
  if (!days) return std::nullopt;
  std::int64_t seconds = 0;
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  // Each step uses the result of the one before, and || stops at the first overflow. The number
  // subtracted last is 719,468 days of 86,400 seconds, which is what civil_days gives for
  // 1970-01-01.
  if (__builtin_mul_overflow(*days, 86'400, &seconds) || __builtin_mul_overflow(*hour, 3'600, &hours) ||
      __builtin_mul_overflow(*minute, 60, &minutes) || __builtin_add_overflow(seconds, hours, &seconds) ||
      __builtin_add_overflow(seconds, minutes, &seconds) || __builtin_add_overflow(seconds, second, &seconds) ||
      __builtin_sub_overflow(seconds, 62'162'035'200, &seconds)) {
    return std::nullopt;
  }
  // search_row casts the result to an unsigned type and relies on it not being negative.
  if (seconds < 0) return std::nullopt;
  return seconds;
}

std::string environment_label(Environment environment) {
  // Indexed by the enum's value, so the order must follow the declaration of Environment. A value
  // outside the list makes at() throw.
  static constexpr std::array<std::string_view, 6> ids{
      "environment-client-or-server", "environment-client-and-server", "environment-client",
      "environment-server",           "environment-singleplayer",      "environment-dedicated-server"};
  return std::string(i18n::text(ids.at(static_cast<std::size_t>(environment))));
}

std::string tag_label(std::string_view tag) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> fixed{{
      {"pbr", "PBR"},
      {"iris", "Iris"},
      {"forge", "Forge"},
      {"quilt", "Quilt"},
      {"fabric", "Fabric"},
      {"babric", "Babric"},
      {"neoforge", "NeoForge"},
      {"optifine", "OptiFine"},
      {"liteloader", "LiteLoader"},
  }};
  // The comparison is exact: "Fabric" does not match "fabric" and goes on to the steps below.
  for (const auto& [name, label] : fixed) {
    if (name == tag) return std::string(label);
  }
  const auto id = fmt::format("tag-{}", tag);
  if (!tag.empty() && i18n::current_loader().has(id)) return std::string(i18n::text(id));
  std::string spaced(tag);
  std::ranges::replace(spaced, '-', ' ');
  if (spaced.empty()) return spaced;
  const auto* p = reinterpret_cast<const unsigned char*>(spaced.data());
  // The length in bytes of the first UTF-8 character, so a character of several bytes is
  // upper-cased whole. A length of 0 is taken as one byte.
  std::size_t first = tervane_text::sequence_length(p, p + spaced.size());
  if (first == 0) first = 1;
  return tervane_text::unicode_upper(std::string_view(spaced).substr(0, first)) + spaced.substr(first);
}

CardTags card_tags(const SearchHit& hit, const model::DiscoverQuery& query, const model::FilterModel& model) {
  auto categories = hit.categories;
  std::ranges::sort(categories);
  categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
  auto loaders = hit.loaders;
  // Primary loaders first, each group by name. Equal names still end up side by side, which
  // std::unique needs.
  std::ranges::sort(loaders, [](const std::string& a, const std::string& b) {
    const bool left = is_primary(a);
    const bool right = is_primary(b);
    if (left != right) return left;
    return a < b;
  });
  loaders.erase(std::unique(loaders.begin(), loaders.end()), loaders.end());

  std::vector<CardTag> candidates;
  candidates.reserve(categories.size() + loaders.size());
  for (auto& text : categories) candidates.push_back({.text = std::move(text), .kind = CardTagKind::Category});
  for (auto& text : loaders) candidates.push_back({.text = std::move(text), .kind = CardTagKind::Loader});

  // Holds views into the query and the model, not copies.
  std::vector<std::string_view> picked;
  for (const auto& pick : query.categories) {
    // A pick holds the option's value while the hit's tags are names, so the pick is translated
    // through the option of the hit's kind. Without such an option its value is compared as it is.
    auto option = std::ranges::find_if(model.categories, [&](const model::CategoryOption& o) {
      return o.kind == hit.kind && o.value == pick.value;
    });
    picked.emplace_back(option == model.categories.end() ? pick.value : option->name);
  }
  for (const auto& pick : query.loaders) picked.emplace_back(pick.value);
  const auto foreign = model.loaders_not_for(hit.kind);
  const bool hide_loaders = !query.loaders.empty() || hit.kind == ProjectKind::resource_pack;
  // A hit with an environment shows one tag fewer.
  const std::size_t limit = hit.environment ? 4 : 5;

  CardTags out;
  for (const auto& tag : candidates) {
    if (out.shown.size() >= limit) break;
    if (among(picked, tag.text) || among(foreign, tag.text)) continue;
    if (tag.kind == CardTagKind::Loader && hide_loaders) continue;
    out.shown.push_back(tag);
  }
  for (const auto& tag : candidates) {
    // Compares text and kind, so a category and a loader with the same text are told apart. Tags
    // that were skipped and tags past the limit both end up here.
    if (std::ranges::find(out.shown, tag) == out.shown.end()) out.hidden.push_back(tag.text);
  }
  return out;
}

SearchRow search_row(const SearchHit& hit, std::uint64_t now, const model::DiscoverQuery& query,
                     const model::FilterModel& model) {
  // Positions in the list of sorts; they must keep matching the order the query model uses.
  constexpr model::SortIndex follows = 2;
  constexpr model::SortIndex newest = 3;
  SearchRow row;
  row.source = query.source;
  row.project_id = hit.id;
  row.slug = hit.slug.empty() ? hit.id : hit.slug;
  row.title = hit.title;
  row.author = hit.author;
  row.summary = hit.summary;
  row.tags = card_tags(hit, query, model);
  // Downloads are shown instead when the source gave no follower count, even if the sort is by
  // follows.
  row.count_is_follows = query.sort == follows && hit.followers.has_value();
  row.count_label = count_label(row.count_is_follows ? *hit.followers : hit.downloads);
  row.date_is_updated = query.sort != newest;
  // A date that does not read leaves the label empty and the rest of the row intact.
  if (auto when = parse_rfc3339(row.date_is_updated ? hit.updated : hit.published)) {
    row.date_label = live::relative_time(static_cast<std::uint64_t>(*when), now).text();
  }
  row.url = hit.page_url;
  if (!hit.icon_url.empty()) row.icon_url = hit.icon_url;
  row.icon_seed = live::cover_seed(hit.id);
  row.site_only = hit.website_only;
  row.kind = hit.kind;
  row.environment = hit.environment;
  return row;
}

}  // namespace tervane_ui::features::discover
