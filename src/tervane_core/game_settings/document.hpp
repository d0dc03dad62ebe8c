// The game's own `options.txt`: a lossless in-memory model (`Document`) and the two file
// operations that guard it (`read`, `publish`).
//
// The launcher never reformats the file: line order, lines it does not understand, blank
// lines, spacing, byte-order marks and each line's own ending stay as they were; only the
// value part of the lines whose key is set is rewritten. The game may write the file at any
// time, so publication is optimistic: the file must still hold the text the change started
// from, checked before the temporary file is written and again just before the rename.
//
//   auto text = read(path);                          // none when there is no file
//   auto doc = Document::parse(**text);
//   doc->set("fov", "0.5");
//   if (doc->text() != **text) publish(path, *text, doc->text());
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/error.hpp"
#include "tervane_core/game_settings/value.hpp"
#include "tervane_core/random.hpp"

namespace tervane_core::game_settings {

// The most text a document holds.
inline constexpr std::size_t max_options_bytes = 1'048'576;

class Document {
 public:
  struct Line {
    // Without its ending.
    std::string text;
    // "\r\n", "\n", or empty (the last line only).
    std::string ending;

    bool operator==(const Line&) const = default;
  };

  // Fails with `Invalid` "invalid options.txt" for a text over 1 MiB or holding a NUL byte.
  [[nodiscard]] static GameSettingsResult<Document> parse(std::string_view text);

  // Rewrites every line of `key` (leading byte-order marks ignored for matching, one kept) to
  // "key:value", keeping each line's ending; appends such a line when none matched.
  void set(std::string_view key, std::string_view value);

  // The whole file text; `text(parse(t)) == t` for every accepted `t`.
  std::string text() const;

  // The typed values of the catalogue options in the file, by key; the last line of a key
  // decides, also when it does not decode.
  ValuesMap values(std::string_view game_version) const;

  const std::vector<Line>& lines() const noexcept { return lines_; }
  // The ending of appended lines: "\r\n" when the text held one anywhere, else "\n".
  const std::string& newline() const noexcept { return newline_; }

 private:
  std::vector<Line> lines_;
  std::string newline_ = "\n";
};

// The file's text; none when it does not exist. Refuses a symbolic link (opened without
// following links), a file that is not a regular file, a file over 1 MiB and bytes that are
// not UTF-8.
[[nodiscard]] GameSettingsResult<std::optional<std::string>> read(const std::filesystem::path& path);

// Replaces the file with `text` in one rename, provided it still holds `expected` (none: no
// file). A failure leaves the file as it was.
[[nodiscard]] GameSettingsResult<void> publish(const std::filesystem::path& path,
                                               const std::optional<std::string>& expected, std::string_view text,
                                               RandomSource& random = RandomSource::system());

// A game's `options.txt` as read, and parsed.
struct ExistingOptions {
  std::string text;
  Document document;
};

// Reads and parses a game's `options.txt`; a missing file is refused with "launch this game
// once to create options.txt" (the launcher never creates the file: the game does).
[[nodiscard]] GameSettingsResult<ExistingOptions> read_existing(const std::filesystem::path& path);

// The typed values of a game's `options.txt` for its version; a missing file is refused as
// by `read_existing`.
[[nodiscard]] GameSettingsResult<ValuesMap> read_values(const std::filesystem::path& path,
                                                        std::string_view game_version);

}  // namespace tervane_core::game_settings
