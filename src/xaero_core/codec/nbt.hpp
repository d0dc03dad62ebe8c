#pragma once
// Skimming tag-format records in Xaero files: walks a record without building values, checks that
// it is complete and well formed (at most 512 levels: each nested compound adds 2, each list level
// 1), copies its bytes once and picks out the block name. Failures carry no message: the region
// reader ends the region early on any of them.
//
//   Rd rd(bytes);
//   if (auto state = nbt::read_state_nbt(rd, major)) palettes.push_state(state->bytes, ...);

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "xaero_core/codec/rd.hpp"

namespace xaero_core::codec::nbt {

inline constexpr unsigned kMaxDepth = 512;

struct SkimFailure {};

// One complete tag record (type byte first) and the block name found in it.
struct Record {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> name;
};

// Moves past one payload of type `type`.
[[nodiscard]] std::expected<void, SkimFailure> skim_payload(Rd& rd, std::uint8_t type, unsigned depth);
// Moves past a compound's entries and its end tag; with `capture`, returns the first string
// entry named "Name".
[[nodiscard]] std::expected<std::optional<std::string>, SkimFailure> skim_compound(Rd& rd, bool capture,
                                                                                   unsigned depth);
[[nodiscard]] std::expected<Record, SkimFailure> read_named_nbt(Rd& rd);
// A block-state record; from major version 8 on, the keys "id" and "properties" are rewritten to
// "Name" and "Properties" so every record reads the same way.
[[nodiscard]] std::expected<Record, SkimFailure> read_state_nbt(Rd& rd, std::uint16_t major);

}  // namespace xaero_core::codec::nbt
