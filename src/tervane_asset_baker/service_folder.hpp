// Bakes a block-asset service folder from installed client jars: `blocks.json`, the whole
// bundle `bundle.tbk` (one pack per version, named by its id), a slice `<id>.tbk` per version
// whose id is a plain file name, and `names.tbn` (English from the jars, Chinese from the game's
// asset index when given). Any static server serves the folder as "/block-assets/1/".
//
//   auto baked = bake_service_folder({.jars = {client_jar}, .assets = meta / "assets",
//                                     .asset_index = "19"}, www / "block-assets" / "1");
//
// A jar holds no entity geometry, so the index names no `entities` file; the studio then draws
// entities with the mesher's fallback shapes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tervane_asset_baker {

struct BakeInputs {
  std::vector<std::filesystem::path> jars;
  // The game's assets folder (with `indexes/` and `objects/`) and the asset index id whose
  // "minecraft/lang/zh_cn.json" gives the Chinese names.
  std::optional<std::filesystem::path> assets{};
  std::optional<std::string> asset_index{};
};

struct BakedVersion {
  std::string id;
  std::uint32_t data_version = 0;
};

// The versions baked, in jar order; the error says which input failed and why.
std::expected<std::vector<BakedVersion>, std::string> bake_service_folder(const BakeInputs& inputs,
                                                                          const std::filesystem::path& folder);

}  // namespace tervane_asset_baker
