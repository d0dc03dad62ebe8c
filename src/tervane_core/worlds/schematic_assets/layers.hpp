// Baked overlay layers of the local cache: a game's overlay sources baked over a base and kept
// as "1-2-<key>.dat.z" (the pack's bundle bytes at zstd level 19, written once and read at
// every preview), with a sidecar "1-2-<key>.sources" naming each source and its identity at
// baking time so that layers of changed or deleted sources are swept. `LocalCache::bake_over`
// and `forget` (local.hpp) work on these files.
//
//   std::string key = layer_key("<sha256>:1.21.4", ids);   // 40 hex digits
//   // {"stamped":[["/games/a/resourcepacks/x.zip","<40 hex>"]]}
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/schematic_assets/local.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::worlds::schematic_assets {

inline constexpr int layer_level = 19;
inline constexpr std::size_t max_layers = 8;

// The sidecar: a [path, identity hex] pair per source, in the sources' order.
struct Made {
  std::vector<std::vector<std::string>> stamped;
  bool operator==(const Made&) const = default;
};

// Nothing unless the text is a `Made` whose every entry is a pair.
std::optional<Made> read_made(std::string_view text);

// SHA-1 over "over:", the base key, a zero byte, and each identity followed by a zero byte.
std::string layer_key(std::string_view base_key, std::span<const Identity> ids);
// "1-2-<key>.dat.z".
std::string layer_name(std::string_view key);

tervane_json::Record<Made> json_record(tervane_json::Tag<Made>);

}  // namespace tervane_core::worlds::schematic_assets
