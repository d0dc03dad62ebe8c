/*
 * Names the log sources of a game, filters and searches their lines, and builds the text copied or
 * reported from them. The central path is LineCache::rows, which splits a text into lines once and
 * then answers each change of search or level with a list of line indices into that shared split.
 * Plain ASCII searches scan the whole text at once through find_folded and map hits back to lines;
 * other searches go through the slower line-by-line filter. Both paths depend on each line's text
 * being a view into the original text, so the text must live as long as its lines.
 */
#include "tervane_ui/instance_detail/diagnostics/logs.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::instance_detail::diagnostics::logs {

std::string file_of(const GameLogSource& source) {
  return std::visit(
      []<class S>(const S& s) -> std::string {
        if constexpr (std::is_same_v<S, GameLogSource::Live>) {
          return {};
        } else if constexpr (std::is_same_v<S, GameLogSource::Latest>) {
          return "latest.log";
        } else {
          return s.name;
        }
      },
      source.value);
}

bool is_crash(const GameLogSource& source) { return std::holds_alternative<GameLogSource::Crash>(source.value); }
bool is_live(const GameLogSource& source) { return std::holds_alternative<GameLogSource::Live>(source.value); }

// The live source comes first whether or not the game runs; only its label changes. The other
// entries keep the order of the given lists, and position_of returns an index into this same
// order.
std::vector<SourceEntry> source_entries(const GameLogs& logs, bool live, std::uint64_t now) {
  auto& loader = i18n::current_loader();
  std::vector<SourceEntry> entries;
  entries.push_back({GameLogSource::live(), i18n::said(live ? "instance-log-live" : "instance-log-latest")});
  if (logs.latest) entries.push_back({GameLogSource::latest(), "latest.log"});
  for (const auto& file : logs.logs) {
    const std::string time = live::relative_time(file.modified, now).text();
    entries.push_back({GameLogSource::log(file.name),
                       loader.format(file.name == output_log ? "instance-log-output-meta" : "instance-log-file-meta",
                                     {{"name", file.name}, {"time", time}})});
  }
  for (const auto& report : logs.crash_reports) {
    const std::string time = live::relative_time(report.modified, now).text();
    entries.push_back(
        {GameLogSource::crash(report.name), loader.format("instance-log-crash-meta", {{"name", report.name}, {"time", time}})});
  }
  return entries;
}

std::optional<std::size_t> position_of(std::span<const SourceEntry> entries, const GameLogSource& source) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].source == source) return i;
  }
  return std::nullopt;
}

std::vector<LogLine> filtered_lines(std::span<const LogLine> lines, std::string_view search, Levels levels,
                                    bool crash) {
  auto kept = tervane_core::diagnostics::problems::filter_log(lines, std::nullopt, search);
  // Levels do not apply to a crash report, so its lines are narrowed by the search alone.
  if (crash || levels == all_levels) return kept;
  std::erase_if(kept, [levels](const LogLine& line) { return !has(levels, line.level); });
  return kept;
}

std::size_t widest_line(std::span<const LogLine> lines) {
  std::size_t widest = 0;
  std::size_t most = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t count = 0;
    // Characters, not bytes: every byte that does not continue a UTF-8 sequence starts one.
    for (const char c : lines[i].text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    // Ties go to the later line, the same rule LineCache::rows uses. No lines at all gives 0,
    // which is then not a valid index.
    if (count >= most) {
      most = count;
      widest = i;
    }
  }
  return widest;
}

std::string joined(std::span<const LogLine> lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i].text;
  }
  return text;
}

std::string joined_lines(std::span<const std::string> lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// A stopped game has no live output, so the live source becomes the latest log, matching the label
// source_entries gives it in that case.
GameLogSource export_source(const GameLogSource& source, bool live) {
  return is_live(source) && !live ? GameLogSource::latest() : source;
}

std::string analysis_label(const GameLogSource& source, bool live) {
  auto& loader = i18n::current_loader();
  return std::visit(
      [&]<class S>(const S& s) -> std::string {
        if constexpr (std::is_same_v<S, GameLogSource::Live>) {
          return i18n::said(live ? "instance-log-live" : "instance-log-latest");
        } else if constexpr (std::is_same_v<S, GameLogSource::Latest>) {
          return "latest.log";
        } else if constexpr (std::is_same_v<S, GameLogSource::Log>) {
          return s.name == output_log ? loader.format("instance-log-output", {{"name", s.name}}) : s.name;
        } else {
          return loader.format("instance-log-crash", {{"name", s.name}});
        }
      },
      source.value);
}

std::vector<LogLine> ShownLines::copy() const {
  std::vector<LogLine> out;
  out.reserve(kept_.size());
  for (const std::uint32_t i : kept_) out.push_back((*all_)[i]);
  return out;
}

std::string joined(const ShownLines& lines) {
  std::size_t bytes = 0;
  // One extra byte per line covers the newlines, so the text is allocated once and never grows
  // while being filled.
  for (std::size_t i = 0; i < lines.size(); ++i) bytes += lines[i].text.size() + 1;
  std::string text;
  text.reserve(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i].text;
  }
  return text;
}

