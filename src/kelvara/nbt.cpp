/*
 * Implements the NBT value and map types, their conversion to and from tervane_nbt tags, and a
 * checked lookup on raw tags. Values and maps convert by calling each other, so nested data is
 * followed to any depth. The typed getters of NbtMap find the value first and then ask it for a
 * view, so a missing key and an unsuitable kind look the same to the caller. lookup tells the two
 * apart in its message. Pointers and string views handed out refer to the stored data and last
 * only as long as it does.
 */
#include "kelvara/nbt.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace kelvara::nbt {
namespace {

// Spreads the input over all 64 bits. Unsigned arithmetic wraps, and each step can be undone
// because the multipliers are odd, so different inputs give different results.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

std::uint64_t fresh_seed() {
  // Each thread has its own state, so no lock is needed. The initializer runs once per thread, on
  // the first call.
  thread_local std::uint64_t state = [] {
    std::random_device device;
    // One draw gives an unsigned int, so two are joined to fill 64 bits.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  // An odd step visits every 64-bit state before repeating. As mix is one-to-one, a thread gets no
  // seed twice before the state has gone full circle.
  state += 0x9E3779B97F4A7C15ull;
  return mix(state);
}

std::size_t SeededHash::operator()(std::string_view key) const {
  // The result depends on the seed as well as the key, so a container must keep its seed for as
  // long as it holds entries hashed with it.
  return static_cast<std::size_t>(mix(std::hash<std::string_view>{}(key) ^ seed));
}

const NbtMap* NbtValue::as_map() const {
  const auto* box = get_if<Box<NbtMap>>();
  // The first dereference reaches the box, the second the map inside it. The pointer refers to the
  // map in place, not to a copy.
  return box != nullptr ? &**box : nullptr;
}

NbtMap* NbtValue::as_map() {
  auto* box = get_if<Box<NbtMap>>();
  return box != nullptr ? &**box : nullptr;
}

std::optional<std::int64_t> NbtValue::integer_view() const {
  switch (kind()) {
    case Kind::Byte: return *get_if<std::int8_t>();
    case Kind::Short: return *get_if<std::int16_t>();
    case Kind::Int: return *get_if<std::int32_t>();
    case Kind::Long: return *get_if<std::int64_t>();
    case Kind::Float:
    case Kind::Double: {
      // Converting an out-of-range double to an integer is undefined in C++, so NaN and both ends
      // are handled before the cast. In between, the fraction is cut towards zero: -2.9 gives -2.
      const double f = kind() == Kind::Float ? static_cast<double>(*get_if<float>()) : *get_if<double>();
      if (std::isnan(f)) return 0;
      // 2^63 is one more than the largest int64, which a double cannot hold exactly, so this bound
      // uses >=. -2^63 does fit, so the lower one uses a strict <. 1e19 becomes the maximum.
      if (f >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
      if (f < -0x1p63) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(f);
    }
    // Text is not parsed: a string "5" has no integer view.
    default: return std::nullopt;
  }
}

std::optional<double> NbtValue::float_view() const {
  switch (kind()) {
    case Kind::Byte: return *get_if<std::int8_t>();
    case Kind::Short: return *get_if<std::int16_t>();
    case Kind::Int: return *get_if<std::int32_t>();
    // Beyond 2^53 a double cannot hold every integer, so 9007199254740993 becomes
    // 9007199254740992.
    case Kind::Long: return static_cast<double>(*get_if<std::int64_t>());
    case Kind::Float: return *get_if<float>();
    case Kind::Double: return *get_if<double>();
    default: return std::nullopt;
  }
}

tervane_nbt::Tag NbtValue::to_tag() const {
  return std::visit(
      [](const auto& value) -> tervane_nbt::Tag {
        using T = std::decay_t<decltype(value)>;
        // Lists and maps need their elements converted one by one; the remaining kinds have the
        // same payload type on both sides and pass straight through.
        if constexpr (std::is_same_v<T, List>) {
          tervane_nbt::Tag::List list;
          list.reserve(value.size());
          for (const auto& element : value) list.push_back(element.to_tag());
          return tervane_nbt::Tag(std::move(list));
        } else if constexpr (std::is_same_v<T, Box<NbtMap>>) {
          return tervane_nbt::Tag(value->to_tag_compound());
        } else {
          return tervane_nbt::Tag(value);
        }
      },
      payload_);
}

// The reverse of to_tag, with the same three branches: lists and compounds recurse, everything
// else is copied as it is.
NbtValue NbtValue::from_tag(const tervane_nbt::Tag& tag) {
  return std::visit(
      [](const auto& value) -> NbtValue {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, tervane_nbt::Tag::List>) {
          List list;
          list.reserve(value.size());
          for (const auto& element : value) list.push_back(from_tag(element));
          return NbtValue(std::move(list));
        } else if constexpr (std::is_same_v<T, tervane_nbt::Tag::Compound>) {
          return NbtValue(NbtMap::from_tag_compound(value));
        } else {
          return NbtValue(value);
        }
      },
      tag.value());
}

const NbtValue* NbtMap::get(std::string_view key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

NbtValue* NbtMap::get_mut(std::string_view key) {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

// Returns the value that was replaced, or nullopt if the key is new. The value is swapped within
// the existing entry, so pointers to that entry then see the new value.
std::optional<NbtValue> NbtMap::insert(std::string key, NbtValue value) {
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    std::optional<NbtValue> old(std::move(found->second));
    found->second = std::move(value);
    return old;
  }
  entries_.emplace(std::move(key), std::move(value));
  return std::nullopt;
}

std::optional<NbtValue> NbtMap::remove(std::string_view key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // The value is moved out first, because erase destroys the entry.
  std::optional<NbtValue> old(std::move(found->second));
  entries_.erase(found);
  return old;
}

// Sorts pointers and copies no entries, so the result must not outlive the map or the removal of
// an entry it names.
std::vector<std::pair<const std::string*, const NbtValue*>> NbtMap::sorted_entries() const {
  std::vector<std::pair<const std::string*, const NbtValue*>> out;
  out.reserve(entries_.size());
  for (const auto& [key, value] : entries_) out.emplace_back(&key, &value);
  // std::string compares through char_traits<char>, which orders as unsigned bytes.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return out;
}

tervane_nbt::Tag::Compound NbtMap::to_tag_compound() const {
  tervane_nbt::Tag::Compound compound;
  for (const auto& [key, value] : entries_) compound.emplace(key, value.to_tag());
  return compound;
}

NbtMap NbtMap::from_tag_compound(const tervane_nbt::Tag::Compound& compound) {
  NbtMap map;
  for (const auto& [key, tag] : compound) map.insert(key, NbtValue::from_tag(tag));
  return map;
}

std::optional<std::string_view> NbtMap::get_string(std::string_view key) const {
  const NbtValue* value = get(key);
  const auto* text = value != nullptr ? value->get_if<std::string>() : nullptr;
  if (text == nullptr) return std::nullopt;
  return std::string_view(*text);
}

std::optional<std::int32_t> NbtMap::get_i32(std::string_view key) const {
  auto view = get_i64(key);
  if (!view) return std::nullopt;
  // Keeps the low 32 bits instead of clamping: 4294967297 gives 1 and 2147483648 gives
  // -2147483648. A float of 1e19 is first clamped to the int64 maximum, whose low bits then give
  // -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*view)));
}

std::optional<std::int64_t> NbtMap::get_i64(std::string_view key) const {
  const NbtValue* value = get(key);
  return value != nullptr ? value->integer_view() : std::nullopt;
}

std::optional<double> NbtMap::get_f64(std::string_view key) const {
  const NbtValue* value = get(key);
  return value != nullptr ? value->float_view() : std::nullopt;
}

std::optional<bool> NbtMap::get_bool(std::string_view key) const {
  auto view = get_i64(key);
  if (!view) return std::nullopt;
  // Goes through the integer view, so 0.5 is cut to 0 and counts as false.
  return *view != 0;
}

const NbtMap* NbtMap::get_map(std::string_view key) const {
  const NbtValue* value = get(key);
  return value != nullptr ? value->as_map() : nullptr;
}

NbtMap* NbtMap::get_map_mut(std::string_view key) {
  NbtValue* value = get_mut(key);
  return value != nullptr ? value->as_map() : nullptr;
}

const NbtValue::List* NbtMap::get_list(std::string_view key) const {
  const NbtValue* value = get(key);
  return value != nullptr ? value->get_if<NbtValue::List>() : nullptr;
}

NbtValue::List* NbtMap::get_list_mut(std::string_view key) {
  NbtValue* value = get_mut(key);
  return value != nullptr ? value->get_if<NbtValue::List>() : nullptr;
}

std::vector<std::string> NbtMap::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_) out.push_back(entry.first);
  return out;
}

// If old_key is absent, nothing changes, not even an entry under new_key. If it is present, its
// value replaces whatever new_key held, and the replaced value is discarded.
void NbtMap::rename_key(std::string_view old_key, std::string_view new_key) {
  if (old_key == new_key) return;
  auto value = remove(old_key);
  if (value) insert(std::string(new_key), std::move(*value));
}

void NbtMap::set_map(std::string_view key, NbtMap value) { insert(std::string(key), NbtValue(std::move(value))); }

bool operator==(const NbtMap& a, const NbtMap& b) {
  // With equal sizes and unique keys, finding every entry of a in b is enough; b cannot hold an
  // extra one. The order of the entries plays no part.
  if (a.size() != b.size()) return false;
  for (const auto& [key, value] : a.entries_) {
    const NbtValue* other = b.get(key);
    if (other == nullptr || !(*other == value)) return false;
  }
  return true;
}

std::string_view kind_name(tervane_nbt::Kind kind) {
  static constexpr std::string_view names[] = {"Byte",      "Short",  "Int",  "Long",     "Float",    "Double",
                                               "ByteArray", "String", "List", "Compound", "IntArray", "LongArray"};
  // Kinds count from 1 in the order of the table, so Byte, 1, takes slot 0 and LongArray, 12,
  // takes slot 11. The value must lie in that range.
  return names[static_cast<int>(kind) - 1];
}

template <class T>
std::expected<const T*, std::string> lookup(const tervane_nbt::Tag& compound, std::string_view key) {
  const tervane_nbt::Tag* found = compound.get(key);
  if (found == nullptr) {
    return std::unexpected("missing key \"" + std::string(key) + "\"");
  }
  if (const T* value = found->get_if<T>()) {
    return value;
  }
  // The expected kind is read from a tag built around an empty T, so no separate table from types
  // to kinds is needed.
  const tervane_nbt::Kind expected = tervane_nbt::Tag(T{}).kind();
  return std::unexpected("key \"" + std::string(key) + "\" holds " + std::string(kind_name(found->kind())) +
                         ", expected " + std::string(kind_name(expected)));
}

// The template body is in this source file, so other files can link only against the types
// instantiated here. Looking up a further type needs another line.
template std::expected<const std::int32_t*, std::string> lookup(const tervane_nbt::Tag&, std::string_view);
template std::expected<const std::int64_t*, std::string> lookup(const tervane_nbt::Tag&, std::string_view);
template std::expected<const double*, std::string> lookup(const tervane_nbt::Tag&, std::string_view);
template std::expected<const std::string*, std::string> lookup(const tervane_nbt::Tag&, std::string_view);
template std::expected<const tervane_nbt::Tag::List*, std::string> lookup(const tervane_nbt::Tag&, std::string_view);
template std::expected<const tervane_nbt::Tag::Compound*, std::string> lookup(const tervane_nbt::Tag&,
                                                                              std::string_view);
template std::expected<const tervane_nbt::Tag::LongArray*, std::string> lookup(const tervane_nbt::Tag&,
                                                                               std::string_view);

}  // namespace kelvara::nbt
