#include "tervane_ui/instance_detail/diagnostics/logs.hpp"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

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

namespace line_cache {

std::uint32_t characters_of(std::string_view text) {
  std::uint32_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

bool plain_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && c != '\n' && c != '\r';
  });
}

}  // namespace line_cache

std::vector<std::size_t> LineCache::searched(std::string_view wanted) {
  const std::string& text = *text_;
  if (lowered_.size() != text.size()) {
    lowered_ = text;
    for (char& c : lowered_) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    special_.clear();
    for (std::size_t i = 0; i < all_.size(); ++i) {
      const auto line = all_[i].text;
      if (line.find("\xC4\xB0") != std::string_view::npos || line.find("\xE2\x84\xAA") != std::string_view::npos) {
        special_.push_back(i);
      }
    }
  }
  const auto start_of = [&](std::size_t line) { return static_cast<std::size_t>(all_[line].text.data() - text.data()); };
  std::vector<std::size_t> hits;
  const std::boyer_moore_horspool_searcher finder(wanted.begin(), wanted.end());
  auto from = lowered_.cbegin();
  std::size_t line = 0;
  while (line < all_.size()) {
    const auto found = std::search(from, lowered_.cend(), finder);
    if (found == lowered_.cend()) break;
    const auto at = static_cast<std::size_t>(found - lowered_.cbegin());
    // The line holding `at`: the last one starting at or before it.
    const auto later = std::upper_bound(all_.begin() + static_cast<std::ptrdiff_t>(line), all_.end(), at,
                                        [&](std::size_t offset, const LogLine& l) {
                                          return offset < static_cast<std::size_t>(l.text.data() - text.data());
                                        });
    line = static_cast<std::size_t>(later - all_.begin()) - 1;
    // A match running past the line's end leaves no later one inside that line either.
    if (at + wanted.size() <= start_of(line) + all_[line].text.size()) hits.push_back(line);
    if (++line >= all_.size()) break;
    from = lowered_.cbegin() + static_cast<std::ptrdiff_t>(start_of(line));
  }
  // Lines whose full lowering brings ASCII letters in are looked at the slow way.
  for (const std::size_t i : special_) {
    if (std::ranges::binary_search(hits, i)) continue;
    if (!tervane_core::diagnostics::problems::filter_log(std::span(all_).subspan(i, 1), std::nullopt, wanted).empty()) {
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
  if (text != text_) {
    text_ = text;
    all_ = text ? tervane_core::diagnostics::problems::log_lines(*text) : std::vector<LogLine>{};
    characters_.clear();
    characters_.reserve(all_.size());
    for (const auto& line : all_) characters_.push_back(line_cache::characters_of(line.text));
    lowered_.clear();
    special_.clear();
  }
  search_ = std::string(trimmed);
  levels_ = levels;
  crash_ = crash;
  auto rows = std::make_shared<ShownRows>();
  rows->text = text;
  const auto keep_line = [&](std::size_t i) {
    if (!crash && !has(levels, all_[i].level)) return;
    if (rows->lines.empty() || characters_[i] >= characters_[rows->widest_source]) rows->widest_source = i;
    rows->lines.push_back(all_[i]);
  };
  if (search_.empty()) {
    rows->lines.reserve(all_.size());
    for (std::size_t i = 0; i < all_.size(); ++i) keep_line(i);
  } else if (text && line_cache::plain_ascii(search_)) {
    std::string wanted = search_;
    for (char& c : wanted) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (const std::size_t i : searched(wanted)) keep_line(i);
  } else {
    rows->lines = filtered_lines(all_, search_, levels, crash);
    rows->widest = widest_line(rows->lines);
  }
  if (!search_.empty() && !line_cache::plain_ascii(search_)) {
    shown_ = std::move(rows);
    return shown_;
  }
  // The widest kept line, found through the counts made once per text.
  if (!rows->lines.empty()) {
    const char* wanted = all_[rows->widest_source].text.data();
    const auto found = std::ranges::lower_bound(rows->lines, wanted, std::less<>{},
                                                [](const LogLine& l) { return l.text.data(); });
    rows->widest = static_cast<std::size_t>(found - rows->lines.begin());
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

void keep_enabled(std::vector<Finding>& findings, std::span<const std::string> enabled) {
  std::erase_if(findings, [enabled](const Finding& found) { return std::ranges::find(enabled, found.plugin_id) == enabled.end(); });
}

}  // namespace tervane_ui::instance_detail::diagnostics::logs
