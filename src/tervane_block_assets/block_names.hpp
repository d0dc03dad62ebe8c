// Display names of blocks, items and entities per language ("en_us", "zh_cn"), from the names
// file of the block-asset service or from the game's own language files.
//
//   auto names = BlockNames::read(file_bytes);                   // zstd, "TERVNAME", format 1
//   names->block("minecraft:oak_stairs[facing=east]", "zh_cn");   // falls back to en_us
//
//   BlockNames local;
//   local.add("en_us", *names_in_lang_file(en_us_json));         // the first text of a key wins
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/error.hpp"

namespace tervane_block_assets {

inline constexpr std::size_t max_names_bytes = 67'108'864;

struct BlockNames {
  // Language code to name key ("block.minecraft.stone") to display text.
  std::map<std::string, std::map<std::string, std::string>> languages;

  static std::expected<BlockNames, ContainerError> read(std::span<const std::uint8_t> bytes);
  // The decompressed form: magic, version and the JSON document.
  static std::expected<BlockNames, ContainerError> from_decompressed(std::span<const std::uint8_t> bytes);

  // The names file: zstd over "TERVNAME", format 1 and the JSON document.
  std::expected<std::vector<std::uint8_t>, ContainerError> to_bytes() const;

  void add(const std::string& language, const std::map<std::string, std::string>& names);
  std::optional<std::string_view> block(std::string_view id, std::string_view language) const;
  std::optional<std::string_view> entity(std::string_view id, std::string_view language) const;
  // The first key kind, in order, that names the id; the language, then "en_us".
  std::optional<std::string_view> first(std::string_view id, std::initializer_list<std::string_view> kinds,
                                        std::string_view language) const;
  bool is_empty() const;
};

// Exactly three dot-separated parts: "block", "item" or "entity", then two non-empty parts.
bool is_name_key(std::string_view key);
// The name keys of one game language file with their texts.
std::expected<std::map<std::string, std::string>, ContainerError> names_in_lang_file(
    std::span<const std::uint8_t> bytes);

}  // namespace tervane_block_assets
