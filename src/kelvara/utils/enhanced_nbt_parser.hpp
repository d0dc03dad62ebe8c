#pragma once
// The block-entity part of a block string: raw tag fields in the game's text form plus four
// shorthands that spare writing item lists by hand.
//
//   items=[diamond*3,stone]   explicit stacks for a container, slots 0, 1, ...
//   signal=7 [item=diamond]   fill a container (or pick a disc for a jukebox) so that a comparator
//                             reads that signal strength
//   record=cat                the disc in a jukebox
//
//   auto data = parse_enhanced_nbt("minecraft:chest", "signal=2,CustomName:'\"Loot\"'");

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/nbt.hpp"

namespace kelvara::utils::enhanced_nbt_parser {

std::expected<nbt::NbtMap, std::string> parse_enhanced_nbt(std::string_view block_name, std::string_view text);
// The raw (non-shorthand) fields as one compound; an empty map when there are none.
std::expected<nbt::NbtMap, std::string> parse_generic_nbt(std::string_view text);
// Top-level fields split at commas outside quotes, brackets and braces; blank fields dropped.
std::expected<std::vector<std::string>, std::string> split_nbt_fields(std::string_view text);
// Byte position of the first `c` outside quotes.
std::optional<std::size_t> unquoted_separator(std::string_view text, char c);
// The trimmed value of the one `key=` field, none when there is no such field.
std::expected<std::optional<std::string>, std::string> assignment_value(std::string_view text, std::string_view key);
std::expected<std::vector<nbt::NbtMap>, std::string> parse_explicit_items(std::string_view value);
std::vector<nbt::NbtMap> create_container_items_nbt(std::uint32_t slots, std::uint8_t signal,
                                                    std::optional<std::string_view> item);
std::optional<std::string_view> get_jukebox_disc(std::uint8_t signal);
std::expected<std::string, std::string> normalize_item_id(std::string_view text);
std::expected<std::int32_t, std::string> legacy_integer(const nbt::NbtValue& value, std::string_view name);
nbt::NbtValue nbt_tag_to_value(const tervane_nbt::Tag& tag);

}  // namespace kelvara::utils::enhanced_nbt_parser
