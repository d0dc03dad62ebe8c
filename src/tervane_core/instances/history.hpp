// HistoryLog: a game's append-only log of play sessions and changes, one compact JSON object
// per line in `profiles/<id>/history.jsonl`.
//
//   HistoryLog log = HistoryLog::for_instance(root, "my-pack");
//   log.append(ChangeEvent{clock::now(), ChangeKind::Repaired, "game files"});
//   auto read = log.read();          // events oldest first, plus the count of unreadable lines
//   auto sessions = log.sessions();  // newest first
//
// Appends open the file in append mode and write one whole line, so writers from several
// tasks never overwrite each other; a reader sees whole lines plus at most one partial last
// line, which counts as unreadable; an append after such a line starts a line of its own.
// Nothing rewrites or trims the file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/instances/io_error.hpp"
#include "tervane_core/instances/store_error.hpp"
#include "tervane_json/record.hpp"
#include "tervane_json/variant.hpp"

namespace tervane_core::instances {

class InstanceStore;

enum class SessionOutcome : std::uint8_t {
  Clean,
  Crashed,
  FailedToStart,
  Stopped,
  FailedToPrepare,
  Cancelled,
  Interrupted,
};

enum class ChangeKind : std::uint8_t {
  ContentAdded,
  ContentRemoved,
  ContentEnabled,
  ContentDisabled,
  ContentUpdated,
  SettingsChanged,
  GameVersionChanged,
  Repaired,
  WorldCopied,
  WorldDeleted,
  WorldImported,
  SnapshotCreated,
  SnapshotRestored,
  SnapshotDeleted,
};

// A play session or a launch attempt.
struct SessionEvent {
  std::uint64_t started = 0;  // Unix seconds when the launch began
  std::uint64_t seconds = 0;  // whole seconds the game ran
  std::optional<std::int32_t> exit_code{};
  SessionOutcome outcome = SessionOutcome::Clean;

  bool operator==(const SessionEvent&) const = default;
};

struct ChangeEvent {
  std::uint64_t at = 0;  // Unix seconds when recorded
  ChangeKind kind = ChangeKind::ContentAdded;
  std::string subject{};

  bool operator==(const ChangeEvent&) const = default;
};

// JSON: internally tagged by "event" ("session" or "change").
using HistoryEvent = std::variant<SessionEvent, ChangeEvent>;

struct HistoryRead {
  std::vector<HistoryEvent> events{};  // file order, oldest first
  std::size_t skipped = 0;             // non-blank lines that are no event
};

// How a launched game ended, as the launch pipeline reports it.
struct SessionEnd {
  std::optional<std::int32_t> exit_code{};
  std::uint64_t seconds = 0;
  bool stopped_by_user = false;
  bool reported_start = false;
};

class HistoryLog {
 public:
  static HistoryLog for_instance(const std::filesystem::path& root, std::string_view id);
  explicit HistoryLog(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const noexcept { return path_; }

  // A missing file is an empty history; text that is not UTF-8 is an error.
  [[nodiscard]] std::expected<HistoryRead, IoError> read() const;
  [[nodiscard]] std::expected<void, IoError> append(const HistoryEvent& event) const;
  // Only the sessions, newest first.
  [[nodiscard]] std::expected<std::vector<SessionEvent>, IoError> sessions() const;
  // The events the predicate keeps, newest first.
  [[nodiscard]] std::expected<std::vector<HistoryEvent>, IoError> newest_first(
      const std::function<bool(const HistoryEvent&)>& keep) const;

 private:
  std::filesystem::path path_;
};

namespace history {

// Appends a change stamped with the current time. Best effort: a failure is dropped.
void record_change(const std::filesystem::path& root, std::string_view id, ChangeKind kind, std::string subject);

// The outcome a session end is recorded with.
SessionOutcome outcome_of(const SessionEnd& end) noexcept;

// Records the end of a launched game: appends the session, then records it in the store (last
// played, play time). A failed append leaves the record unchanged and is reported as the
// store's I/O error, so play time and history stay in step. Call with the store lock held.
[[nodiscard]] StoreResult<void> finish_session(InstanceStore& store, std::string_view id, std::uint64_t started,
                                               const SessionEnd& end);

}  // namespace history

tervane_json::Enumeration<SessionOutcome> json_enum(tervane_json::Tag<SessionOutcome>);
tervane_json::Enumeration<ChangeKind> json_enum(tervane_json::Tag<ChangeKind>);
tervane_json::Record<SessionEvent> json_record(tervane_json::Tag<SessionEvent>);
tervane_json::Record<ChangeEvent> json_record(tervane_json::Tag<ChangeEvent>);
tervane_json::Variant<HistoryEvent> json_variant(tervane_json::Tag<HistoryEvent>);

}  // namespace tervane_core::instances
