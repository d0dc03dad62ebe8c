// Block display names from the installed game, for when the block-asset service offers no names
// table: English from each client archive's own language file, Simplified Chinese through the
// client's asset index. Earlier clients win a key both name.
//
//   auto names = installed_names(clients, layout.assets());   // may be empty; never fails
#pragma once

#include <filesystem>
#include <span>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_core/worlds/schematic_assets/instance.hpp"

namespace tervane_core::worlds::schematic_assets {

tervane_block_assets::BlockNames installed_names(std::span<const InstalledClient> clients,
                                                 const std::filesystem::path& assets);

}  // namespace tervane_core::worlds::schematic_assets
