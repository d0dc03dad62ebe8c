// A container's contents floating above it: the pack's chest screen (or a plain grid when the
// pack lacks it) with an item icon in each slot, on an upright two-sided quad.
//
//   resolver::ModelResolver models(pack);   // the chunk builder's own
//   if (auto panel = inventory::render_inventory_hologram(pack, models, "stone,,dirt")) ...
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "meshwright/mesher/entity/model.hpp"
#include "meshwright/resolver/resolver.hpp"

namespace meshwright::mesher::entity::inventory {

// The plain grid grows with the items up to this many rows, so a long text stays a small picture.
inline constexpr std::uint32_t max_grid_rows = 64;

struct Hologram {
  model::EntityGeometry geometry;  // two faces without a texture name: the caller names them
  resource_pack::TextureData panel;
};

std::optional<Hologram> render_inventory_hologram(const resource_pack::ResourcePack& pack,
                                                  resolver::ModelResolver& models, std::string_view items);
std::optional<std::string> resolve_item_icon(resolver::ModelResolver& models, std::string_view item);
// Lays the icon, scaled to 16 x 16, over the panel at (x, y); what falls outside is skipped.
void blit_texture(resource_pack::TextureData& panel, std::int64_t x, std::int64_t y,
                  const resource_pack::TextureData& icon);

}  // namespace meshwright::mesher::entity::inventory
