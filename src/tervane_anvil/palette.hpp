#pragma once
// The names of a palette (a section's blocks or biomes), kept side by side in one buffer: a
// section with a few dozen names then allocates twice, not once for every name too long for a
// short string, as most of the game's are ("minecraft:deepslate"). Reads like a vector of texts:
//
//   Palette palette{"minecraft:stone", "minecraft:deepslate"};
//   palette.push_back("minecraft:air");
//   std::string_view second = palette[1];
//   for (std::string_view name : palette) ...

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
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

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Only for an index below `size()`.
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  // Room for `names` names of `bytes` bytes in all, so that filling it allocates no more.
  void reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(names);
    text_.reserve(bytes);
  }
  void push_back(std::string_view name) {
    text_.append(name);
    ends_.push_back(text_.size());
  }
  void clear() {
    ends_.clear();
    text_.clear();
  }

  // The same names in the same order.
  friend bool operator==(const Palette& a, const Palette& b) { return a.ends_ == b.ends_ && a.text_ == b.text_; }

 private:
  // Where each name ends in `text_`; the next one starts there.
  std::vector<std::size_t> ends_;
  std::string text_;
};

}  // namespace tervane_anvil
