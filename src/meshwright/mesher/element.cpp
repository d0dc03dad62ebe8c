/*
 * Turns blocks at grid positions into quads appended to one growing mesh, with a face record per
 * quad that names its texture and where its indices and vertices start. A block is routed through
 * entity bindings, liquids and resolved models, and the results are appended by a handful of
 * methods that must keep vertices, indices and face records in step. Plain full cube faces can go
 * to the greedy mesher instead, bypassing the mesh and its records. Pictures composed along the
 * way are stored under generated names that double as cache keys. Once a block is added, its own
 * overlapping coplanar faces are nudged apart, and at the end the collected data is moved out,
 * which spends the builder.
 */
#include "meshwright/mesher/element.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "meshwright/mesher/entity/banner.hpp"
#include "meshwright/mesher/entity/decorated_pot.hpp"
#include "meshwright/mesher/entity/inventory.hpp"
#include "meshwright/mesher/entity/item_frame.hpp"
#include "meshwright/mesher/entity/item_render.hpp"
#include "meshwright/mesher/entity/painting.hpp"
#include "meshwright/mesher/entity/particle.hpp"
#include "meshwright/mesher/entity/placed.hpp"
#include "meshwright/mesher/entity/render.hpp"
#include "meshwright/mesher/entity/skin.hpp"
#include "meshwright/mesher/entity/villager_texture.hpp"

namespace meshwright::mesher::element {
namespace {

using types::Direction;
using types::Vec3;

// Maps degrees to 0 to 3 quarter turns, negative angles included: -90 gives -1, then 3, and 450
// gives 5, then 1. Division truncates, so 45 counts as no turn.
int quarter_turns(std::int32_t degrees) { return (((degrees / 90) % 4) + 4) % 4; }

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A missing rectangle counts as full because callers also require a full cube, for which box_uv
// yields 0, 0, 16, 16 on each side.
bool near_full_uv(const std::optional<std::array<float, 4>>& uv) {
  if (!uv) return true;
  constexpr std::array<float, 4> full{0, 0, 16, 16};
  for (int i = 0; i < 4; ++i)
    if (std::abs((*uv)[i] - full[i]) > 0.001f) return false;
  return true;
}

// Derives the texture rectangle from the element's extent when a face gives none. Texture v runs
// downward while y runs up, hence the 16 minus terms: a box from y 0 to 8 gets v 8 to 16 on its
// north face, the lower half of the texture.
std::array<float, 4> box_uv(Direction d, const Vec3& f, const Vec3& t) {
  switch (d) {
    case Direction::Down: return {f[0], 16 - t[2], t[0], 16 - f[2]};
    case Direction::Up: return {f[0], f[2], t[0], t[2]};
    case Direction::North: return {16 - t[0], 16 - t[1], 16 - f[0], 16 - f[1]};
    case Direction::South: return {f[0], 16 - t[1], t[0], 16 - f[1]};
    case Direction::West: return {f[2], 16 - t[1], t[2], 16 - f[1]};
    case Direction::East: return {16 - t[2], 16 - t[1], 16 - f[2], 16 - f[1]};
  }
  return {};
}

// The order of the four points must match the uv rectangle in emit_model: the corner at the
// rectangle's first u and v comes first, then second u, then both second, then first u with second
// v. Changing one order without the other mirrors or turns textures.
std::array<Vec3, 4> corners(Direction d, float x0, float x1, float y0, float y1, float z0, float z1) {
  switch (d) {
    case Direction::Down: return {{{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}}};
    case Direction::Up: return {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}};
    case Direction::North: return {{{x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}, {x1, y0, z0}}};
    case Direction::South: return {{{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}}};
    case Direction::West: return {{{x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}}};
    case Direction::East: return {{{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}}};
  }
  return {};
}

// Applies the x turns before the y turns, the same order as model_rotation in emit_model. Swapping
// them would make culling and lighting look at a different side from the one drawn.
Direction turn(Direction d, int qx, int qy) {
  for (int i = 0; i < qx; ++i) d = types::turn_x(d);
  for (int i = 0; i < qy; ++i) d = types::turn_y(d);
  return d;
}

}  // namespace

// The environment is read on the first call and the answer kept, so setting the variable later in
// the run has no effect.
bool stats_enabled() {
  static const bool enabled = std::getenv("MESHER_STATS") != nullptr;
  return enabled;
}

std::string block_cache_key(const types::InputBlock& block) { return face_culler::FaceCuller::cache_key(block); }

// Each face names its own side as cullface, so a placeholder next to a solid neighbour is culled
// like an ordinary cube.
ModelList placeholder_models() {
  resource_pack::ModelElement cube;
  for (Direction d : types::kDirections) cube.faces.emplace(d, resource_pack::ModelFace{.cullface = d});
  resolver::ResolvedModel model;
  model.model.elements.push_back(std::move(cube));
  return std::make_shared<const std::vector<resolver::ResolvedModel>>(std::vector{std::move(model)});
}

// The builder keeps the addresses of the mesher and its resource pack, so the mesher must outlive
// it. The culler and light map may be null: faces are then not culled and are drawn at full
// brightness.
MeshBuilder::MeshBuilder(const Mesher& mesher, const face_culler::FaceCuller* culler, const lighting::LightMap* light,
                         const liquid::FluidMap* fluid_blocks)
    : mesher_(&mesher),
      pack_(&mesher.resource_pack),
      culler_(culler),
      light_(light),
      fluid_blocks_(fluid_blocks),
      model_resolver_(mesher.resource_pack) {
  // An empty greedy_ is how emit_model knows that merging is turned off.
  if (mesher.config.greedy_meshing) greedy_.emplace();
}

// Separation covers just the faces this call added, so faces of neighbouring blocks are not
// compared. A carried block goes through add_block_geometry instead, so its faces are compared
// once, here, together with those of its carrier. The step runs even when the geometry call
// reports an error, since some faces may already have been added.
Result<void> MeshBuilder::add_block(types::BlockPosition position, const types::InputBlock& block) {
  std::size_t first = face_textures.size();
  auto result = add_block_geometry(position, block);
  if (face_textures.size() - first >= 2) separate_coplanar_faces(first);
  return result;
}

