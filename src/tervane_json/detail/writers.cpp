/*
 * Turns the calls of a codec into JSON, either as text appended to a caller's string or as an
 * ordered tree built in place. Both writers keep a stack of open containers, so begin and end
 * calls must pair up, and inside an object a key call must precede each value. In text, commas and
 * line breaks are placed by key or before_value; in a tree, each node goes in through emit. A
 * failure leaves as a thrown Failure.
 */
#include "tervane_json/detail/writers.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "tervane_json/detail/failure.hpp"
#include "tervane_json/detail/tree.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_json::detail {

namespace {
using Tree = nlohmann::ordered_json;

// Reports through writer.fail, which throws, so the callers go on only with valid text.
void check_text(Writer& writer, std::string_view text) {
  if (!tervane_text::is_valid_utf8(text))
    writer.fail(fmt::format("text is not valid UTF-8: {}", describe_string(text)));
}

// Walks a tree through a writer, so that values nested in records are laid out like the rest.
void walk_tree(Writer& out, const Tree& node) {
  // Discarded and binary nodes have no JSON form and become null. The recursion goes one call
  // deeper for each level of nesting.
  switch (node.type()) {
    case Tree::value_t::null:
    case Tree::value_t::discarded:
    case Tree::value_t::binary: out.null(); return;
    case Tree::value_t::boolean: out.boolean(node.get<bool>()); return;
    case Tree::value_t::number_unsigned: out.unsigned_integer(node.get<std::uint64_t>()); return;
    case Tree::value_t::number_integer: out.signed_integer(node.get<std::int64_t>()); return;
    case Tree::value_t::number_float: out.floating(node.get<double>()); return;
    case Tree::value_t::string: out.string(node.get_ref<const std::string&>()); return;
    case Tree::value_t::array:
      out.begin_array();
      for (const auto& element : node) walk_tree(out, element);
      out.end_array();
      return;
    case Tree::value_t::object:
      out.begin_object();
      // The object is a vector of pairs underneath, so members come out in insertion order.
      for (const auto& [k, v] : node.get_ref<const Tree::object_t&>()) {
        out.key(k);
        walk_tree(out, v);
      }
      out.end_object();
      return;
  }
}
}  // namespace

void TextWriter::fail(std::string reason) { throw Failure{JsonError(std::move(reason))}; }

void TextWriter::newline(std::size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

// Places the separator before a value. The root needs none, and in an array every element but the
// first gets a comma: in [1,2] the 1 finds the level empty and clears the flag, so the 2 writes
// the comma.
void TextWriter::before_value() {
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.object) return;  // the key has placed it
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (pretty_) newline(levels_.size());
}

void TextWriter::null() {
  before_value();
  out_ += "null";
}

void TextWriter::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void TextWriter::unsigned_integer(std::uint64_t n) {
  before_value();
  fmt::format_to(std::back_inserter(out_), "{}", n);
}

void TextWriter::signed_integer(std::int64_t n) {
  before_value();
  fmt::format_to(std::back_inserter(out_), "{}", n);
}

void TextWriter::floating(double n) {
  before_value();
  // Same text as the value trees give (100.0, 1e+20); JSON has no NaN or infinity.
  if (!std::isfinite(n))
    out_ += "null";
  else
    out_ += Tree(n).dump();
}

// Copies the text in runs: run marks the first byte not yet written. For a, line feed, b, the loop
// stops at i = 1, appends "a", sets run to 2 and writes the escape; the "b" follows after the
// loop.
void TextWriter::quoted(std::string_view text) {
  check_text(*this, text);
  out_.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and be taken for
    // control characters.
    auto c = static_cast<unsigned char>(text[i]);
    const char* escape = nullptr;
    switch (c) {
      case '"': escape = "\\\""; break;
      case '\\': escape = "\\\\"; break;
      case '\b': escape = "\\b"; break;
      case '\f': escape = "\\f"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      case '\t': escape = "\\t"; break;
      default:
        // This continues the for loop, leaving the byte in the current run. Other control
        // characters leave the switch with no short escape and get the four-digit form.
        if (c >= 0x20) continue;
    }
    out_.append(text.substr(run, i - run));
    run = i + 1;
    if (escape)
      out_ += escape;
    else
      fmt::format_to(std::back_inserter(out_), "\\u{:04x}", c);
  }
  out_.append(text.substr(run));
  out_.push_back('"');
}

