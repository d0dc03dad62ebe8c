// The baking driver: an ordered stack of asset sources (the first lowest, each later one
// overriding earlier ones name by name), laid over an optional base pack, baked into one pack.
//
//   auto overlay = bake::bake_over(&base, {source::AssetSource::directory(pack_folder)});
//   if (overlay) store(overlay->to_bytes());
//
// Baking is lenient: a file that cannot be baked, or a later source that cannot be read, leaves
// a line "{name}: {problem}" in `meta.skipped` and the bake goes on. The bake fails only when
// the first source cannot be read and there is no base. The base is never copied whole: models
// that the sources need and only the base has are pulled from it and baked again. Runs on the
// caller's thread and keeps nothing between calls.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_block_assets/error.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_block_assets/source.hpp"
#include "tervane_json/value.hpp"

namespace tervane_block_assets::bake {

std::expected<BakedPack, BakeError> bake_layers(const BakedPack* base, std::span<const source::AssetSource> sources);
// The name the overlay cache calls.
std::expected<BakedPack, BakeError> bake_over(const BakedPack* base, std::span<const source::AssetSource> sources);

// Painting variant documents ("asset_id", "width", "height") by id; incomplete ones, and those
// with a side longer than `max_painting_blocks`, are left out.
std::map<std::string, PaintingVariant> painting_variants(const std::map<std::string, tervane_json::Value>& documents);
// The animation of a ".png.mcmeta" file; nothing when it does not parse or has no "animation".
std::optional<Animation> animation(std::span<const std::uint8_t> mcmeta);

}  // namespace tervane_block_assets::bake
