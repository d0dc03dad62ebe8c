/*
 * Turns bytes of the big-endian tag format into a tree of tags. The entry points settle the
 * compression, inflate under a size limit where needed and end in `parse`, which checks the root
 * id, reads and drops the root's name and leaves the rest to `payload`. That method calls itself
 * for list elements and compound entries, which all share the reader's position and tag count. The
 * first error is passed up through the levels, and the partly built tree is dropped.
 */
#include "tervane_nbt/reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "tervane_nbt/inflate.hpp"
#include "tervane_text/modified_utf8.hpp"

namespace tervane_nbt {
namespace {

constexpr std::uint8_t kCompoundId = 10;

// Needs sizeof(T) readable bytes at `at`. The value is built in an unsigned integer of the same
// width and its bits are then taken as T: for a signed 16-bit T, 01 2C gives 300 and FF FE gives
// -2.
template <class T>
T load_big_endian(const std::uint8_t* at) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  U value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value = static_cast<U>((value << 8) | at[i]);
  }
  return std::bit_cast<T>(value);
}

template <class T>
std::expected<Tag, NbtError> as_tag(std::expected<T, NbtError>&& value) {
  if (!value) {
    return std::unexpected(value.error());
  }
  return Tag(std::move(*value));
}

std::expected<Tag, NbtError> parse_inflated(std::span<const std::uint8_t> input, Wrapper wrapper) {
  auto inflated = inflate(input, wrapper, kMaxInflated);
  if (!inflated) {
    // Every failure but the size limit, a wrong checksum included, is reported as truncated data.
    return std::unexpected(inflated.error().kind == InflateError::Kind::TooLarge ? NbtError::too_large()
                                                                                 : NbtError::truncated());
  }
  return parse(*inflated);
}

}  // namespace

template <class T>
std::expected<T, NbtError> Reader::number() {
  if (remaining() < sizeof(T)) {
    return std::unexpected(NbtError::truncated());
  }
  T value = load_big_endian<T>(input_.data() + position_);
  position_ += sizeof(T);
  return value;
}

std::expected<std::string, NbtError> Reader::string() {
  // The length counts bytes, not characters, and is unsigned, so it is at most 65535.
  auto length = number<std::uint16_t>();
  if (!length) {
    return std::unexpected(length.error());
  }
  if (remaining() < *length) {
    return std::unexpected(NbtError::truncated());
  }
  auto bytes = input_.subspan(position_, *length);
  position_ += *length;
  // ASCII reads the same in both encodings, so the decoder is needed only when a byte is 0x80 or
  // above.
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; })) {
    return std::string(bytes.begin(), bytes.end());
  }
  return tervane_text::decode_modified_utf8(bytes);
}

