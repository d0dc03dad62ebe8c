// A baked pack's bytes (`BakedPack::to_bytes`: a bundle holding it alone as "pack") at a zstd
// level the caller chooses, for files written once and read many times, such as the local
// overlay layers. `BakedPack::from_bytes` reads them back.
//
//   auto layer = pack_bytes_at(overlay, 19);
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "tervane_block_assets/error.hpp"
#include "tervane_block_assets/pack.hpp"

namespace tervane_block_assets {

std::expected<std::vector<std::uint8_t>, ContainerError> pack_bytes_at(const BakedPack& pack, int level);

}  // namespace tervane_block_assets
