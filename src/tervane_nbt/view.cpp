#include "tervane_nbt/view.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "tervane_nbt/reader.hpp"
#include "tervane_text/modified_utf8.hpp"

namespace tervane_nbt {
namespace {

constexpr std::uint8_t kCompoundId = 10;

// Bytes of one payload of a number kind (ids 1 to 6), else 0.
constexpr std::size_t number_width(std::uint8_t id) {
  switch (id) {
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 5: return 4;
    case 4:
    case 6: return 8;
    default: return 0;
  }
}

std::uint16_t load_u16(const std::uint8_t* at) { return static_cast<std::uint16_t>((at[0] << 8) | at[1]); }

std::int32_t load_i32(const std::uint8_t* at) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(at[0]) << 24) |
                                   (static_cast<std::uint32_t>(at[1]) << 16) |
                                   (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]));
}

template <class T>
T load(const std::uint8_t* at) {
  using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                               std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
  U value;
  std::memcpy(&value, at, sizeof(U));
  if constexpr (sizeof(U) > 1) {
    value = std::byteswap(value);
  }
  return std::bit_cast<T>(value);
}

template <class T>
constexpr Kind kind_of() {
  if constexpr (std::is_same_v<T, std::int8_t>)
    return Kind::Byte;
  else if constexpr (std::is_same_v<T, std::int16_t>)
    return Kind::Short;
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return Kind::Int;
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return Kind::Long;
  else if constexpr (std::is_same_v<T, float>)
    return Kind::Float;
  else
    return Kind::Double;
}

// Eight bytes at a time: every name and text is checked while indexing.
bool is_ascii(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    high |= word;
  }
  for (; i < bytes.size(); ++i) high |= bytes[i];
  return (high & 0x8080808080808080) == 0;
}

// The same for the `length` bytes at `at` of a document ending at `end`. Most names and texts are
// short: one load of eight bytes covers them where the document has the room, and a text of eight
// or more ends with a load that overlaps the one before, instead of a loop over the last bytes.
inline bool is_ascii_within(const std::uint8_t* at, std::size_t length, const std::uint8_t* end) {
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  std::uint64_t word = 0;
  if (length >= 8) {
    std::uint64_t high = 0;
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
      std::memcpy(&word, at + i, 8);
      high |= word;
    }
    std::memcpy(&word, at + length - 8, 8);
    return ((high | word) & kHigh) == 0;
  }
  if (length == 0) {
    return true;
  }
  if (end - at < 8) {
    return is_ascii({at, length});
  }
  std::memcpy(&word, at, 8);
  // The text's bytes are the first `length` in memory: the low ones of a little-endian word.
  const std::uint64_t mask = std::endian::native == std::endian::little ? (std::uint64_t{1} << (8 * length)) - 1
                                                                        : ~std::uint64_t{0} << (64 - 8 * length);
  return (word & mask & kHigh) == 0;
}

// A string (length first) at `at`, decoded as `Reader::string` decodes it.
std::string text_at(std::span<const std::uint8_t> input, std::size_t at) {
  auto bytes = input.subspan(at + 2, load_u16(input.data() + at));
  if (is_ascii(bytes)) {
    return std::string(bytes.begin(), bytes.end());
  }
  return tervane_text::decode_modified_utf8(bytes);
}

}  // namespace

std::expected<void, NbtError> DocumentView::index(std::span<const std::uint8_t> input) { return index(input, {}); }

std::expected<void, NbtError> DocumentView::index(std::span<const std::uint8_t> input,
                                                  std::span<const std::string_view> root_keys) {
  root_keys_ = root_keys;
  root_keys_plain_ = 0;
  for (std::size_t k = 0; k < root_keys.size() && k < 64; ++k) {
    root_keys_plain_ |= plain(root_keys[k]) ? std::uint64_t{1} << k : 0;
  }
  input_ = {};
  position_ = 0;
  record_count_ = 0;
  error_.reset();
  if (input.empty()) {
    return std::unexpected(NbtError::truncated());
  }
  if (input[0] != kCompoundId) {
    return std::unexpected(NbtError::not_a_compound());
  }
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(NbtError::too_large());
  }
  input_ = input;
  position_ = 1;
  tags_left_ = kMaxTags;
  // The root's name is read and dropped, as `parse` does.
  if (input_.size() - position_ < 2 || input_.size() - position_ - 2 < load_u16(input_.data() + position_)) {
    input_ = {};
    return std::unexpected(NbtError::truncated());
  }
  position_ += 2 + load_u16(input_.data() + position_);
  const bool walked = walk(kCompoundId, 0, 0);
  root_keys_ = {};  // the caller's keys are not kept past this call
  if (!walked) {
    input_ = {};
    record_count_ = 0;
    return std::unexpected(*error_);
  }
  return {};
}

