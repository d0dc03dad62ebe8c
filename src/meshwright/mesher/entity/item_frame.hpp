// Item frames: the pack's own frame block model turned to the wall it hangs on. The item inside
// is drawn by `item_render` with the same hanging pose.
//
//   auto frame = item_frame::frame_geometry(pack, /*glow=*/false, "east");
#pragma once

#include <string_view>

#include "meshwright/mesher/entity/model.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"

namespace meshwright::mesher::entity::item_frame {

// Turns block-local geometry about the block centre to hang on the named side ("south" for an
// unknown name).
model::Mat4 hanging_pose(std::string_view facing);
// Empty when the frame's block model cannot be resolved.
model::EntityGeometry frame_geometry(const resource_pack::ResourcePack& pack, bool glow, std::string_view facing);

}  // namespace meshwright::mesher::entity::item_frame
