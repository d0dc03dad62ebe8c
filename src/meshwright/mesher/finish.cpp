// The finish of a meshing run: atlas, layer split and animated textures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "meshwright/mesher/element.hpp"

namespace meshwright::mesher::element {
namespace {

using atlas::builder::AtlasRegion;
using atlas::builder::TextureAtlas;

// Atlas coordinates are fractions of its size: 0.25 of 256 is pixel 64. Rounding matters because a
// float fraction can fall just below the whole pixel, and cutting it off would land one pixel
// short.
std::uint32_t round_to_pixel(float coordinate, std::uint32_t size) {
  return static_cast<std::uint32_t>(std::lround(static_cast<double>(coordinate) * size));
}

}  // namespace

// Looks for an alpha strictly between 0 and 255. Pixels that are fully clear or fully solid can be
// drawn as cutout and need no blending. Without a texture the answer is false.
bool partially_transparent(const resource_pack::TextureData* texture) {
  if (!texture) return false;
  for (std::size_t i = 3; i < texture->pixels.size(); i += 4)
    if (texture->pixels[i] != 0 && texture->pixels[i] != 255) return true;
  return false;
}

// Moves a quad's six indices to where its four vertices now start, keeping their order and so the
// winding. With vertex_start 40 and base 8, the indices 40 41 42 42 43 40 become 8 9 10 10 11 8.
// Whatever is not one of the first three vertices is taken as the fourth. The caller makes sure
// that six indices are there.
void append_rebased_quad(const geometry::Mesh& mesh, std::size_t index_start, std::uint32_t vertex_start,
                         std::uint32_t base, std::vector<std::uint32_t>& out) {
  for (std::size_t i = 0; i < 6; ++i) {
    std::uint32_t index = mesh.indices[index_start + i];
    out.push_back(base + (index >= vertex_start && index < vertex_start + 3 ? index - vertex_start : 3));
  }
}

// Describes an animated texture together with the place in the atlas where its first frame was
// put, so that later frames can be written over it.
AnimatedTextureExport export_animated(const resource_pack::TextureData& texture, std::vector<std::uint8_t> png,
                                      const AtlasRegion& region, const TextureAtlas& atlas) {
  AnimatedTextureExport out{.png = std::move(png), .frame_count = texture.frame_count};
  std::uint32_t frame_width = texture.width;
  std::optional<std::uint32_t> frame_height;
  if (const auto& a = texture.animation) {
    if (a->frames) {
      // Stays unset when the animation lists no frames, which is different from an empty list.
      out.frames.emplace();
      for (const auto& frame : *a->frames) out.frames->push_back(frame.index);
    }
    out.frametime = a->frametime;
    out.interpolate = a->interpolate;
    frame_width = a->width.value_or(texture.width);
    frame_height = a->height;
  }
  out.frame_width = frame_width;
  // Without a height of its own a frame is square: a 16x64 strip with no sizes given has frames of
  // 16x16.
  out.frame_height = frame_height.value_or(frame_width);
  out.atlas_x = round_to_pixel(region.u_min, atlas.width);
  out.atlas_y = round_to_pixel(region.v_min, atlas.height);
  return out;
}

// Copies each face's four vertices into one of three layers and turns its texture coordinates into
// atlas coordinates. Vertices are not shared between faces, so each quad adds four vertices and
// six indices to its layer.
void split_faces_into(const geometry::Mesh& mesh, const std::vector<FaceTextureMapping>& faces,
                      const TextureAtlas& atlas, const resource_pack::ResourcePack& pack,
                      mesh_output::MeshLayer& opaque, mesh_output::MeshLayer& cutout,
                      mesh_output::MeshLayer& transparent) {
  std::optional<AtlasRegion> missing;
  if (auto found = atlas.regions.find(atlas::builder::kMissing); found != atlas.regions.end()) missing = found->second;
  std::set<std::string> warned;
  const std::string* previous = nullptr;
  std::optional<AtlasRegion> region;
  bool partial = false;
  for (const auto& face : faces) {
    // Faces whose vertices or indices run past the mesh are dropped. The sum is taken in size_t so
    // that a large 32-bit start cannot wrap around and pass.
    if (std::size_t{face.vertex_start} + 4 > mesh.vertices.size() || face.index_start + 6 > mesh.indices.size())
      continue;
    // Neighbouring faces often share a texture, so the region and the scan over its pixels are
    // kept until the name changes. The pointer into `faces` stays good because the list does not
    // change here.
    if (!previous || *previous != face.texture) {
      previous = &face.texture;
      if (auto found = atlas.regions.find(face.texture); found != atlas.regions.end()) {
        region = found->second;
      } else {
        if (warned.insert(face.texture).second)
          std::fprintf(stderr,
                       "Warning: no atlas region for texture '%s' \u2014 falling back to missing-texture tile\n",
                       face.texture.c_str());
        region = missing;
      }
      partial = partially_transparent(pack.get_texture(face.texture));
    }
    bool low_alpha = false;
    // One corner below 0.99 is enough, as the alpha is interpolated across the whole face.
    for (std::uint32_t k = 0; k < 4; ++k) low_alpha |= mesh.vertices[face.vertex_start + k].color[3] < 0.99f;
    // A face not marked as blended is opaque whatever its alpha. Among the others, tinted
    // glass-like faces need blending, while those with just clear and solid pixels go to cutout.
    mesh_output::MeshLayer& layer = !face.blended ? opaque : (low_alpha || partial) ? transparent : cutout;
    // Taken before the four vertices are added; read afterwards, it would point the indices four
    // too far.
    auto base = static_cast<std::uint32_t>(layer.positions.size());
    for (std::uint32_t k = 0; k < 4; ++k) {
      const auto& v = mesh.vertices[face.vertex_start + k];
      auto uv = v.uv;
      if (region) {
        // Maps 0..1 onto the region: with a region from 0.25 to 0.5, u = 0.5 becomes 0.375. With
        // neither a region nor a missing tile the coordinates stay as they are.
        uv = {region->u_min + uv[0] * (region->u_max - region->u_min),
              region->v_min + uv[1] * (region->v_max - region->v_min)};
      }
      layer.positions.push_back(v.position);
      layer.normals.push_back(v.normal);
      layer.uvs.push_back(uv);
      layer.colors.push_back(v.color);
    }
    append_rebased_quad(mesh, face.index_start, face.vertex_start, base, layer.indices);
  }
}

// Composed textures (one per sign text or player head, say) may be left out of a full atlas, so
// that many of them cannot fail the whole mesh. Those without a stand-in are kept first, as
// they would vanish, then the smaller before the larger; the stand-ins join only then.
Result<TextureAtlas> MeshBuilder::finish_atlas(atlas::builder::AtlasBuilder builder) const {
  builder.optional.reserve(builder.optional.size() + dynamic_textures.size());
  for (const auto& [name, texture] : builder.textures)
    if (dynamic_textures.contains(name)) builder.optional.push_back(name);
  if (builder.optional.empty() || builder.fits()) return std::move(builder).build();
  auto rank = [&](const std::string& name) {
    const auto& texture = builder.textures.at(name);
    return std::pair{stand_ins.contains(name), std::uint64_t{texture.width} * texture.height};
  };
  std::ranges::stable_sort(builder.optional, [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  for (const auto& name : builder.optional)
    if (auto in = stand_ins.find(name); in != stand_ins.end() && !builder.textures.contains(in->second))
      if (const auto* texture = pack_->get_texture(in->second))
        builder.textures.emplace(in->second, texture->first_frame());
  // Copied because the build below consumes the builder, and the names are needed afterwards to
  // count what was left out.
  const std::vector<std::string> optional = builder.optional;
  const std::uint32_t size = builder.max_size;
  auto atlas = std::move(builder).build();
  if (!atlas) return atlas;
  if (auto left_out = std::ranges::count_if(optional, [&](const auto& name) { return !atlas->regions.contains(name); }))
    std::fprintf(stderr,
                 "Warning: %zu composed textures do not fit the %ux%u atlas; drawing them plain or leaving them out\n",
                 static_cast<std::size_t>(left_out), size, size);
  return atlas;
}

MeshBuilder::LeftOut MeshBuilder::left_out_of(const TextureAtlas& atlas) const {
  LeftOut left_out;
  for (const auto& [name, texture] : dynamic_textures) {
    if (atlas.regions.contains(name)) continue;
    auto in = stand_ins.find(name);
    left_out.emplace(name, in != stand_ins.end() && atlas.regions.contains(in->second) ? &in->second : nullptr);
  }
  return left_out;
}

void MeshBuilder::draw_left_out_plain(std::vector<FaceTextureMapping>& faces, const LeftOut& left_out) {
  if (left_out.empty()) return;
  // Faces with nothing to show in their place go first. That leaves the loop below no null pointer
  // to follow.
  std::erase_if(faces, [&](const FaceTextureMapping& face) {
    auto found = left_out.find(face.texture);
    return found != left_out.end() && !found->second;
  });
  for (auto& face : faces)
    if (auto found = left_out.find(face.texture); found != left_out.end()) face.texture = *found->second;
}

// Uses the atlas handed in when it already covers the run, and otherwise packs a new one from its
// textures plus those that are new. A used name with no texture anywhere is passed over here and
// later gets the missing tile.
Result<TextureAtlas> MeshBuilder::build_atlas(std::optional<TextureAtlas> ready) const {
  // Composed textures are looked up first, so they win over a pack texture of the same name.
  auto texture_of = [&](const std::string& name) -> const resource_pack::TextureData* {
    if (auto made = dynamic_textures.find(name); made != dynamic_textures.end()) return &made->second;
    return pack_->get_texture(name);
  };
  const MesherConfig& config = mesher_->config;
  atlas::builder::AtlasBuilder builder{.max_size = config.atlas_max_size, .padding = config.atlas_padding};
  if (!ready) {
    for (const auto& name : used_textures)
      if (const auto* texture = texture_of(name)) builder.textures.insert_or_assign(name, texture->first_frame());
    // Set after the loop, so that no used texture can take the place of the missing tile.
    builder.textures.insert_or_assign(atlas::builder::kMissing, atlas::builder::missing_texture());
    return finish_atlas(std::move(builder));
  }
  std::map<std::string, resource_pack::TextureData> fresh;
  for (const auto& name : used_textures)
    if (!ready->regions.contains(name))
      if (const auto* texture = texture_of(name)) fresh.insert_or_assign(name, texture->first_frame());
  // Nothing new to pack: the atlas is returned untouched and its regions keep their places. After
  // a rebuild they may move, so coordinates must be worked out from the atlas returned.
  if (fresh.empty()) return std::move(*ready);
  // The composed textures and the missing tile are not in the pack: a rebuild that looked only
  // there would draw every sign and head plain.
  for (const auto& [name, region] : ready->regions)
    if (const auto* texture = texture_of(name)) builder.textures.insert_or_assign(name, texture->first_frame());
  for (auto& [name, texture] : fresh) builder.textures.insert_or_assign(name, std::move(texture));
  builder.textures.insert_or_assign(atlas::builder::kMissing, atlas::builder::missing_texture());
  return finish_atlas(std::move(builder));
}

std::vector<AnimatedTextureExport> MeshBuilder::collect_dynamic_animated(const TextureAtlas& atlas) const {
  std::vector<const std::string*> names;
  for (const auto& [name, texture] : dynamic_textures) names.push_back(&name);
  // Sorted by name so that the output order does not depend on that of the map.
  std::ranges::sort(names, [](const auto* a, const auto* b) { return *a < *b; });
  std::vector<AnimatedTextureExport> out;
  for (const auto* name : names) {
    const auto& texture = dynamic_textures.at(*name);
    auto region = atlas.regions.find(*name);
    // A composed texture that was left out of the atlas has no place to animate, so it is skipped
    // along with still ones.
    if (!texture.is_animated || texture.frame_count <= 1 || region == atlas.regions.end()) continue;
    auto png = texture.to_png();
    if (!png) continue;
    out.push_back(export_animated(texture, std::move(*png), region->second, atlas));
  }
  return out;
}

// Uses the builder up, as it rewrites the face list and moves results out. The atlas comes before
// the split, which needs its regions, and left-out textures are replaced in between; otherwise
// their faces would get the missing tile and a warning. The atlas is moved into the output last
// because the animated textures still read it.
Result<MesherOutput> MeshBuilder::build(std::optional<TextureAtlas> ready) && {
  emit_greedy_quads();
  auto atlas = build_atlas(std::move(ready));
  if (!atlas) return std::unexpected(atlas.error());
  draw_left_out_plain(face_textures, left_out_of(*atlas));
  MesherOutput out;
  split_faces_into(mesh, face_textures, *atlas, *pack_, out.opaque, out.cutout, out.transparent);
  GreedyMaterialMap materials;
  accumulate_greedy_materials(mesh, greedy_faces, materials);
  out.greedy_materials = finalize_greedy_materials(std::move(materials), *pack_, mesher_->config.ao_strength);
  out.animated_textures = collect_dynamic_animated(*atlas);
  out.atlas = std::move(*atlas);
  return out;
}

void MeshBuilder::merge_metadata_only(const std::vector<PartialMesh>& partials) {
  for (const auto& partial : partials) {
    used_textures.insert(partial.used_textures.begin(), partial.used_textures.end());
    for (const auto& [name, texture] : partial.dynamic_textures) dynamic_textures.try_emplace(name, texture);
    for (const auto& [name, stand_in] : partial.stand_ins) stand_ins.try_emplace(name, stand_in);
  }
}

}  // namespace meshwright::mesher::element
