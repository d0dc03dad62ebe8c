#pragma once
// A lean way to read a document for callers that look at a few fields of a large one (a chunk's
// block states among its entities and light). `DocumentView::index` checks the whole document
// exactly as `parse` does, with the same limits and the same first error, but builds no tree: it
// notes where each tag lies in the borrowed bytes, and a `TagView` reads names, numbers, texts and
// arrays from there when asked. The bytes and the `DocumentView` must outlive every `TagView`.
//
//   DocumentView document;
//   if (auto indexed = document.index(bytes); !indexed) return indexed.error();
//   if (auto version = document.root().get("DataVersion").value<std::int32_t>()) ...
//
// A `DocumentView` keeps its storage between documents, so one reused for many documents
// allocates only while they grow. Inputs of 4 GiB or more give `TooLarge`.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tervane_nbt/error.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_nbt {

class DocumentView;

class TagView {
 public:
  // An absent tag: every question about it answers nothing.
  TagView() = default;

  explicit operator bool() const { return document_ != nullptr; }
  // Only for a present tag.
  Kind kind() const { return kind_; }

  // The entry under `key` when this is a compound holding it (the later one when a name is met
  // twice, as `parse` keeps it), else absent. Keys compare byte for byte as UTF-8.
  TagView get(std::string_view key) const;
  // Follows `keys` through nested compounds; an empty path yields this tag.
  TagView at(std::initializer_list<std::string_view> keys) const;
  // `get` of each key, found in one pass over the entries: out[i] answers keys[i].
  void get_each(std::span<const std::string_view> keys, std::span<TagView> out) const;

  // The value of a Byte, Short, Int, Long, Float or Double of exactly the kind `T`, else nothing.
  template <class T>
    requires std::is_arithmetic_v<T>
  std::optional<T> value() const;
  // A String's text as UTF-8, decoded as `Reader::string` does; nothing for any other kind.
  std::optional<std::string> string() const;
  // The same text without a copy where it is stored as plain ASCII (the common case), else decoded
  // into `scratch`; the view lasts as long as the document and `scratch` are left alone.
  std::optional<std::string_view> text(std::string& scratch) const;

  // The number of elements of a List, ByteArray, IntArray or LongArray; 0 for any other kind.
  std::size_t size() const;
  // The elements of a ByteArray, IntArray or LongArray as stored: big-endian, `size()` of them.
  std::span<const std::uint8_t> array_bytes() const;

  class Iterator;
  struct Elements;
  // The elements of a List in order; nothing to walk for any other kind.
  Elements elements() const;

 private:
  friend class DocumentView;
  TagView(const DocumentView* document, std::uint32_t record, std::uint32_t payload, Kind kind)
      : document_(document), record_(record), payload_(payload), kind_(kind) {}

  const DocumentView* document_ = nullptr;
  // The tag's entry in the document's index; kNoRecord for an element of a list of numbers,
  // which is found by its position alone.
  std::uint32_t record_ = 0;
  // Where the payload starts in the input.
  std::uint32_t payload_ = 0;
  Kind kind_ = Kind::Compound;
};

class DocumentView {
 public:
  DocumentView() = default;
  DocumentView(const DocumentView&) = delete;
  DocumentView& operator=(const DocumentView&) = delete;

  // Checks and indexes one uncompressed document, replacing the previous one. On failure the
  // view holds no document and `root` is absent.
  std::expected<void, NbtError> index(std::span<const std::uint8_t> input);
  // The same checks, but only the root's entries named in `root_keys` (and all they hold) are
  // indexed: the root answers nothing for the others. A reader after a few fields of a large
  // document skips building the index of everything else.
  std::expected<void, NbtError> index(std::span<const std::uint8_t> input,
                                      std::span<const std::string_view> root_keys);
  // The root compound.
  TagView root() const;

 private:
  friend class TagView;
  friend class TagView::Iterator;
  // Set when every byte is below 0x80: such bytes decode to themselves, one for one.
  static constexpr std::uint8_t kPlainName = 1;
  struct Record {
    std::uint32_t name;     // where the entry's name (length first) starts; 0 for list elements
    std::uint32_t payload;  // where the payload starts
    std::uint32_t next;     // the record after this tag's whole subtree
    Kind kind;
    std::uint8_t plain = 0;
    std::uint16_t name_length = 0;
  };

  bool walk(std::uint8_t id, unsigned depth, std::uint32_t name);
  // One tag of id `id` at `at`, recorded from `named` (its name, if any).
  bool walk_at(std::uint8_t id, unsigned depth, Record named, const std::uint8_t*& at);
  // Whether the root entry named by `record` is one to index.
  bool root_key_wanted(const Record& record) const;
  bool fail(NbtError error);
  Record& add_record() {
    if (record_count_ == records_.size()) [[unlikely]] {
      grow_records();
    }
    return records_[record_count_++];
  }
  void grow_records();
  TagView view_of(std::uint32_t record) const {
    return TagView(this, record, records_[record].payload, records_[record].kind);
  }
  bool name_is(const Record& record, std::string_view key, bool plain_key) const;
  // The text (length first) at `at`, decoded as `Reader::string` decodes it.
  std::string decoded_text(std::uint32_t at) const;
  // Whether every byte is below 0x80, eight bytes at a time (texts are read as often as keys).
  static bool plain(std::string_view text) {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      high |= word;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080) == 0;
  }

  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
  // Storage for the records: the first `record_count_` are this document's. Grown by hand, so
  // that adding one, done for every tag, stays a few inlined stores.
  std::vector<Record> records_;
  std::uint32_t record_count_ = 0;
  // Of `kMaxTags`, for the document being indexed.
  std::size_t tags_left_ = 0;
  std::optional<NbtError> error_;
  // Empty: index every root entry.
  std::span<const std::string_view> root_keys_;
  // `plain` of each root key, bit k for key k (up to 64 keys; the rest are looked at when met).
  std::uint64_t root_keys_plain_ = 0;
};

