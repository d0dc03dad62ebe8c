// The one JSON layer of Tervanex: strict reading of text (positions, duplicate keys, nesting
// limit), records read from text or from a value tree by one declared table, ordered generic
// values, pretty and compact writers, and JSON Lines.
//
//   // A record, its table (see record.hpp; define json_record once in the module's .cpp).
//   struct MirrorRule { std::string official_prefix; std::string mirror_prefix; };
//   struct Plugin {
//     std::optional<bool> enabled;                       // optional: missing or null is absent
//     std::map<std::string, std::int64_t> values;        // map: written ordered by key bytes
//   };
//   struct Doc {
//     std::uint32_t schema = 0;
//     Appearance appearance = Appearance::System;        // enumeration with json_enum
//     std::optional<std::uint32_t> memory;
//     std::vector<MirrorRule> mirrors;                   // list: null refused
//     std::map<std::string, tervane_json::Value> extra;  // catch-all of unknown keys
//   };
//   tervane_json::Record<Doc> json_record(tervane_json::Tag<Doc>) {
//     using namespace tervane_json;
//     return Record<Doc>("struct Doc", DefaultFields)          // every key may be missing
//         .field("schema", &Doc::schema)
//         .field("appearance", &Doc::appearance)
//         .field("memory", &Doc::memory, WriteNull)            // written as null when absent
//         .field("mirrors", &Doc::mirrors, KeepEmpty)          // written even when empty
//         .rest(&Doc::extra);                                  // unknown keys kept, written last
//   }
//
//   std::expected<Doc, tervane_json::JsonError> doc = tervane_json::read<Doc>(text);
//   if (!doc) log(doc.error().message());       // "duplicate field `schema` at line 3 column 11"
//   auto tree = tervane_json::parse(text);                     // Value, members in order
//   auto again = tervane_json::read<Doc>(tree->ref());         // same rules, no positions
//   std::string pretty = *tervane_json::write_pretty(*doc);    // two spaces, no final newline
//   std::string line = *tervane_json::write_compact(*doc);     // {"schema":1,...}
//   // Positional form: a record that is not ObjectOnly also reads ["https://a/", "https://b/"].
//   auto lines = tervane_json::read_lines<FinishedTask>(file_text);  // records + unreadable count
//   std::string entry = *tervane_json::write_line(task);             // compact + "\n"
//   auto tree2 = tervane_json::to_value(*doc);                       // a record as a value tree
//
// Tagged std::variant forms ({"action": "...", ...} and {"Toggle": true}) are in variant.hpp;
// shapes the tables cannot say (a text or an object) get a hand-written json_read/json_write
// pair (codec.hpp), which reads through the same Reader and so keeps positions and duplicates.
//
// Every function here returns errors as values; nothing throws.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_json/codec.hpp"
#include "tervane_json/error.hpp"
#include "tervane_json/record.hpp"
#include "tervane_json/value.hpp"
#include "tervane_json/variant.hpp"

namespace tervane_json {

// Arrays and objects may nest this deep; one more fails with "recursion limit exceeded".
inline constexpr std::size_t max_depth = 127;

namespace detail {
using ReadFn = void (*)(Reader&, void*);
using WriteFn = void (*)(Writer&, const void*);
// Each answers the error, or none on success.
std::optional<JsonError> read_text(std::string_view text, void* out, ReadFn read);
std::optional<JsonError> read_tree(ValueRef tree, void* out, ReadFn read);
std::optional<JsonError> write_text(const void* value, WriteFn write, bool pretty, std::string& text);
std::optional<JsonError> write_tree(const void* value, WriteFn write, Value& tree);
// The non-blank lines of a JSON Lines text (line feeds split, a carriage return before one dropped).
std::vector<std::string_view> split_lines(std::string_view text);

template <class T>
void read_any(Reader& in, void* out) {
  Codec<T>::read(in, *static_cast<T*>(out));
}
template <class T>
void write_any(Writer& out, const void* value) {
  Codec<T>::write(out, *static_cast<const T*>(value));
}
}  // namespace detail

// Reads one JSON value of type T from the whole text; only white space may follow it.
template <class T>
[[nodiscard]] std::expected<T, JsonError> read(std::string_view text) {
  T value{};
  if (auto error = detail::read_text(text, &value, &detail::read_any<T>)) return std::unexpected(std::move(*error));
  return value;
}

// Reads T from a value tree (no duplicate keys to find, no positions in messages).
template <class T>
[[nodiscard]] std::expected<T, JsonError> read(ValueRef tree) {
  T value{};
  if (auto error = detail::read_tree(tree, &value, &detail::read_any<T>)) return std::unexpected(std::move(*error));
  return value;
}

// Parses text into a value tree by the same strict rules (a key repeated inside one object keeps
// its first position and its last value).
[[nodiscard]] std::expected<Value, JsonError> parse(std::string_view text);

// Pretty form: two spaces per level, "key": value, empty containers as [] and {}, non-ASCII kept
// as UTF-8, no line break after the last brace. Fails only for an unwritable value (text that is
// not UTF-8, a path that is not text).
template <class T>
[[nodiscard]] std::expected<std::string, JsonError> write_pretty(const T& value) {
  std::string text;
  if (auto error = detail::write_text(&value, &detail::write_any<T>, true, text))
    return std::unexpected(std::move(*error));
  return text;
}

// Compact form: no white space at all.
template <class T>
[[nodiscard]] std::expected<std::string, JsonError> write_compact(const T& value) {
  std::string text;
  if (auto error = detail::write_text(&value, &detail::write_any<T>, false, text))
    return std::unexpected(std::move(*error));
  return text;
}

// The value as a tree, written by the same rules.
template <class T>
[[nodiscard]] std::expected<Value, JsonError> to_value(const T& value) {
  Value tree;
  if (auto error = detail::write_tree(&value, &detail::write_any<T>, tree)) return std::unexpected(std::move(*error));
  return tree;
}

// JSON Lines: every line that is not blank holds one record; an unreadable line is counted and
// passed over.
template <class T>
struct Lines {
  std::vector<T> records;
  std::size_t unreadable = 0;
};

template <class T>
Lines<T> read_lines(std::string_view text) {
  Lines<T> lines;
  for (std::string_view line : detail::split_lines(text)) {
    if (auto record = read<T>(line))
      lines.records.push_back(std::move(*record));
    else
      ++lines.unreadable;
  }
  return lines;
}

// One line of a JSON Lines file: the compact form followed by a line feed.
template <class T>
[[nodiscard]] std::expected<std::string, JsonError> write_line(const T& value) {
  auto text = write_compact(value);
  if (text) text->push_back('\n');
  return text;
}

}  // namespace tervane_json
