#pragma once
// The names of a palette (a section's blocks or biomes), kept side by side in one buffer with
// where each ends: a palette allocates once, not once for every name too long for a short string,
// as most of the game's are ("minecraft:deepslate"), and a palette of one short name, as the air
// above the ground and most biomes have, not at all. Reads like a vector of texts:
//
//   Palette palette{"minecraft:stone", "minecraft:deepslate"};
//   palette.push_back("minecraft:air");
//   std::string_view second = palette[1];
//   for (std::string_view name : palette) ...

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tervane_anvil {

class Palette {
 public:
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using reference = std::string_view;
    using pointer = void;

    Iterator() = default;
    std::string_view operator*() const { return (*palette_)[index_]; }
    std::string_view operator[](difference_type n) const { return (*palette_)[index_ + static_cast<std::size_t>(n)]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    Iterator& operator--() {
      --index_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      --index_;
      return before;
    }
    Iterator& operator+=(difference_type n) {
      index_ += static_cast<std::size_t>(n);
      return *this;
    }
    Iterator& operator-=(difference_type n) {
      index_ -= static_cast<std::size_t>(n);
      return *this;
    }
    friend Iterator operator+(Iterator at, difference_type n) { return at += n; }
    friend Iterator operator+(difference_type n, Iterator at) { return at += n; }
    friend Iterator operator-(Iterator at, difference_type n) { return at -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
    friend std::strong_ordering operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

   private:
    friend class Palette;
    Iterator(const Palette* palette, std::size_t index) : palette_(palette), index_(index) {}
    const Palette* palette_ = nullptr;
    std::size_t index_ = 0;
  };
  using value_type = std::string_view;
  using iterator = Iterator;
  using const_iterator = Iterator;
  using size_type = std::size_t;

  Palette() = default;
  Palette(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) push_back(name);
  }
  Palette(const Palette&) = default;
  Palette& operator=(const Palette&) = default;
  // A palette moved from is empty.
  Palette(Palette&& other) noexcept
      : store_(std::move(other.store_)),
        local_(other.local_),
        slots_(std::exchange(other.slots_, 0)),
        count_(std::exchange(other.count_, 0)) {
    other.store_.clear();
  }
  Palette& operator=(Palette&& other) noexcept {
    if (this == &other) {
      return *this;
    }
    store_ = std::move(other.store_);
    other.store_.clear();
    local_ = other.local_;
    slots_ = std::exchange(other.slots_, 0);
    count_ = std::exchange(other.count_, 0);
    return *this;
  }
  ~Palette() = default;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Only for an index below `size()`.
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t* ends = words();
    const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(reinterpret_cast<const char*>(ends + slots_) + begin, ends[i] - begin);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  // Room for `names` names of `bytes` bytes in all, so that filling it allocates no more.
  void reserve(std::size_t names, std::size_t bytes) {
    if (names > slots_ || bytes > text_room()) {
      grow(std::max<std::size_t>(names, slots_), std::max<std::size_t>(bytes, count_ == 0 ? 0 : words()[count_ - 1]));
    }
  }
  // Inlined into the decoder's loop over a palette's entries.
  [[gnu::always_inline]] void push_back(std::string_view name) {
    std::uint32_t* ends = words();
    const std::size_t used = count_ == 0 ? 0 : ends[count_ - 1];
    if (count_ == slots_ || name.size() > text_room() - used) {
      grow(std::max<std::size_t>(4, 2 * std::size_t{slots_}), std::max(2 * text_room(), used + name.size()));
      ends = words();
    }
    copy(reinterpret_cast<char*>(ends + slots_) + used, name);
    ends[count_++] = static_cast<std::uint32_t>(used + name.size());
  }
  // The same for a name of which `readable` bytes from its start may be read: with 32 of them, a
  // name of up to 32 is copied in one move where the room allows, without a branch on its length.
  [[gnu::always_inline]] void push_back(std::string_view name, std::size_t readable) {
    std::uint32_t* ends = words();
    const std::size_t used = count_ == 0 ? 0 : ends[count_ - 1];
    if (readable >= 32 && name.size() <= 32 && count_ < slots_ && text_room() - used >= 32) [[likely]] {
      char bytes[32];
      std::memcpy(bytes, name.data(), 32);
      std::memcpy(reinterpret_cast<char*>(ends + slots_) + used, bytes, 32);
      ends[count_++] = static_cast<std::uint32_t>(used + name.size());
      return;
    }
    push_back(name);
  }
  void clear() { count_ = 0; }

  // The same names in the same order.
  friend bool operator==(const Palette& a, const Palette& b) { return std::ranges::equal(a, b); }

 private:
  // A name's bytes, those of up to 32 in a few moves that may overlap instead of a call: palettes
  // are filled for every section decoded, and the game's names are short.
  static void copy(char* to, std::string_view name) {
    const char* from = name.data();
    const std::size_t n = name.size();
    auto move = [&]<std::size_t W>(std::size_t at) {
      char bytes[W];
      std::memcpy(bytes, from + at, W);
      std::memcpy(to + at, bytes, W);
    };
    if (n >= 16 && n <= 32) {
      move.template operator()<16>(0);
      move.template operator()<16>(n - 16);
    } else if (n >= 8 && n < 16) {
      move.template operator()<8>(0);
      move.template operator()<8>(n - 8);
    } else if (n >= 4 && n < 8) {
      move.template operator()<4>(0);
      move.template operator()<4>(n - 4);
    } else if (n > 32 || n > 0) {
      std::memcpy(to, from, n);
    }
  }
  // The words in use: `local_` until a palette outgrows it, then `store_`.
  std::uint32_t* words() { return store_.empty() ? local_.data() : store_.data(); }
  const std::uint32_t* words() const { return store_.empty() ? local_.data() : store_.data(); }
  std::size_t capacity() const { return store_.empty() ? local_.size() : store_.size(); }
  char* text() { return reinterpret_cast<char*>(words() + slots_); }
  const char* text() const { return reinterpret_cast<const char*>(words() + slots_); }
  std::size_t text_room() const { return (capacity() - slots_) * sizeof(std::uint32_t); }
  // Makes room for `names` slots (never fewer than now) and `bytes` bytes of text (never less than
  // in use), keeping what is there.
  void grow(std::size_t names, std::size_t bytes) {
    const std::size_t needed = names + (bytes + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
    const std::size_t used = count_ == 0 ? 0 : words()[count_ - 1];
    if (store_.empty() && needed <= local_.size()) {
      if (used != 0) {
        std::memmove(reinterpret_cast<char*>(local_.data() + names), text(), used);
      }
      slots_ = static_cast<std::uint32_t>(names);
      return;
    }
    std::vector<std::uint32_t> grown(needed);
    std::copy_n(words(), count_, grown.begin());
    if (used != 0) {
      std::memcpy(reinterpret_cast<char*>(grown.data() + names), text(), used);
    }
    store_ = std::move(grown);
    slots_ = static_cast<std::uint32_t>(names);
  }

  // The first `slots_` words are where each name ends in the text that follows them (the next
  // name starts there); `count_` of them are in use.
  std::vector<std::uint32_t> store_;
  std::array<std::uint32_t, 8> local_{};
  std::uint32_t slots_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace tervane_anvil
