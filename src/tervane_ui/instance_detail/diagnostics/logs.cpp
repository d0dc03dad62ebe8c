#include "tervane_ui/instance_detail/diagnostics/logs.hpp"

#include <algorithm>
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

std::shared_ptr<const ShownRows> LineCache::rows(const SharedText& text, std::string_view search, Levels levels,
                                                 bool crash) {
  // The search counts as its trimmed form, so blanks typed around it filter nothing again.
  const std::string_view trimmed = tervane_text::trim(search);
  if (shown_ && text == text_ && trimmed == search_ && levels == levels_ && crash == crash_) return shown_;
  if (text != text_) {
    text_ = text;
    all_ = text ? tervane_core::diagnostics::problems::log_lines(*text) : std::vector<LogLine>{};
  }
  search_ = std::string(trimmed);
  levels_ = levels;
  crash_ = crash;
  auto rows = std::make_shared<ShownRows>();
  rows->text = text;
  rows->lines = filtered_lines(all_, search_, levels, crash);
  rows->widest = widest_line(rows->lines);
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
