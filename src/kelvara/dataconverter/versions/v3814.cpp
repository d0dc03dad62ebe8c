// Data version 3814 (1.20.5): the horse's jump strength is the generic attribute
// "minecraft:generic.jump_strength", in entity attributes and in item attribute modifiers.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3814 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Entity and item converters share this version at step 0.
constexpr std::int32_t kVersion = 3814;
// The two names are swapped as `from` and `to` between the directions, so both must keep the exact
// spelling stored in the data.
constexpr std::string_view kHorseJump = "minecraft:horse.jump_strength";
constexpr std::string_view kGenericJump = "minecraft:generic.jump_strength";

// Edits the list in place, replacing only the name of a matching entry; its amounts and other
// fields stay. The key names are parameters because entities use "Attributes" and "Name", while
// items use "AttributeModifiers" and "AttributeName".
void rename_attributes(NbtMap& holder, std::string_view list_key, std::string_view name_key, std::string_view from,
                       std::string_view to) {
  auto* list = holder.get_list_mut(list_key);
  if (!list) return;
  for (auto& element : *list) {
    NbtMap* entry = element.as_map();
    // An element that is no compound is passed over, and an entry without a name compares unequal
    // to `from`, so it is left alone too.
    if (entry && entry->get_string(name_key) == from) entry->set_string(name_key, std::string(to));
  }
}

// Item stacks of this version keep their attribute modifiers in their "tag".
void rename_modifiers(NbtMap& item, std::string_view from, std::string_view to) {
  // An item without a tag has no modifiers to rename, and none is created for it.
  if (NbtMap* tag = item.get_map_mut("tag")) rename_attributes(*tag, "AttributeModifiers", "AttributeName", from, to);
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  // Not bound to the horse's id: an entity of any kind whose list holds the old name gets the new
  // one.
  r.entity.converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                   rename_attributes(entity, "Attributes", "Name", kHorseJump, kGenericJump);
                                 }});
  r.entity.reverse_converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                           rename_attributes(entity, "Attributes", "Name", kGenericJump, kHorseJump);
                                         }});
  // The items' own modifiers need a separate converter, as they lie in the stack's tag and not in
  // an entity's attribute list.
  r.item_stack.converters.push_back(
      {at, [](NbtMap& item, EncodedVersion, EncodedVersion) { rename_modifiers(item, kHorseJump, kGenericJump); }});
  r.item_stack.reverse_converters.push_back(
      {at, [](NbtMap& item, EncodedVersion, EncodedVersion) { rename_modifiers(item, kGenericJump, kHorseJump); }});
}

}  // namespace kelvara::dataconverter::versions::v3814
