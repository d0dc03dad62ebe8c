/*
 * Stores a game's history as lines of JSON: append turns one event into one line, and read turns
 * the file back into events in file order. newest_first and sessions are built on read, and a
 * HistoryLog holds only a path, so each call goes back to the file. finish_session ties the log to
 * the store by appending the session before it updates the play time. The json_ functions at the
 * end define the stored form that reading and writing share.
 */
#include "tervane_core/instances/history.hpp"

#include <algorithm>
#include <system_error>

#include "tervane_core/clock.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances {

using tervane_json::ObjectOnly;
using tervane_json::Record;
using tervane_json::Tag;
using tervane_json::WriteNull;

namespace {

namespace fs = std::filesystem;

}  // namespace

HistoryLog HistoryLog::for_instance(const fs::path& root, std::string_view id) {
  return HistoryLog(storage::Layout(root).history(id));
}

// One bad line costs only itself: it is counted in skipped and reading goes on with the next. An
// error comes back only when the text as a whole cannot be read.
std::expected<HistoryRead, IoError> HistoryLog::read() const {
  auto text = storage::persist::read_text(path_);
  if (!text) return std::unexpected(IoError(text.error().code(), text.error().message()));
  HistoryRead result;
  if (!*text) return result;

  std::string_view rest = **text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // With no line feed left, end is npos: substr then takes all that remains and rest becomes
    // empty, which ends the loop.
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
    if (tervane_text::trim(line).empty()) continue;
    if (auto event = tervane_json::read<HistoryEvent>(line)) {
      result.events.push_back(std::move(*event));
    } else {
      ++result.skipped;
    }
  }
  return result;
}

std::expected<void, IoError> HistoryLog::append(const HistoryEvent& event) const {
  std::error_code ec;
  // The first event may come before the folder exists; folders that are already there are no
  // error.
  fs::create_directories(path_.parent_path(), ec);
  if (ec) return std::unexpected(IoError::at(path_.parent_path(), ec));
  // Serialising comes before the file is touched, so an event that cannot be written as JSON
  // leaves the log as it was.
  auto line = tervane_json::write_line(event);
  if (!line) return std::unexpected(IoError::invalid_input(line.error().message()));
  // A line cut short by a crash or a full disk does not swallow this event.
  if (auto error = tervane_io::append_line(path_, *line)) return std::unexpected(IoError::at(path_, error));
  return {};
}

std::expected<std::vector<HistoryEvent>, IoError> HistoryLog::newest_first(
    const std::function<bool(const HistoryEvent&)>& keep) const {
  auto read_back = read();
  if (!read_back) return std::unexpected(read_back.error());
  std::vector<HistoryEvent> kept;
  for (auto it = read_back->events.rbegin(); it != read_back->events.rend(); ++it) {
    // keep must see the event before the move empties it. Moving is fine because read_back is
    // local and each element is visited once.
    if (keep(*it)) kept.push_back(std::move(*it));
  }
  return kept;
}

std::expected<std::vector<SessionEvent>, IoError> HistoryLog::sessions() const {
  auto events = newest_first([](const HistoryEvent& e) { return std::holds_alternative<SessionEvent>(e); });
  if (!events) return std::unexpected(events.error());
  std::vector<SessionEvent> sessions;
  sessions.reserve(events->size());
  // std::get would throw on a ChangeEvent; the filter above lets none through.
  for (HistoryEvent& event : *events) sessions.push_back(std::get<SessionEvent>(std::move(event)));
  return sessions;
}

