/*
 * Turns a bound row and a Look into entity geometry. The draw function chooses the layers, builds
 * one placement matrix and gives each layer a view of poses, scales and textures; convert applies
 * that view to the bone tree, and model::emit_part appends the result to a shared output. Base
 * layers come first, then overlays, then armour, and tint recolours just the vertices that a base
 * layer or overlay has added. Layers the pack lacks are skipped, and the result is empty only when
 * no base layer is found. The armor functions at the end share the text helpers defined here.
 */
#include "meshwright/mesher/entity/render.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace meshwright::mesher::entity::render {

using bindings::Bound;
using bindings::Facing;
using bindings::LayerRef;
using tervane_block_assets::entity::Bone;
using tervane_block_assets::entity::EntityLayer;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float radians(float degrees) { return degrees * kPi / 180; }

// The whole text must be a number: from_chars skips no leading blanks, and the end check turns
// down trailing ones, so "4 " gives nothing. Callers trim first where blanks may occur.
std::optional<float> number(std::string_view text) {
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A turn about the vertical line through the block centre.
Mat4 about_centre(float angle) {
  return Mat4::translate(0.5f, 0, 0.5f) * Mat4::rotate_y(angle) * Mat4::translate(-0.5f, 0, -0.5f);
}

// A missing or unreadable rotation counts as 0. Callers multiply by pi / 8, so 16 steps make a
// full turn.
float rotation16(const Bound& bound, const Look& look) {
  auto value = bound.var_in(look.vars, "rotation");
  auto r = value ? number(*value) : std::nullopt;
  return r ? *r : 0.f;
}

}  // namespace

// Each step is multiplied on the right, so the last one in the list acts on a point first. No
// steps give the identity.
Mat4 steps_matrix(const std::vector<bindings::Step>& steps) {
  Mat4 m;
  for (const auto& step : steps) {
    const auto& v = step.value;
    switch (step.kind) {
      // Translations are in sixteenths of a block: 24 moves a point by 1.5 blocks.
      case bindings::Step::Kind::Translate: m = m * Mat4::translate(v[0] / 16, v[1] / 16, v[2] / 16); break;
      case bindings::Step::Kind::Rotate:
        // Within one step the x turn acts first, then y, then z.
        m = m * (Mat4::rotate_z(radians(v[2])) * Mat4::rotate_y(radians(v[1])) * Mat4::rotate_x(radians(v[0])));
        break;
      case bindings::Step::Kind::Scale: m = m * Mat4::scale(v[0], v[1], v[2]); break;
    }
  }
  return m;
}

Mat4 facing_matrix(const Bound& bound, const Look& look) {
  std::string value = bound.var_in(look.vars, "facing").value_or("north");
  switch (bound.binding->facing) {
    case Facing::None: return Mat4{};
    case Facing::Horizontal: {
      // South is the unturned direction; north and unknown words get the half turn.
      float a = value == "east" ? kPi / 2 : value == "west" ? -kPi / 2 : value == "south" ? 0 : kPi;
      return about_centre(a);
    }
    case Facing::Rotation16: return about_centre(rotation16(bound, look) * kPi / 8);
    // Runs against the Rotation16 case and starts half a turn away: rotation 4 gives pi - pi / 2 =
    // pi / 2.
    case Facing::Skull: return about_centre(kPi - rotation16(bound, look) * kPi / 8);
    case Facing::Six: {
      // Turns about the middle of the block in all three axes, so the model stays inside its cell.
      // "up" and unknown words keep the identity.
      Mat4 r = value == "down"    ? Mat4::rotate_x(kPi)
               : value == "north" ? Mat4::rotate_x(kPi / 2)
               : value == "south" ? Mat4::rotate_x(-kPi / 2)
               : value == "east"  ? Mat4::rotate_z(-kPi / 2)
               : value == "west"  ? Mat4::rotate_z(kPi / 2)
                                  : Mat4{};
      return Mat4::translate(0.5f, 0.5f, 0.5f) * r * Mat4::translate(-0.5f, -0.5f, -0.5f);
    }
    case Facing::WallSkull: {
      // Here n is the turn of the facing, while ox and oz push the skull a quarter block against
      // the facing, onto the wall behind it. The starting values serve north and unknown words.
      // East gives n = pi / 2 and a shift of -0.25 in x.
      float n = 0, ox = 0, oz = 0.25f;
      if (value == "south") n = kPi, ox = 0, oz = -0.25f;
      if (value == "east") n = kPi / 2, ox = -0.25f, oz = 0;
      if (value == "west") n = -kPi / 2, ox = 0.25f, oz = 0;
      return Mat4::translate(ox, 0.25f, oz) * about_centre(kPi - n);
    }
    case Facing::Boat: {
      float g = value == "west" ? 90.f : value == "east" ? 270.f : value == "north" ? 180.f : 0.f;
      // Read from the right: a quarter turn, then x and y negated, then the turn for the facing,
      // then the lift to the block centre. Negating two axes is a half turn about z, so triangle
      // windings keep their sense.
      return Mat4::translate(0.5f, 0.375f, 0.5f) * Mat4::rotate_y(radians(180 - g)) * Mat4::scale(-1, -1, 1) *
             Mat4::rotate_y(radians(90));
    }
  }
  return Mat4{};
}

