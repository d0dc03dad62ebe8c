/*
 * Converts entities between NBT tags and the entity value tree. Reading takes the id and position
 * out of a compound, then turns the remaining data into values recursively; writing walks the same
 * tree back into tags. The round trip does not keep the exact shape: a bool leaves as a byte, and
 * data read from an inner "NBT" compound is written at the top level.
 */
#include "kelvara/entity.hpp"

namespace kelvara::entity {
namespace {

constexpr std::string_view kNamespace = "minecraft:";

std::string namespaced(std::string id) {
  // Only the start of the id is tested, so "zombie" becomes "minecraft:zombie", and an id from
  // another namespace gains the prefix too: "create:seat" becomes "minecraft:create:seat".
  if (id.rfind(kNamespace, 0) != 0) id.insert(0, kNamespace);
  return id;
}

}  // namespace

// Each call draws a fresh seed, so two maps with equal entries may iterate in different orders; no
// caller may rely on the order.
EntityMap new_entity_map() { return EntityMap(0, nbt::SeededHash{nbt::fresh_seed()}); }

bool same_entries(const EntityMap& a, const EntityMap& b) {
  // Keys are unique within a map, so equal sizes plus finding each entry of `a` in `b` proves
  // equality without a second pass. The lookup goes through `b`, which hashes the key with its own
  // seed.
  if (a.size() != b.size()) return false;
  for (const auto& [key, value] : a) {
    const auto found = b.find(key);
    if (found == b.end() || !(found->second == value)) return false;
  }
  return true;
}

NbtValue Entity::nbt_tag_to_value(const tervane_nbt::Tag& tag) {
  return std::visit(
      [](const auto& value) -> NbtValue {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, tervane_nbt::Tag::List>) {
          NbtValue::List list;
          list.reserve(value.size());
          for (const auto& element : value) list.push_back(nbt_tag_to_value(element));
          return NbtValue(std::move(list));
        } else if constexpr (std::is_same_v<T, tervane_nbt::Tag::Compound>) {
          EntityMap map = new_entity_map();
          for (const auto& [key, child] : value) map.insert_or_assign(key, nbt_tag_to_value(child));
          return NbtValue(nbt::Box<EntityMap>(std::move(map)));
        } else {
          // Numbers, strings and arrays carry over with their type unchanged. A byte stays a byte,
          // so a bool that was written out comes back as Byte, not Boolean.
          return NbtValue(value);
        }
      },
      tag.value());
}

tervane_nbt::Tag Entity::value_to_nbt_tag(const NbtValue& value) {
  return std::visit(
      [](const auto& v) -> tervane_nbt::Tag {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return tervane_nbt::Tag(static_cast<std::int8_t>(v ? 1 : 0));
        } else if constexpr (std::is_same_v<T, NbtValue::List>) {
          tervane_nbt::Tag::List list;
          list.reserve(v.size());
          for (const auto& element : v) list.push_back(value_to_nbt_tag(element));
          return tervane_nbt::Tag(std::move(list));
        } else if constexpr (std::is_same_v<T, nbt::Box<EntityMap>>) {
          tervane_nbt::Tag::Compound compound;
          for (const auto& [key, child] : *v) compound.insert_or_assign(key, value_to_nbt_tag(child));
          return tervane_nbt::Tag(std::move(compound));
        } else {
          return tervane_nbt::Tag(v);
        }
      },
      value.payload());
}

std::expected<Entity, std::string> Entity::from_nbt(const tervane_nbt::Tag& compound, IdForm form) {
  Entity entity;
  auto id = nbt::lookup<std::string>(compound, "id");
  // Any failed lookup of "id" leads to "Id"; when both fail, the error reported is the one for
  // "Id".
  if (!id) {
    auto upper = nbt::lookup<std::string>(compound, "Id");
    if (!upper) return std::unexpected("Failed to get Entity id: " + upper.error());
    id = upper;
  }
  entity.id = form == IdForm::Namespaced ? namespaced(**id) : **id;
  auto pos = nbt::lookup<tervane_nbt::Tag::List>(compound, "Pos");
  if (!pos) return std::unexpected("Failed to get Entity position: " + pos.error());
  // The loop below indexes elements 0 to 2 unchecked, so the length must be settled first.
  if ((*pos)->size() != 3) return std::unexpected(std::string("Invalid position data"));
  static constexpr const char* axes[] = {"X", "Y", "Z"};
  for (std::size_t i = 0; i < 3; ++i) {
    const tervane_nbt::Tag& element = (**pos)[i];
    // No numeric widening takes place: a list of floats or ints is refused, and the message names
    // the first axis at fault.
    const auto* d = element.get_if<double>();
    if (d == nullptr) {
      return std::unexpected(std::string("Failed to get ") + axes[i] + " position: element holds " +
                             std::string(nbt::kind_name(element.kind())) + ", expected Double");
    }
    entity.position[i] = *d;
  }
  const tervane_nbt::Tag* inner = compound.get("NBT");
  // With an inner compound, the other top-level entries are dropped. An "NBT" entry of another
  // kind takes the else branch and is kept as ordinary data.
  if (inner != nullptr && inner->kind() == tervane_nbt::Kind::Compound) {
    for (const auto& [key, value] : *inner->get_if<tervane_nbt::Tag::Compound>()) {
      entity.nbt.insert_or_assign(key, nbt_tag_to_value(value));
    }
  } else {
    for (const auto& [key, value] : *compound.get_if<tervane_nbt::Tag::Compound>()) {
      if (key != "id" && key != "Id" && key != "Pos") entity.nbt.insert_or_assign(key, nbt_tag_to_value(value));
    }
  }
  return entity;
}

tervane_nbt::Tag Entity::to_nbt(IdForm form) const {
  tervane_nbt::Tag::Compound compound;
  compound.insert_or_assign("id", tervane_nbt::Tag(form == IdForm::Namespaced ? namespaced(id) : id));
  compound.insert_or_assign("Pos", tervane_nbt::Tag(tervane_nbt::Tag::List{position[0], position[1], position[2]}));
  for (const auto& [key, value] : nbt) compound.insert_or_assign(key, value_to_nbt_tag(value));
  return tervane_nbt::Tag(std::move(compound));
}

}  // namespace kelvara::entity
