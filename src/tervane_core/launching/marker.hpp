// SessionMarker: the file `state/sessions/<id>.json` that exists exactly while a launch of a
// game is in progress, so a launcher that dies mid-launch leaves a trace the next start settles.
//
//   auto marker = SessionMarker::place(layout, id, clock::now());  // before the request
//   ...                                                            // the whole launch
//   marker.reset();                                                // removes the file
//
// At start-up `settle_sessions` turns every leftover marker into an interrupted session in the
// game's history and one recovery note.
//
// The file is one compact JSON object {"schema":1,"instance_id":...,"started":...}; reading
// also takes the three values as an array in that order and skips unknown keys.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/io_error.hpp"
#include "tervane_core/storage/recovery_note.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::storage {
class Layout;
}
namespace tervane_core::instances {
class InstanceStore;
}

namespace tervane_core::launching {

struct MarkerFile {
  std::uint32_t schema = 1;
  std::string instance_id{};
  std::uint64_t started = 0;
};

tervane_json::Record<MarkerFile> json_record(tervane_json::Tag<MarkerFile>);

class SessionMarker {
 public:
  // Refuses an id that is not a plain name before touching the disk ("instance id is not a
  // plain name"). Written to "<id>.json.tmp" and renamed, so a reader never sees half a marker.
  static std::expected<SessionMarker, instances::IoError> place(const storage::Layout& layout, std::string_view id,
                                                                std::uint64_t started);

  SessionMarker(SessionMarker&& other) noexcept;
  SessionMarker& operator=(SessionMarker&& other) noexcept;
  SessionMarker(const SessionMarker&) = delete;
  SessionMarker& operator=(const SessionMarker&) = delete;
  // Removes the file; a failure to remove it is ignored (the next start settles it).
  ~SessionMarker();

  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  explicit SessionMarker(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// One note per "*.json" file in `state/sessions`, in path order: `SessionInterrupted` after
// appending the interrupted session to the game's history and removing the marker (kept when
// the append failed), or `SessionMarkerUnusable` for a marker that cannot be read or comes from
// a newer launcher, which stays in place. A missing folder gives no notes.
std::vector<storage::RecoveryNote> settle_sessions(const storage::Layout& layout,
                                                   const instances::InstanceStore& store);

}  // namespace tervane_core::launching
