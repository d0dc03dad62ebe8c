/*
 * Makes one picture per id in two passes. `icons` and `item_icons` clamp the size, try `flat` for
 * each id, and collect the positions that still need a 3D drawing; `draw_blocks` then fills those
 * in one batch with a single renderer. A position indexes both the ids and the entries, so the two
 * lists must stay the same length and in the same order. Both passes produce pixels stored blue
 * first.
 */
#include "tervane_schematic_render/icons.hpp"

#include <algorithm>
#include <array>

#include "kelvara/meshing/resource_pack_source.hpp"
#include "kelvara/meshing/schematic_mesh.hpp"
#include "kelvara/rendering/gpu/gpu_renderer.hpp"
#include "kelvara/universal_schematic.hpp"
#include "tervane_block_assets/block_items.hpp"

namespace tervane_schematic_render::icons {

namespace gpu = kelvara::rendering::gpu;

std::uint32_t clamp_size(std::uint32_t size) { return std::clamp(size, 1U, 512U); }

std::optional<Frame> flat(const tervane_block_assets::BakedPack& pack, std::string_view model_name,
                          std::optional<std::string_view> tint_name, std::uint32_t size) {
  const auto model = pack.assets.models.find(std::string(model_name));
  if (model == pack.assets.models.end()) return std::nullopt;
  // Null when the model does not name this layer, and also when the pack yields no image for the
  // texture it names.
  const auto layer_texture = [&](int index) -> const tervane_block_assets::Image* {
    const auto texture = model->second.textures.find("layer" + std::to_string(index));
    if (texture == model->second.textures.end()) return nullptr;
    return pack.assets.texture_image(texture->second);
  };
  // Returning nothing, rather than a blank frame, is what lets the callers fall back to a 3D
  // drawing.
  if (layer_texture(0) == nullptr) return std::nullopt;
  std::optional<tervane_block_assets::Rgb> tint;
  if (tint_name) {
    // A tint name the pack has no sample for leaves the layer untinted.
    if (auto found = pack.assets.tint_samples.find(std::string(*tint_name)); found != pack.assets.tint_samples.end()) {
      tint = found->second;
    }
  }
  // Zero-filled, so pixels that no layer covers stay fully transparent.
  Frame frame{std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0), size, size};
  for (int index = 0; index < 4; ++index) {
    const auto* image = layer_texture(index);
    // The first gap ends the stack: with "layer0" and "layer2" but no "layer1", only "layer0" is
    // drawn.
    if (image == nullptr) break;
    // The top square: the first frame of an animated strip.
    const std::uint32_t side = std::max(std::min(image->width, image->height), 1U);
    for (std::uint32_t y = 0; y < size; ++y) {
      for (std::uint32_t x = 0; x < size; ++x) {
        // Nearest neighbour: for a side of 2 and a size of 4, x = 0..3 reads columns 0, 0, 1, 1.
        // As x is below `size`, the result stays below `side`.
        const std::uint64_t sx = static_cast<std::uint64_t>(x) * side / size;
        const std::uint64_t sy = static_cast<std::uint64_t>(y) * side / size;
        const std::size_t from = static_cast<std::size_t>((sy * image->width + sx) * 4);
        // Skips texels past the end of the data, which also covers an empty image, whose side was
        // raised to 1.
        if (from + 3 >= image->pixels.size()) continue;
        std::array<std::uint8_t, 4> pixel{image->pixels[from], image->pixels[from + 1], image->pixels[from + 2],
                                          image->pixels[from + 3]};
        // A fully transparent texel leaves the layer below in view; any other replaces it
        // outright, alpha included, without blending.
        if (pixel[3] == 0) continue;
        if (index == 0 && tint) {
          // Scales each colour by the tint over 255, so white (255) under a tint of 100 gives 100.
          // Alpha is left alone.
          for (std::size_t c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(pixel[c] * (*tint)[c] / 255);
        }
        const std::size_t to = (static_cast<std::size_t>(y) * size + x) * 4;
        frame.pixels[to] = pixel[2];
        frame.pixels[to + 1] = pixel[1];
        frame.pixels[to + 2] = pixel[0];
        frame.pixels[to + 3] = pixel[3];
      }
    }
  }
  return frame;
}

SceneResult<Entries> draw_blocks(const tervane_block_assets::BakedPack& pack,
                                 const tervane_block_assets::entity::EntityLayers& layers,
                                 const std::vector<std::string>& ids, Entries entries,
                                 const std::vector<std::size_t>& positions, std::uint32_t size) {
  // Returns before any renderer is made, so a list settled by flat pictures needs no GPU.
  if (positions.empty()) return entries;
  const auto source = kelvara::meshing::ResourcePackSource::from_baked(pack, layers);
  const auto options = scene::scene_mesh_options(scene::no_axis);
  std::vector<meshwright::mesh_output::MeshOutput> meshes;
  // `kept[k]` is the entry that `meshes[k]` belongs to; the two must grow together, since skipped
  // ids make k differ from the position.
  std::vector<std::size_t> kept;
  for (const std::size_t position : positions) {
    kelvara::universal_schematic::UniversalSchematic schematic("icon");
    // A rejected id, a failed mesh and a mesh without triangles each leave their entry as it was
    // instead of failing the call.
    if (!schematic.set_block_str(0, 0, 0, ids[position])) continue;
    auto mesh = kelvara::meshing::to_mesh(schematic, source, options);
    if (!mesh) continue;
    if (mesh->opaque.indices.empty() && mesh->cutout.indices.empty() && mesh->transparent.indices.empty()) continue;
    meshes.push_back(std::move(*mesh));
    kept.push_back(position);
  }
  if (meshes.empty()) return entries;
  auto renderer = gpu::GpuRenderer::create(meshes, size, size);
  if (!renderer) return std::unexpected(error::SceneError::from_render(renderer.error()));
  // One fixed box frames every block, so a slab is drawn at a full block's scale.
  renderer->display().bounds_min = {0, 0, 0};
  renderer->display().bounds_max = {1, 1, 1};
  kelvara::rendering::RenderCamera camera;
  // Zero alpha, so the area around the block is transparent, as in the flat pictures.
  camera.view.background = std::array<float, 4>{0, 0, 0, 0};
  camera.view.yaw = 45;
  camera.view.pitch = 30;
  camera.view.zoom = 1;
  camera.fov = 45;
  camera.light = {0.3F, 1.0F, 0.5F};
  camera.light_intensity = 1.0F;
  camera.ambient = 0.4F;
  camera.orthographic = true;
  camera.sphere_fit = false;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    // All blocks were meshed at the same origin in one renderer, so each frame must show mesh k
    // alone or they would overlap.
    renderer->display().only_chunk = k;
    auto pixels = renderer->render_frame(camera);
    // One failed frame fails the whole call, and the pictures already made are dropped with it.
    if (!pixels) return std::unexpected(error::SceneError::from_render(pixels.error()));
    // Brings the rendered pixels to the blue-first order that `flat` writes.
    scene::swap_red_blue(*pixels);
    entries[kept[k]] = Frame{std::move(*pixels), size, size};
  }
  return entries;
}

