#pragma once
// A bounds-checked forward cursor over borrowed bytes. A read that finds too few bytes returns
// nothing and leaves the position where it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace xaero_core::codec {

class Rd {
 public:
  explicit Rd(std::span<const std::uint8_t> data, std::size_t position = 0) : data_(data), pos_(position) {}

  std::optional<std::int32_t> i32() {
    if (left() < 4) return std::nullopt;
    const std::uint8_t* p = data_.data() + pos_;
    pos_ += 4;
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
  }
  std::optional<std::uint16_t> u16() {
    if (left() < 2) return std::nullopt;
    const std::uint8_t* p = data_.data() + pos_;
    pos_ += 2;
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  }
  std::optional<std::uint8_t> u8() {
    if (left() < 1) return std::nullopt;
    return data_[pos_++];
  }
  std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
    if (left() < n) return std::nullopt;
    auto run = data_.subspan(pos_, n);
    pos_ += n;
    return run;
  }
  // The next byte without moving.
  std::optional<std::uint8_t> peek() const {
    if (left() < 1) return std::nullopt;
    return data_[pos_];
  }

  std::size_t pos() const { return pos_; }
  std::size_t left() const { return data_.size() - pos_; }
  std::span<const std::uint8_t> data() const { return data_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_;
};

}  // namespace xaero_core::codec
