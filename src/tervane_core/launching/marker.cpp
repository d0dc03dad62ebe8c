#include "tervane_core/launching/marker.hpp"

#include <algorithm>
#include <system_error>

#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/plain_id.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"

namespace fs = std::filesystem;

namespace tervane_core::launching {

using instances::IoError;
using storage::RecoveryNote;

tervane_json::Record<MarkerFile> json_record(tervane_json::Tag<MarkerFile>) {
  return tervane_json::Record<MarkerFile>("struct MarkerFile")
      .field("schema", &MarkerFile::schema)
      .field("instance_id", &MarkerFile::instance_id)
      .field("started", &MarkerFile::started);
}

namespace {

constexpr std::uint32_t marker_schema = 1;

// A marker is a few dozen bytes; anything this large is damaged.
constexpr std::size_t marker_size_limit = 64 * 1024;

// Missing, unreadable (a folder or a FIFO in its place), too large or not ours: no marker.
std::optional<MarkerFile> read_marker(const fs::path& path) {
  auto read = tervane_io::read_small_file(path, marker_size_limit);
  if (!read) return std::nullopt;
  const std::optional<std::string> text = std::move(*read);
  if (!text) return std::nullopt;
  auto marker = tervane_json::read<MarkerFile>(*text);
  if (!marker || marker->schema > marker_schema) return std::nullopt;
  return std::move(*marker);
}

}  // namespace

std::expected<SessionMarker, IoError> SessionMarker::place(const storage::Layout& layout, std::string_view id,
                                                           std::uint64_t started) {
  if (!instances::is_plain_id(id)) return std::unexpected(IoError::invalid_input("instance id is not a plain name"));
  const fs::path folder = layout.sessions();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(IoError::at(folder, ec));
  auto text = tervane_json::write_compact(MarkerFile{marker_schema, std::string(id), started});
  if (!text) return std::unexpected(IoError::invalid_input(std::string(text.error().message())));
  const fs::path path = folder / (std::string(id) + ".json");
  fs::path temporary = path;
  temporary += ".tmp";
  // A link or FIFO left at the temporary's name is replaced, never written through or waited on.
  // The marker is what a power cut mid-game leaves to tell of the session: it must be on disk,
  // bytes and name, before the game starts.
  if (auto written = tervane_io::write_and_publish(path, *text, temporary, tervane_io::durable); !written) {
    return std::unexpected(IoError::at(written.error().path, written.error().code));
  }
  return SessionMarker(path);
}

SessionMarker::SessionMarker(SessionMarker&& other) noexcept : path_(std::exchange(other.path_, {})) {}

SessionMarker& SessionMarker::operator=(SessionMarker&& other) noexcept {
  if (this != &other) {
    SessionMarker gone(std::move(*this));
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

SessionMarker::~SessionMarker() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
}

std::vector<RecoveryNote> settle_sessions(const storage::Layout& layout, const instances::InstanceStore& store) {
  std::vector<fs::path> markers;
  std::error_code ec;
  fs::directory_iterator it(layout.sessions(), ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() == ".json") markers.push_back(it->path());
  }
  std::ranges::sort(markers);

  std::vector<RecoveryNote> notes;
  for (const fs::path& path : markers) {
    const std::optional<MarkerFile> marker = read_marker(path);
    if (!marker) {
      RecoveryNote note{RecoveryNote::Kind::SessionMarkerUnusable};
      note.path = path;
      note.reason = "session marker could not be read";
      notes.push_back(std::move(note));
      continue;
    }
    bool recorded = true;
    // The id came from disk: only a plain one may name a history file.
    if (instances::is_plain_id(marker->instance_id) && store.get(marker->instance_id) != nullptr) {
      const instances::SessionEvent event{marker->started, 0, std::nullopt, instances::SessionOutcome::Interrupted};
      recorded = instances::HistoryLog::for_instance(layout.root(), marker->instance_id).append(event).has_value();
    }
    if (recorded) {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
    RecoveryNote note{RecoveryNote::Kind::SessionInterrupted, marker->instance_id};
    note.started = marker->started;
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace tervane_core::launching
