/*
 * Runs the type-erased read and write functions over a text or a tree. The readers and writers
 * signal a fault by throwing Failure, and the four functions here catch it and return its
 * JsonError, so callers see a value.
 */
#include "tervane_json/json.hpp"

#include "tervane_json/detail/failure.hpp"
#include "tervane_json/detail/text_reader.hpp"
#include "tervane_json/detail/tree.hpp"
#include "tervane_json/detail/tree_reader.hpp"
#include "tervane_json/detail/writers.hpp"

namespace tervane_json {

namespace detail {

std::optional<JsonError> read_text(std::string_view text, void* out, ReadFn read) {
  try {
    TextReader reader(text);
    read(reader, out);
    // A value that reads well still fails here if more than white space follows, as in "{} x".
    reader.finish();
    return std::nullopt;
  } catch (Failure& failure) {
    return std::move(failure.error);
  }
}

std::optional<JsonError> read_tree(ValueRef tree, void* out, ReadFn read) {
  try {
    TreeReader reader(tree.tree());
    read(reader, out);
    return std::nullopt;
  } catch (Failure& failure) {
    return std::move(failure.error);
  }
}

std::optional<JsonError> write_text(const void* value, WriteFn write, bool pretty, std::string& text) {
  try {
    TextWriter writer(text, pretty);
    write(writer, value);
    return std::nullopt;
  } catch (Failure& failure) {
    // Drops the half-written document, along with anything the string held before.
    text.clear();
    return std::move(failure.error);
  }
}

std::optional<JsonError> write_tree(const void* value, WriteFn write, Value& tree) {
  try {
    TreeWriter writer(tree.tree());
    write(writer, value);
    return std::nullopt;
  } catch (Failure& failure) {
    tree = Value();
    return std::move(failure.error);
  }
}

// The views point into the given text, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // On a last line without a line feed, end is npos and substr takes all the rest.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) continue;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace detail

std::expected<Value, JsonError> parse(std::string_view text) { return read<Value>(text); }

}  // namespace tervane_json
