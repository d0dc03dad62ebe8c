// Generic JSON values: any JSON datum, objects keeping the order of their members.
//
// `Value` owns a tree (deep copies, compared by content); `ValueRef` is a cheap view into one,
// used to walk a tree and to read records from it (`tervane_json::read<T>(ref)`). The tree itself
// is an `nlohmann::ordered_json`; code that needs its full interface includes
// "tervane_json/detail/tree.hpp", everyone else stays free of that header.
//
//   auto profile = tervane_json::parse(text);                 // std::expected<Value, JsonError>
//   if (auto libs = profile->ref().find("libraries"))
//     auto list = tervane_json::read<std::vector<LibraryDependency>>(*libs);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tervane_json {

// The kind of a JSON datum.
enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Value;

// A view of one node of a tree owned elsewhere (a `Value`); valid while that tree is unchanged.
class ValueRef {
 public:
  explicit ValueRef(const nlohmann::ordered_json& node) : node_(&node) {}

  Kind kind() const;
  bool is_null() const { return kind() == Kind::Null; }
  bool is_object() const { return kind() == Kind::Object; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_string() const { return kind() == Kind::String; }

  // Scalars; none when the node holds another kind (or a number that does not fit).
  std::optional<bool> as_bool() const;
  std::optional<std::string_view> as_string() const;
  std::optional<std::uint64_t> as_u64() const;
  std::optional<std::int64_t> as_i64() const;
  std::optional<double> as_double() const;

  // Arrays and objects: the number of elements or members (0 for scalars).
  std::size_t size() const;
  // The element at `index` of an array; the value of the member at `index` of an object; a null
  // for an index past the end or a scalar.
  ValueRef at(std::size_t index) const;
  // The key of the member at `index` of an object; empty past the end or for any other kind.
  std::string_view key_at(std::size_t index) const;
  // The member named `key` of an object (the first one, in member order); none otherwise.
  std::optional<ValueRef> find(std::string_view key) const;

  // A deep copy as an owned value.
  Value to_value() const;
  // Compact JSON text, members in their order.
  std::string dump() const;

  const nlohmann::ordered_json& tree() const { return *node_; }

  friend bool operator==(ValueRef a, ValueRef b);

 private:
  const nlohmann::ordered_json* node_;
};

class Value {
 public:
  Value() noexcept;  // null
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool b);
  Value(const char* text) : Value(std::string_view(text)) {}
  Value(std::string_view text);
  Value(const std::string& text) : Value(std::string_view(text)) {}
  Value(std::int64_t n);
  Value(std::uint64_t n);
  Value(int n) : Value(static_cast<std::int64_t>(n)) {}
  Value(unsigned n) : Value(static_cast<std::uint64_t>(n)) {}
  Value(double n);
  explicit Value(const nlohmann::ordered_json& tree);
  explicit Value(nlohmann::ordered_json&& tree);

  static Value array();
  static Value object();

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  ValueRef ref() const { return ValueRef(tree()); }
  operator ValueRef() const { return ref(); }

  Kind kind() const { return ref().kind(); }
  bool is_null() const { return ref().is_null(); }
  std::size_t size() const { return ref().size(); }
  std::optional<ValueRef> find(std::string_view key) const { return ref().find(key); }
  std::string dump() const { return ref().dump(); }

  // Building: append to an array, or set a member of an object (replacing a member of that name
  // in place, else appending). A value of another kind (null, a scalar, or an object given to
  // push_back) is first replaced by an empty array or object.
  void push_back(Value element);
  void set(std::string_view key, Value member);

  const nlohmann::ordered_json& tree() const;
  nlohmann::ordered_json& tree();

  friend bool operator==(const Value& a, const Value& b) { return a.ref() == b.ref(); }

 private:
  // No tree stands for null, so that null values and moved-from values cost no allocation.
  std::unique_ptr<nlohmann::ordered_json> tree_;
};

}  // namespace tervane_json