// Gives the resolved models of a block, resolving through the cache. A failed resolve is cached as
// well, so its warning is not printed again for the same key.
ModelList MeshBuilder::models_for(const types::InputBlock& block, bool bound) {
  if (last_block_ == &block && last_models_) return last_models_;
  std::string key = block_cache_key(block);
  ModelList models;
  auto cached = resolved_cache_.find(key);
  if (cached != resolved_cache_.end()) {
    models = cached->second;
  } else {
    auto resolved = resolver::resolve_block(*pack_, block);
    if (resolved) {
      models = std::make_shared<const std::vector<resolver::ResolvedModel>>(std::move(*resolved));
    } else {
      std::fprintf(stderr, "Warning: Failed to resolve block %s: %s\n", block.name.c_str(),
                   resolved.error().to_string().c_str());
      // For a bound block the fallback is an empty list, not the placeholder cube. The caller
      // checks for elements to decide whether the pack models the block itself, and a placeholder
      // would wrongly win over the entity model.
      models = bound ? std::make_shared<const std::vector<resolver::ResolvedModel>>() : placeholder_models();
    }
    resolved_cache_.insert_or_assign(std::move(key), models);
  }
  last_block_ = &block;
  last_models_ = models;
  return models;
}

// The answer is stored under the name alone, so the first block of a name decides for later ones
// whatever their properties are. The state-dependent lookup happens afterwards, in find_for.
bool MeshBuilder::known(const types::InputBlock& block) {
  auto it = known_cache_.find(block.name);
  if (it != known_cache_.end()) return it->second;
  bool known = entity::bindings::known_for(pack_->entity_looks, block);
  known_cache_.emplace(block.name, known);
  return known;
}

namespace {

// Absence comes back as nullopt, which compares unequal to any string, so tests such as == "true"
// read a missing property as false.
std::optional<std::string> property_of(const types::InputBlock& block, const std::string& name) {
  auto found = block.properties.find(name);
  if (found == block.properties.end()) return std::nullopt;
  return found->second;
}

std::string position_key(types::BlockPosition position) {
  return std::to_string(position.x) + "_" + std::to_string(position.y) + "_" + std::to_string(position.z);
}

}  // namespace

// Adds what one block shows, in a fixed order of decisions: entity pseudo-blocks end early, then
// liquids, then a bound model or the resolved models, then the inventory hologram, particles and
// water. It calls itself indirectly through add_bound and add_carried_block, so it must not assume
// that the block is the outermost one.
Result<void> MeshBuilder::add_block_geometry(types::BlockPosition position, const types::InputBlock& block) {
  std::optional<entity::bindings::Bound> kept;
  bool drawn = false;
  if (known(block)) {
    if (auto bound = entity::bindings::find_for(pack_->entity_looks, block)) {
      // An entity pseudo-block is its binding alone: no liquid, model, particle or water.
      if (bound->entity) return add_bound(position, block, *bound);
      kept = std::move(bound);
    } else if (entity::bindings::draws_nothing(pack_->entity_looks, block)) {
      // Suppresses just the ordinary models. The inventory, particle and waterlogging steps below
      // still run.
      drawn = true;
    }
  }
  if (auto fluid = liquid::FluidState::from_block(block)) return add_liquid(position, *fluid);
  if (kept) {
    bool own_model = false;
    if (kept->binding->model_replaces) {
      // A pack that models the block itself (with elements) replaces the entity model.
      ModelList models = models_for(block, true);
      // Having a model is not enough, it must contain elements. A resolved model without any would
      // leave the block invisible if it replaced the entity model.
      for (const auto& model : *models) own_model = own_model || !model.model.elements.empty();
    }
    // When the pack's own model wins, drawn stays false and the loop below emits the models, which
    // models_for already holds from the check above.
    if (!own_model) {
      if (auto added = add_bound(position, block, *kept); !added) return added;
      drawn = true;
    }
  }
  if (!drawn) {
    ModelList models = models_for(block);
    for (const auto& model : *models) emit_model(position, block, model);
  }
  if (auto items = block.properties.find("inventory"); items != block.properties.end()) {
    if (auto hologram = entity::inventory::render_inventory_hologram(*pack_, model_resolver_, items->second)) {
      // The panel shows this block's own contents, so its texture is named by position. A second
      // hologram at the same position replaces the earlier picture.
      std::string name = "_inventory/" + position_key(position);
      for (auto& face : hologram->geometry.faces) face.texture = name;
      dynamic_textures.insert_or_assign(name, std::move(hologram->panel));
      add_item_geometry(position, std::move(hologram->geometry));
    }
  }
  if (mesher_->config.particles) add_particles(position, block);
  if (liquid::is_waterlogged(block)) return add_liquid(position, liquid::FluidState::water_source());
  return {};
}

// Sources with an animation have their sprite swapped for the animated sheet before the geometry
// is generated, because the faces take their texture name from the source. Sources without a
// definition keep the sprite they came with.
void MeshBuilder::add_particles(types::BlockPosition position, const types::InputBlock& block) {
  auto sources = entity::particle::detect_particle_source(block);
  if (!sources) return;
  for (auto& source : *sources) {
    auto definition = entity::particle::particle_anim_def(source.sprite);
    if (!definition) continue;
    std::string sheet(definition->sheet);
    // The sheet is stored under its own name and not by position, so blocks with the same particle
    // share it.
    if (!dynamic_textures.contains(sheet))
      if (auto made = entity::particle::build_particle_sprite_sheet(*pack_, *definition))
        dynamic_textures.emplace(sheet, std::move(*made));
    source.sprite = std::move(sheet);  // the faces show the animated sheet
  }
  add_item_geometry(position, entity::particle::generate_particle_geometry(*sources));
}

