// The log viewer's rules without widgets: which text the chosen log shows, the entries of the
// source choice, the level and search filter, the labels an analysis shows, and a cache that
// splits and filters a text only when the text, the search or the levels change.
//
//   auto entries = logs::source_entries(game_logs, live_output.has_value(), now);
//   const auto& shown = cache.rows(text, search, levels, crash);   // reused while nothing changed
//
// UI thread only.
#pragma once

#include <QColor>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/plugins/analysis.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail::diagnostics::logs {

using tervane_core::diagnostics::problems::LogLevel;
using tervane_core::diagnostics::problems::LogLine;
using tervane_core::diagnostics::reports::GameLogs;
using tervane_core::diagnostics::reports::GameLogSource;
using Finding = tervane_core::plugins::analysis::PluginFinding;
using SharedText = std::shared_ptr<const std::string>;

// The launcher's own record of the last launch's output.
inline constexpr std::string_view output_log = "tervane-output.log";

namespace read {
struct Reading {};
struct Failed {
  std::string message;
};
struct Ready {
  SharedText text;
  std::vector<Finding> findings;
};
}  // namespace read

// An analysis the dialog shows: its header, its request number and how far it got.
namespace analysis {
struct Running {};
struct Failed {
  std::string message;
};
struct Ready {
  std::string snapshot;
  std::vector<Finding> findings;
};
}  // namespace analysis

struct LogAnalysis {
  std::string label;
  std::uint64_t request = 0;
  std::variant<analysis::Running, analysis::Failed, analysis::Ready> state;
};

// The plain-text report the dialog copies: source, findings (or the "none" line), snapshot.
std::string report_text(std::string_view label, std::string_view snapshot, std::span<const Finding> findings);
// Drops the findings of plug-ins not in `enabled`.
void keep_enabled(std::vector<Finding>& findings, std::span<const std::string> enabled);

// The read of the chosen log: its file name and how far it got.
struct LogRead {
  std::string file;
  std::variant<read::Reading, read::Failed, read::Ready> state;
};

// "latest.log" for the latest log, the file's own name for a log file or crash report, empty
// for live output.
std::string file_of(const GameLogSource& source);
bool is_crash(const GameLogSource& source);
bool is_live(const GameLogSource& source);

// The levels in the order the choice lists them, with their labels.
struct LevelRow {
  LogLevel level;
  std::string_view id;
};
inline constexpr std::array<LevelRow, 4> level_table{{{LogLevel::Error, "instance-log-level-error"},
                                                      {LogLevel::Warn, "instance-log-level-warn"},
                                                      {LogLevel::Info, "instance-log-level-info"},
                                                      {LogLevel::Debug, "instance-log-level-debug"}}};

// A set of levels, one bit per level.
using Levels = std::uint8_t;
inline constexpr Levels all_levels = 0b1111;
constexpr Levels bit(LogLevel level) { return static_cast<Levels>(1u << static_cast<unsigned>(level)); }
constexpr bool has(Levels levels, LogLevel level) { return (levels & bit(level)) != 0; }

struct SourceEntry {
  GameLogSource source;
  std::string label;
  bool operator==(const SourceEntry&) const = default;
};

// The entries of the source choice: the first (live output or the latest log), "latest.log"
// when the section read it, then the log files and the crash reports in the section's order.
std::vector<SourceEntry> source_entries(const GameLogs& logs, bool live, std::uint64_t now);
std::optional<std::size_t> position_of(std::span<const SourceEntry> entries, const GameLogSource& source);

// The lines that hold the search text (trimmed, any case) and, except for a crash report,
// whose level is in `levels`.
std::vector<LogLine> filtered_lines(std::span<const LogLine> lines, std::string_view search, Levels levels,
                                    bool crash);
// The line with the most characters; of equal ones the later. 0 for no lines.
std::size_t widest_line(std::span<const LogLine> lines);
// The shown lines' texts joined by "\n".
std::string joined(std::span<const LogLine> lines);
std::string joined_lines(std::span<const std::string> lines);

// What an export writes for the chosen source: live output without output is the latest log.
GameLogSource export_source(const GameLogSource& source, bool live);
// The header of an analysis of that source.
std::string analysis_label(const GameLogSource& source, bool live);

// The lines a list shows: indices into every line of the text, so a filter writes four bytes
// a kept line and the split is shared by every filter of the same text.
class ShownLines {
 public:
  std::size_t size() const { return kept_.size(); }
  bool empty() const { return kept_.empty(); }
  const LogLine& operator[](std::size_t row) const { return (*all_)[kept_[row]]; }
  std::vector<LogLine> copy() const;

 private:
  friend class LineCache;
  std::shared_ptr<const std::vector<LogLine>> all_;
  std::vector<std::uint32_t> kept_;
};
std::string joined(const ShownLines& lines);

// The rows a line list shows: the text they point into, kept alive with them.
struct ShownRows {
  SharedText text;
  ShownLines lines;
  std::size_t widest = 0;  // in `lines`
};

// Splits a text once and filters it again only when the search, the levels or the crash flag
// change; a new text (another shared string) starts over. The rule is `filtered_lines`'; an
// ASCII search runs over the whole text at once, folding case as it compares.
class LineCache {
 public:
  std::shared_ptr<const ShownRows> rows(const SharedText& text, std::string_view search, Levels levels, bool crash);

 private:
  // The lines holding the search (ASCII, lower-cased, on one line), by index.
  std::vector<std::uint32_t> searched(std::string_view wanted);

  SharedText text_;
  std::shared_ptr<const std::vector<LogLine>> all_;
  std::vector<std::uint32_t> characters_;  // of each line
  std::optional<std::vector<std::uint32_t>> special_;  // lines whose full lowering can add ASCII (U+0130, U+212A)
  std::string search_;
  Levels levels_ = all_levels;
  bool crash_ = false;
  std::shared_ptr<const ShownRows> shown_;
};

// Where `wanted` (ASCII, lower-cased, not empty) first occurs in `text` at or after `from`,
// ASCII letters compared in either case; npos when nowhere.
std::size_t find_folded(std::string_view text, std::size_t from, std::string_view wanted);

// Colours of one line by level.
QColor line_colour(LogLevel level, const kit::KitColors& colors);

inline constexpr int row_height = 20;

}  // namespace tervane_ui::instance_detail::diagnostics::logs
