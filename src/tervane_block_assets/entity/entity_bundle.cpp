/*
 * Reads the entity geometry file into an EntityBundle and picks out the layers and looks of one
 * version. Data passes from read, which decompresses it, to from_decompressed, which checks the
 * header, parses the JSON through the json_record field lists and then checks the layer positions.
 * Versions refer to layers by position in one shared list, and layers_of resolves those positions
 * into copies.
 */
#include "tervane_block_assets/entity/entity_bundle.hpp"

#include <algorithm>

#include "tervane_block_assets/detail/framed_file.hpp"
#include "tervane_block_assets/json_arrays.hpp"
#include "tervane_json/json.hpp"

namespace tervane_block_assets::entity {

using tervane_json::Default;
using tervane_json::DefaultFields;
using tervane_json::Record;
using tervane_json::Tag;

// A field marked Default may be missing and then keeps the member's initializer, so a cube without
// uv_scale gets 1, 1. The optional faces field needs no mark: null reads as no value, which
// differs from an empty list.
Record<Cube> json_record(Tag<Cube>) {
  return Record<Cube>("struct Cube")
      .field("origin", &Cube::origin)
      .field("size", &Cube::size)
      .field("uv", &Cube::uv)
      .field("uv_scale", &Cube::uv_scale, Default)
      .field("inflate", &Cube::inflate, Default)
      .field("mirror", &Cube::mirror, Default)
      .field("faces", &Cube::faces);
}

// Bones nest through children, so this field list is applied again at each level of the tree.
Record<Bone> json_record(Tag<Bone>) {
  return Record<Bone>("struct Bone")
      .field("pivot", &Bone::pivot)
      .field("rotation", &Bone::rotation)
      .field("scale", &Bone::scale, Default)
      .field("cubes", &Bone::cubes, Default)
      .field("children", &Bone::children, Default);
}

// The order of the fields matters as well as their names, since a record can also be read from an
// array: [[16,16],[[0,0,0],[0,0,0]]] fills texture_size and then root.
Record<EntityLayer> json_record(Tag<EntityLayer>) {
  return Record<EntityLayer>("struct EntityLayer")
      .field("texture_size", &EntityLayer::texture_size)
      .field("root", &EntityLayer::root);
}

// DefaultFields covers the whole record, so {} reads as a default EntityLook.
Record<EntityLook> json_record(Tag<EntityLook>) {
  return Record<EntityLook>("struct EntityLook", DefaultFields)
      .field("renderer", &EntityLook::renderer)
      .field("entity", &EntityLook::entity)
      .field("layers", &EntityLook::layers)
      .field("texture", &EntityLook::texture)
      .field("baby_texture", &EntityLook::baby_texture)
      .field("texture_fields", &EntityLook::texture_fields)
      .field("error", &EntityLook::error);
}

Record<EntityVersion> json_record(Tag<EntityVersion>) {
  return Record<EntityVersion>("struct EntityVersion")
      .field("id", &EntityVersion::id)
      .field("geometry_from", &EntityVersion::geometry_from)
      .field("layers", &EntityVersion::layers)
      .field("looks", &EntityVersion::looks, Default);
}

Record<EntityBundle> json_record(Tag<EntityBundle>) {
  return Record<EntityBundle>("struct EntityBundle")
      .field("versions", &EntityBundle::versions)
      .field("layers", &EntityBundle::layers);
}

// The name may stand anywhere in the renderer list, but has to match exactly, including case.
bool EntityLook::is_living() const {
  return std::find(renderer.begin(), renderer.end(), "LivingEntityRenderer") != renderer.end();
}

std::expected<EntityBundle, ContainerError> EntityBundle::read(std::span<const std::uint8_t> bytes) {
  auto content = detail::decompress_file(bytes, max_entity_file_bytes, "larger than any entity file");
  if (!content) return std::unexpected(content.error());
  return from_decompressed(*content);
}

// Takes content that is already decompressed, header included. The bundle owns its strings and
// lists, so the bytes need not outlive the call.
std::expected<EntityBundle, ContainerError> EntityBundle::from_decompressed(std::span<const std::uint8_t> bytes) {
  // 12 is the 8-byte magic plus the 4-byte version. Passing this check also guarantees that
  // subspan(12) below is in range, with an empty text when nothing follows.
  if (auto header = detail::check_header(bytes, "TERVENTS", 12); !header) return std::unexpected(header.error());
  auto bundle = tervane_json::read<EntityBundle>(detail::as_text(bytes.subspan(12)));
  if (!bundle) return std::unexpected(ContainerError::damaged("entity geometry: " + bundle.error().message()));
  // The parser cannot know how the two lists relate, so it is checked here: with three layers,
  // positions 0 to 2 pass and 3 refuses the whole file.
  for (const auto& one : bundle->versions) {
    for (const auto& [name, position] : one.layers) {
      if (position >= bundle->layers.size())
        return std::unexpected(ContainerError::damaged("a version points past the layers"));
    }
  }
  return std::move(*bundle);
}

EntityLayers EntityBundle::layers_of(std::string_view id) const {
  EntityLayers out;
  auto found = std::find_if(versions.begin(), versions.end(), [&](const EntityVersion& v) { return v.id == id; });
  if (found == versions.end()) return out;
  for (const auto& [name, position] : found->layers) {
    // The members are public, so a bundle put together without from_decompressed may hold
    // unchecked positions; a name with such a position is left out.
    if (position < layers.size()) out.layers.emplace(name, layers[position]);
  }
  out.looks = found->looks;
  return out;
}

}  // namespace tervane_block_assets::entity