Mat4 facing(const Bound& bound) { return facing_matrix(bound, Look{}); }

// The result points into the pack's own map, so it is valid only while the pack keeps that entry.
// Null covers both a name that can't be expanded and a layer the pack lacks.
const EntityLayer* layer(const resource_pack::ResourcePack& pack, const Bound& bound, const Look& look,
                         const LayerRef& reference) {
  auto name = bound.expand_in(look.vars, reference.layer());
  if (!name) return nullptr;
  auto it = pack.entity_layers.find(*name);
  return it == pack.entity_layers.end() ? nullptr : &it->second;
}

std::optional<std::string> pick_texture(const resource_pack::ResourcePack& pack, const Bound& bound, const Look& look,
                                        const bindings::OneOrMany& candidates) {
  std::optional<std::string> first;
  for (const auto& candidate : candidates.texts) {
    auto name = bound.expand_in(look.vars, candidate);
    if (!name) continue;
    if (pack.get_texture(*name)) return name;
    if (!first) first = std::move(name);
  }
  // May be a name the pack doesn't hold; it is empty only if no candidate expands.
  return first;
}

std::optional<std::string> row_texture(const resource_pack::ResourcePack& pack, const Bound& bound) {
  if (!bound.binding->texture) return std::nullopt;
  return pick_texture(pack, bound, Look{}, *bound.binding->texture);
}

// Looks at the row's base layers alone, not at its baby layers, overlays or armour, and builds no
// geometry.
bool has_geometry(const resource_pack::ResourcePack& pack, const Bound& bound) {
  Look none;
  for (const auto& reference : bound.binding->layers)
    if (layer(pack, bound, none, reference)) return true;
  return false;
}

std::array<std::uint8_t, 3> dye_diffuse(std::string_view name) {
  struct Dye {
    std::string_view name;
    std::array<std::uint8_t, 3> colour;
  };
  // White is left out because it is the fallback below. The wool branch of tint compares against
  // that same triple, so the two must stay equal.
  static constexpr std::array<Dye, 15> dyes{{
      {"orange", {249, 128, 29}},
      {"magenta", {199, 78, 189}},
      {"light_blue", {58, 179, 218}},
      {"yellow", {254, 216, 61}},
      {"lime", {128, 199, 31}},
      {"pink", {243, 139, 170}},
      {"gray", {71, 79, 82}},
      {"light_gray", {157, 157, 151}},
      {"cyan", {22, 156, 156}},
      {"purple", {137, 50, 184}},
      {"blue", {60, 68, 170}},
      {"brown", {131, 84, 50}},
      {"green", {94, 124, 22}},
      {"red", {176, 46, 38}},
      {"black", {29, 29, 33}},
  }};
  for (const auto& dye : dyes)
    if (dye.name == name) return dye.colour;
  return {249, 255, 254};
}

