#pragma once
// The schematic library's own tag values: `NbtValue` (one of the twelve kinds of the game's tag
// format) and `NbtMap` (a compound: a hash map without a key order, seeded per map). Every piece of
// tag data the library edits lives here; files are read and written through the tag library
// `tervane_nbt`, whose compounds keep their keys in byte order, so whatever leaves through
// `to_tag` is already in the canonical order the writers need.
//
// The typed accessors (`get_i32`, `get_string`, `set_map`, ...) are how converters read and write
// compounds: an absent key and a value of another kind both read as nothing; numbers convert
// between kinds by fixed rules (integer view, float view) and never from text.
//
//   NbtMap chest;
//   chest.set_string("id", "minecraft:chest");
//   if (auto slots = chest.get_i32("Slots")) ...
//   tervane_nbt::Tag tag = chest.to_tag_compound();

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_nbt/tag.hpp"

namespace kelvara::nbt {

// A fresh hash seed: drawn once per thread from the system's random source, varied per call.
std::uint64_t fresh_seed();

struct SeededHash {
  using is_transparent = void;
  std::uint64_t seed = 0;
  std::size_t operator()(std::string_view key) const;
};

// An owning pointer that copies deeply, so a value tree stays a tree without sharing.
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit, boxes are values
  Box(const Box& other) : p_(std::make_unique<T>(*other.p_)) {}
  Box(Box&& other) noexcept : p_(std::move(other.p_)) {}
  Box& operator=(const Box& other) {
    if (this != &other) p_ = std::make_unique<T>(*other.p_);
    return *this;
  }
  Box& operator=(Box&& other) noexcept {
    p_ = std::move(other.p_);
    return *this;
  }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

class NbtMap;

class NbtValue {
 public:
  enum class Kind : std::uint8_t {
    Byte,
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
    LongArray
  };
  using ByteArray = std::vector<std::int8_t>;
  using List = std::vector<NbtValue>;
  using IntArray = std::vector<std::int32_t>;
  using LongArray = std::vector<std::int64_t>;
  // Alternative i is kind i, in the order of the format's tag ids 1 to 12.
  using Payload = std::variant<std::int8_t, std::int16_t, std::int32_t, std::int64_t, float, double, ByteArray,
                               std::string, List, Box<NbtMap>, IntArray, LongArray>;

  // The special members are defined below `NbtMap`, which the compound alternative needs whole.
  NbtValue();
  NbtValue(const NbtValue& other);
  NbtValue(NbtValue&& other) noexcept;
  NbtValue& operator=(const NbtValue& other);
  NbtValue& operator=(NbtValue&& other) noexcept;
  ~NbtValue();
  template <class T>
    requires std::is_constructible_v<Payload, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, NbtValue>)
  NbtValue(T&& value) : payload_(std::forward<T>(value)) {}  // NOLINT: implicit, values are values
  NbtValue(NbtMap map);                                      // NOLINT
  NbtValue(const char* text);                                // NOLINT

  Kind kind() const { return static_cast<Kind>(payload_.index()); }
  const Payload& payload() const { return payload_; }
  Payload& payload() { return payload_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&payload_);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&payload_);
  }
  const NbtMap* as_map() const;
  NbtMap* as_map();

  // Integer view of the six number kinds: integers sign-extended, floats rounded toward zero and
  // saturated at the 64-bit limits, NaN as 0. Nothing for the other kinds.
  std::optional<std::int64_t> integer_view() const;
  // Float view of the six number kinds (a long to the nearest double).
  std::optional<double> float_view() const;

  tervane_nbt::Tag to_tag() const;
  static NbtValue from_tag(const tervane_nbt::Tag& tag);

  // Kinds must match; floats compare as IEEE numbers (NaN unequal to itself).
  friend bool operator==(const NbtValue& a, const NbtValue& b) { return a.payload_ == b.payload_; }

 private:
  Payload payload_;
};

class NbtMap {
 public:
  using Storage = std::unordered_map<std::string, NbtValue, SeededHash, std::equal_to<>>;

  NbtMap() : entries_(0, SeededHash{fresh_seed()}) {}

  // Plain hash-map operations.
  const NbtValue* get(std::string_view key) const;
  NbtValue* get_mut(std::string_view key);
  // Stores `value` under `key`; answers the value it displaced.
  std::optional<NbtValue> insert(std::string key, NbtValue value);
  std::optional<NbtValue> remove(std::string_view key);
  bool contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Storage::const_iterator begin() const { return entries_.begin(); }
  Storage::const_iterator end() const { return entries_.end(); }
  Storage::iterator begin() { return entries_.begin(); }
  Storage::iterator end() { return entries_.end(); }

  // Every entry in ascending byte order of its key.
  std::vector<std::pair<const std::string*, const NbtValue*>> sorted_entries() const;
  tervane_nbt::Tag::Compound to_tag_compound() const;
  static NbtMap from_tag_compound(const tervane_nbt::Tag::Compound& compound);

  // Typed accessors. Getters answer nothing for an absent key and for a value of another kind.
  std::optional<std::string_view> get_string(std::string_view key) const;
  std::optional<std::int32_t> get_i32(std::string_view key) const;  // low 32 bits of the integer view
  std::optional<std::int64_t> get_i64(std::string_view key) const;
  std::optional<double> get_f64(std::string_view key) const;
  std::optional<bool> get_bool(std::string_view key) const;
  const NbtMap* get_map(std::string_view key) const;
  NbtMap* get_map_mut(std::string_view key);
  const NbtValue::List* get_list(std::string_view key) const;
  NbtValue::List* get_list_mut(std::string_view key);
  bool has_key(std::string_view key) const { return contains(key); }
  std::vector<std::string> keys() const;
  void rename_key(std::string_view old_key, std::string_view new_key);
  void set_i32(std::string_view key, std::int32_t value) { insert(std::string(key), value); }
  void set_i64(std::string_view key, std::int64_t value) { insert(std::string(key), value); }
  void set_bool(std::string_view key, bool value) { insert(std::string(key), static_cast<std::int8_t>(value ? 1 : 0)); }
  void set_string(std::string_view key, std::string value) { insert(std::string(key), std::move(value)); }
  void set_map(std::string_view key, NbtMap value);
  void set_list(std::string_view key, NbtValue::List value) { insert(std::string(key), std::move(value)); }
  void set_generic(std::string_view key, NbtValue value) { insert(std::string(key), std::move(value)); }

  // Same entries with equal values; order plays no part.
  friend bool operator==(const NbtMap& a, const NbtMap& b);

 private:
  Storage entries_;
};

inline NbtValue::NbtValue() : payload_(std::int8_t{0}) {}
inline NbtValue::NbtValue(const NbtValue& other) = default;
inline NbtValue::NbtValue(NbtValue&& other) noexcept = default;
inline NbtValue& NbtValue::operator=(const NbtValue& other) = default;
inline NbtValue& NbtValue::operator=(NbtValue&& other) noexcept = default;
inline NbtValue::~NbtValue() = default;
inline NbtValue::NbtValue(NbtMap map) : payload_(Box<NbtMap>(std::move(map))) {}
inline NbtValue::NbtValue(const char* text) : payload_(std::string(text)) {}

// The tag library's name of a kind ("Int", "Compound", ...), for messages.
std::string_view kind_name(tervane_nbt::Kind kind);

// Typed lookup in a compound of the tag library, with the reason when it fails: the key missing,
// or the expected and the found kind.
template <class T>
std::expected<const T*, std::string> lookup(const tervane_nbt::Tag& compound, std::string_view key);

}  // namespace kelvara::nbt
