/*
 * Decodes a binary tag file into a tree of `NbtValue`, charging every payload to a `ReadBudget` as
 * it goes. `read_nbt_with_limits` checks the root header, then `read_payload` recurses through
 * lists and compounds, fetching numbers, strings and arrays through a shared `Cursor`. Cursor and
 * budget are passed by reference, so position and node count carry on across the whole recursion.
 * Failures travel back up as `IoError`, and each compound on the way may add its key to the error.
 */
#include "kelvara/nbt/io.hpp"

#include <algorithm>
#include <bit>
#include <new>
#include <type_traits>

#include "tervane_text/modified_utf8.hpp"

namespace kelvara::nbt::io {
namespace {

IoError invalid(std::string message) { return IoError{IoError::Kind::InvalidData, std::move(message)}; }

// Folds the bytes into an unsigned integer of the same width, most significant first, then
// reinterprets the bits, so floats keep their exact pattern. The bytes 01 2C give 300 as a
// big-endian short and 11265 as a little-endian one.
template <class T>
std::expected<T, IoError> number(Cursor& cursor, bool little_endian) {
  auto bytes = cursor.take(sizeof(T));
  if (!bytes) return std::unexpected(bytes.error());
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  U value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    const std::uint8_t b = little_endian ? (*bytes)[sizeof(T) - 1 - i] : (*bytes)[i];
    value = static_cast<U>((value << 8) | b);
  }
  return std::bit_cast<T>(value);
}

// The fewest bytes a payload of tag `id` can take; 0 for ids that are no payload.
std::size_t smallest_payload(std::uint8_t id) {
  switch (id) {
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 5:
    case 7:
    case 11:
    case 12: return 4;
    case 4:
    case 6: return 8;
    case 8: return 2;
    // An empty list still has its element id and a four-byte count; an empty compound is just its
    // end tag.
    case 9: return 5;
    case 10: return 1;
    default: return 0;
  }
}

// The whole array costs one node of the budget, whatever its length; only the collection limit and
// the remaining input bound it.
template <class T>
std::expected<NbtValue, IoError> read_array(Cursor& cursor, bool little_endian, const ReadBudget& budget) {
  auto declared = number<std::int32_t>(cursor, little_endian);
  if (!declared) return std::unexpected(declared.error());
  auto count = budget.collection_len(*declared);
  if (!count) return std::unexpected(count.error());
  // A count the remaining input cannot hold fails before anything is reserved for it.
  if (*count > cursor.remaining() / sizeof(T)) {
    // Asking for one byte too many fails on purpose: it moves the cursor to the end, as any other
    // short read does.
    cursor.take(cursor.remaining() + 1);
    return std::unexpected(IoError{IoError::Kind::UnexpectedEof, "failed to fill whole buffer"});
  }
  std::vector<T> values;
  try {
    values.reserve(static_cast<std::size_t>(*count));
  } catch (const std::bad_alloc& e) {
    return std::unexpected(IoError{IoError::Kind::OutOfMemory, e.what()});
  }
  for (std::uint64_t i = 0; i < *count; ++i) {
    // Dereferenced unchecked because the comparison with the remaining bytes has already proved
    // that all elements are there.
    values.push_back(*number<T>(cursor, little_endian));
  }
  return NbtValue(std::move(values));
}

}  // namespace

std::string IoError::describe() const {
  if (!bad_text || field.empty()) return message;
  return message + " in field \"" + field + "\"";
}

// Called while the recursion unwinds, innermost compound first, so each key goes in front: "Name"
// becomes "Metadata/Name". Lists add nothing to the path, and errors other than bad text pass
// through unchanged.
IoError within_field(IoError error, std::string_view key) {
  if (error.bad_text) error.field = error.field.empty() ? std::string(key) : std::string(key) + "/" + error.field;
  return error;
}

std::expected<std::span<const std::uint8_t>, IoError> Cursor::take(std::size_t n) {
  // Comparing with what remains, rather than adding `n` to the position, cannot overflow for a
  // huge `n`.
  if (n > remaining()) {
    position_ = bytes_.size();
    return std::unexpected(IoError{IoError::Kind::UnexpectedEof, "failed to fill whole buffer"});
  }
  auto out = bytes_.subspan(position_, n);
  position_ += n;
  return out;
}

std::expected<std::uint64_t, IoError> ReadBudget::collection_len(std::int32_t n) const {
  // The sign is tested before the cast, which would turn -1 into 2^64 - 1. Zero and a count equal
  // to the limit both pass.
  if (n < 0) return std::unexpected(invalid("negative NBT collection length"));
  if (static_cast<std::uint64_t>(n) > max_collection_len)
    return std::unexpected(invalid("NBT collection limit exceeded"));
  return static_cast<std::uint64_t>(n);
}