// Multiplies into the existing colours, so running it twice over the same vertices would darken
// them twice. An unknown tint name leaves them alone.
void tint(std::span<geometry::Vertex> vertices, const Bound& bound, const Look& look,
          const std::optional<std::string>& name) {
  if (!name) return;
  std::array<float, 3> factor{};
  if (*name == "wool") {
    auto colour = dye_diffuse(bound.var_in(look.vars, "color").value_or("white"));
    bool white = colour == std::array<std::uint8_t, 3>{249, 255, 254};
    // Dyed wool is taken to three quarters and rounded down, red 176 becoming 132, while white
    // uses a fixed 230 that the formula would not give (floor(249 * 0.75) = 186).
    for (std::size_t i = 0; i < 3; ++i)
      factor[i] = white ? 230.f / 255 : std::floor(static_cast<float>(colour[i]) * 0.75f) / 255;
  } else if (name->starts_with("dye:")) {
    // The rest of the name after "dye:" is the variable to read, so "dye:color" takes its dye from
    // "color".
    auto colour = dye_diffuse(bound.var_in(look.vars, name->substr(4)).value_or("white"));
    for (std::size_t i = 0; i < 3; ++i) factor[i] = static_cast<float>(colour[i]) / 255;
  } else {
    return;
  }
  // Three channels only; alpha stays as it was.
  for (auto& vertex : vertices)
    for (std::size_t i = 0; i < 3; ++i) vertex.color[i] *= factor[i];
}

// Cubes are kept once this bone or one above it is included. With no bone list nothing matches by
// name, so the caller must pass true for parent_included to get the whole tree; draw does so with
// !view.bones.
model::EntityPart convert(const std::string& name, const Bone& bone, const LayerView& view, bool parent_included) {
  bool included = parent_included || (view.bones && std::ranges::find(*view.bones, name) != view.bones->end());
  model::EntityPart part;
  part.name = name;
  part.pose = {bone.pivot, bone.rotation, bone.scale};
  std::vector<tervane_block_assets::Direction> hidden;
  bool visible = true;
  // The pose replaces pivot and rotation but multiplies scale. The order matters: angles come
  // afterwards and override the pose's rotation, and bone_scale multiplies on top of both scales.
  // Poses and angles are in degrees, the part in radians.
  if (auto it = view.pose.find(name); it != view.pose.end()) {
    const auto& pose = it->second;
    if (pose.pivot) part.pose.pivot = *pose.pivot;
    if (pose.rotation)
      part.pose.rotation = {radians((*pose.rotation)[0]), radians((*pose.rotation)[1]), radians((*pose.rotation)[2])};
    if (pose.scale)
      for (std::size_t i = 0; i < 3; ++i) part.pose.scale[i] *= (*pose.scale)[i];
    hidden = pose.hide_faces;
    visible = pose.visible;
  }
  if (auto it = view.angles.find(name); it != view.angles.end())
    part.pose.rotation = {radians(it->second[0]), radians(it->second[1]), radians(it->second[2])};
  if (view.bone_scale) {
    if (auto it = view.bone_scale->find(name); it != view.bone_scale->end())
      for (float& s : part.pose.scale) s *= it->second;
  }
  if (!visible) return part;  // an invisible bone hides its whole subtree
  if (included) {
    for (const auto& cube : bone.cubes) {
      model::EntityCube out;
      out.hidden_faces = hidden;
      // A cube's face list names what to show, so its complement is added to the faces the pose
      // already hides. Without a list, only the pose hides faces.
      if (cube.faces) {
        for (int d = 0; d < 6; ++d) {
          auto direction = static_cast<tervane_block_assets::Direction>(d);
          if (std::ranges::find(*cube.faces, direction) == cube.faces->end()) out.hidden_faces.push_back(direction);
        }
      }
      out.uv = cube.uv;
      out.uv_scale = cube.uv_scale;
      out.origin = cube.origin;
      out.size = cube.size;
      for (std::size_t i = 0; i < 3; ++i) out.inflate[i] = cube.inflate[i] + view.inflate;
      out.mirror = cube.mirror;
      part.cubes.push_back(std::move(out));
    }
  }
  // Visited even when this bone is left out, since a listed bone may sit further down and still
  // needs the transforms of its parents.
  for (const auto& [child_name, child] : bone.children)
    part.children.push_back(convert(child_name, child, view, included));
  if (auto it = view.bone_textures.find(name); it != view.bone_textures.end()) part.texture = it->second;
  return part;
}

