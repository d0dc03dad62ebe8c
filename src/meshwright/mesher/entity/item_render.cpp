/*
 * Turns an item id into a mesh for the ground, a frame or a caller's own placement. The three
 * render functions share one path: `item_model` finds the model and reads the display entry for
 * the setting, a matrix is composed from that entry, and `build` makes either extruded layers or
 * block elements and applies the matrix once. Meshes are made in a unit block centred on (0.5,
 * 0.5, 0.5), which is why the matrices begin by shifting that centre to the origin. An item that
 * cannot be resolved, or that yields no vertices, comes back as an empty optional.
 */
#include "meshwright/mesher/entity/item_render.hpp"

#include <charconv>
#include <cmath>
#include <numbers>

#include "meshwright/mesher/entity/item_frame.hpp"
#include "meshwright/mesher/entity/placed.hpp"

namespace meshwright::mesher::entity::item_render {
namespace {

using types::Direction;

constexpr float kPi = std::numbers::pi_v<float>;
// Radians in one degree; display rotations are in degrees while the matrix functions take radians.
constexpr float kDegrees = 0.017453292f;

// What an item model resolved to.
struct ItemModel {
  std::vector<std::string> layers;  // flat when not empty
  std::vector<resource_pack::ModelElement> elements;
  std::unordered_map<std::string, std::string> textures;
  DisplayTransform display;
};

// Tries the item model first and the block model second, so "stone" without an item model still
// draws as a block. Only the "minecraft:" prefix is removed; another namespace stays inside the
// path and normally finds nothing.
std::optional<ItemModel> item_model(resolver::ModelResolver& models, std::string_view item, std::string_view context) {
  std::string id(item.size() > 9 && item.starts_with("minecraft:") ? item.substr(10) : item);
  auto model = models.resolve("minecraft:item/" + id);
  if (!model) model = models.resolve("minecraft:block/" + id);
  if (!model) return std::nullopt;
  ItemModel out;
  out.display = parse_display_context(model->display, context);
  // Texture lookup takes a resolved model, so the bare model is wrapped with its remaining fields
  // empty.
  out.textures = models.resolve_textures(resolver::ResolvedModel{*model, {}});
  // This parent forces the flat form even when the model carries elements.
  const bool generated = model->parent == "builtin/generated";
  if (!generated && !model->elements.empty()) {
    out.elements = model->elements;
    return out;
  }
  // With neither elements nor a first layer there is nothing to draw here, as with a model whose
  // only texture is "particle".
  if (!generated && !out.textures.contains("layer0")) return std::nullopt;
  for (const char* name : {"layer0", "layer1", "layer2", "layer3"}) {
    auto found = out.textures.find(name);
    // Layers must be consecutive: with "layer0" and "layer2" but no "layer1", only the first is
    // used.
    if (found == out.textures.end()) break;
    out.layers.push_back(found->second);
  }
  if (out.layers.empty()) return std::nullopt;
  return out;
}

// `layers` decides the form, since `item_model` fills either the layers or the elements, never
// both.
std::optional<EntityGeometry> build(const resource_pack::ResourcePack& pack, const ItemModel& item,
                                    const Mat4& matrix) {
  EntityGeometry out;
  if (!item.layers.empty()) {
    // The flat path applies the matrix itself; transforming its result again would place the item
    // twice.
    out = generate_flat_item(pack, item.layers, matrix);
  } else {
    for (const auto& element : item.elements) add_block_element(element, item.textures, out);
    placed::transform(out, matrix);
  }
  // Reached, for example, when none of the layer textures is in the pack.
  if (out.vertices.empty()) return std::nullopt;
  return out;
}

// Appends one quad whose texture coordinates pair with the corners by position. The indices run
// against the corner order, so corners listed clockwise towards the viewer become
// counter-clockwise triangles.
void add_quad(EntityGeometry& out, const std::array<Vec3, 4>& corners,
              const std::array<std::array<float, 2>, 4>& coordinates, const Vec3& normal, const std::string& texture,
              bool see_through) {
  auto base = static_cast<std::uint32_t>(out.vertices.size());
  for (std::size_t i = 0; i < 4; ++i) {
    geometry::Vertex vertex;
    vertex.position = corners[i];
    vertex.normal = normal;
    vertex.uv = coordinates[i];
    out.vertices.push_back(vertex);
  }
  out.indices.insert(out.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  out.faces.push_back({texture, see_through});
}

}  // namespace

// The value is returned unreduced, so "9" gives 9; `build_item_transform` does the wrapping to
// eight steps.
std::uint8_t item_rotation(std::optional<std::string_view> text) {
  if (!text) return 0;
  std::string_view digits = *text;
  // `from_chars` does not accept a plus sign. Only one is removed, so "++3" still fails.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint8_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check rejects trailing text such as "2x", and the error check catches values above
  // 255, which do not fit the eight-bit result.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return 0;
  return value;
}

// Missing or malformed parts keep their defaults, so the result is usable without a validity
// check: no rotation, no translation, scale 1.
DisplayTransform parse_display_context(const std::optional<tervane_json::Value>& display, std::string_view context) {
  DisplayTransform out;
  if (!display) return out;
  auto entry = display->find(context);
  if (!entry || !entry->is_object()) return out;
  auto read = [&](std::string_view key, Vec3& into) {
    auto field = entry->find(key);
    if (!field || !field->is_array() || field->size() < 3) return;
    // Components are read one by one: a scale of [2, "x", 2, 7] gives 2, 1, 2, with the text
    // leaving its default and the fourth value ignored.
    for (std::size_t i = 0; i < 3; ++i)
      if (auto number = field->at(i).as_double()) into[i] = static_cast<float>(*number);
  };
  read("rotation", out.rotation);
  read("translation", out.translation);
  read("scale", out.scale);
  return out;
}

// Read from right to left: scale, then turns about z, y and x, then the move. The translation is
// therefore not affected by the model's own scale or rotation.
Mat4 display_matrix(const DisplayTransform& display) {
  const auto& t = display.translation;
  const auto& r = display.rotation;
  return Mat4::translate(t[0] / 16, t[1] / 16, t[2] / 16) * Mat4::rotate_x(r[0] * kDegrees) *
         Mat4::rotate_y(r[1] * kDegrees) * Mat4::rotate_z(r[2] * kDegrees) *
         Mat4::scale(display.scale[0], display.scale[1], display.scale[2]);
}

Mat4 build_dropped_item_transform(const DisplayTransform& display, std::string_view facing) {
  // South and unknown names get no turn.
  const float turn = facing == "east" ? -kPi / 2 : facing == "west" ? kPi / 2 : facing == "north" ? kPi : 0;
  // The item's centre lands an eighth of a block above the floor, before any display translation.
  // The facing turn comes after the display matrix, so it swings that translation round as well.
  return Mat4::translate(0.5f, 0.125f, 0.5f) * Mat4::rotate_y(turn) * display_matrix(display) *
         Mat4::translate(-0.5f, -0.5f, -0.5f);
}

Mat4 build_item_transform(const DisplayTransform& display, std::uint8_t rotation, std::string_view facing,
                          bool invisible) {
  // Distance from the block centre towards the wall. An invisible frame has no board to clear, so
  // its item sits a sixteenth further back.
  const float z = invisible ? 0.5f : 0.4375f;
  // The half scale and the item's own turn come after the display matrix, so a display translation
  // of one block moves the item by only half a block, in the turned direction. The remainder makes
  // eight steps of 45 degrees: rotation 9 equals rotation 1.
  return item_frame::hanging_pose(facing) * Mat4::translate(0, 0, z) *
         Mat4::rotate_z(static_cast<float>(rotation % 8) * kPi / 4) * Mat4::scale(0.5f, 0.5f, 0.5f) *
         display_matrix(display) * Mat4::translate(-0.5f, -0.5f, -0.5f);
}

std::optional<EntityGeometry> render_dropped_item(const resource_pack::ResourcePack& pack,
                                                  resolver::ModelResolver& models, std::string_view item,
                                                  std::string_view facing) {
  auto found = item_model(models, item, "ground");
  if (!found) return std::nullopt;
  return build(pack, *found, build_dropped_item_transform(found->display, facing));
}

std::optional<EntityGeometry> render_item_in_frame(const resource_pack::ResourcePack& pack,
                                                   resolver::ModelResolver& models, std::string_view item,
                                                   std::uint8_t rotation, std::string_view facing, bool invisible) {
  auto found = item_model(models, item, "fixed");
  if (!found) return std::nullopt;
  return build(pack, *found, build_item_transform(found->display, rotation, facing, invisible));
}

// No half block is added back here, so the item's centre lands on the origin of `entity`, apart
// from any display translation. A caller that wants it at a block's centre must include that shift
// in its matrix.
std::optional<EntityGeometry> render_item_in_context(const resource_pack::ResourcePack& pack,
                                                     resolver::ModelResolver& models, std::string_view item,
                                                     std::string_view context, const Mat4& entity) {
  auto found = item_model(models, item, context);
  if (!found) return std::nullopt;
  return build(pack, *found, entity * display_matrix(found->display) * Mat4::translate(-0.5f, -0.5f, -0.5f));
}

// Spans the full unit square at depth `z`. The back lists its corners from x = 1 to x = 0 so that
// it faces the other way, and swaps u along with them so that a texture pixel keeps the same x on
// both sides.
void add_flat_face(EntityGeometry& out, const Vec3& normal, const Rectangle& r, bool back, const std::string& texture,
                   float z) {
  if (back) {
    add_quad(out, {{{1, 1, z}, {0, 1, z}, {0, 0, z}, {1, 0, z}}},
             {{{r[2], r[1]}, {r[0], r[1]}, {r[0], r[3]}, {r[2], r[3]}}}, normal, texture, true);
  } else {
    add_quad(out, {{{0, 1, z}, {1, 1, z}, {1, 0, z}, {0, 0, z}}},
             {{{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}}}, normal, texture, true);
  }
}

void add_edge_quad(EntityGeometry& out, const Vec3& p0, const Vec3& p1, const Vec3& normal, const Rectangle& r,
                   const std::string& texture) {
  // The two given points are opposite corners sharing x on a side edge and y on a top or bottom
  // edge. Each branch steps along the axis that differs; the wrong one would make neighbouring
  // corners coincide and flatten the quad.
  if (std::abs(normal[0]) > 0.5f) {
    add_quad(out, {{{p0[0], p0[1], p0[2]}, {p0[0], p1[1], p0[2]}, {p1[0], p1[1], p1[2]}, {p1[0], p0[1], p1[2]}}},
             {{{r[0], r[1]}, {r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}}}, normal, texture, true);
  } else {
    add_quad(out, {{{p0[0], p0[1], p0[2]}, {p1[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]}, {p0[0], p1[1], p1[2]}}},
             {{{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}}}, normal, texture, true);
  }
}

void generate_edges(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                    const std::string& texture, float front_z, float back_z, EntityGeometry& out) {
  // Any non-zero alpha is solid. Pixels are four bytes with alpha last, and a position past the
  // end of the buffer counts as empty.
  auto solid = [&](std::uint32_t c, std::uint32_t r) {
    const std::size_t alpha = (std::size_t{r} * width + c) * 4 + 3;
    return alpha < pixels.size() && pixels[alpha] != 0;
  };
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  for (std::uint32_t r = 0; r < height; ++r) {
    for (std::uint32_t c = 0; c < width; ++c) {
      if (!solid(c, r)) continue;
      const auto cf = static_cast<float>(c), rf = static_cast<float>(r);
      // Rows count down from the top of the image while y points up: in a 4 x 4 texture, column 1
      // of row 2 covers x 0.25 to 0.5 and y 0.25 to 0.5.
      const float x0 = cf / w, x1 = (cf + 1) / w, top = 1 - rf / h, bottom = 1 - (rf + 1) / h;
      // The v values are swapped because side edges start at their bottom corner, so the pixel
      // stays upright.
      const Rectangle sideways{cf / w, (rf + 1) / h, (cf + 1) / w, rf / h};
      const Rectangle across{cf / w, rf / h, (cf + 1) / w, (rf + 1) / h};
      // The border test must come first: column 0 minus one would wrap round in unsigned
      // arithmetic.
      if (c == 0 || !solid(c - 1, r))
        add_edge_quad(out, {x0, bottom, back_z}, {x0, top, front_z}, {-1, 0, 0}, sideways, texture);
      // Without the border test, the index one past the row's end would read the first pixel of
      // the next row.
      if (c + 1 == width || !solid(c + 1, r))
        add_edge_quad(out, {x1, bottom, front_z}, {x1, top, back_z}, {1, 0, 0}, sideways, texture);
      if (r == 0 || !solid(c, r - 1))
        add_edge_quad(out, {x0, top, front_z}, {x1, top, back_z}, {0, 1, 0}, across, texture);
      if (r + 1 == height || !solid(c, r + 1))
        add_edge_quad(out, {x0, bottom, back_z}, {x1, bottom, front_z}, {0, -1, 0}, across, texture);
    }
  }
}

EntityGeometry generate_flat_item(const resource_pack::ResourcePack& pack, std::span<const std::string> layers,
                                  const Mat4& matrix) {
  EntityGeometry out;
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const auto* texture = pack.get_texture(layers[k]);
    if (!texture) continue;  // still takes its place for the layers after it
    const resource_pack::TextureData frame = texture->first_frame();
    if (frame.width == 0 || frame.height == 0) continue;
    const float offset = 0.01f * static_cast<float>(k);
    // The first layer is 1/16 thick around 0.5. Each later one reaches 0.01 further on both sides,
    // so layers do not share a plane: the second runs from 0.45875 to 0.54125.
    const float front = 0.53125f + offset, back = 0.46875f - offset;
    // Both flat faces cover the whole texture and leave its empty pixels to alpha; only the edges
    // follow the solid pixels.
    add_flat_face(out, {0, 0, 1}, {0, 0, 1, 1}, false, layers[k], front);
    add_flat_face(out, {0, 0, -1}, {0, 0, 1, 1}, true, layers[k], back);
    generate_edges(frame.pixels, frame.width, frame.height, layers[k], front, back, out);
  }
  placed::transform(out, matrix);
  return out;
}

void add_block_element(const resource_pack::ModelElement& element,
                       const std::unordered_map<std::string, std::string>& textures, EntityGeometry& out) {
  const float x0 = element.from[0] / 16, x1 = element.to[0] / 16;
  const float y0 = element.from[1] / 16, y1 = element.to[1] / 16;
  const float z0 = element.from[2] / 16, z1 = element.to[2] / 16;
  for (const auto& [direction, face] : element.faces) {
    std::string texture = face.texture;
    // A leading "#" refers to a texture variable; other names are used as they stand.
    if (texture.starts_with('#')) {
      auto found = textures.find(texture.substr(1));
      texture = found != textures.end() ? found->second : "block/missing";
    }
    // A face without its own rectangle shows the whole texture, whatever the size of the element.
    Rectangle r{0, 0, 1, 1};
    if (face.uv)
      for (std::size_t i = 0; i < 4; ++i) r[i] = (*face.uv)[i] / 16;
    // Quarter turns on the two's-complement bits, so -90 gives 3.
    const auto quarter = static_cast<std::uint32_t>(face.rotation / 90) & 3u;
    std::array<std::array<float, 2>, 4> coordinates;
    // A turn moves the texture corners round by one place while the quad's corners stay put. With
    // u 0.25 to 0.75 and v 0 to 0.5, the first corner goes from (0.25, 0) to (0.25, 0.5) at 90
    // degrees.
    switch (quarter) {
      case 0: coordinates = {{{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}}}; break;
      case 1: coordinates = {{{r[0], r[3]}, {r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}}}; break;
      case 2: coordinates = {{{r[2], r[3]}, {r[0], r[3]}, {r[0], r[1]}, {r[2], r[1]}}}; break;
      default: coordinates = {{{r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}, {r[0], r[1]}}}; break;
    }
    std::array<Vec3, 4> corners;
    Vec3 normal{};
    // On the four sides the first corner is the upper left as seen from outside, to match the
    // first texture corner above. All six lists run clockwise from outside, as `add_quad` needs.
    switch (direction) {
      case Direction::Down:
        corners = {{{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}}}, normal = {0, -1, 0};
        break;
      case Direction::Up:
        corners = {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}}, normal = {0, 1, 0};
        break;
      case Direction::North:
        corners = {{{x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}, {x1, y0, z0}}}, normal = {0, 0, -1};
        break;
      case Direction::South:
        corners = {{{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}}}, normal = {0, 0, 1};
        break;
      case Direction::West:
        corners = {{{x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}}}, normal = {-1, 0, 0};
        break;
      case Direction::East:
        corners = {{{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}}}, normal = {1, 0, 0};
        break;
    }
    add_quad(out, corners, coordinates, normal, texture, false);
  }
}

}  // namespace meshwright::mesher::entity::item_render