void DocumentView::grow_records() { records_.resize(std::max<std::size_t>(256, records_.size() * 2)); }

bool DocumentView::fail(NbtError error) {
  error_ = error;
  return false;
}

namespace {

// Moves past one payload without children (a number, a text or an array); false when it does not
// fit.
[[gnu::always_inline]] inline bool skip_leaf(Kind kind, const std::uint8_t*& at, const std::uint8_t* end) {
  const auto remaining = static_cast<std::size_t>(end - at);
  if (const std::size_t width = number_width(static_cast<std::uint8_t>(kind)); width != 0) {
    if (remaining < width) {
      return false;
    }
    at += width;
    return true;
  }
  if (kind == Kind::String) {
    if (remaining < 2 || remaining - 2 < load_u16(at)) {
      return false;
    }
    at += 2 + load_u16(at);
    return true;
  }
  // ByteArray, IntArray, LongArray: the whole count must fit before the position moves.
  if (remaining < 4) {
    return false;
  }
  const std::int32_t count = load_i32(at);
  const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
  const std::size_t width = kind == Kind::ByteArray ? 1 : kind == Kind::IntArray ? 4 : 8;
  if (n > (remaining - 4) / width) {
    return false;
  }
  at += 4 + n * width;
  return true;
}

// Counts one more tag against what is left of `kMaxTags`; false when none is left.
bool take_tag(std::size_t& tags_left) {
  if (tags_left == 0) return false;
  --tags_left;
  return true;
}

std::expected<const std::uint8_t*, NbtError> skip_counted(std::uint8_t id, unsigned depth, const std::uint8_t* at,
                                                          const std::uint8_t* end, std::size_t& tags_left);

// The room of a list of `count` numbers of `width` bytes at `at`, each counted as a tag: the error
// `Reader::payload` meets first when reading them one by one, or none.
std::optional<NbtError> number_list_fails(std::size_t count, std::size_t width, const std::uint8_t* at,
                                          const std::uint8_t* end, std::size_t& tags_left) {
  const std::size_t fit = static_cast<std::size_t>(end - at) / width;
  if (count > tags_left) {
    return tags_left > fit ? NbtError::truncated() : NbtError::too_large();
  }
  if (count > fit) {
    return NbtError::truncated();
  }
  tags_left -= count;
  return std::nullopt;
}

// The compound's entries after its id, up to and past its end.
std::expected<const std::uint8_t*, NbtError> skip_entries(unsigned depth, const std::uint8_t* at,
                                                          const std::uint8_t* end, std::size_t& tags_left) {
  for (;;) {
    if (at == end) {
      return std::unexpected(NbtError::truncated());
    }
    const std::uint8_t entry = *at++;
    if (entry == 0) {
      return at;
    }
    if (end - at < 2 || static_cast<std::size_t>(end - at) - 2 < load_u16(at)) {
      return std::unexpected(NbtError::truncated());
    }
    at += 2 + load_u16(at);
    if (entry >= 1 && entry <= 12 && entry != 9 && entry != 10 && depth + 1 <= kMaxDepth) {
      if (!take_tag(tags_left)) return std::unexpected(NbtError::too_large());
      if (!skip_leaf(static_cast<Kind>(entry), at, end)) {
        return std::unexpected(NbtError::truncated());
      }
      continue;
    }
    auto after = skip_counted(entry, depth + 1, at, end, tags_left);
    if (!after) {
      return after;
    }
    at = *after;
  }
}

// In the order `Reader::payload` checks: depth, the tag count, the id, then each field's room.
std::expected<const std::uint8_t*, NbtError> skip_counted(std::uint8_t id, unsigned depth, const std::uint8_t* at,
                                                          const std::uint8_t* end, std::size_t& tags_left) {
  if (depth > kMaxDepth) {
    return std::unexpected(NbtError::too_deep());
  }
  if (!take_tag(tags_left)) return std::unexpected(NbtError::too_large());
  if (id == 0 || id > 12) {
    return std::unexpected(NbtError::bad_tag(id));
  }
  const auto kind = static_cast<Kind>(id);
  if (kind == Kind::Compound) {
    return skip_entries(depth, at, end, tags_left);
  }
  if (kind != Kind::List) {
    if (!skip_leaf(kind, at, end)) {
      return std::unexpected(NbtError::truncated());
    }
    return at;
  }
  if (end - at < 5) {
    return std::unexpected(NbtError::truncated());
  }
  const std::uint8_t element = at[0];
  const std::int32_t count = load_i32(at + 1);
  at += 5;
  if (count <= 0) {
    return at;
  }
  if (const std::size_t width = number_width(element); width != 0) {
    // Their room at once, which fails as reading them one by one would, after the depth of the first.
    if (depth + 1 > kMaxDepth) {
      return std::unexpected(NbtError::too_deep());
    }
    if (auto fails = number_list_fails(static_cast<std::size_t>(count), width, at, end, tags_left)) {
      return std::unexpected(*fails);
    }
    return at + static_cast<std::size_t>(count) * width;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    std::expected<const std::uint8_t*, NbtError> after;
    if (element == kCompoundId && depth + 1 <= kMaxDepth) {
      if (!take_tag(tags_left)) return std::unexpected(NbtError::too_large());
      after = skip_entries(depth + 1, at, end, tags_left);
    } else {
      after = skip_counted(element, depth + 1, at, end, tags_left);
    }
    if (!after) {
      return after;
    }
    at = *after;
  }
  return at;
}

}  // namespace