namespace history {

void record_change(const fs::path& root, std::string_view id, ChangeKind kind, std::string subject) {
  // Losing one line of history is better than failing the change it describes.
  (void)HistoryLog::for_instance(root, id).append(ChangeEvent{clock::now(), kind, std::move(subject)});
}

// The order of the checks decides. A stop by the user wins over everything else, and a game that
// never reported its start failed to start even with exit code 0. An empty exit_code does not
// equal 0, so a started game without a code counts as crashed.
SessionOutcome outcome_of(const SessionEnd& end) noexcept {
  if (end.stopped_by_user) return SessionOutcome::Stopped;
  if (!end.reported_start) return SessionOutcome::FailedToStart;
  if (end.exit_code == 0) return SessionOutcome::Clean;
  return SessionOutcome::Crashed;
}

StoreResult<void> finish_session(InstanceStore& store, std::string_view id, std::uint64_t started,
                                 const SessionEnd& end) {
  const HistoryLog log = HistoryLog::for_instance(store.layout().root(), id);
  // The append must come first: if it fails, the return below leaves the store untouched.
  auto appended = log.append(SessionEvent{started, end.seconds, end.exit_code, outcome_of(end)});
  if (!appended) return std::unexpected(StoreError::io(appended.error()));
  return store.record_session(id, started, end.seconds);
}

}  // namespace history

// These names are what the log files hold. Renaming one makes read skip the older lines that use
// it. outcome_of yields only the first four.
tervane_json::Enumeration<SessionOutcome> json_enum(Tag<SessionOutcome>) {
  return {"enum SessionOutcome",
          {{SessionOutcome::Clean, "clean"},
           {SessionOutcome::Crashed, "crashed"},
           {SessionOutcome::FailedToStart, "failed_to_start"},
           {SessionOutcome::Stopped, "stopped"},
           {SessionOutcome::FailedToPrepare, "failed_to_prepare"},
           {SessionOutcome::Cancelled, "cancelled"},
           {SessionOutcome::Interrupted, "interrupted"}}};
}

tervane_json::Enumeration<ChangeKind> json_enum(Tag<ChangeKind>) {
  return {"enum ChangeKind",
          {{ChangeKind::ContentAdded, "content_added"},
           {ChangeKind::ContentRemoved, "content_removed"},
           {ChangeKind::ContentEnabled, "content_enabled"},
           {ChangeKind::ContentDisabled, "content_disabled"},
           {ChangeKind::ContentUpdated, "content_updated"},
           {ChangeKind::SettingsChanged, "settings_changed"},
           {ChangeKind::GameVersionChanged, "game_version_changed"},
           {ChangeKind::Repaired, "repaired"},
           {ChangeKind::WorldCopied, "world_copied"},
           {ChangeKind::WorldDeleted, "world_deleted"},
           {ChangeKind::WorldImported, "world_imported"},
           {ChangeKind::SnapshotCreated, "snapshot_created"},
           {ChangeKind::SnapshotRestored, "snapshot_restored"},
           {ChangeKind::SnapshotDeleted, "snapshot_deleted"}}};
}

// Fields are written in this order. WriteNull keeps an empty exit_code visible as null, while a
// line without that key still reads as empty.
Record<SessionEvent> json_record(Tag<SessionEvent>) {
  return Record<SessionEvent>("struct Session", ObjectOnly)
      .field("started", &SessionEvent::started)
      .field("seconds", &SessionEvent::seconds)
      .field("exit_code", &SessionEvent::exit_code, WriteNull)
      .field("outcome", &SessionEvent::outcome);
}

Record<ChangeEvent> json_record(Tag<ChangeEvent>) {
  return Record<ChangeEvent>("struct Change", ObjectOnly)
      .field("at", &ChangeEvent::at)
      .field("kind", &ChangeEvent::kind)
      .field("subject", &ChangeEvent::subject);
}

// The tag names pair by position with the alternatives of HistoryEvent, SessionEvent first, so
// both lists must change together.
tervane_json::Variant<HistoryEvent> json_variant(Tag<HistoryEvent>) {
  return tervane_json::Variant<HistoryEvent>::tagged("event", "internally tagged enum HistoryEvent",
                                                     {"session", "change"});
}

}  // namespace tervane_core::instances