namespace line_cache {

std::uint32_t characters_of(std::string_view text) {
  std::uint32_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// Line breaks are refused because the fast search runs over the whole text, where a search holding
// one could match across two lines.
bool plain_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && c != '\n' && c != '\r';
  });
}

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text side is folded, so wanted must already be lower case, and count bytes must be
// readable at both pointers.
bool equal_folded(const char* text, const char* wanted, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (folded(text[i]) != wanted[i]) return false;
  }
  return true;
}

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace line_cache

// Returns the first match at or after from, given a wanted text already in lower case. An empty
// wanted finds nothing. The size check comes before the subtraction, which would otherwise wrap
// for a text shorter than wanted.
std::size_t find_folded(std::string_view text, std::size_t from, std::string_view wanted) {
  using line_cache::equal_folded;
  const std::size_t length = wanted.size();
  if (length == 0 || text.size() < length || from > text.size() - length) return std::string_view::npos;
  const std::size_t last_start = text.size() - length;
  const char* at = text.data();
  const char first = wanted.front();
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen places at a time: a place is a candidate when its first and last bytes match with
  // the letters' case bit set (`| 0x20` on a letter only), then the bytes between are compared.
  const __m128i first_fold = _mm_set1_epi8(line_cache::is_lower_letter(first) ? 0x20 : 0);
  const __m128i last_fold = _mm_set1_epi8(line_cache::is_lower_letter(wanted.back()) ? 0x20 : 0);
  const __m128i first_byte = _mm_set1_epi8(first);
  const __m128i last_byte = _mm_set1_epi8(wanted.back());
  // The bound keeps all sixteen starts valid, so the load of last bytes, ending at i + length +
  // 14, stays inside the text.
  for (; i + 15 <= last_start; i += 16) {
    const __m128i heads = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)), first_fold);
    const __m128i tails =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + length - 1)), last_fold);
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first_byte), _mm_cmpeq_epi8(tails, last_byte))));
    while (mask != 0) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(mask));
      if (equal_folded(at + i + bit, wanted.data(), length)) return i + bit;
      // Drops the lowest candidate, so places are tried in text order and the first match is
      // returned.
      mask &= mask - 1;
    }
  }
#endif
  // Finishes the starts too few for a block of sixteen, or does the whole search where SSE2 is not
  // available.
  for (; i <= last_start; ++i) {
    if (line_cache::folded(at[i]) == first && equal_folded(at + i, wanted.data(), length)) return i;
  }
  return std::string_view::npos;
}

std::vector<std::uint32_t> LineCache::searched(std::string_view wanted) {
  const std::string_view text = *text_;
  const std::vector<LogLine>& all = *all_;
  if (!special_) {
    // The two characters whose full lowering brings an ASCII letter in; rare, so a line list.
    special_.emplace();
    for (const std::string_view odd : {std::string_view("\xC4\xB0"), std::string_view("\xE2\x84\xAA")}) {
      std::size_t line = 0;
      for (std::size_t at = text.find(odd); at != std::string_view::npos; at = text.find(odd, at + 1)) {
        while (line + 1 < all.size() && static_cast<std::size_t>(all[line + 1].text.data() - text.data()) <= at) ++line;
        if (special_->empty() || special_->back() != line) special_->push_back(static_cast<std::uint32_t>(line));
      }
    }
    // The second character's pass starts again from the top, so its lines follow the first's out
    // of order, and a line holding both is listed twice.
    std::ranges::sort(*special_);
    const auto [from, to] = std::ranges::unique(*special_);
    special_->erase(from, to);
  }
  const auto start_of = [&](std::size_t line) { return static_cast<std::size_t>(all[line].text.data() - text.data()); };
  std::vector<std::uint32_t> hits;
  std::size_t line = 0;
  std::size_t from = 0;
  while (line < all.size()) {
    const std::size_t at = find_folded(text, from, wanted);
    if (at == std::string_view::npos) break;
    // The line holding `at`: galloping from the last one, since hits come in order and often
    // on the very next line.
    std::size_t low = line;
    std::size_t high = line + 1;
    for (std::size_t step = 1; high < all.size() && start_of(high) <= at; step *= 2) {
      low = high;
      high = std::min(all.size(), high + step);
    }
    while (high - low > 1) {
      const std::size_t middle = low + (high - low) / 2;
      (start_of(middle) <= at ? low : high) = middle;
    }
    line = low;
    // A match running past the line's end leaves no later one inside that line either.
    if (at + wanted.size() <= start_of(line) + all[line].text.size()) hits.push_back(static_cast<std::uint32_t>(line));
    if (++line >= all.size()) break;
    // Resuming at the next line's start records a line once however many matches it has, and keeps
    // hits ascending.
    from = start_of(line);
  }
  // Lines whose full lowering brings ASCII letters in are looked at the slow way.
  for (const std::uint32_t i : *special_) {
    // The binary search and the insertion both need hits sorted; inserting at the lower bound
    // keeps them so.
    if (std::ranges::binary_search(hits, i)) continue;
    if (!tervane_core::diagnostics::problems::filter_log(std::span(all).subspan(i, 1), std::nullopt, wanted).empty()) {
      hits.insert(std::ranges::lower_bound(hits, i), i);
    }
  }
  return hits;
}