std::expected<const std::uint8_t*, NbtError> skip_payload(std::uint8_t id, unsigned depth, const std::uint8_t* at,
                                                          const std::uint8_t* end) {
  std::size_t tags_left = kMaxTags;
  return skip_counted(id, depth, at, end, tags_left);
}

// Mirrors `Reader::payload` step for step, so that a document fails here exactly where and how it
// fails there: depth first, then the tag count, then the id, then each field's room. The cursor
// is kept in a local and written back once, so that it can live in a register through the loops.
bool DocumentView::walk(std::uint8_t id, unsigned depth, std::uint32_t name) {
  const std::uint8_t* at = input_.data() + position_;
  const bool ok = walk_at(id, depth, Record{name, 0, 0, Kind::Compound, 0, 0}, at);
  position_ = static_cast<std::size_t>(at - input_.data());
  return ok;
}

bool DocumentView::root_key_wanted(const Record& record) const {
  for (std::size_t k = 0; k < root_keys_.size(); ++k) {
    const bool plain_key = k < 64 ? ((root_keys_plain_ >> k) & 1) != 0 : plain(root_keys_[k]);
    if (name_is(record, root_keys_[k], plain_key)) {
      return true;
    }
  }
  return false;
}

bool DocumentView::walk_at(std::uint8_t id, unsigned depth, Record named, const std::uint8_t*& at) {
  if (depth > kMaxDepth) {
    return fail(NbtError::too_deep());
  }
  if (!take_tag(tags_left_)) return fail(NbtError::too_large());
  if (id == 0 || id > 12) {
    return fail(NbtError::bad_tag(id));
  }
  const std::uint8_t* const begin = input_.data();
  const std::uint8_t* const end = begin + input_.size();
  const std::uint32_t record = record_count_;
  named.kind = static_cast<Kind>(id);
  {
    Record& own = add_record();  // field by field, as for a leaf below
    own.name = named.name;
    own.payload = static_cast<std::uint32_t>(at - begin);
    own.next = record + 1;
    own.kind = named.kind;
    own.plain = named.plain;
    own.name_length = named.name_length;
  }

  if (named.kind == Kind::List) {
    if (end - at < 5) {
      return fail(NbtError::truncated());
    }
    const std::uint8_t element = at[0];
    const std::int32_t count = load_i32(at + 1);
    at += 5;
    if (count <= 0) {
      return true;
    }
    if (const std::size_t width = number_width(element); width != 0) {
      // Numbers need no records: their room is checked at once, which fails as reading them
      // one by one would, after the depth of the first.
      if (depth + 1 > kMaxDepth) {
        return fail(NbtError::too_deep());
      }
      if (auto fails = number_list_fails(static_cast<std::size_t>(count), width, at, end, tags_left_)) {
        return fail(*fails);
      }
      at += static_cast<std::size_t>(count) * width;
      return true;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      if (!walk_at(element, depth + 1, Record{0, 0, 0, Kind::Compound, 0, 0}, at)) {
        return false;
      }
    }
    records_[record].next = record_count_;
    return true;
  }
  if (named.kind != Kind::Compound) {
    if (!skip_leaf(named.kind, at, end)) {
      return fail(NbtError::truncated());
    }
    return true;
  }

  const bool choosing = record == 0 && !root_keys_.empty();
  for (;;) {
    if (at == end) {
      return fail(NbtError::truncated());
    }
    const std::uint8_t entry = *at++;
    if (entry == 0) {
      records_[record].next = record_count_;
      return true;
    }
    if (end - at < 2 || static_cast<std::size_t>(end - at) - 2 < load_u16(at)) {
      return fail(NbtError::truncated());
    }
    const std::uint16_t name_length = load_u16(at);
    Record entry_record{static_cast<std::uint32_t>(at - begin), 0, 0, Kind::Compound, 0, name_length};
    if (is_ascii_within(at + 2, name_length, end)) {
      entry_record.plain = kPlainName;
    }
    at += 2 + name_length;
    if (choosing && !root_key_wanted(entry_record)) {
      auto after = skip_counted(entry, depth + 1, at, end, tags_left_);
      if (!after) {
        return fail(after.error());
      }
      at = *after;
    } else if (entry >= 1 && entry <= 12 && entry != 9 && entry != 10 && depth + 1 <= kMaxDepth) {
      // A leaf, the common entry, without a call of its own. Written field by field in place: a
      // record put together on the stack and copied in one wide load stalls on the narrow stores
      // that built it, once for every entry.
      if (!take_tag(tags_left_)) return fail(NbtError::too_large());
      const std::uint32_t next = record_count_ + 1;
      Record& leaf = add_record();
      leaf.name = entry_record.name;
      leaf.payload = static_cast<std::uint32_t>(at - begin);
      leaf.next = next;
      leaf.kind = static_cast<Kind>(entry);
      leaf.plain = entry_record.plain;
      leaf.name_length = name_length;
      if (!skip_leaf(leaf.kind, at, end)) {
        return fail(NbtError::truncated());
      }
    } else if (!walk_at(entry, depth + 1, entry_record, at)) {
      return false;
    }
  }
}

