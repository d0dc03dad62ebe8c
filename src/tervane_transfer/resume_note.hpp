#pragma once
// Resume notes on disk: the text form of a `Note`, the store that keeps one note per
// destination in the partial-download folder, and the start-up sweep of stale partial
// downloads.
//
//   Partials partials{layout.partial_downloads()};
//   partials.write(destination, note);            // best effort, never fails
//   if (auto note = partials.read(destination)) resume_from(*note);
//   sweep_partials(partials.folder, std::chrono::days(7));
//
// A note file is lines of "key<TAB>value": part, source, validator, sha1 or sha256, and for a
// ranged part length and written ("0-4194304,12582912-13631488"). Notes are written to
// "{name}.tmp" and renamed over the note, so a crash keeps the older note whole.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_transfer/partials.hpp"

namespace tervane_transfer {

struct Partials {
  std::filesystem::path folder;

  // folder / "{sha256 of the destination path's bytes}.txt"
  std::filesystem::path note_path(const std::filesystem::path& destination) const;
  // Best effort: an unencodable note, a folder that cannot be made or a failed write leave
  // things as they were.
  void write(const std::filesystem::path& destination, const Note& note) const;
  // The destination's note when it can be read, decoded, and names the destination's part file.
  std::optional<Note> read(const std::filesystem::path& destination) const;
  // Deletes the note file; failures are ignored.
  void remove(const std::filesystem::path& destination) const;
};

// Whether `path` has the file name a part file gets: ".{name}.tervane.part". Only such files
// are ever deleted on a note's word.
bool is_part_file_name(const std::filesystem::path& path);

// Deletes every partial download whose part file was last modified `maximum_age` or more ago
// (part file first, then its note) and every note that cannot be read or decoded or whose part
// file is missing, and every note temporary ("{64 hex digits}.txt.tmp") left `maximum_age` or
// more ago. Gives how many partial downloads went (note and part file both). Reports nothing
// and stops at nothing.
std::size_t sweep_partials(const std::filesystem::path& folder, std::chrono::seconds maximum_age);

}  // namespace tervane_transfer
