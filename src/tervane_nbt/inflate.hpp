#pragma once
// Bounded inflation of gzip and zlib streams, shared by the tag reader and the region reader.
// Input is fed through a 32 KiB window and output stops one byte past `limit`, so a hostile
// stream costs a buffer of at most `limit` + 1 bytes however far it would expand (and, while that
// buffer grows, the one of half its size it replaces).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tervane_nbt {

enum class Wrapper : std::uint8_t { Gzip, Zlib };

struct InflateError {
  enum class Kind : std::uint8_t { Failed, TooLarge };
  Kind kind;
  // The decompressor's own words for `Failed`.
  std::string detail;
};

// Inflates one gzip member or one zlib stream with its checksum checked. More than `limit` bytes of
// output gives `TooLarge`; a stream that is damaged or ends early gives `Failed`.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, InflateError> inflate(std::span<const std::uint8_t> input,
                                                                             Wrapper wrapper, std::size_t limit);

// What `inflate` would give, counted instead of kept: the size of the output, or the same error.
// Costs a 64 KiB buffer, for a caller that wants to name the size of a stream it will not hold.
[[nodiscard]] std::expected<std::size_t, InflateError> inflated_size(std::span<const std::uint8_t> input,
                                                                     Wrapper wrapper, std::size_t limit);

}  // namespace tervane_nbt
