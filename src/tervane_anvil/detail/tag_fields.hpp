#pragma once
// Lenient field reading shared by the chunk and biome decoders: a missing or mistyped field counts
// as absent instead of failing the chunk. The decoders are written once over a "node": either a
// `tervane_nbt::TagView` into a document's bytes (the fast road from a region file) or a `TagRef`
// to a parsed tree, which answers the same questions.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tervane_nbt/tag.hpp"
#include "tervane_nbt/view.hpp"

namespace tervane_anvil::detail {

using tervane_nbt::Kind;
using tervane_nbt::Tag;
using tervane_nbt::TagView;

// A parsed tag seen through the questions a `TagView` answers.
class TagRef {
 public:
  TagRef() = default;
  explicit TagRef(const Tag* tag) : tag_(tag) {}

  explicit operator bool() const { return tag_ != nullptr; }
  Kind kind() const { return tag_->kind(); }
  TagRef get(std::string_view key) const { return TagRef(tag_ == nullptr ? nullptr : tag_->get(key)); }
  TagRef at(std::initializer_list<std::string_view> keys) const {
    return TagRef(tag_ == nullptr ? nullptr : tag_->at(keys));
  }
  void get_each(std::span<const std::string_view> keys, std::span<TagRef> out) const {
    for (std::size_t k = 0; k < keys.size() && k < out.size(); ++k) out[k] = get(keys[k]);
  }
  template <class T>
  std::optional<T> value() const {
    const T* v = tag_ == nullptr ? nullptr : tag_->get_if<T>();
    return v == nullptr ? std::nullopt : std::optional<T>(*v);
  }
  std::optional<std::string> string() const { return value<std::string>(); }
  std::optional<std::string_view> text(std::string&) const {
    const auto* s = tag_ == nullptr ? nullptr : tag_->get_if<std::string>();
    return s == nullptr ? std::nullopt : std::optional<std::string_view>(*s);
  }
  std::size_t size() const {
    const auto* list = tag_ == nullptr ? nullptr : tag_->get_if<Tag::List>();
    return list == nullptr ? 0 : list->size();
  }

  class Iterator {
   public:
    explicit Iterator(const Tag* at) : at_(at) {}
    TagRef operator*() const { return TagRef(at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const Tag* at_;
  };
  struct Elements {
    Iterator first;
    Iterator last;
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
  };
  Elements elements() const {
    const auto* list = tag_ == nullptr ? nullptr : tag_->get_if<Tag::List>();
    if (list == nullptr || list->empty()) {
      return {Iterator(nullptr), Iterator(nullptr)};
    }
    return {Iterator(list->data()), Iterator(list->data() + list->size())};
  }

  const Tag* tag() const { return tag_; }

 private:
  const Tag* tag_ = nullptr;
};

// Packed 64-bit words as a parsed tree holds them.
struct NativeWords {
  const std::int64_t* at;
  std::uint64_t operator[](std::size_t i) const { return static_cast<std::uint64_t>(at[i]); }
};

// Packed 64-bit words as a document stores them: big-endian, read in place.
struct BigEndianWords {
  static constexpr bool kStoredBigEndian = true;
  const std::uint8_t* at;
  std::uint64_t operator[](std::size_t i) const {
    std::uint64_t word;
    std::memcpy(&word, at + 8 * i, 8);
    if constexpr (std::endian::native == std::endian::little) {
      word = std::byteswap(word);
    }
    return word;
  }
};

// Calls `use(words, count)` with a LongArray's words; false, without calling, for any other kind.
template <class Use>
bool with_long_array(TagRef node, Use&& use) {
  const auto* longs = node ? node.tag()->get_if<Tag::LongArray>() : nullptr;
  if (longs == nullptr) return false;
  use(NativeWords{longs->data()}, longs->size());
  return true;
}

template <class Use>
bool with_long_array(TagView node, Use&& use) {
  if (!node || node.kind() != Kind::LongArray) return false;
  use(BigEndianWords{node.array_bytes().data()}, node.size());
  return true;
}

// An IntArray's values, or a ByteArray's bytes widened to 0 to 255; nothing for any other kind.
inline std::optional<std::vector<std::int32_t>> int_or_byte_array(TagRef node) {
  if (!node) return std::nullopt;
  if (const auto* ints = node.tag()->get_if<Tag::IntArray>()) return *ints;
  if (const auto* bytes = node.tag()->get_if<Tag::ByteArray>()) {
    std::vector<std::int32_t> widened;
    widened.reserve(bytes->size());
    for (std::int8_t b : *bytes) widened.push_back(static_cast<std::uint8_t>(b));
    return widened;
  }
  return std::nullopt;
}

inline std::optional<std::vector<std::int32_t>> int_or_byte_array(TagView node) {
  if (!node || (node.kind() != Kind::IntArray && node.kind() != Kind::ByteArray)) return std::nullopt;
  const auto bytes = node.array_bytes();
  std::vector<std::int32_t> out(node.size());
  if (node.kind() == Kind::ByteArray) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = bytes[i];
  } else {
    for (std::size_t i = 0; i < out.size(); ++i) {
      std::uint32_t v;
      std::memcpy(&v, bytes.data() + 4 * i, 4);
      if constexpr (std::endian::native == std::endian::little) v = std::byteswap(v);
      out[i] = static_cast<std::int32_t>(v);
    }
  }
  return out;
}

// A Byte, Short, Int or Long as a 64-bit number.
template <class Node>
std::optional<std::int64_t> number(const Node& node) {
  if (!node) return std::nullopt;
  switch (node.kind()) {
    case Kind::Byte: return *node.template value<std::int8_t>();
    case Kind::Short: return *node.template value<std::int16_t>();
    case Kind::Int: return *node.template value<std::int32_t>();
    case Kind::Long: return *node.template value<std::int64_t>();
    default: return std::nullopt;
  }
}

// A number's low 32 bits, as the game keeps a section's y.
template <class Node>
std::optional<std::int32_t> low_i32(const Node& node) {
  auto n = number(node);
  if (!n) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n)));
}

// A palette entry's name: the entry itself when it is text, else its "Name", "id" or "" text. The
// view points into the document, or into `scratch` for a text that had to be decoded.
template <class Node>
std::optional<std::string_view> palette_name(const Node& entry, std::string& scratch) {
  if (!entry) return std::nullopt;
  if (entry.kind() == Kind::String) return entry.text(scratch);
  if (entry.kind() != Kind::Compound) return std::nullopt;
  // Each key written out, so that a document's lookup of it is compiled for that key.
  if (auto s = entry.get("Name").text(scratch)) return s;
  if (auto s = entry.get("id").text(scratch)) return s;
  return entry.get("").text(scratch);
}

// Bytes to set aside for the text of `names` palette names: most of the game's names are shorter
// than 24 bytes. Kept under a kilobyte, past which glibc's allocator first gathers up every small
// block freed, which cost more than the text's growing for the rare palette that needs more.
inline std::size_t name_room(std::size_t names) { return std::min<std::size_t>(names * 24, 1000); }

inline unsigned bit_length(std::uint64_t value) { return static_cast<unsigned>(std::bit_width(value)); }

}  // namespace tervane_anvil::detail