// Appends entity-style geometry, whose coordinates start at the block's lower corner. The
// half-block shift puts it in the frame emit_model uses, where a block is centred on its position:
// at x = 3 a local 0 becomes 2.5 and a local 1 becomes 3.5.
void MeshBuilder::add_item_geometry(types::BlockPosition position, entity::model::EntityGeometry geometry) {
  auto vertex_base = static_cast<std::uint32_t>(mesh.vertices.size());
  std::size_t index_base = mesh.indices.size();
  const std::array<float, 3> shift{static_cast<float>(position.x) - 0.5f, static_cast<float>(position.y) - 0.5f,
                                   static_cast<float>(position.z) - 0.5f};
  for (auto& vertex : geometry.vertices) {
    for (std::size_t i = 0; i < 3; ++i) vertex.position[i] += shift[i];
    mesh.vertices.push_back(vertex);
  }
  // The incoming indices count from the geometry's own first vertex, so they are rebased onto the
  // vertices already in the mesh.
  for (std::uint32_t index : geometry.indices) mesh.indices.push_back(index + vertex_base);
  for (std::size_t k = 0; k < geometry.faces.size(); ++k) {
    used_textures.insert(geometry.faces[k].texture);
    // Relies on face k owning six consecutive indices and four consecutive vertices. With 12
    // indices and 8 vertices already in the mesh, face 1 starts at index 18 and vertex 12.
    // Geometry that breaks this layout would pair textures with the wrong triangles.
    face_textures.push_back({std::move(geometry.faces[k].texture), index_base + 6 * k,
                             vertex_base + static_cast<std::uint32_t>(4 * k), geometry.faces[k].blended});
  }
}

// Draws a block through its binding. The cases that build their own geometry return from the
// switch, sprite rows return next, and the rest go through bound_geometry, followed by a carried
// block and a rider. Most failures to draw are silent and still count as success.
Result<void> MeshBuilder::add_bound(types::BlockPosition position, const types::InputBlock& block,
                                    const entity::bindings::Bound& bound) {
  using entity::bindings::Compose;
  const auto& row = *bound.binding;
  auto matrix = [&] { return entity::render::facing(bound) * entity::render::steps_matrix(row.steps()); };
  // ExperienceOrb stands in for a row without a compose value: it has no case here, so both reach
  // the default branch.
  switch (row.compose.value_or(Compose::ExperienceOrb)) {
    case Compose::ItemFrame: {
      const std::string facing = bound.var("facing").value_or("south");
      const bool invisible = property_of(block, "invisible") == "true";
      // Invisibility hides the frame alone. The item is still drawn and is told about it through
      // the last argument.
      if (!invisible)
        add_item_geometry(position, entity::item_frame::frame_geometry(*pack_, bound.var("glow") == "true", facing));
      if (auto item = property_of(block, "item")) {
        const auto rotation = entity::item_render::item_rotation(property_of(block, "item_rotation"));
        if (auto drawn =
                entity::item_render::render_item_in_frame(*pack_, model_resolver_, *item, rotation, facing, invisible))
          add_item_geometry(position, std::move(*drawn));
      }
      return {};
    }
    case Compose::DroppedItem: {
      if (auto item = bound.var("item"))
        if (auto drawn = entity::item_render::render_dropped_item(*pack_, model_resolver_, *item,
                                                                  property_of(block, "facing").value_or("south")))
          add_item_geometry(position, std::move(*drawn));
      return {};
    }
    case Compose::Painting: {
      if (auto drawn = entity::painting::geometry(*pack_, bound, matrix()))
        add_item_geometry(position, std::move(*drawn));
      return {};
    }
    case Compose::ItemDisplay: {
      if (auto item = bound.var("item"))
        if (auto drawn = entity::item_render::render_item_in_context(
                *pack_, model_resolver_, *item, bound.var("item_display").value_or("none"), matrix()))
          add_item_geometry(position, std::move(*drawn));
      return {};
    }
    case Compose::TextDisplay: add_text_display(position, bound); return {};
    default: break;
  }
  if (row.sprite) {
    if (auto geometry = sprite_geometry(bound)) add_item_geometry(position, std::move(*geometry));
    return {};
  }
  // Works on a copy because a rider adds a saddle to what is drawn, while the carried block, the
  // rider and the placeholder check below use the binding as it was found.
  entity::bindings::Bound drawn = bound;
  const auto rider = property_of(block, "rider");
  if (rider) drawn.vars.insert_or_assign("saddle", "true");
  bool drew = false;
  if (auto geometry = bound_geometry(block, drawn, position_key(position))) {
    // Must run before the geometry is moved into the mesh. Entities skip this shading and keep the
    // colours they were built with.
    if (!bound.entity) light_block_entity(light_, position, geometry->vertices);
    add_item_geometry(position, std::move(*geometry));
    drew = true;
  }
  if (row.carries)
    if (auto added = add_carried_block(position, bound); !added) return added;
  if (bound.entity && rider) add_rider_on(position, block, bound, *rider);
  // An entity the pack holds no geometry for (block assets without entity models) still shows
  // where it stands: the placeholder cube, as for a block whose models do not resolve.
  if (bound.entity && !drew && !entity::bindings::draws(*pack_, bound)) {
    const ModelList placeholder = placeholder_models();
    for (const auto& model : *placeholder) emit_model(position, block, model);
  }
  return {};
}

// Gives the name of a texture with the sign's text drawn on it, composing it when the name is new.
// Without text, or when the base texture or the composition is unavailable, it returns nullopt and
// the look gets no texture of its own.
std::optional<std::string> MeshBuilder::sign_texture(const types::InputBlock& block,
                                                     const entity::bindings::Bound& bound,
                                                     entity::sign_text::SignKind kind) {
  std::vector<std::string> lines;
  for (const char* name : {"text1", "text2", "text3", "text4"})
    if (auto line = property_of(block, name)) lines.push_back(std::move(*line));
  if (lines.empty()) return std::nullopt;
  auto base = entity::render::row_texture(*pack_, bound);
  if (!base) return std::nullopt;
  const std::string colour = property_of(block, "color").value_or("black");
  const bool glowing = property_of(block, "glowing") == "true";
  // The name carries the base texture, colour, glow and text, so signs that read alike share one
  // picture, for example one ending in _black_normal_Hello.
  std::string name = "_sign/" + *base + "_" + colour + "_" + (glowing ? "glow" : "normal");
  for (const auto& line : lines) name += "_" + line;
  if (!dynamic_textures.contains(name)) {
    auto picture = entity::sign_text::composite_sign_with_text(*pack_, *base, lines, colour, glowing, kind);
    if (!picture) return std::nullopt;
    dynamic_textures.emplace(name, std::move(*picture));
    // Records the pack texture that the composed picture was made from under the composed name.
    stand_ins.emplace(name, *base);
  }
  return name;
}

