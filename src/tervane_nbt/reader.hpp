#pragma once
// Reading tag documents. `parse_maybe_gzip` is the entry point for files on disk (gzip, zlib or
// plain, chosen from the first two bytes); `parse` reads an uncompressed document. Limits: 64 MiB
// of inflated output, 128 levels of nesting below the root and `kMaxTags` tags. No allocation is
// sized from a count read from the input.
//
//   auto level = tervane_nbt::parse_maybe_gzip(bytes);
//   if (!level) show(level.error().message());

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "tervane_nbt/error.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_nbt {

inline constexpr unsigned kMaxDepth = 128;
inline constexpr std::size_t kMaxInflated = 64u * 1024 * 1024;
// Tags in one document, the root included; the next one gives `TooLarge`. A tag costs dozens of
// bytes in a tree but can take a single byte of input, so 64 MiB of empty compounds in a list
// would need gigabytes. A document of at most this many bytes never reaches it.
inline constexpr std::size_t kMaxTags = 16u * 1024 * 1024;

// A forward-only cursor over borrowed bytes; the position never passes the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> input) : input_(input) {}

  // A string in the format's modified UTF-8, returned as UTF-8. Bad sequences become U+FFFD.
  [[nodiscard]] std::expected<std::string, NbtError> string();
  // One payload of kind `id`, read `depth` levels below the root; counts against `kMaxTags`.
  [[nodiscard]] std::expected<Tag, NbtError> payload(std::uint8_t id, unsigned depth);

  std::size_t position() const { return position_; }

 private:
  std::size_t remaining() const { return input_.size() - position_; }
  template <class T>
  [[nodiscard]] std::expected<T, NbtError> number();

  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
  std::size_t tags_ = 0;
};

[[nodiscard]] std::expected<Tag, NbtError> parse(std::span<const std::uint8_t> input);
[[nodiscard]] std::expected<Tag, NbtError> parse_zlib(std::span<const std::uint8_t> input);
[[nodiscard]] std::expected<Tag, NbtError> parse_maybe_gzip(std::span<const std::uint8_t> input);

}  // namespace tervane_nbt
