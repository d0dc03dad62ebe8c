#pragma once
// Bounded inflation of gzip and zlib streams, shared by the tag reader and the region reader.
// Input is fed through a 32 KiB window and output stops one byte past `limit`, so a hostile
// stream costs at most `limit` + 1 bytes of memory however far it would expand.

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

}  // namespace tervane_nbt