// Draws a text panel as two quads, front and back, sized from the composed picture. Without a text
// variable nothing is drawn.
void MeshBuilder::add_text_display(types::BlockPosition position, const entity::bindings::Bound& bound) {
  auto text = bound.var("text");
  if (!text) return;
  entity::sign_text::TextDisplay display{.text = std::move(*text)};
  if (auto width = bound.var("line_width")) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(width->data(), width->data() + width->size(), value);
    // The whole string has to parse. A value such as 200px, a negative number or one too large for
    // 32 bits leaves the default width in place.
    if (error == std::errc{} && end == width->data() + width->size()) display.line_width = value;
  }
  if (auto background = bound.var("background")) {
    // Read as a signed 64-bit number and then cut to 32 bits, so a colour written as a negative
    // integer keeps its bit pattern: -1 becomes ffffffff.
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(background->data(), background->data() + background->size(), value);
    if (error == std::errc{} && end == background->data() + background->size())
      display.background = static_cast<std::uint32_t>(value);
  }
  display.alignment = bound.var("alignment").value_or("center");
  // Eight hex digits and the terminating null.
  char background_hex[9];
  std::snprintf(background_hex, sizeof background_hex, "%08x", display.background);
  std::string name = "_text/" + std::to_string(display.line_width) + "_" + background_hex + "_" + display.alignment +
                     "_" + display.text;
  // The size cache is consulted and not the texture map, because the quad needs the picture's
  // width and height even when the picture already exists. A failed composition leaves no entry,
  // so it is tried again next time.
  auto size = text_sizes_.find(name);
  if (size == text_sizes_.end()) {
    auto picture = entity::sign_text::composite_text_display(*pack_, display);
    if (!picture) return;
    dynamic_textures.insert_or_assign(name, std::move(picture->texture));
    size = text_sizes_.emplace(name, std::array<std::uint32_t, 2>{picture->widest, picture->height}).first;
  }
  const auto w = static_cast<float>(size->second[0]), h = static_cast<float>(size->second[1]);
  // One picture pixel is 0.025 block, centred on x with one pixel of extra room on the right and
  // on top. A 40 by 10 picture spans x from -0.5 to 0.525 and y from 0 to 0.275.
  const float left = -0.0125f * w, right = 0.0125f * w + 0.025f, top = 0.025f * (h + 1);
  const auto& row = *bound.binding;
  const auto matrix = entity::render::facing(bound) * entity::render::steps_matrix(row.steps());
  entity::model::EntityGeometry out;
  const entity::painting::Corners corners{{{left, 0, 0}, {right, 0, 0}, {right, top, 0}, {left, top, 0}}};
  // The corners start at the bottom left, and v is 1 at the bottom edge, so the text stands
  // upright.
  const entity::painting::Coordinates uvs{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
  entity::painting::face(out, matrix, corners, uvs, {0, 0, 1}, name, true);
  // The back shows the text the right way round too: the same panel turned half a turn.
  entity::painting::face(out, matrix * entity::model::Mat4::rotate_y(std::numbers::pi_v<float>), corners, uvs,
                         {0, 0, 1}, name, true);
  add_item_geometry(position, std::move(out));
}

// Darkens vertex colours by the light level of the cell above the block, taking the brighter of
// block and sky light. Without a light map, or when the block is itself a light source, the
// colours stay as they are.
void light_block_entity(const lighting::LightMap* light, types::BlockPosition position,
                        std::span<geometry::Vertex> vertices) {
  if (!light || light->is_source(position)) return;
  const types::BlockPosition above{position.x, position.y + 1, position.z};
  const float level = std::max(light->block_level(above), light->sky_level(above));
  const float x = level / 15;
  const float f = light->min_brightness();
  // A curve that rises slowly and then steeply, from the minimum brightness at level 0 to 1 at
  // level 15. With a minimum of 0, level 9 gives x = 0.6 and 0.6 / 2.2, about 0.27. Alpha is left
  // alone below.
  const float brightness = f + (1 - f) * x / (4 - 3 * x);
  for (auto& vertex : vertices)
    for (std::size_t i = 0; i < 3; ++i) vertex.color[i] *= brightness;
}

// Draws the block that a binding carries by emitting it at the carrier's position and then moving
// the new vertices. The caller must have checked that the binding has a carries entry. A state
// that does not expand, or that names air, draws nothing and is not an error.
Result<void> MeshBuilder::add_carried_block(types::BlockPosition position, const entity::bindings::Bound& bound) {
  const auto& carried = *bound.binding->carries;
  // A carried block may carry one in turn; a state nested deeper draws nothing.
  if (carried_depth_ >= max_carried_depth) return {};
  auto state = bound.expand(carried.state);
  if (!state) return {};
  types::InputBlock block = entity::bindings::parse_state(*state);
  if (block.name == "air" || block.name == "minecraft:air" || block.name == "minecraft:cave_air" ||
      block.name == "minecraft:void_air")
    return {};
  // The lift is given in sixteenths of a block, so 8 raises the block by 0.5. Text that is not
  // entirely a number once trimmed, or that reads as infinity or NaN, leaves the lift at 0.
  float lift = 0;
  if (carried.lift)
    if (auto text = bound.expand(*carried.lift)) {
      std::string_view trimmed = *text;
      while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
      while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
      float value = 0;
      auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
      if (error == std::errc{} && end == trimmed.data() + trimmed.size() && std::isfinite(value))
        lift = value * 0.0625f;
    }
  const auto m = entity::render::facing(bound) * entity::render::steps_matrix(carried.steps) *
                 entity::model::Mat4::translate(0, lift, 0) * entity::render::steps_matrix(carried.then);
  // Marks where the carried block's vertices begin, so the loop below leaves earlier geometry
  // untouched.
  const std::size_t first = mesh.vertices.size();
  ++carried_depth_;
  auto added = add_block_geometry(position, block);
  // The depth is restored before the error is looked at, so a failed block does not use up a
  // nesting level for later ones.
  --carried_depth_;
  if (!added) return added;
  const std::array<float, 3> corner{static_cast<float>(position.x) - 0.5f, static_cast<float>(position.y) - 0.5f,
                                    static_cast<float>(position.z) - 0.5f};
  // The matrix works in coordinates measured from the block's lower corner, so that corner is
  // subtracted first and added back afterwards. Vertices of a block nested inside this one are in
  // the range too, and so receive the inner transform and then this one.
  for (std::size_t v = first; v < mesh.vertices.size(); ++v) {
    auto& vertex = mesh.vertices[v];
    const entity::model::Vec3 local{vertex.position[0] - corner[0], vertex.position[1] - corner[1],
                                    vertex.position[2] - corner[2]};
    const auto moved = m.point(local);
    for (std::size_t i = 0; i < 3; ++i) vertex.position[i] = corner[i] + moved[i];
    // A matrix that scales would change the normal's length, so it is brought back to unit length.
    vertex.normal = entity::placed::normalised(m.direction(vertex.normal));
  }
  return {};
}

