#include "tervane_json/value.hpp"

#include <utility>

#include "tervane_json/detail/tree.hpp"

namespace tervane_json {

using Tree = nlohmann::ordered_json;

Kind ValueRef::kind() const {
  switch (node_->type()) {
    case Tree::value_t::null:
    case Tree::value_t::discarded: return Kind::Null;
    case Tree::value_t::boolean: return Kind::Bool;
    case Tree::value_t::number_integer:
    case Tree::value_t::number_unsigned:
    case Tree::value_t::number_float: return Kind::Number;
    case Tree::value_t::string:
    case Tree::value_t::binary: return Kind::String;
    case Tree::value_t::array: return Kind::Array;
    case Tree::value_t::object: return Kind::Object;
  }
  return Kind::Null;
}

std::optional<bool> ValueRef::as_bool() const {
  if (!node_->is_boolean()) return std::nullopt;
  return node_->get<bool>();
}

std::optional<std::string_view> ValueRef::as_string() const {
  if (!node_->is_string()) return std::nullopt;
  return std::string_view(node_->get_ref<const std::string&>());
}

std::optional<std::uint64_t> ValueRef::as_u64() const {
  if (node_->is_number_unsigned()) return node_->get<std::uint64_t>();
  if (node_->is_number_integer()) {
    auto n = node_->get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

std::optional<std::int64_t> ValueRef::as_i64() const {
  if (node_->is_number_unsigned()) {
    auto n = node_->get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(n);
    return std::nullopt;
  }
  if (node_->is_number_integer()) return node_->get<std::int64_t>();
  return std::nullopt;
}

std::optional<double> ValueRef::as_double() const {
  if (!node_->is_number()) return std::nullopt;
  return node_->get<double>();
}

std::size_t ValueRef::size() const {
  if (node_->is_array() || node_->is_object()) return node_->size();
  return 0;
}

namespace {
const Tree& null_tree() {
  static const Tree null;
  return null;
}
}  // namespace

ValueRef ValueRef::at(std::size_t index) const {
  if (index >= size()) return ValueRef(null_tree());
  if (node_->is_object()) {
    const auto& object = node_->get_ref<const Tree::object_t&>();
    return ValueRef((object.begin() + static_cast<std::ptrdiff_t>(index))->second);
  }
  return ValueRef((*node_)[index]);
}

std::string_view ValueRef::key_at(std::size_t index) const {
  if (!node_->is_object() || index >= node_->size()) return {};
  const auto& object = node_->get_ref<const Tree::object_t&>();
  return (object.begin() + static_cast<std::ptrdiff_t>(index))->first;
}

std::optional<ValueRef> ValueRef::find(std::string_view key) const {
  if (!node_->is_object()) return std::nullopt;
  for (const auto& [k, v] : node_->get_ref<const Tree::object_t&>()) {
    if (k == key) return ValueRef(v);
  }
  return std::nullopt;
}

Value ValueRef::to_value() const { return Value(*node_); }

std::string ValueRef::dump() const { return node_->dump(-1, ' ', false, Tree::error_handler_t::replace); }

bool operator==(ValueRef a, ValueRef b) { return *a.node_ == *b.node_; }

Value::Value() noexcept = default;
Value::Value(bool b) : tree_(std::make_unique<Tree>(b)) {}
Value::Value(std::string_view text) : tree_(std::make_unique<Tree>(std::string(text))) {}
Value::Value(std::int64_t n) : tree_(std::make_unique<Tree>(n)) {}
Value::Value(std::uint64_t n) : tree_(std::make_unique<Tree>(n)) {}
Value::Value(double n) : tree_(std::make_unique<Tree>(n)) {}
Value::Value(const Tree& tree) : tree_(std::make_unique<Tree>(tree)) {}
Value::Value(Tree&& tree) : tree_(std::make_unique<Tree>(std::move(tree))) {}

Value Value::array() { return Value(Tree::array()); }
Value Value::object() { return Value(Tree::object()); }

Value::Value(const Value& other) : tree_(other.tree_ ? std::make_unique<Tree>(*other.tree_) : nullptr) {}
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) {
  if (this != &other) tree_ = other.tree_ ? std::make_unique<Tree>(*other.tree_) : nullptr;
  return *this;
}
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

const Tree& Value::tree() const { return tree_ ? *tree_ : null_tree(); }

Tree& Value::tree() {
  if (!tree_) tree_ = std::make_unique<Tree>();
  return *tree_;
}

// The tree's own push_back and operator[] throw on a value of the wrong kind; the layer never
// lets an exception out, so such a value is replaced instead.
void Value::push_back(Value element) {
  Tree& self = tree();
  if (!self.is_array()) self = Tree::array();
  self.push_back(std::move(element.tree()));
}

void Value::set(std::string_view key, Value member) {
  Tree& self = tree();
  if (!self.is_object()) self = Tree::object();
  self[std::string(key)] = std::move(member.tree());
}

}  // namespace tervane_json