std::expected<Tag, NbtError> Reader::payload(std::uint8_t id, unsigned depth) {
  // The root is at depth 0, so depth 128 still reads and 129 fails; this bounds the recursion.
  if (depth > kMaxDepth) {
    return std::unexpected(NbtError::too_deep());
  }
  if (tags_ == kMaxTags) {
    return std::unexpected(NbtError::too_large());
  }
  // An array counts as one tag however long it is, while each list element counts on its own.
  ++tags_;
  switch (static_cast<Kind>(id)) {
    case Kind::Byte: return as_tag(number<std::int8_t>());
    case Kind::Short: return as_tag(number<std::int16_t>());
    case Kind::Int: return as_tag(number<std::int32_t>());
    case Kind::Long: return as_tag(number<std::int64_t>());
    case Kind::Float: return as_tag(number<float>());
    case Kind::Double: return as_tag(number<double>());
    case Kind::String: return as_tag(string());
    case Kind::ByteArray:
    case Kind::IntArray:
    case Kind::LongArray: {
      auto count = number<std::int32_t>();
      if (!count) {
        return std::unexpected(count.error());
      }
      // A negative count reads as an empty array.
      const std::size_t n = *count < 0 ? 0 : static_cast<std::size_t>(*count);
      const std::size_t width = id == static_cast<std::uint8_t>(Kind::ByteArray)  ? 1
                                : id == static_cast<std::uint8_t>(Kind::IntArray) ? 4
                                                                                  : 8;
      // Checked against the input before any storage exists: a lying count costs nothing.
      if (n > remaining() / width) {
        return std::unexpected(NbtError::truncated());
      }
      const std::uint8_t* at = input_.data() + position_;
      // The product cannot pass the end: with 10 bytes left and a width of 4, the check above
      // allows 10 / 4 = 2 elements, or 8 bytes.
      position_ += n * width;
      if (width == 1) {
        Tag::ByteArray values(n);
        if (n > 0) {  // an empty vector's data() may be null, which memcpy must never see
          std::memcpy(values.data(), at, n);
        }
        return Tag(std::move(values));
      }
      if (width == 4) {
        Tag::IntArray values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = load_big_endian<std::int32_t>(at + 4 * i);
        return Tag(std::move(values));
      }
      Tag::LongArray values(n);
      for (std::size_t i = 0; i < n; ++i) values[i] = load_big_endian<std::int64_t>(at + 8 * i);
      return Tag(std::move(values));
    }
    case Kind::List: {
      auto element = number<std::uint8_t>();
      if (!element) {
        return std::unexpected(element.error());
      }
      auto count = number<std::int32_t>();
      if (!count) {
        return std::unexpected(count.error());
      }
      Tag::List list;
      // The element id of an empty list is neither checked nor kept.
      if (*count <= 0) {
        return Tag(std::move(list));
      }
      // Storage grows with the elements really read: reserving for the declared count would let
      // each level of nested lists claim dozens of bytes per remaining input byte before failing.
      for (std::int32_t i = 0; i < *count; ++i) {
        auto item = payload(*element, depth + 1);
        if (!item) {
          return std::unexpected(item.error());
        }
        list.push_back(std::move(*item));
      }
      return Tag(std::move(list));
    }
    case Kind::Compound: {
      Tag::Compound compound;
      for (;;) {
        auto entry_id = number<std::uint8_t>();
        if (!entry_id) {
          return std::unexpected(entry_id.error());
        }
        // Id 0 ends the compound and has no name after it, so it is tested before a name is read.
        if (*entry_id == 0) {
          return Tag(std::move(compound));
        }
        auto name = string();
        if (!name) {
          return std::unexpected(name.error());
        }
        auto value = payload(*entry_id, depth + 1);
        if (!value) {
          return std::unexpected(value.error());
        }
        // When a name repeats, the later value replaces the earlier one.
        compound.insert_or_assign(std::move(*name), std::move(*value));
      }
    }
  }
  // Reached by an id without a case above; a list with such an element id and a positive count
  // fails at its first element.
  return std::unexpected(NbtError::bad_tag(id));
}

std::expected<Tag, NbtError> parse(std::span<const std::uint8_t> input) {
  if (input.empty()) {
    return std::unexpected(NbtError::truncated());
  }
  if (input[0] != kCompoundId) {
    return std::unexpected(NbtError::not_a_compound());
  }
  Reader reader(input.subspan(1));
  auto name = reader.string();
  if (!name) {
    return std::unexpected(name.error());
  }
  return reader.payload(kCompoundId, 0);
}

std::expected<Tag, NbtError> parse_zlib(std::span<const std::uint8_t> input) {
  return parse_inflated(input, Wrapper::Zlib);
}

std::expected<Tag, NbtError> parse_maybe_gzip(std::span<const std::uint8_t> input) {
  if (input.size() >= 2 && input[0] == 0x1F && input[1] == 0x8B) {
    return parse_inflated(input, Wrapper::Gzip);
  }
  // A zlib header has 8 in the low half of its first byte, and its two bytes as one big-endian
  // number divide by 31: 78 9C is 30876 = 31 * 996. A plain document starts with 0A, whose low
  // half is 10, so it cannot match.
  if (input.size() >= 2 && (input[0] & 0x0F) == 8 && ((input[0] << 8) | input[1]) % 31 == 0) {
    return parse_zlib(input);
  }
  return parse(input);
}

}  // namespace tervane_nbt