// Draws an entity sitting on a vehicle, built as a pseudo-block of its own. It uses bound_geometry
// and not add_bound, so a rider brings no rider or carried block of its own.
void MeshBuilder::add_rider_on(types::BlockPosition position, const types::InputBlock& vehicle,
                               const entity::bindings::Bound& vehicle_bound, std::string_view rider) {
  // The prefixes are removed in this order, so entity:minecraft:pig, minecraft:pig and pig all end
  // up as entity:pig.
  if (rider.starts_with("entity:")) rider.remove_prefix(7);
  if (rider.starts_with("minecraft:")) rider.remove_prefix(10);
  auto block = types::InputBlock::make("entity:" + std::string(rider));
  block.properties.emplace("facing", vehicle_bound.var("facing").value_or("south"));
  // The rider has no properties of its own in the input, so its appearance and pose are read from
  // the vehicle's.
  for (const char* name :
       {"skin", "skin_base64", "uuid", "slim", "helmet", "chestplate", "leggings", "boots", "color", "variant",
        "is_baby", "HeadPose", "BodyPose", "RightArmPose", "LeftArmPose", "RightLegPose", "LeftLegPose"})
    if (auto value = property_of(vehicle, name)) block.properties.insert_or_assign(name, *value);
  auto bound = entity::bindings::find_for(pack_->entity_looks, block);
  // A name without an entity binding draws nothing. Item frames are excluded because their
  // geometry is made in add_bound, which is not used here.
  if (!bound || !bound->entity || bound->binding->compose == entity::bindings::Compose::ItemFrame) return;
  // The pose goes into both the block and the binding's properties, since the binding was found
  // before the pose was set. The right leg alone decides: if the vehicle gives RightLegPose,
  // neither leg is touched, otherwise both are overwritten.
  if (bound->binding->humanoid && !block.properties.contains("RightLegPose")) {
    // Seated: both legs raised forward and spread a little.
    block.properties.insert_or_assign("RightLegPose", "-81,18,0");
    block.properties.insert_or_assign("LeftLegPose", "-81,-18,0");
    bound->properties.insert_or_assign("RightLegPose", "-81,18,0");
    bound->properties.insert_or_assign("LeftLegPose", "-81,-18,0");
  }
  const auto offset = vehicle_bound.binding->rider_offset.value_or(entity::bindings::Vec3{0, 0.3f, 0});
  // The suffix keeps a rider's skin texture apart from one that the vehicle stores under the same
  // position.
  auto geometry = bound_geometry(block, *bound, position_key(position) + "_rider");
  if (!geometry) return;
  // The offset is added after the rider has been drawn, along the world axes, so it does not turn
  // with the facing.
  for (auto& vertex : geometry->vertices)
    for (std::size_t i = 0; i < 3; ++i) vertex.position[i] += offset[i];
  add_item_geometry(position, std::move(*geometry));
}

// Chooses textures and variables for a binding according to its compose kind, then has the
// renderer draw it with them. When a picture cannot be composed, look.texture is generally left
// unset and drawing goes ahead without it.
std::optional<entity::model::EntityGeometry> MeshBuilder::bound_geometry(const types::InputBlock& block,
                                                                         const entity::bindings::Bound& bound,
                                                                         const std::string& key) {
  using entity::bindings::Compose;
  entity::render::Look look;
  // Composes once per builder: equal inputs give equal names.
  auto keep = [&](const std::string& name, auto compose) -> bool {
    if (dynamic_textures.contains(name)) return true;
    // A failed composition stores nothing, so the next block with the same name tries again.
    std::optional<resource_pack::TextureData> picture = compose();
    if (!picture) return false;
    dynamic_textures.emplace(name, std::move(*picture));
    return true;
  };
  switch (bound.binding->compose.value_or(Compose::ExperienceOrb)) {
    case Compose::Villager: {
      std::string biome = property_of(block, "biome").value_or("plains");
      std::string profession = property_of(block, "profession").value_or("none");
      std::string name = "_villager/" + biome + "/" + profession;
      if (keep(name, [&] { return entity::villager_texture::composite_villager_texture(*pack_, biome, profession); }))
        look.texture = name;
      break;
    }
    case Compose::Banner: {
      std::string colour = bound.var("color").value_or("white");
      auto patterns = entity::banner::parse_patterns(property_of(block, "patterns").value_or(""));
      std::string name = "_banner/" + colour;
      // Patterns enter the name in list order, so the same patterns layered differently get a
      // picture of their own.
      for (const auto& [pattern, dye] : patterns) name += "_" + pattern + dye;
      if (keep(name, [&] { return entity::banner::composite_banner_texture(*pack_, colour, patterns); }))
        look.texture = name;
      break;
    }
    case Compose::StandingSignText:
    case Compose::WallSignText:
    case Compose::HangingSignText: {
      using entity::sign_text::SignKind;
      const auto compose = *bound.binding->compose;
      const SignKind kind = compose == Compose::StandingSignText ? SignKind::Standing
                            : compose == Compose::WallSignText   ? SignKind::Wall
                                                                 : SignKind::Hanging;
      look.texture = sign_texture(block, bound, kind);
      break;
    }
    case Compose::DecoratedPot: {
      auto sherds = entity::decorated_pot::patterns(block);
      // Each side starts from the plain texture and changes just when its sherd's picture exists,
      // so a side without a sherd, or with one that fails to compose, still gets a texture.
      for (std::size_t side = 0; side < sherds.size(); ++side) {
        std::string texture(entity::decorated_pot::plain_side);
        if (const auto& sherd = sherds[side]) {
          std::string name = "_pot/" + *sherd;
          if (keep(name, [&] { return entity::decorated_pot::composite_side(*pack_, *sherd); })) texture = name;
        }
        look.bone_textures.insert_or_assign(std::string(entity::decorated_pot::side_bones[side]), texture);
      }
      break;
    }
    case Compose::PlayerSkin: {
      // Skins are stored by the caller's key, which is built from the position, and entities and
      // heads use different prefixes so that the two cannot collide.
      std::string name = std::string(bound.entity ? "_player/" : "_player_head/") + key;
      auto fallback = entity::skin::player_skin_fallback_path(block, *pack_);
      const bool has_fallback = pack_->get_texture(fallback) != nullptr;
      if (keep(name, [&] { return entity::skin::skin_of(block); })) {
        look.texture = name;
        if (has_fallback) stand_ins.try_emplace(name, std::move(fallback));
      } else if (has_fallback) {
        // The default skin is the pack's own texture: every head that wears it shares one tile.
        look.texture = std::move(fallback);
      }
      // Set whichever texture was chosen above, including none.
      look.vars.insert_or_assign("model", entity::skin::player_model(block, *pack_));
      break;
    }
    default: break;
  }
  return entity::render::draw(*pack_, bound, look);
}

