/*
 * Builds the mesh of an item frame from the pack's block models and supplies the pose that turns
 * it onto its wall. The block state is resolved first, then the element faces become quads in
 * block-local units from 0 to 1, and a single transform at the end turns the finished mesh. The
 * same pose function also places the framed item, so a change to it moves both. A quad adds four
 * vertices, six indices and one face entry, and that fixed ratio ties the three lists together.
 */
#include "meshwright/mesher/entity/item_frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "meshwright/mesher/entity/placed.hpp"
#include "meshwright/resolver/resolver.hpp"

namespace meshwright::mesher::entity::item_frame {
namespace {

using model::Mat4;
using model::Vec3;
using types::Direction;

constexpr float kPi = std::numbers::pi_v<float>;

// Indices into the eight box corners built in `frame_geometry`; changing the corner order there
// breaks these tables.
struct FaceLayout {
  std::array<int, 4> corners;
  Vec3 normal;
  bool top_or_bottom;
};

// Down and Up list their corners clockwise as seen from outside, the four sides counter-clockwise.
// The flag lets the index step tell them apart.
FaceLayout layout_of(Direction d) {
  switch (d) {
    case Direction::Down: return {{4, 5, 1, 0}, {0, -1, 0}, true};
    case Direction::Up: return {{3, 2, 6, 7}, {0, 1, 0}, true};
    case Direction::North: return {{1, 0, 3, 2}, {0, 0, -1}, false};
    case Direction::South: return {{4, 5, 6, 7}, {0, 0, 1}, false};
    case Direction::West: return {{0, 4, 7, 3}, {-1, 0, 0}, false};
    case Direction::East: return {{5, 1, 2, 6}, {1, 0, 0}, false};
  }
  return {};
}

// Projects the element's box onto the face, in sixteenths. Texture v runs downwards, hence `16 -
// y`: a north face from y 2 to 14 gets v 2 to 14, and one from y 0 to 4 gets v 12 to 16.
std::array<float, 4> default_uv(Direction d, const Vec3& f, const Vec3& t) {
  switch (d) {
    case Direction::Down:
    case Direction::Up: return {f[0], f[2], t[0], t[2]};
    case Direction::North:
    case Direction::South: return {f[0], 16 - t[1], t[0], 16 - f[1]};
    case Direction::West:
    case Direction::East: return {f[2], 16 - t[1], t[2], 16 - f[1]};
  }
  return {};
}

// A texture the pack lacks counts as opaque.
bool see_through(const resource_pack::ResourcePack& pack, const std::string& texture) {
  const auto* data = pack.get_texture(texture);
  return data && data->has_transparency();
}

}  // namespace

// The yaw `b` applies before the pitch `a`. Up and down keep the default yaw of half a turn and
// add a quarter pitch.
Mat4 hanging_pose(std::string_view facing) {
  float a = 0, b = kPi;
  if (facing == "north") b = 0;
  if (facing == "west") b = kPi / 2;
  if (facing == "east") b = -kPi / 2;
  if (facing == "up") a = -kPi / 2;
  if (facing == "down") a = kPi / 2;
  return Mat4::translate(0.5f, 0.5f, 0.5f) * Mat4::rotate_x(a) * Mat4::rotate_y(b);
}

model::EntityGeometry frame_geometry(const resource_pack::ResourcePack& pack, bool glow, std::string_view facing) {
  model::EntityGeometry out;
  // The frame without a map: the map-holding model is never chosen.
  auto block = types::InputBlock::make(glow ? "minecraft:glow_item_frame" : "minecraft:item_frame")
                   .with_property("map", "false");
  auto models = resolver::resolve_block(pack, block);
  if (!models) return out;
  resolver::ModelResolver names(pack);
  for (const auto& resolved : *models) {
    auto textures = names.resolve_textures(resolved);
    for (const auto& element : resolved.model.elements) {
      const Vec3& f = element.from;
      const Vec3& t = element.to;
      const std::array<Vec3, 8> c{Vec3{f[0], f[1], f[2]}, Vec3{t[0], f[1], f[2]}, Vec3{t[0], t[1], f[2]},
                                  Vec3{f[0], t[1], f[2]}, Vec3{f[0], f[1], t[2]}, Vec3{t[0], f[1], t[2]},
                                  Vec3{t[0], t[1], t[2]}, Vec3{f[0], t[1], t[2]}};
      for (const auto& [direction, face] : element.faces) {
        std::string texture = face.texture;
        if (texture.starts_with('#')) {
          auto found = textures.find(texture.substr(1));
          texture = found != textures.end() ? found->second : "block/missing";
        }
        // The prefix is ten characters long; without it the name is in the short form "block/...".
        if (texture.size() > 9 && texture.starts_with("minecraft:")) texture.erase(0, 10);
        std::array<float, 4> uv = face.uv.value_or(default_uv(direction, f, t));
        for (float& v : uv) v /= 16;
        const FaceLayout layout = layout_of(direction);
        // Indices count from the start of the whole mesh, so the base must be read before this
        // quad's vertices are added.
        auto base = static_cast<std::uint32_t>(out.vertices.size());
        const std::array<std::array<float, 2>, 4> uvs{{{uv[2], uv[1]}, {uv[0], uv[1]}, {uv[0], uv[3]}, {uv[2], uv[3]}}};
        for (std::size_t i = 0; i < 4; ++i) {
          const Vec3& corner = c[static_cast<std::size_t>(layout.corners[i])];
          geometry::Vertex vertex;
          vertex.position = {corner[0] / 16, corner[1] / 16, corner[2] / 16};
          vertex.normal = layout.normal;
          vertex.uv = uvs[i];
          out.vertices.push_back(vertex);
        }
        // Both orders give triangles that are counter-clockwise from outside, matching the
        // opposite corner orders in `layout_of`.
        if (layout.top_or_bottom)
          out.indices.insert(out.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        else
          out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        out.faces.push_back({texture, see_through(pack, texture)});
      }
    }
  }
  // The pose turns about the origin and then adds half a block, so the geometry is first centred
  // on the origin.
  placed::transform(out, hanging_pose(facing) * Mat4::translate(-0.5f, -0.5f, -0.5f));
  return out;
}

}  // namespace meshwright::mesher::entity::item_frame