std::shared_ptr<const ShownRows> LineCache::rows(const SharedText& text, std::string_view search, Levels levels,
                                                 bool crash) {
  // The search counts as its trimmed form, so blanks typed around it filter nothing again.
  const std::string_view trimmed = tervane_text::trim(search);
  if (shown_ && text == text_ && trimmed == search_ && levels == levels_ && crash == crash_) return shown_;
  // A changed text gets a new line list rather than an edit of the old one, because rows handed
  // out earlier still share that list. The missing-list check covers a first call with a null
  // text, which yields no lines. The special lines are reset since their numbers belong to the old
  // text.
  if (text != text_ || !all_) {
    text_ = text;
    auto all = std::make_shared<std::vector<LogLine>>(
        text ? tervane_core::diagnostics::problems::log_lines(*text) : std::vector<LogLine>{});
    characters_.clear();
    characters_.reserve(all->size());
    for (const auto& line : *all) characters_.push_back(line_cache::characters_of(line.text));
    all_ = std::move(all);
    special_.reset();
  }
  search_ = std::string(trimmed);
  levels_ = levels;
  crash_ = crash;
  const std::vector<LogLine>& all = *all_;
  auto rows = std::make_shared<ShownRows>();
  rows->text = text;
  rows->lines.all_ = all_;
  std::vector<std::uint32_t>& kept = rows->lines.kept_;
  const bool every_level = crash || levels == all_levels;
  std::size_t widest_source = 0;
  const auto keep_line = [&](std::uint32_t i) {
    if (!every_level && !has(levels, all[i].level)) return;
    // Two indices are tracked: widest_source in the full list, to look up its length, and widest
    // among the kept rows. With lengths 5, 9, 9 and the first line filtered out, the tie moves
    // widest from 0 to 1.
    if (kept.empty() || characters_[i] >= characters_[widest_source]) {
      widest_source = i;
      rows->widest = kept.size();
    }
    kept.push_back(i);
  };
  if (search_.empty()) {
    kept.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) keep_line(static_cast<std::uint32_t>(i));
  } else if (text && line_cache::plain_ascii(search_)) {
    std::string wanted = search_;
    for (char& c : wanted) c = line_cache::folded(c);
    const auto hits = searched(wanted);
    kept.reserve(hits.size());
    for (const std::uint32_t i : hits) keep_line(i);
  } else {
    // Any other search takes the rule line by line; its lines are found again by position.
    const auto found = filtered_lines(all, search_, levels, crash);
    kept.reserve(found.size());
    std::uint32_t i = 0;
    for (const auto& line : found) {
      while (all[i].text.data() != line.text.data()) ++i;
      keep_line(i);
    }
  }
  shown_ = std::move(rows);
  return shown_;
}

QColor line_colour(LogLevel level, const kit::KitColors& colors) {
  switch (level) {
    case LogLevel::Error: return kit::qcolor(colors.danger_text);
    case LogLevel::Warn: return kit::qcolor(theme::spec::Color{.h = 0.11f, .s = 0.85f, .l = 0.55f, .a = 1.0f});
    case LogLevel::Info: return kit::qcolor(colors.ink);
    case LogLevel::Debug: return kit::qcolor(colors.muted);
  }
  // Reached only by a level value outside the four named ones.
  return kit::qcolor(colors.ink);
}

std::string report_text(std::string_view label, std::string_view snapshot, std::span<const Finding> findings) {
  std::string report = i18n::current_loader().format("instance-analysis-source", {{"source", std::string(label)}});
  report += '\n';
  if (findings.empty()) report += i18n::said("instance-analysis-none") + "\n";
  for (const auto& found : findings) {
    report += "\n" + found.finding.title + "\n" + found.finding.detail + "\n";
    if (!found.finding.evidence.empty()) report += found.finding.evidence + "\n";
  }
  report += "\n" + i18n::said("instance-analysis-snapshot") + "\n";
  report += snapshot;
  return report;
}

// Edits the list in place and keeps the order of what remains; an empty enabled list removes every
// finding.
void keep_enabled(std::vector<Finding>& findings, std::span<const std::string> enabled) {
  std::erase_if(findings, [enabled](const Finding& found) { return std::ranges::find(enabled, found.plugin_id) == enabled.end(); });
}

}  // namespace tervane_ui::instance_detail::diagnostics::logs