std::string DocumentView::decoded_text(std::uint32_t at) const { return text_at(input_, at); }

TagView DocumentView::root() const { return record_count_ == 0 ? TagView() : view_of(0); }

TagView TagView::at(std::initializer_list<std::string_view> keys) const {
  TagView current = *this;
  for (std::string_view key : keys) {
    current = current.get(key);
  }
  return current;
}

template <class T>
  requires std::is_arithmetic_v<T>
std::optional<T> TagView::value() const {
  if (document_ == nullptr || kind_ != kind_of<T>()) {
    return std::nullopt;
  }
  return load<T>(document_->input_.data() + payload_);
}

template std::optional<std::int8_t> TagView::value<std::int8_t>() const;
template std::optional<std::int16_t> TagView::value<std::int16_t>() const;
template std::optional<std::int32_t> TagView::value<std::int32_t>() const;
template std::optional<std::int64_t> TagView::value<std::int64_t>() const;
template std::optional<float> TagView::value<float>() const;
template std::optional<double> TagView::value<double>() const;

std::span<const std::uint8_t> TagView::array_bytes() const {
  if (document_ == nullptr) {
    return {};
  }
  const std::size_t width = kind_ == Kind::ByteArray   ? 1
                            : kind_ == Kind::IntArray  ? 4
                            : kind_ == Kind::LongArray ? 8
                                                       : 0;
  if (width == 0) {
    return {};
  }
  return document_->input_.subspan(payload_ + 4, size() * width);
}

TagView::Elements TagView::elements() const {
  const std::size_t count = kind_ == Kind::List ? size() : 0;
  if (count == 0) {
    return {};
  }
  Iterator first;
  first.document_ = document_;
  first.element_ = static_cast<Kind>(document_->input_[payload_]);
  first.width_ = static_cast<std::uint32_t>(number_width(static_cast<std::uint8_t>(first.element_)));
  first.numbers_ = first.width_ != 0;
  first.position_ = first.numbers_ ? payload_ + 5 : record_ + 1;
  Iterator last = first;
  last.index_ = static_cast<std::uint32_t>(count);
  return {first, last};
}

}  // namespace tervane_nbt