// Maps an orb's value to one of eleven sprites, 0 to 10. The limits are inclusive: 2 gives cell 0,
// 3 gives cell 1 and 2477 gives cell 10. Missing, malformed or overflowing text counts as 0.
std::size_t experience_orb_cell(const std::optional<std::string>& value) {
  static constexpr std::array<long, 10> up_to{2, 6, 16, 36, 72, 148, 306, 616, 1236, 2476};
  long amount = 0;
  if (value) {
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), amount);
    if (error != std::errc{} || end != value->data() + value->size()) amount = 0;
  }
  std::size_t cell = 0;
  while (cell < up_to.size() && amount > up_to[cell]) ++cell;
  return cell;
}

// Builds a single flat quad for a binding with a sprite. The caller must have checked that the row
// has one. A texture name that does not expand yields nothing.
std::optional<entity::model::EntityGeometry> sprite_geometry(const entity::bindings::Bound& bound) {
  const auto& row = *bound.binding;
  auto texture = bound.expand(row.sprite->texture);
  if (!texture) return std::nullopt;
  std::array<float, 4> uv = row.sprite->uv.value_or(std::array<float, 4>{0, 0, 1, 1});
  // Compares the optional itself, so a row without a compose value is not taken for an orb, unlike
  // in the switches that use ExperienceOrb as their default.
  if (row.compose == entity::bindings::Compose::ExperienceOrb) {
    std::size_t cell = experience_orb_cell(bound.var("value"));
    // The orb sprites stand in a 4 × 4 grid: column and row of the cell.
    const std::size_t column = cell % 4, grid_row = cell / 4;
    // A value of 100 falls in cell 5, which is column 1 and row 1, so its rectangle runs from 0.25
    // to 0.5 both ways.
    float u = static_cast<float>(column) / 4, v = static_cast<float>(grid_row) / 4;
    uv = {u, v, u + 0.25f, v + 0.25f};
  }
  auto matrix = entity::render::facing(bound) * entity::render::steps_matrix(row.steps());
  const auto& from = row.sprite->from;
  const auto& to = row.sprite->to;
  const bool orb = row.compose == entity::bindings::Compose::ExperienceOrb;
  entity::model::EntityGeometry out;
  // The texture's top row sits at the quad's top edge; the winding follows the turned normal.
  entity::painting::face(out, matrix,
                         {{{from[0], from[1], 0}, {to[0], from[1], 0}, {to[0], to[1], 0}, {from[0], to[1], 0}}},
                         {{{uv[0], uv[3]}, {uv[2], uv[3]}, {uv[2], uv[1]}, {uv[0], uv[1]}}}, {0, 0, 1}, *texture, orb);
  if (orb)  // the orb's green glow, half see-through
    for (auto& vertex : out.vertices) vertex.color = {127.f / 255, 1, 3.f / 255, 128.f / 255};
  return out;
}

// Appends the surfaces of a liquid, used for liquid blocks as well as for the water in waterlogged
// ones. Water takes the configured colour with a fixed alpha of 0.8, while other liquids stay
// white and opaque.
Result<void> MeshBuilder::add_liquid(types::BlockPosition position, const liquid::FluidState& state) {
  std::array<float, 4> tint{1, 1, 1, 1};
  if (state.kind == liquid::FluidKind::Water) {
    tint = mesher_->config.tint_provider.colors.water;
    tint[3] = 0.8f;
  }
  auto geometry = liquid::generate_fluid_geometry(position, state, fluid_blocks_, culler_, tint);
  // The liquid's textures are registered even if no face came out of the generator.
  for (auto& name : liquid::textures_of(state.kind)) used_textures.insert(std::move(name));
  auto vertex_base = static_cast<std::uint32_t>(mesh.vertices.size());
  std::size_t index_base = mesh.indices.size();
  // The generator was given the position, so its vertices are appended without the shift that
  // add_item_geometry applies.
  mesh.vertices.insert(mesh.vertices.end(), geometry.vertices.begin(), geometry.vertices.end());
  for (std::uint32_t index : geometry.indices) mesh.indices.push_back(index + vertex_base);
  for (std::size_t k = 0; k < geometry.faces.size(); ++k)
    face_textures.push_back({std::move(geometry.faces[k].texture), index_base + 6 * k,
                             vertex_base + static_cast<std::uint32_t>(4 * k), geometry.faces[k].blended});
  return {};
}

