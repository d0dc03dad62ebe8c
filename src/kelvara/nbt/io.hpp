#pragma once
// A reader of the game's binary tag format that keeps a budget while it reads: nesting depth,
// bytes per string, elements per list or array, and payloads per file. Schematic files come from
// outside, so nothing here is sized from a count in the input before the input has shown it can
// hold that many elements, and every failure names the limit it hit.
//
//   ReadBudget budget = ReadBudget::from(limits);
//   Cursor cursor(bytes);
//   auto root = read_nbt_with_limits(cursor, false, budget);  // the root compound, or an IoError

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "kelvara/nbt.hpp"

namespace kelvara::nbt::io {

struct IoError {
  enum class Kind : std::uint8_t { InvalidData, UnexpectedEof, OutOfMemory };
  Kind kind = Kind::InvalidData;
  std::string message;
  // A text that is not modified UTF-8: the keys of the compounds it lies in, outermost first,
  // joined by "/" ("Metadata/Name"); empty for a key of the root or any other failure.
  bool bad_text = false;
  std::string field{};

  // The message, naming the field of a bad text when there is one.
  std::string describe() const;
};

// A position in borrowed bytes; reading past the end fails with "failed to fill whole buffer"
// and leaves the position at the end.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::expected<std::span<const std::uint8_t>, IoError> take(std::size_t n);
  std::size_t remaining() const { return bytes_.size() - position_; }
  std::size_t position() const { return position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

struct ReadBudget {
  std::uint64_t max_depth = 64;
  std::uint64_t max_string_bytes = 1048576;
  std::uint64_t max_collection_len = 536870912;
  std::uint64_t max_nodes = 64000000;
  std::uint64_t nodes_read = 0;

  // A declared length as a count: negative and over-limit lengths fail.
  std::expected<std::uint64_t, IoError> collection_len(std::int32_t n) const;
};

// The root compound (its name is read and dropped). Bytes after its end tag are ignored.
std::expected<NbtValue, IoError> read_nbt_with_limits(Cursor& cursor, bool little_endian, ReadBudget& budget);
// One payload of tag `id` at `depth` below the root.
std::expected<NbtValue, IoError> read_payload(Cursor& cursor, std::uint8_t id, bool little_endian, std::uint64_t depth,
                                              ReadBudget& budget);
// `error` as met under the compound key `key`: a bad text's field gains the key in front.
IoError within_field(IoError error, std::string_view key);
// A 16-bit length and that many bytes of modified UTF-8, returned as UTF-8.
std::expected<std::string, IoError> read_string(Cursor& cursor, bool little_endian, std::uint64_t limit);

}  // namespace kelvara::nbt::io