// Places the row, settles which layers and poses apply, then emits base layers, overlays and
// armour with the same matrix.
std::optional<EntityGeometry> draw(const resource_pack::ResourcePack& pack, const Bound& bound, const Look& look) {
  const bindings::Binding& row = *bound.binding;
  Mat4 base = facing_matrix(bound, look) * steps_matrix(row.steps());

  const std::vector<LayerRef>* layers = &row.layers;
  std::optional<bindings::OneOrMany> textures = row.texture;
  Mat4 k;
  std::optional<std::map<std::string, float>> bone_scale;
  if (row.baby && bound.var("is_baby") == "true") {
    // The baby layers are used only if every one of them resolves. Otherwise the adult layers and
    // textures stay and are shrunk through the baby steps and bone scales.
    bool own_layers = !row.baby->layers.empty();
    for (const auto& reference : row.baby->layers)
      if (!layer(pack, bound, look, reference)) own_layers = false;
    if (own_layers) {
      layers = &row.baby->layers;
      if (row.baby->texture) textures = row.baby->texture;
    } else {
      k = steps_matrix(row.baby->steps);
      bone_scale = row.baby->bone_scale;
    }
  }

  for (const auto& reference : *layers) {
    const EntityLayer* first = layer(pack, bound, look, reference);
    if (!first) continue;
    // The first layer that resolves decides for all of them. A root with a scale of its own is
    // left alone, so that the two scales don't add up.
    if (first->root.scale == std::array<float, 3>{1, 1, 1} && row.renderer_scale) {
      float s = *row.renderer_scale;
      using bindings::Step;
      // Scales about the height of 24 units, 1.5 blocks, which stays fixed: with s = 0.5 a point
      // at height 0 moves to 0.75. It goes to the left of k, so the baby steps act first.
      k = steps_matrix({Step{Step::Kind::Translate, {0, 24, 0}}, Step{Step::Kind::Scale, {s, s, s}},
                        Step{Step::Kind::Translate, {0, -24, 0}}}) *
          k;
    }
    break;
  }

  std::map<std::string, model::Vec3> angles;
  // Angles read from properties win over the row's poses, as convert applies them later.
  for (const auto& [property, bone] : row.pose_properties)
    if (auto value = bound.var_in(look.vars, property)) angles.insert_or_assign(bone, armor::parse_angles(*value));

  bindings::PoseMap pose = row.pose;
  // Later matches replace a bone's whole pose, not just the fields they set.
  for (const auto& conditional : row.pose_when)
    if (bound.holds(conditional.when))
      for (const auto& [bone, bone_pose] : conditional.pose) pose.insert_or_assign(bone, bone_pose);

  auto view_of = [&](const LayerRef& reference) {
    LayerView view;
    if (reference.part) view.bones = reference.part->bones;
    view.pose = reference.pose_over(pose);
    view.angles = angles;
    view.bone_scale = bone_scale;
    return view;
  };

  EntityGeometry out;
  Mat4 placed = base * k;
  bool any = false;
  for (const auto& reference : *layers) {
    const EntityLayer* entity_layer = layer(pack, bound, look, reference);
    if (!entity_layer) continue;
    any = true;
    std::string texture;
    // The look's texture beats the layer part's own, which beats the row's or baby's. With no
    // usable candidate the name stays empty, but the layer is still drawn.
    if (look.texture) {
      texture = *look.texture;
    } else {
      const bindings::OneOrMany* candidates =
          reference.part && reference.part->texture ? &*reference.part->texture : (textures ? &*textures : nullptr);
      if (candidates) texture = pick_texture(pack, bound, look, *candidates).value_or("");
    }
    LayerView view = view_of(reference);
    if (reference.part)
      for (const auto& [bone, candidates] : reference.part->bone_textures)
        if (auto picked = pick_texture(pack, bound, look, candidates)) view.bone_textures.emplace(bone, *picked);
    // Runs after the part's own bone textures so that the look's entries replace them.
    for (const auto& [bone, texture_name] : look.bone_textures) view.bone_textures.insert_or_assign(bone, texture_name);
    // Marks where this layer begins, so the tint below misses the layers already in the output.
    std::size_t start = out.vertices.size();
    bool opaque = look.see_through ? !*look.see_through : row.opaque;
    model::emit_part(convert("root", entity_layer->root, view, !view.bones), placed, texture,
                     entity_layer->texture_size, opaque, out);
    tint(std::span(out.vertices).subspan(start), bound, look, row.tint);
  }
  // Checked before overlays and armour, which are not drawn on their own.
  if (!any) return std::nullopt;

  for (const auto& overlay : row.overlays) {
    if (!bound.holds(overlay.when)) continue;
    const LayerRef* chosen = nullptr;
    const EntityLayer* entity_layer = nullptr;
    // The layers of an overlay are alternatives: the first one found is drawn and the rest are
    // ignored, unlike base layers, which are all drawn.
    for (const auto& reference : overlay.layers) {
      if ((entity_layer = layer(pack, bound, look, reference))) {
        chosen = &reference;
        break;
      }
    }
    auto texture = pick_texture(pack, bound, look, overlay.texture);
    if (!chosen || !texture) continue;
    LayerView view = view_of(*chosen);
    // Added to each cube's own inflation in convert, so the overlay can stand clear of the surface
    // below.
    view.inflate = overlay.inflate;
    std::size_t start = out.vertices.size();
    model::emit_part(convert("root", entity_layer->root, view, !view.bones), placed, *texture,
                     entity_layer->texture_size, overlay.opaque, out);
    tint(std::span(out.vertices).subspan(start), bound, look, overlay.tint);
  }

  // A slot is skipped unless its item has a known material and the row lists layers for it. As
  // with overlays, only the first layer found is drawn; armour is not tinted and is emitted as not
  // opaque.
  for (std::string_view slot : {"helmet", "chestplate", "leggings", "boots"}) {
    auto item = bound.var_in(look.vars, slot);
    auto texture = item ? armor::texture(*item, slot) : std::nullopt;
    auto references = row.armor.find(std::string(slot));
    if (!texture || references == row.armor.end()) continue;
    for (const auto& reference : references->second) {
      const EntityLayer* entity_layer = layer(pack, bound, look, reference);
      if (!entity_layer) continue;
      LayerView view = view_of(reference);
      model::emit_part(convert("root", entity_layer->root, view, !view.bones), placed, *texture,
                       entity_layer->texture_size, false, out);
      break;
    }
  }
  return out;
}

}  // namespace meshwright::mesher::entity::render