// The limit applies to the encoded bytes and is checked before they are taken. A length has 16
// bits, so a limit of 65535 or more, such as the default, never triggers.
std::expected<std::string, IoError> read_string(Cursor& cursor, bool little_endian, std::uint64_t limit) {
  auto length = number<std::uint16_t>(cursor, little_endian);
  if (!length) return std::unexpected(length.error());
  if (*length > limit) return std::unexpected(invalid("NBT string limit exceeded"));
  auto bytes = cursor.take(*length);
  if (!bytes) return std::unexpected(bytes.error());
  auto text = tervane_text::decode_modified_utf8_strict(*bytes);
  if (!text) {
    IoError error = invalid(std::move(text.error()));
    // Marks the error as one that `within_field` extends with keys and `describe` prints with its
    // path.
    error.bad_text = true;
    return std::unexpected(std::move(error));
  }
  return std::move(*text);
}

// Both limits are checked before a byte of the payload is read. Depth may equal `max_depth`, and
// exactly `max_nodes` payloads are accepted. Since list elements and compound entries are read at
// `depth + 1`, the depth limit also bounds the recursion.
std::expected<NbtValue, IoError> read_payload(Cursor& cursor, std::uint8_t id, bool little_endian, std::uint64_t depth,
                                              ReadBudget& budget) {
  if (depth > budget.max_depth) return std::unexpected(invalid("NBT depth limit exceeded"));
  if (budget.nodes_read >= budget.max_nodes) return std::unexpected(invalid("NBT node limit exceeded"));
  ++budget.nodes_read;

  auto wrap = [](auto&& value) -> std::expected<NbtValue, IoError> {
    if (!value) return std::unexpected(value.error());
    return NbtValue(std::move(*value));
  };
  switch (id) {
    case 1: return wrap(number<std::int8_t>(cursor, little_endian));
    case 2: return wrap(number<std::int16_t>(cursor, little_endian));
    case 3: return wrap(number<std::int32_t>(cursor, little_endian));
    case 4: return wrap(number<std::int64_t>(cursor, little_endian));
    case 5: return wrap(number<float>(cursor, little_endian));
    case 6: return wrap(number<double>(cursor, little_endian));
    case 7: return read_array<std::int8_t>(cursor, little_endian, budget);
    case 8: return wrap(read_string(cursor, little_endian, budget.max_string_bytes));
    case 9: {
      auto element = number<std::uint8_t>(cursor, little_endian);
      if (!element) return std::unexpected(element.error());
      auto declared = number<std::int32_t>(cursor, little_endian);
      if (!declared) return std::unexpected(declared.error());
      auto count = budget.collection_len(*declared);
      if (!count) return std::unexpected(count.error());
      NbtValue::List list;
      // Reserved only for as many elements as the remaining bytes could hold: a lying count in
      // a small file must not claim gigabytes before the first element fails.
      const std::size_t smallest = smallest_payload(*element);
      // Element id 0 has no payload, so nothing is reserved for it. With count 0 the result is an
      // empty list; with a higher count the first element fails as an unknown id.
      const std::uint64_t room = smallest == 0 ? 0 : cursor.remaining() / smallest;
      try {
        list.reserve(static_cast<std::size_t>(std::min(*count, room)));
      } catch (const std::bad_alloc& e) {
        return std::unexpected(IoError{IoError::Kind::OutOfMemory, e.what()});
      }
      for (std::uint64_t i = 0; i < *count; ++i) {
        auto item = read_payload(cursor, *element, little_endian, depth + 1, budget);
        if (!item) return std::unexpected(item.error());
        list.push_back(std::move(*item));
      }
      return NbtValue(std::move(list));
    }
    case 10: {
      NbtMap map;
      // A compound carries no entry count; it ends at a zero id, and input that stops earlier
      // fails in one of the reads.
      for (;;) {
        auto entry = number<std::uint8_t>(cursor, little_endian);
        if (!entry) return std::unexpected(entry.error());
        if (*entry == 0) return NbtValue(std::move(map));
        auto name = read_string(cursor, little_endian, budget.max_string_bytes);
        if (!name) return std::unexpected(name.error());
        auto value = read_payload(cursor, *entry, little_endian, depth + 1, budget);
        // The name must still be intact here, so it is moved into the map only after the value has
        // been read.
        if (!value) return std::unexpected(within_field(std::move(value.error()), *name));
        // Inserting replaces, so the last of several entries with the same name wins.
        map.insert(std::move(*name), std::move(*value));
      }
    }
    case 11: return read_array<std::int32_t>(cursor, little_endian, budget);
    case 12: return read_array<std::int64_t>(cursor, little_endian, budget);
    default: return std::unexpected(invalid("Unknown tag id: " + std::to_string(id)));
  }
}

// The root sits at depth 0 and counts as one node. `nodes_read` is not reset, so a budget used for
// a second read continues from the first one's count.
std::expected<NbtValue, IoError> read_nbt_with_limits(Cursor& cursor, bool little_endian, ReadBudget& budget) {
  auto id = number<std::uint8_t>(cursor, little_endian);
  if (!id) return std::unexpected(id.error());
  if (*id != 10) return std::unexpected(invalid("Root tag must be compound"));
  auto name = read_string(cursor, little_endian, budget.max_string_bytes);
  if (!name) return std::unexpected(name.error());
  return read_payload(cursor, 10, little_endian, 0, budget);
}

}  // namespace kelvara::nbt::io
