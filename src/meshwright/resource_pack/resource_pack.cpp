/*
 * Converts a baked pack into the mesher's own records and answers lookups by name. from_baked
 * walks the baked blockstates, models and textures, passes the first two through the converters in
 * the baked namespace, and files the results through the add_ methods into maps nested by
 * namespace, then path. The getters split a name by the same rule that filed it, so "stone" and
 * "minecraft:stone" reach one record. Entity layers come separately, through with_entity_layers.
 */
#include "meshwright/resource_pack/resource_pack.hpp"

#include "tervane_block_assets/bake/texture_renames.hpp"

namespace meshwright::resource_pack {
namespace {

template <class T>
void put(Namespaced<T>& map, std::string_view ns, std::string_view path, T record) {
  // Searching with the view first means a namespace string is built just when the namespace is
  // new.
  auto outer = map.find(ns);
  if (outer == map.end()) outer = map.emplace(std::string(ns), TextMap<T>{}).first;
  // A second record under the same namespace and path replaces the first.
  outer->second.insert_or_assign(std::string(path), std::move(record));
}

// Returns null when either the namespace or the path is unknown. The pointer aims into the map:
// later inserts of other names leave it valid, as unordered_map nodes do not move, but putting the
// same name again overwrites the record behind it.
template <class T>
const T* look_up(const Namespaced<T>& map, std::string_view name) {
  auto [ns, path] = split_name(name);
  auto outer = map.find(ns);
  if (outer == map.end()) return nullptr;
  auto inner = outer->second.find(path);
  return inner == outer->second.end() ? nullptr : &inner->second;
}

// The cast carries the number across unchanged, so both enums must give the same value to the same
// direction.
types::Direction direction_of(tervane_block_assets::Direction d) { return static_cast<types::Direction>(d); }

std::optional<types::Direction> direction_of(const std::optional<tervane_block_assets::Direction>& d) {
  if (!d) return std::nullopt;
  return direction_of(*d);
}

// Widening to double keeps the float's exact value, so 0.5f stays 0.5 while 0.1f becomes about
// 0.100000001.
tervane_json::Value triple(const tervane_block_assets::Vec3& v) {
  auto out = tervane_json::Value::array();
  for (float f : v) out.push_back(tervane_json::Value(static_cast<double>(f)));
  return out;
}

}  // namespace

// Both views borrow from the argument, so its text must outlive them. An empty namespace is kept
// as it is: ":x" gives "" and "x", not "minecraft".
std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
  auto colon = name.find(':');
  if (colon == std::string_view::npos) return {"minecraft", name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

ResourcePack ResourcePack::from_baked(const tervane_block_assets::BakedPack& baked) {
  const auto& assets = baked.assets;
  ResourcePack pack;
  for (const auto& [key, blockstate] : assets.blockstates) {
    auto [ns, path] = split_name(key);
    pack.add_blockstate(ns, path, baked::blockstate_of(blockstate));
  }
  for (const auto& [key, model] : assets.models) {
    auto [ns, path] = split_name(key);
    pack.add_model(ns, path, baked::model_of(model));
  }
  for (const auto& [key, texture] : assets.textures) {
    // A texture refers to its pixels by image key, so several textures can share one image; one
    // whose key finds no image is skipped and later looks up as null.
    auto image = assets.images.find(texture.image);
    if (image == assets.images.end()) continue;
    std::optional<AnimationMeta> animation;
    if (texture.animation) {
      const auto& a = *texture.animation;
      animation =
          AnimationMeta{.width = a.width, .height = a.height, .frametime = a.frametime, .interpolate = a.interpolate};
      // An absent frame list stays absent, which keeps it distinct from a list that is present but
      // empty.
      if (a.frames) {
        animation->frames.emplace();
        for (const auto& frame : *a.frames) animation->frames->push_back({frame.index, frame.time});
      }
    }
    auto [ns, path] = split_name(key);
    pack.add_texture(
        ns, path,
        TextureData::make(image->second.width, image->second.height, image->second.pixels, std::move(animation)));
  }
  pack.paintings.reserve(assets.paintings.size());
  for (const auto& [id, painting] : assets.paintings) pack.paintings.emplace(id, painting);
  for (const auto& [name, rgb] : assets.tint_samples) pack.tint_samples.insert_or_assign(name, rgb);
  return pack;
}

// Callable just on an rvalue pack, because it moves the whole pack into the result. Clearing first
// matters: emplace keeps an existing entry, so without it an old layer would win over a new one of
// the same name.
ResourcePack ResourcePack::with_entity_layers(tervane_block_assets::entity::EntityLayers layers) && {
  entity_layers.clear();
  entity_looks.clear();
  for (auto& [name, layer] : layers.layers) entity_layers.emplace(name, std::move(layer));
  for (auto& [name, look] : layers.looks) entity_looks.emplace(name, std::move(look));
  return std::move(*this);
}

void ResourcePack::add_blockstate(std::string_view ns, std::string_view path, BlockstateDefinition definition) {
  put(blockstates, ns, path, std::move(definition));
}

void ResourcePack::add_model(std::string_view ns, std::string_view path, BlockModel model) {
  put(models, ns, path, std::move(model));
}

void ResourcePack::add_texture(std::string_view ns, std::string_view path, TextureData texture) {
  put(textures, ns, path, std::move(texture));
}

const BlockstateDefinition* ResourcePack::get_blockstate(std::string_view name) const {
  return look_up(blockstates, name);
}

const BlockModel* ResourcePack::get_model(std::string_view name) const { return look_up(models, name); }

const TextureData* ResourcePack::get_texture(std::string_view name) const {
  if (const auto* found = look_up(textures, name)) return found;
  // The exact name has missed. The rename lookup gets the name with its namespace written out, so
  // "entity/chicken" is passed as "minecraft:entity/chicken".
  auto [ns, path] = split_name(name);
  std::string full = std::string(ns) + ":" + std::string(path);
  return look_up(textures, tervane_block_assets::bake::canonical_texture(std::move(full)));
}

namespace baked {

ModelVariant variant_of(const tervane_block_assets::BakedVariant& v) {
  return ModelVariant{.model = v.model, .x = v.x, .y = v.y, .uvlock = v.uvlock, .weight = v.weight};
}

MultipartCondition condition_of(const tervane_block_assets::Condition& condition) {
  using Kind = tervane_block_assets::Condition::Kind;
  MultipartCondition out;
  // Mapping the kinds by name keeps this correct even if the two enums list them in different
  // orders.
  switch (condition.kind) {
    case Kind::Any: out.kind = MultipartCondition::Kind::Any; break;
    case Kind::All: out.kind = MultipartCondition::Kind::All; break;
    case Kind::Properties: out.kind = MultipartCondition::Kind::Properties; break;
  }
  // Nested conditions convert recursively, so the result has the same tree shape and member order.
  for (const auto& member : condition.members) out.members.push_back(condition_of(member));
  for (const auto& [name, text] : condition.properties) out.properties.emplace(name, text);
  return out;
}

MultipartCase case_of(const tervane_block_assets::BakedCase& baked_case) {
  MultipartCase out;
  // A missing condition stays missing, which marks the case as applying to every block.
  if (baked_case.when) out.when = condition_of(*baked_case.when);
  std::vector<ModelVariant> variants;
  for (const auto& v : baked_case.apply) variants.push_back(variant_of(v));
  // Stored as a list even for a single variant, so ApplyValue's single-variant form does not arise
  // from baked packs.
  out.apply.value = std::move(variants);
  return out;
}

BlockstateDefinition blockstate_of(const tervane_block_assets::BakedBlockstate& blockstate) {
  if (const auto* map = blockstate.variants()) {
    BlockstateDefinition::Variants variants;
    variants.reserve(map->size());
    for (const auto& [key, list] : *map) {
      // Indexing creates the entry before the loop, so a state key with an empty list still exists
      // in the result.
      auto& converted = variants[key];
      for (const auto& v : list) converted.push_back(variant_of(v));
    }
    return {std::move(variants)};
  }
  // Reached when variants() returned null; the dereference below relies on the record then holding
  // multipart cases. Their order is kept.
  BlockstateDefinition::Multipart cases;
  for (const auto& c : *blockstate.multipart()) cases.push_back(case_of(c));
  return {std::move(cases)};
}

ModelElement element_of(const tervane_block_assets::BakedElement& element) {
  ModelElement out{.from = element.from,
                   .to = element.to,
                   .shade = element.shade,
                   .shade_direction_override = direction_of(element.shade_direction_override)};
  if (element.rotation)
    out.rotation = types::ElementRotation::from_angles(element.rotation->origin, element.rotation->angles,
                                                       element.rotation->rescale);
  for (const auto& [direction, face] : element.faces) {
    // An unset texture becomes "#missing" and an unset tint index -1, the same defaults a fresh
    // ModelFace has. The map re-sorts the faces by direction, whatever order they arrive in.
    out.faces.emplace(direction_of(direction), ModelFace{.texture = face.texture.value_or("#missing"),
                                                         .uv = face.uv,
                                                         .rotation = face.rotation,
                                                         .tintindex = face.tintindex.value_or(-1),
                                                         .cullface = direction_of(face.cullface)});
  }
  return out;
}

BlockModel model_of(const tervane_block_assets::BakedModel& model) {
  // The parent is left unset, since baked models arrive already merged.
  BlockModel out{.ambient_occlusion = model.ambient_occlusion};
  out.textures.reserve(model.textures.size());
  for (const auto& [variable, reference] : model.textures) out.textures.emplace(variable, reference);
  for (const auto& element : model.elements) out.elements.push_back(element_of(element));
  // A model without display transforms keeps display empty instead of holding an empty object, so
  // callers can test for its presence.
  if (!model.display.empty()) {
    auto display = tervane_json::Value::object();
    for (const auto& [context, transform] : model.display) {
      auto member = tervane_json::Value::object();
      member.set("rotation", triple(transform.rotation));
      member.set("translation", triple(transform.translation));
      member.set("scale", triple(transform.scale));
      display.set(context, std::move(member));
    }
    out.display = std::move(display);
  }
  return out;
}

}  // namespace baked
}  // namespace meshwright::resource_pack