namespace meshwright::mesher::entity::armor {

// Only the start of the item name is checked, with or without the "minecraft:" prefix. The slot
// just selects the folder, so "leggings" differs from all other slots. Names without a listed
// prefix, such as "stick", give nothing.
std::optional<std::string> texture(std::string_view item, std::string_view slot) {
  if (item.starts_with("minecraft:")) item.remove_prefix(10);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> materials{{
      {"leather_", "leather"},
      {"chainmail_", "chainmail"},
      {"iron_", "iron"},
      {"golden_", "gold"},
      {"diamond_", "diamond"},
      {"netherite_", "netherite"},
      {"copper_", "copper"},
      {"turtle_", "turtle_scute"},
  }};
  for (const auto& [prefix, material] : materials) {
    if (!item.starts_with(prefix)) continue;
    std::string folder = slot == "leggings" ? "humanoid_leggings" : "humanoid";
    return "entity/equipment/" + folder + "/" + std::string(material);
  }
  return std::nullopt;
}

model::Vec3 parse_angles(std::string_view text) {
  model::Vec3 out{};
  // An empty piece still takes up its place: "5,,7" gives 5, 0, 7. Anything after the third number
  // is ignored.
  for (std::size_t i = 0; i < 3 && !text.empty(); ++i) {
    auto comma = text.find(',');
    std::string_view piece = render::trim(text.substr(0, comma));
    out[i] = render::number(piece).value_or(0.f);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace meshwright::mesher::entity::armor
