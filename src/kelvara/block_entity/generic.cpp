/*
 * Converts a block entity to and from an NBT compound. Reading builds one map from the entries,
 * picks the id and position out of it, then hands that same map to the entity, so the keys they
 * came from stay in its data.
 */
#include "kelvara/block_entity/generic.hpp"

namespace kelvara::block_entity::generic {
namespace {

// Widens a byte, short or int; a missing value, a long, a float or text gives nothing.
std::optional<std::int32_t> small_integer(const nbt::NbtValue* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* b = value->get_if<std::int8_t>()) return *b;
  if (const auto* s = value->get_if<std::int16_t>()) return *s;
  if (const auto* i = value->get_if<std::int32_t>()) return *i;
  return std::nullopt;
}

}  // namespace

BlockEntity BlockEntity::from_nbt(const tervane_nbt::Tag& compound) {
  static const tervane_nbt::Tag::Compound empty;
  const auto* entries = compound.get_if<tervane_nbt::Tag::Compound>();
  auto data = std::make_shared<nbt::NbtMap>(nbt::NbtMap::from_tag_compound(entries != nullptr ? *entries : empty));
  BlockEntity entity;
  const nbt::NbtValue* id = data->get("Id");
  if (id == nullptr) id = data->get("id");
  if (id != nullptr) {
    const auto* text = id->get_if<std::string>();
    entity.id = text != nullptr ? *text : "unknown";
  }
  const auto* pos = data->get("Pos") != nullptr ? data->get("Pos")->get_if<nbt::NbtValue::IntArray>() : nullptr;
  if (pos != nullptr && pos->size() >= 3) {
    entity.position = {(*pos)[0], (*pos)[1], (*pos)[2]};
  } else {
    // A "Pos" that is too short also ends up here. One missing coordinate leaves the whole
    // position at its default.
    auto x = small_integer(data->get("x")), y = small_integer(data->get("y")), z = small_integer(data->get("z"));
    if (x && y && z) entity.position = {*x, *y, *z};
  }
  entity.nbt = std::move(data);
  return entity;
}

tervane_nbt::Tag BlockEntity::to_nbt() const {
  tervane_nbt::Tag::Compound compound;
  compound.insert_or_assign("Id", tervane_nbt::Tag(id));
  compound.insert_or_assign("Pos", tervane_nbt::Tag(tervane_nbt::Tag::IntArray{position.x, position.y, position.z}));
  // Assigned last, so an entity read with "Id" and then given another id still writes the one it
  // was read with.
  for (const auto& [key, value] : *nbt) compound.insert_or_assign(key, value.to_tag());
  return tervane_nbt::Tag(std::move(compound));
}

}  // namespace kelvara::block_entity::generic
