// A schematic's thumbnail: the isometric picture the studio shows on each file's card, drawn
// transparent around the build at 320 x 240. Every thumbnail of the process is drawn on one
// thread of its own, "thumbnails", so the scenes and their GL context stay with that thread
// whichever worker asked; `join` ends it at shutdown.
//
//   auto frame = thumbnail::render(bytes, pack, layers);   // waits for the thumbnail thread
//   ...
//   thumbnail::join();                                     // program end; later calls fail
#pragma once

#include <cstdint>
#include <span>

#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_schematic_render/scene.hpp"

namespace tervane_schematic_render::thumbnail {

inline constexpr std::uint32_t width = 320;
inline constexpr std::uint32_t height = 240;

// Yaw 45 degrees, the isometric elevation (the arctangent of 1/sqrt(2)), zoom 1, clear background.
view::View thumbnail_view();

// Loads the schematic and draws it on the thumbnail thread, waiting for the picture.
scene::SceneResult<scene::Frame> render(std::span<const std::uint8_t> bytes, const tervane_block_assets::BakedPack& pack,
                                        const tervane_block_assets::entity::EntityLayers& layers);

// Finishes the picture being drawn, refuses the rest and joins the thread. Idempotent.
void join();

}  // namespace tervane_schematic_render::thumbnail