void TextWriter::string(std::string_view text) {
  before_value();
  quoted(text);
}

void TextWriter::value(ValueRef v) { walk_tree(*this, v.tree()); }

void TextWriter::begin_array() {
  before_value();
  out_.push_back('[');
  levels_.push_back({false, true});
}

// The compact branch reserves four bytes a value, three digits and a comma, and one for the
// closing bracket.
void TextWriter::bytes(std::span<const std::uint8_t> values) {
  begin_array();
  if (pretty_) {
    for (std::uint8_t value : values) unsigned_integer(value);
  } else {
    // Compact arrays of bytes (a map tile holds 262,144) are written without fmt's general path.
    out_.reserve(out_.size() + values.size() * 4 + 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i != 0) out_.push_back(',');
      const unsigned value = values[i];
      // Leading zeros are left out: 205 gives 2, 0, 5, while 7 gives only the last digit.
      if (value >= 100) out_.push_back(static_cast<char>('0' + value / 100));
      if (value >= 10) out_.push_back(static_cast<char>('0' + value / 10 % 10));
      out_.push_back(static_cast<char>('0' + value % 10));
    }
    // The loop above bypasses before_value, which would otherwise clear this flag.
    if (!values.empty()) levels_.back().empty = false;
  }
  end_array();
}

void TextWriter::begin_object() {
  before_value();
  out_.push_back('{');
  levels_.push_back({true, true});
}

// Needs an open level. The level is popped before the line break, so the bracket lines up with the
// parent's indentation; an empty container stays as [] or {}.
void TextWriter::close(char bracket) {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (pretty_ && !empty) newline(levels_.size());
  out_.push_back(bracket);
}

void TextWriter::end_array() { close(']'); }
void TextWriter::end_object() { close('}'); }

void TextWriter::key(std::string_view k) {
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (pretty_) newline(levels_.size());
  quoted(k);
  out_ += pretty_ ? ": " : ":";
}

void TreeWriter::fail(std::string reason) { throw Failure{JsonError(std::move(reason))}; }

// Stores the node at the root or in the innermost open container and returns it where it now lies,
// so that begin_array and begin_object can keep its address.
Tree& TreeWriter::emit(Tree&& node) {
  if (open_.empty()) {
    root_ = std::move(node);
    return root_;
  }
  Tree& parent = *open_.back();
  if (parent.is_array()) {
    auto& elements = parent.get_ref<Tree::array_t&>();
    elements.push_back(std::move(node));
    return elements.back();
  }
  // Keys of one written object are distinct, so members are appended without a search.
  using Members = std::vector<Tree::object_t::value_type>;
  // ordered_map derives from std::vector, and the cast reaches the vector's own emplace_back.
  auto& members = static_cast<Members&>(parent.get_ref<Tree::object_t&>());
  members.emplace_back(std::move(key_), std::move(node));
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  key_.clear();
  return members.back().second;
}

void TreeWriter::null() { emit(Tree()); }
void TreeWriter::boolean(bool b) { emit(Tree(b)); }
void TreeWriter::unsigned_integer(std::uint64_t n) { emit(Tree(n)); }
void TreeWriter::signed_integer(std::int64_t n) { emit(Tree(n)); }
void TreeWriter::floating(double n) { emit(std::isfinite(n) ? Tree(n) : Tree()); }

void TreeWriter::string(std::string_view text) {
  check_text(*this, text);
  emit(Tree(std::string(text)));
}

void TreeWriter::value(ValueRef v) { emit(Tree(v.tree())); }

// The new container is already in its parent when it is opened, so closing it only pops the
// pointer.
void TreeWriter::begin_array() { open_.push_back(&emit(Tree::array())); }
void TreeWriter::end_array() { open_.pop_back(); }
void TreeWriter::begin_object() { open_.push_back(&emit(Tree::object())); }
void TreeWriter::end_object() { open_.pop_back(); }

// Held until the next emit takes it. A nested container takes its key before its own members
// arrive, so one slot serves every depth.
void TreeWriter::key(std::string_view k) {
  check_text(*this, k);
  key_.assign(k);
}

}  // namespace tervane_json::detail
