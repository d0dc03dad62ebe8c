#pragma once
// Partial downloads: the part file beside a destination that a download streams into, and the
// note that says what the part file holds, where its bytes came from and how to ask for the
// rest. A transfer keeps its note in memory for the whole call, so a pause and resume within one
// call continues from the bytes on disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_transfer/pieces.hpp"
#include "tervane_transfer/request.hpp"

namespace tervane_transfer {

// The byte ranges of a part file that was sized to `length` in advance.
struct Written {
  std::vector<ByteRange> ranges;  // sorted, separated, each start < end <= length
  std::uint64_t length = 0;

  // The ranges as "start-end" joined by commas; empty for no ranges.
  std::string encode() const;

  bool operator==(const Written&) const = default;
};

struct Note {
  std::filesystem::path part;
  std::string source;
  std::optional<std::string> validator;   // sent as If-Range when the rest is asked for
  std::optional<ContentDigest> digest{};  // the request's, when the download began
  std::optional<Written> written{};       // absent for a part that holds a prefix of the file

  // Whether an attempt on `source` for a request expecting `digest` may continue this part: a
  // part pinned by its digest continues from any mirror; otherwise only from the same source,
  // and only when that source gave a validator.
  bool continues(std::string_view source, const std::optional<ContentDigest>& digest) const;

  // The note file's content; nothing when the part path is not UTF-8 or a value holds a TAB, CR
  // or LF (there is no escaping).
  std::optional<std::string> encode() const;
  // Nothing when the text is not a usable note.
  static std::optional<Note> decode(std::string_view text);

  bool operator==(const Note&) const = default;
};

// What every part file's name ends with.
inline constexpr std::string_view part_suffix = ".tervane.part";

// ".{name}.tervane.part" in the destination's folder ("download" stands in for a missing or
// non-UTF-8 name). A name too long for that keeps its first 224 bytes or fewer (whole letters)
// and adds "." and 16 hex digits of its SHA-256, so the part's name stays within 255 bytes.
std::filesystem::path part_path(const std::filesystem::path& destination);

}  // namespace tervane_transfer