// Emits the faces of one resolved model. Culling, light and occlusion use the world direction
// after the block's rotation, while texture coordinates and corner points are worked out in model
// space and the points rotated at the end.
void MeshBuilder::emit_model(types::BlockPosition position, const types::InputBlock& block,
                             const resolver::ResolvedModel& resolved) {
  const MesherConfig& config = mesher_->config;
  const auto& model = resolved.model;
  auto textures = model_resolver_.resolve_textures(resolved);
  const auto& transform = resolved.transform;
  int qx = quarter_turns(transform.x), qy = quarter_turns(transform.y);
  bool rotated = transform.x != 0 || transform.y != 0;
  types::Mat3 model_rotation =
      types::rotation_y(static_cast<float>(-transform.y)) * types::rotation_x(static_cast<float>(-transform.x));
  Vec3 translation{static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)};
  bool stats = stats_enabled();
  // A light source is drawn at full brightness, without occlusion shading.
  bool glowing = light_ && light_->is_source(position);

  for (const auto& element : model.elements) {
    // Occlusion shading needs the configuration, the model and the element to agree, and is
    // dropped for light sources.
    bool ao = config.ambient_occlusion && !glowing && model.ambient_occlusion.value_or(true) && element.shade;
    const Vec3& f = element.from;
    const Vec3& t = element.to;
    // Element units of 0 to 16 become -0.5 to 0.5, so 8 maps to 0. With the block's centre at the
    // origin, the model rotation below needs no pivot.
    float x0 = f[0] / 16 - 0.5f, x1 = t[0] / 16 - 0.5f;
    float y0 = f[1] / 16 - 0.5f, y1 = t[1] / 16 - 0.5f;
    float z0 = f[2] / 16 - 0.5f, z1 = t[2] / 16 - 0.5f;
    // Marks the case fit for merging: a single unrotated element that fills the block to within
    // 0.001 units.
    bool simple_cube = model.elements.size() == 1 && !element.rotation && !rotated;
    for (int a = 0; a < 3 && simple_cube; ++a) simple_cube = std::abs(f[a]) <= 0.001f && std::abs(t[a] - 16) <= 0.001f;
    std::optional<types::Mat3> element_matrix;
    std::optional<types::Mat3> normal_matrix;
    Vec3 origin{};
    if (element.rotation) {
      element_matrix = element.rotation->matrix();
      // Normals go through the inverse transpose because the element matrix may scale unevenly. If
      // the matrix has no inverse, normal_matrix stays empty and the normal is kept as it was.
      if (auto inverse = element_matrix->inverse()) normal_matrix = inverse->transposed();
      for (int a = 0; a < 3; ++a) origin[a] = element.rotation->origin[a] / 16 - 0.5f;
    }

    for (const auto& [d, face] : element.faces) {
      Direction w = turn(d, qx, qy);
      // The cullface is given in model space, so it is turned like the face before the neighbour
      // is asked. Without a culler nothing is hidden.
      if (face.cullface && culler_ && culler_->should_cull(position, turn(*face.cullface, qx, qy))) continue;

      std::string texture;
      if (face.texture.starts_with('#')) {
        // A name such as #side is looked up without its first character, and an unknown one falls
        // back to block/missing.
        auto found = textures.find(face.texture.substr(1));
        texture = found != textures.end() ? found->second : "block/missing";
      } else {
        texture = face.texture;
      }
      used_textures.insert(texture);

      bool use_ao = ao && culler_;
      // Level 3 means an unshaded corner, so faces without occlusion shading count as fully lit in
      // the tests below.
      std::array<std::uint8_t, 4> levels{3, 3, 3, 3};
      if (use_ao) levels = culler_->calculate_ao(position, w);
      // The counters nest: total faces, then those of plain full cubes, then those whose corners
      // are all unshaded.
      if (stats) {
        STAT_TOTAL_FACES.fetch_add(1, std::memory_order_relaxed);
        if (simple_cube && near_full_uv(face.uv) && face.rotation == 0) {
          STAT_CUBE_FACES.fetch_add(1, std::memory_order_relaxed);
          if (!use_ao || levels == std::array<std::uint8_t, 4>{3, 3, 3, 3})
            STAT_CUBE_LIT_FACES.fetch_add(1, std::memory_order_relaxed);
        }
      }
      const auto* data = pack_->get_texture(texture);
      bool translucent = data && data->has_transparency();
      // A lone unshaded face without a cullface is treated as see-through, which marks it as
      // blended and fixes its alpha at 0.4 below.
      bool see_through = element.faces.size() == 1 && !element.shade && !face.cullface;
      float brightness = glowing || !light_ ? 1.0f : light_->face_brightness(position, w);
      const tint::Color tint = config.tint_provider.get_tint(block, face.tintindex);

      // A merged quad has one colour, so a face qualifies only if its four corners are unshaded
      // and its texture lies unrotated over the full square. It leaves through continue and so
      // adds neither vertices nor a face record here.
      if (greedy_ && simple_cube && near_full_uv(face.uv) && face.rotation == 0 &&
          levels == std::array<std::uint8_t, 4>{3, 3, 3, 3}) {
        // Clamped before the cast, because converting a float outside the byte range is undefined:
        // 1.2 would come to 306 and is held at 255.
        auto byte = [](float value) {
          return static_cast<std::uint8_t>(std::clamp(std::round(value * 255.0f), 0.0f, 255.0f));
        };
        greedy::GreedyFace merged{
            .texture = texture,
            .color = {byte(tint[0] * brightness), byte(tint[1] * brightness), byte(tint[2] * brightness),
                      byte(tint[3])},
            .light_level = static_cast<std::uint8_t>(std::min(255.0f, std::round(brightness * 15.0f)))};
        greedy_->add_face(position, w, std::move(merged), translucent);
        continue;
      }

      // Recorded before the quad is added, because the current sizes are exactly where its indices
      // and vertices will start.
      face_textures.push_back(
          {texture, mesh.indices.size(), static_cast<std::uint32_t>(mesh.vertices.size()), translucent || see_through});

      std::array<float, 4> uv = face.uv.value_or(box_uv(d, f, t));
      for (float& c : uv) c /= 16;
      std::array<std::array<float, 2>, 4> rect{{{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}}};
      int r = quarter_turns(face.rotation);
      std::array<std::array<float, 2>, 4> uvs{};
      // Turns the texture by shifting which rectangle corner each vertex takes. With r = 1, vertex
      // 0 takes corner 3 and vertex 1 takes corner 0, a clockwise quarter turn.
      for (int i = 0; i < 4; ++i) uvs[i] = rect[(i - r + 4) % 4];
      if (auto lock = transform.uvlock_matrix(d)) {
        for (auto& v : uvs) {
          // The lock matrix turns about the origin, so the coordinates are moved to have the
          // texture's centre there and moved back afterwards.
          Vec3 turned = *lock * Vec3{v[0] - 0.5f, v[1] - 0.5f, 0};
          v = {turned[0] + 0.5f, turned[1] + 0.5f};
        }
      }

      auto points = corners(d, x0, x1, y0, y1, z0, z1);
      Vec3 n = types::normal(d);
      // An element whose from exceeds its to on some axis is inside out, so its normal is
      // reversed.
      if (x1 < x0 || y1 < y0 || z1 < z0) n = {-n[0], -n[1], -n[2]};
      if (element_matrix) {
        // The element's own rotation goes around its origin and has to come before the block's
        // rotation, which would otherwise move that origin.
        for (auto& p : points) {
          Vec3 turned = *element_matrix * minus(p, origin);
          p = {origin[0] + turned[0], origin[1] + turned[1], origin[2] + turned[2]};
        }
        if (normal_matrix) {
          Vec3 m = *normal_matrix * n;
          float length = std::sqrt(dot(m, m));
          // A zero or non-finite result would give an unusable normal, so the previous one is
          // kept.
          if (length > 0 && std::isfinite(length)) n = {m[0] / length, m[1] / length, m[2] / length};
        }
      }
      // Replaces the computed normal before the block's rotation, so the override turns with the
      // model.
      if (element.shade_direction_override) n = types::normal(*element.shade_direction_override);
      if (rotated) {
        for (auto& p : points) p = model_rotation * p;
        n = model_rotation * n;
      }

      float alpha = see_through ? 0.4f : tint[3];
      auto base = static_cast<std::uint32_t>(mesh.vertices.size());
      for (int i = 0; i < 4; ++i) {
        float factor = brightness;
        // Level 3 leaves the brightness alone, and lower levels darken in proportion to the
        // strength: level 0 at strength 0.5 gives a factor of 0.5. Alpha is not affected.
        if (use_ao) factor = (1 - (1 - levels[i] / 3.0f) * config.ao_strength) * brightness;
        mesh.vertices.push_back(geometry::Vertex{
            .position = {points[i][0] + translation[0], points[i][1] + translation[1], points[i][2] + translation[2]},
            .normal = n,
            .uv = uvs[i],
            .color = {tint[0] * factor, tint[1] * factor, tint[2] * factor, alpha}});
      }
      if (use_ao) {
        mesh.add_quad_ao(base, base + 1, base + 2, base + 3, levels);
      } else {
        mesh.add_quad(base, base + 1, base + 2, base + 3);
      }
    }
  }
}

