/*
 * Walks an already parsed tree through pointers, so the tree must outlive the reader and stay
 * unchanged meanwhile. next_ points at the value that the next read looks at, and stack_ holds the
 * open containers with the index of the member to come. Reads of values leave next_ where it is;
 * next_key and next_element move it, and when they return false they have closed the container.
 */
#include "tervane_json/detail/tree_reader.hpp"

#include <utility>

#include <fmt/format.h>

#include "tervane_json/detail/failure.hpp"
#include "tervane_json/detail/tree.hpp"

namespace tervane_json::detail {

namespace {
using Tree = nlohmann::ordered_json;

std::string describe(const Tree& node) {
  switch (node.type()) {
    case Tree::value_t::boolean: return describe_bool(node.get<bool>());
    case Tree::value_t::number_unsigned: return fmt::format("integer `{}`", node.get<std::uint64_t>());
    case Tree::value_t::number_integer: return fmt::format("integer `{}`", node.get<std::int64_t>());
    case Tree::value_t::number_float: return fmt::format("floating point `{}`", format_float(node.get<double>()));
    case Tree::value_t::string: return describe_string(node.get_ref<const std::string&>());
    case Tree::value_t::array: return "sequence";
    case Tree::value_t::object: return "map";
    default: return "null";
  }
}
}  // namespace

void TreeReader::fail(std::string reason) { throw Failure{JsonError(std::move(reason))}; }

void TreeReader::fail_invalid_type(std::string_view expected) {
  fail(fmt::format("invalid type: {}, expected {}", describe(*next_), expected));
}

Kind TreeReader::peek() { return ValueRef(*next_).kind(); }

// Nothing is consumed: next_ stays on the null until the container's next step moves it.
bool TreeReader::take_null() { return next_->is_null(); }

bool TreeReader::read_bool(std::string_view expected) {
  if (!next_->is_boolean()) fail_invalid_type(expected);
  return next_->get<bool>();
}

std::string TreeReader::read_string(std::string_view expected) {
  if (!next_->is_string()) fail_invalid_type(expected);
  return next_->get_ref<const std::string&>();
}

Number TreeReader::read_number(std::string_view expected) {
  Number n;
  switch (next_->type()) {
    case Tree::value_t::number_unsigned:
      n.form = Number::Form::Unsigned;
      n.u = next_->get<std::uint64_t>();
      return n;
    case Tree::value_t::number_integer: {
      auto i = next_->get<std::int64_t>();
      // A tree can hold a non-negative number in its signed kind, for instance one built from an
      // int. It becomes Unsigned here, the form TextReader gives such integers, so a 5 looks the
      // same from either reader.
      if (i >= 0) {
        n.form = Number::Form::Unsigned;
        n.u = static_cast<std::uint64_t>(i);
      } else {
        n.form = Number::Form::Signed;
        n.i = i;
      }
      return n;
    }
    case Tree::value_t::number_float:
      n.form = Number::Form::Float;
      n.f = next_->get<double>();
      return n;
    default: fail_invalid_type(expected);
  }
}

void TreeReader::begin_object(std::string_view expected) {
  if (!next_->is_object()) fail_invalid_type(expected);
  // next_ still points at the object itself, so next_key must run before a member can be read.
  stack_.push_back({next_, 0});
}

bool TreeReader::begin_object_or_array(std::string_view expected) {
  if (!next_->is_object() && !next_->is_array()) fail_invalid_type(expected);
  stack_.push_back({next_, 0});
  return next_->is_array();
}

bool TreeReader::next_key(std::string& key) {
  Frame& frame = stack_.back();
  const auto& members = frame.node->get_ref<const Tree::object_t&>();
  if (frame.index == members.size()) {
    // next_ is not moved back to the parent, so the caller has to step the enclosing container
    // before reading on.
    stack_.pop_back();
    return false;
  }
  // The index advances whether or not the value is read afterwards, which is why skip has nothing
  // to do.
  const auto& member = *(members.begin() + static_cast<std::ptrdiff_t>(frame.index++));
  key = member.first;
  next_ = &member.second;
  return true;
}

void TreeReader::begin_array(std::string_view expected) {
  if (!next_->is_array()) fail_invalid_type(expected);
  stack_.push_back({next_, 0});
}

bool TreeReader::next_element() {
  Frame& frame = stack_.back();
  const auto& elements = frame.node->get_ref<const Tree::array_t&>();
  if (frame.index == elements.size()) {
    stack_.pop_back();
    return false;
  }
  next_ = &elements[frame.index++];
  return true;
}

void TreeReader::end_array_exact() {
  Frame& frame = stack_.back();
  std::size_t size = frame.node->size();
  // index counts the elements handed out. With two taken from an array of three this fails, and
  // the message names the full length, 3.
  if (frame.index != size) fail(fmt::format("invalid length {}, expected fewer elements in array", size));
  stack_.pop_back();
}

Value TreeReader::read_value() { return Value(*next_); }

std::optional<std::string> TreeReader::peek_tag(std::string_view key, std::string_view expected) {
  if (!next_->is_object()) fail_invalid_type(expected);
  // Searches the node directly, so next_ and stack_ stay as they were and nothing needs rewinding.
  // The search ends at the first match.
  for (const auto& [k, v] : next_->get_ref<const Tree::object_t&>()) {
    if (k != key) continue;
    // fail_invalid_type would describe *next_, the whole object, so the message for the tag's own
    // value is built here.
    if (!v.is_string()) fail(fmt::format("invalid type: {}, expected a string", describe(v)));
    return v.get_ref<const std::string&>();
  }
  return std::nullopt;
}

}  // namespace tervane_json::detail