SceneResult<Entries> icons(const tervane_block_assets::BakedPack& pack,
                           const tervane_block_assets::entity::EntityLayers& layers, const std::vector<std::string>& ids,
                           std::uint32_t size) {
  size = clamp_size(size);
  Entries entries;
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto item = tervane_block_assets::block_items::icon_item(ids[i]);
    entries.push_back(flat(pack, item, tervane_block_assets::block_items::icon_tint(ids[i]), size));
    // Every id without a flat picture is tried in 3D; `draw_blocks` sorts out those it cannot
    // draw.
    if (!entries.back()) missing.push_back(i);
  }
  return draw_blocks(pack, layers, ids, std::move(entries), missing, size);
}

SceneResult<Entries> item_icons(const tervane_block_assets::BakedPack& pack,
                                const tervane_block_assets::entity::EntityLayers& layers,
                                const std::vector<std::string>& ids, std::uint32_t size) {
  size = clamp_size(size);
  Entries entries;
  std::vector<std::string> block_ids;
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string_view id = ids[i];
    const auto colon = id.find(':');
    const std::string_view space = colon == std::string_view::npos ? "minecraft" : id.substr(0, colon);
    const std::string_view name = colon == std::string_view::npos ? id : id.substr(colon + 1);
    // An id without a namespace counts as vanilla, so "stick" looks for the model
    // "minecraft:item/stick". Items are drawn without a tint.
    entries.push_back(flat(pack, std::string(space) + ":item/" + std::string(name), std::nullopt, size));
    const std::string block = std::string(space) + ":" + std::string(name);
    // Only ids that are also blocks in the pack go on to 3D; any other keeps an empty entry.
    if (!entries.back() && pack.assets.blockstates.contains(block)) missing.push_back(i);
    // Added for every id, not just the missing ones, because `missing` holds positions in the full
    // list.
    block_ids.push_back(block);
  }
  return draw_blocks(pack, layers, block_ids, std::move(entries), missing, size);
}

}  // namespace tervane_schematic_render::icons
