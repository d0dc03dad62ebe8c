#pragma once
// The value model of the game's binary tag format: a `Tag` is one of twelve kinds, and owns its
// children (copying a tag copies the tree). The kind's position in `Kind`, counted from 1, is its
// id in the byte format.
//
//   auto level = tervane_nbt::parse_maybe_gzip(bytes);
//   if (const Tag* seed = level->at({"Data", "WorldGenSettings", "seed"})) { ... }

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tervane_nbt {

enum class Kind : std::uint8_t {
  Byte = 1,
  Short,
  Int,
  Long,
  Float,
  Double,
  ByteArray,
  String,
  List,
  Compound,
  IntArray,
  LongArray,
};

class Tag {
 public:
  using ByteArray = std::vector<std::int8_t>;
  using List = std::vector<Tag>;
  // std::string compares through char_traits<char>, which orders as unsigned bytes.
  using Compound = std::map<std::string, Tag, std::less<>>;
  using IntArray = std::vector<std::int32_t>;
  using LongArray = std::vector<std::int64_t>;
  // Alternative i holds the kind with id i + 1.
  using Value = std::variant<std::int8_t, std::int16_t, std::int32_t, std::int64_t, float, double, ByteArray,
                             std::string, List, Compound, IntArray, LongArray>;

  Tag() : value_(Compound{}) {}
  template <class T>
    requires std::is_constructible_v<Value, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, Tag>)
  Tag(T&& value) : value_(std::forward<T>(value)) {}  // NOLINT: implicit on purpose, tags are values
  Tag(const char* text) : value_(std::string(text)) {}

  Kind kind() const { return static_cast<Kind>(value_.index() + 1); }
  const Value& value() const { return value_; }
  Value& value() { return value_; }

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&value_);
  }

  // The value of a byte, short, int or long tag, widened; none for any other kind.
  std::optional<std::int64_t> integer() const;

  // The child under `key` when this is a compound holding it, else null. Keys compare byte for byte.
  const Tag* get(std::string_view key) const;
  // Follows `keys` through nested compounds; an empty path yields this tag.
  const Tag* at(std::initializer_list<std::string_view> keys) const;

  friend bool operator==(const Tag&, const Tag&) = default;

 private:
  Value value_;
};

}  // namespace tervane_nbt