// Moves apart faces that lie in the same plane, look the same way and overlap, since equal depths
// would make them flicker. Later faces are pushed along their plane's normal, so the order in
// which faces were added decides which one ends up furthest out along it.
void MeshBuilder::separate_coplanar_faces(std::size_t first) {
  struct Plane {
    Vec3 normal;
    float distance;
    Vec3 low;
    Vec3 high;
  };
  // Entry i belongs to face_textures[first + i]. Faces without a usable plane still get an empty
  // entry, or the push at the end would hit the wrong face.
  std::vector<std::optional<Plane>> planes;
  for (std::size_t k = first; k < face_textures.size(); ++k) {
    const auto& mapping = face_textures[k];
    std::optional<Plane> plane;
    if (std::size_t{mapping.vertex_start} + 4 <= mesh.vertices.size() &&
        mapping.index_start + 3 <= mesh.indices.size()) {
      const auto& t0 = mesh.vertices[mesh.indices[mapping.index_start]].position;
      const auto& t1 = mesh.vertices[mesh.indices[mapping.index_start + 1]].position;
      const auto& t2 = mesh.vertices[mesh.indices[mapping.index_start + 2]].position;
      Vec3 n = cross(minus(t1, t0), minus(t2, t0));
      // A triangle with almost no area has no reliable normal, and dividing by its length could
      // blow up.
      if (dot(n, n) >= 1e-12f) {
        float length = std::sqrt(dot(n, n));
        n = {n[0] / length, n[1] / length, n[2] / length};
        const auto& p0 = mesh.vertices[mapping.vertex_start].position;
        Plane made{n, dot(n, p0), p0, p0};
        // The bounding box covers all four corners of the quad, although the normal comes from its
        // first triangle.
        for (std::uint32_t v = 1; v < 4; ++v) {
          const auto& p = mesh.vertices[mapping.vertex_start + v].position;
          for (int a = 0; a < 3; ++a) {
            made.low[a] = std::min(made.low[a], p[a]);
            made.high[a] = std::max(made.high[a], p[a]);
          }
        }
        plane = made;
      }
    }
    planes.push_back(plane);
  }
  for (std::size_t i = 1; i < planes.size(); ++i) {
    if (!planes[i]) continue;
    int count = 0;
    for (std::size_t j = 0; j < i; ++j) {
      if (!planes[j]) continue;
      const Plane& a = *planes[i];
      const Plane& b = *planes[j];
      // Faces looking opposite ways have a negative dot product and are skipped, so the two sides
      // of a thin sheet stay together.
      if (dot(a.normal, b.normal) <= 0.9999f || std::abs(b.distance - a.distance) >= 0.0001f) continue;
      bool touching = true;
      int overlapping = 0;
      for (int axis = 0; axis < 3; ++axis) {
        float overlap = std::min(a.high[axis], b.high[axis]) - std::max(a.low[axis], b.low[axis]);
        if (overlap <= -0.00001f) touching = false;
        // A shared area needs overlap on at least two axes. Two unit squares on top of each other
        // in a horizontal plane overlap by 1, 0 and 1 and count, while neighbours that share just
        // an edge overlap on one axis and do not.
        if (overlap > 0.00001f) ++overlapping;
      }
      if (touching && overlapping >= 2) ++count;
    }
    if (count == 0) continue;
    // Each earlier overlapping face adds one step, so the third layer of a stack moves 2/1024 of a
    // block. The planes were taken before any push, so faces already moved are still recognised as
    // coplanar.
    float push = static_cast<float>(count) / 1024.0f;
    const Vec3& n = planes[i]->normal;
    for (std::uint32_t v = 0; v < 4; ++v) {
      auto& p = mesh.vertices[face_textures[first + i].vertex_start + v].position;
      for (int a = 0; a < 3; ++a) p[a] += n[a] * push;
    }
  }
}

// Callable on an rvalue because it empties the builder. Nothing may be added afterwards:
// text_sizes_, for one, would still list pictures that have left with dynamic_textures.
PartialMesh MeshBuilder::into_partial() && {
  return PartialMesh{std::move(mesh),          std::move(face_textures),    std::move(greedy_faces),
                     std::move(used_textures), std::move(dynamic_textures), std::move(stand_ins)};
}

}  // namespace meshwright::mesher::element
