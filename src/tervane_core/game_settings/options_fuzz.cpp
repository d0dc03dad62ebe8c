// Fuzz target of the game's `options.txt` model: the file is whatever the game, a mod or the
// player left. The first byte chooses the operation, the second the game version and the key;
// the rest is the file text, and after its first NUL byte (which no file holds) the value to set.
// The oracle holds the model's promises: parse gives back the exact bytes; setting a key
// rewrites only the value part of that key's lines and setting the old value back restores the
// text; every value the catalogue reads from the file and agrees to write back lands in the file
// as that same value, without adding or splitting lines; a file read from disk is the bytes
// written when they are UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/document.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace {

namespace gs = tervane_core::game_settings;

constexpr std::string_view kMark = "\xEF\xBB\xBF";

constexpr std::string_view kVersions[] = {"1.16",   "1.16.5",  "1.18.2", "1.19.4", "1.20.4", "1.21",
                                          "1.21.6", "1.21.11", "26.1",   "26.2.3", "26.3",   "1.15.2"};

void check(bool holds) {
  if (!holds) std::abort();
}

// The line without its leading byte-order marks, and how many it had.
std::string_view strip_marks(std::string_view line, std::size_t* marks) {
  *marks = 0;
  while (line.starts_with(kMark)) {
    line.remove_prefix(kMark.size());
    ++*marks;
  }
  return line;
}

// The key of a line ("" for ":x"), or none for a line without a colon.
std::optional<std::string> key_of(const std::string& line) {
  std::size_t marks = 0;
  const std::string_view rest = strip_marks(line, &marks);
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::string(rest.substr(0, colon));
}

// The line grammar: no line feed inside a line, only the last line without an ending, and a
// "\r\n" newline exactly when the text holds one.
void check_shape(const gs::Document& document, std::string_view text) {
  const auto& lines = document.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    check(lines[i].text.find('\n') == std::string::npos);
    check(lines[i].ending == "\n" || lines[i].ending == "\r\n" || (lines[i].ending.empty() && i + 1 == lines.size()));
    if (lines[i].ending == "\n") check(!lines[i].text.ends_with('\r'));
  }
  check(document.newline() == (text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n"));
}

gs::Document parsed(std::string_view text) {
  auto document = gs::Document::parse(text);
  check(document.has_value());
  check(document->text() == text);
  check_shape(*document, text);
  return std::move(*document);
}

// Sets `key` to `value` and holds that only the value part of the key's lines changed.
void check_set(gs::Document document, const std::string& key, std::string_view value) {
  const std::string original = document.text();
  const std::vector<gs::Document::Line> before = document.lines();
  document.set(key, value);
  const auto& after = document.lines();

  bool matched = false;
  for (const auto& line : before) matched = matched || key_of(line.text) == key;
  // Setting the old value back gives the original text when every line of the key holds the
  // same value and at most one mark (several leading marks become one).
  bool restorable = true;
  std::optional<std::string> old_value;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (key_of(before[i].text) != key) {
      // Only an appended line gives the last line an ending.
      check(after[i] == before[i] || (!matched && i + 1 == before.size() && after[i].text == before[i].text &&
                                      before[i].ending.empty() && after[i].ending == document.newline()));
      continue;
    }
    std::size_t marks = 0;
    const std::string_view rest = strip_marks(before[i].text, &marks);
    const std::string_view old(rest.substr(key.size() + 1));
    if (marks > 1 || (old_value && *old_value != old)) restorable = false;
    old_value = std::string(old);
    check(after[i].ending == before[i].ending);
    check(after[i].text == std::string(marks > 0 ? kMark : "") + key + ":" + std::string(value));
  }
  if (matched) {
    check(after.size() == before.size());
  } else {
    check(after.size() == before.size() + 1);
    check(after.back() == (gs::Document::Line{key + ":" + std::string(value), document.newline()}));
  }

  // Written and read again, the file holds the same lines (a value cannot split its line).
  const std::string written = document.text();
  auto again = gs::Document::parse(written);
  check(again.has_value());
  check(again->text() == written);
  check(again->lines().size() == after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // A last line ending in a carriage return reads back with "\r\n" once a line follows it.
    const auto& line = again->lines()[i];
    check(line.text + line.ending == after[i].text + after[i].ending);
  }

  if (matched && restorable) {
    document.set(key, *old_value);
    check(document.text() == original);
  }
}

// What `apply` does with the file's own values: each one the catalogue agrees to write back is
// written and read back as the same value, in a file of the same lines.
void check_values(const gs::Document& source, std::string_view version) {
  const gs::ValuesMap values = source.values(version);
  gs::Document document = source;
  gs::ValuesMap written;
  for (const auto& [key, value] : values) {
    check(gs::catalog::find_setting(key).has_value());
    auto text = gs::catalog::encode(key, value, version);
    if (!text) continue;
    check(gs::catalog::decode(key, *text, version) == value);
    document.set(key, *text);
    written.insert_or_assign(key, value);
  }
  const std::string text = document.text();
  auto again = gs::Document::parse(text);
  check(again.has_value());
  check(again->lines().size() == source.lines().size());
  check(again->text() == text);
  const gs::ValuesMap read_back = again->values(version);
  for (const auto& [key, value] : written) {
    auto found = read_back.find(key);
    check(found != read_back.end() && found->second == value);
  }
  // Writing values the file already holds in the written form changes nothing more.
  gs::Document twice = *again;
  for (const auto& [key, value] : written) {
    const auto encoded = gs::catalog::encode(key, value, version);
    if (!encoded) std::abort();
    twice.set(key, *encoded);
  }
  check(twice.text() == text);
}

void check_read(std::string_view text) {
  tervane_testkit::TempDir dir("tervane-options-fuzz");
  const auto path = dir.write("options.txt", text);
  auto read = gs::read(path);
  if (tervane_text::is_valid_utf8(text)) {
    if (!read || !*read || **read != text) std::abort();
    auto existing = gs::read_existing(path);
    check(existing.has_value() == (text.find('\0') == std::string_view::npos));
    if (existing) check(existing->text == text && existing->document.text() == text);
  } else {
    check(!read.has_value() && !read.error().message().empty());
  }
}

}  // namespace

int options_fuzz(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t operation = data[0];
  const std::uint8_t pick = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view version = kVersions[pick % std::size(kVersions)];

  const auto nul = rest.find('\0');
  const std::string_view text = rest.substr(0, nul);
  const std::string_view value = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

  switch (operation % 4) {
    case 0: {
      // The whole rest, NUL bytes too: refused exactly for a NUL byte, with the model's words.
      auto document = gs::Document::parse(rest);
      if (nul != std::string_view::npos) {
        check(!document.has_value() && document.error().message() == "invalid options.txt");
        return 0;
      }
      check(document.has_value());
      parsed(rest);
      return 0;
    }
    case 1: {
      const gs::Document document = parsed(text);
      // A key of the file, or one it lacks; a value that fits on one line.
      std::vector<std::string> keys;
      for (const auto& line : document.lines()) {
        if (auto key = key_of(line.text)) keys.push_back(std::move(*key));
      }
      const std::string key = keys.empty() || pick % (keys.size() + 1) == keys.size() ? std::string("fuzzKey")
                                                                                      : keys[pick % (keys.size() + 1)];
      if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return 0;
      check_set(document, key, value);
      return 0;
    }
    case 2: check_values(parsed(text), version); return 0;
    default: check_read(rest); return 0;
  }
}

}  // namespace fuzz_targets