// Checks the payload of kind `id` that starts at `at`, `depth` levels below the root, as `parse`
// reads it (the same limits and the same first error; `kMaxTags` counted from this payload on)
// without building anything, and gives where it ends. For readers that decode the parts of a
// document they know and pass over the rest.
std::expected<const std::uint8_t*, NbtError> skip_payload(std::uint8_t id, unsigned depth, const std::uint8_t* at,
                                                          const std::uint8_t* end);

inline constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;

class TagView::Iterator {
 public:
  TagView operator*() const {
    return numbers_ ? TagView(document_, kNoRecord, position_, element_) : document_->view_of(position_);
  }
  Iterator& operator++() {
    position_ = numbers_ ? position_ + width_ : document_->records_[position_].next;
    ++index_;
    return *this;
  }
  bool operator==(const Iterator& other) const { return index_ == other.index_; }

 private:
  friend class TagView;
  const DocumentView* document_ = nullptr;
  Kind element_ = Kind::Byte;
  bool numbers_ = false;        // elements without records: fixed-size numbers side by side
  std::uint32_t width_ = 0;     // of one number
  std::uint32_t position_ = 0;  // record index, or byte position for numbers
  std::uint32_t index_ = 0;     // element number
};

struct TagView::Elements {
  Iterator first;
  Iterator last;
  Iterator begin() const { return first; }
  Iterator end() const { return last; }
};

// Lookups and texts run for every entry a decoder asks for, so they are inlined into it.

// Looked up for every entry of every compound asked, so kept small enough to inline: plain names
// are compared byte by byte in place (they are short), the rest decoded.
inline bool DocumentView::name_is(const Record& record, std::string_view key, bool plain_key) const {
  if ((record.plain & kPlainName) != 0) {
    if (!plain_key || record.name_length != key.size()) {
      return false;
    }
    const std::uint8_t* name = input_.data() + record.name + 2;
    for (std::size_t i = 0; i < key.size(); ++i) {
      if (name[i] != static_cast<std::uint8_t>(key[i])) {
        return false;
      }
    }
    return true;
  }
  return decoded_text(record.name) == key;
}

[[gnu::always_inline]] inline TagView TagView::get(std::string_view key) const {
  if (document_ == nullptr || kind_ != Kind::Compound) {
    return {};
  }
  const auto* records = document_->records_.data();
  const bool ascii_key = DocumentView::plain(key);
  std::uint32_t found = kNoRecord;
  for (std::uint32_t r = record_ + 1, end = records[record_].next; r < end; r = records[r].next) {
    if (document_->name_is(records[r], key, ascii_key)) {
      found = r;  // a later entry of the same name wins
    }
  }
  return found == kNoRecord ? TagView() : document_->view_of(found);
}

[[gnu::always_inline]] inline void TagView::get_each(std::span<const std::string_view> keys,
                                                     std::span<TagView> out) const {
  std::fill(out.begin(), out.end(), TagView());
  if (document_ == nullptr || kind_ != Kind::Compound) {
    return;
  }
  const auto* records = document_->records_.data();
  bool ascii_keys[8];
  const std::size_t n = std::min({keys.size(), out.size(), std::size(ascii_keys)});
  for (std::size_t k = 0; k < n; ++k) {
    ascii_keys[k] = DocumentView::plain(keys[k]);
  }
  for (std::uint32_t r = record_ + 1, end = records[record_].next; r < end; r = records[r].next) {
    for (std::size_t k = 0; k < n; ++k) {
      if (document_->name_is(records[r], keys[k], ascii_keys[k])) {
        out[k] = document_->view_of(r);  // a later entry of the same name wins
      }
    }
  }
  for (std::size_t k = n; k < std::min(keys.size(), out.size()); ++k) {
    out[k] = get(keys[k]);
  }
}

// Texts are looked at when read, not while indexing: most of a document's texts are never read.
inline std::optional<std::string> TagView::string() const {
  if (document_ == nullptr || kind_ != Kind::String) {
    return std::nullopt;
  }
  const std::uint8_t* at = document_->input_.data() + payload_;
  const std::string_view stored(reinterpret_cast<const char*>(at + 2), static_cast<std::size_t>((at[0] << 8) | at[1]));
  if (DocumentView::plain(stored)) {
    return std::string(stored);
  }
  return document_->decoded_text(payload_);
}

inline std::optional<std::string_view> TagView::text(std::string& scratch) const {
  if (document_ == nullptr || kind_ != Kind::String) {
    return std::nullopt;
  }
  const std::uint8_t* at = document_->input_.data() + payload_;
  const std::string_view stored(reinterpret_cast<const char*>(at + 2), static_cast<std::size_t>((at[0] << 8) | at[1]));
  if (DocumentView::plain(stored)) {
    return stored;
  }
  scratch = document_->decoded_text(payload_);
  return std::string_view(scratch);
}

inline std::size_t TagView::size() const {
  if (document_ == nullptr) {
    return 0;
  }
  // A List's count follows its element id; an array's comes first.
  const std::uint8_t* at = document_->input_.data() + payload_;
  switch (kind_) {
    case Kind::List: ++at; break;
    case Kind::ByteArray:
    case Kind::IntArray:
    case Kind::LongArray: break;
    default: return 0;
  }
  const auto count = static_cast<std::int32_t>((std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
                                                (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]});
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

}  // namespace tervane_nbt
