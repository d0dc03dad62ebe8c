// Data version 3820 (1.20.5): a skull keeps its owner as a profile in the components' form, and
// the lodestone compass holds its target in one compound.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3820 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// The 3818 converters also call this file's lodestone functions, so a change to those affects that
// version too.
constexpr std::int32_t kVersion = 3820;
constexpr std::string_view kLodestoneTarget = "minecraft:lodestone_target";
constexpr std::string_view kLodestoneTracker = "minecraft:lodestone_tracker";

// Accepts both legacy forms, a bare name or a compound with Name, Id and Properties. A source of
// another type gives an empty profile.
NbtMap profile_of(const NbtValue& source) {
  NbtMap profile;
  if (const auto* name = source.get_if<std::string>()) {
    // A name that breaks the rules of valid_profile_name is left out, so a bare invalid name also
    // gives an empty profile.
    if (valid_profile_name(*name)) profile.set_string("name", *name);
    return profile;
  }
  const NbtMap* owner = source.as_map();
  if (!owner) return profile;
  const std::string name(owner->get_string("Name").value_or(""));
  if (valid_profile_name(name)) profile.set_string("name", name);
  // The id is copied as it stands, without a change of type.
  if (const auto* id = owner->get("Id")) profile.insert("id", *id);
  // The legacy form groups values by property name, the new one is a flat list that repeats the
  // name. {textures: [{Value: v, Signature: s}]} becomes [{name: textures, value: v, signature:
  // s}], and two values under one key become two entries.
  if (const NbtMap* properties = owner->get_map("Properties"); properties && !properties->empty()) {
    NbtValue::List list;
    for (const auto& [key, value] : *properties) {
      const auto* values = value.get_if<NbtValue::List>();
      if (!values) continue;
      for (const auto& element : *values) {
        const NbtMap* legacy = element.as_map();
        NbtMap property;
        property.set_string("name", key);
        // An element that is no compound still yields an entry, with an empty value and no
        // signature.
        property.set_string("value", std::string(legacy ? legacy->get_string("Value").value_or("") : ""));
        if (auto signature = legacy ? legacy->get_string("Signature") : std::nullopt)
          property.set_string("signature", std::string(*signature));
        list.emplace_back(std::move(property));
      }
    }
    profile.set_list("properties", std::move(list));
  }
  return profile;
}

void update_skull(NbtMap& skull, EncodedVersion, EncodedVersion) {
  // Both keys are removed even when only one is used. SkullOwner wins when both exist, and
  // ExtraType serves only as the fallback.
  auto owner = skull.remove("SkullOwner");
  auto extra = skull.remove("ExtraType");
  if (!owner && !extra) return;
  skull.set_map("profile", profile_of(owner ? *owner : *extra));
}

NbtMap legacy_owner(const NbtMap& profile) {
  NbtMap owner;
  if (auto name = profile.get_string("name")) owner.set_string("Name", std::string(*name));
  if (const auto* id = profile.get("id")) owner.insert("Id", *id);
  // Regroups the flat list by name, undoing the flattening in profile_of.
  if (const auto* properties = profile.get_list("properties")) {
    NbtMap legacy;
    for (const auto& element : *properties) {
      const NbtMap* property = element.as_map();
      if (!property) continue;
      const std::string name(property->get_string("name").value_or(""));
      NbtMap value;
      value.set_string("Value", std::string(property->get_string("value").value_or("")));
      if (auto signature = property->get_string("signature")) value.set_string("Signature", std::string(*signature));
      // The first property of a name creates its list and later ones append to it, so repeated
      // names keep all their values in order.
      if (!legacy.get_list(name)) legacy.set_list(name, {});
      legacy.get_list_mut(name)->emplace_back(std::move(value));
    }
    owner.set_map("Properties", std::move(legacy));
  }
  return owner;
}

void revert_skull(NbtMap& skull, EncodedVersion, EncodedVersion) {
  auto value = skull.remove("profile");
  if (!value) return;
  const NbtMap* profile = value->as_map();
  if (const auto* name = value->get_if<std::string>()) {
    // The game also stores a profile that is only a name as the bare name.
    skull.set_string("SkullOwner", *name);
  } else if (!profile) {
    return;
  } else if (profile->contains("id") || profile->get_map("properties") || profile->get_list("properties")) {
    // An id or properties need the compound form, as a bare string could carry only the name.
    skull.set_map("SkullOwner", legacy_owner(*profile));
  } else if (auto name = profile->get_string("name")) {
    skull.set_string("SkullOwner", std::string(*name));
  } else {
    // A profile with neither name, id nor properties belongs to a skull that had an owner entry,
    // so an empty compound is kept in its place.
    skull.set_map("SkullOwner", NbtMap{});
  }
  // The profile doesn't record which of the two legacy keys it came from, so every skull restored
  // to SkullOwner is reported, whichever form was written above.
  loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                    "skull profile may have come from legacy SkullOwner or ExtraType; restored canonical SkullOwner");
}

// The component under `from` renamed to `to` by `reshape`, when it is a compound.
template <class Reshape>
void reshape_component(NbtMap& stack, std::string_view from, std::string_view to, Reshape reshape) {
  NbtMap* components = stack.get_map_mut("components");
  if (!components) return;
  auto value = components->remove(from);
  if (!value) return;
  NbtMap* compound = value->as_map();
  // A component of another type goes back under its old key, as there is nothing to reshape.
  if (!compound) {
    components->insert(std::string(from), std::move(*value));
    return;
  }
  // The reshaping works on the detached value. The component is stored under the new key even when
  // `reshape` returns early and changes nothing.
  reshape(*compound);
  components->insert(std::string(to), std::move(*value));
}

}  // namespace

// Allows up to 16 printable ASCII characters without the space, so "a b" fails, as does a name of
// 17 letters. An empty name passes, having no character to reject.
bool valid_profile_name(std::string_view name) {
  // Every allowed character is one byte, so the byte count is the character count.
  return name.size() <= 16 && std::ranges::all_of(name, [](char c) { return c >= 33 && c <= 126; });
}

void update_lodestone(NbtMap& stack, EncodedVersion, EncodedVersion) {
  reshape_component(stack, kLodestoneTarget, kLodestoneTracker, [](NbtMap& tracker) {
    // Both fields are needed to form a target. Without them the component is only renamed, and a
    // field present alone stays where it is. The check also guarantees that the two removals below
    // return a value.
    if (!tracker.contains("pos") || !tracker.contains("dimension")) return;
    NbtMap target;
    // {pos, dimension, tracked} becomes {target: {pos, dimension}, tracked}; fields other than
    // these two stay at the top level.
    target.insert("pos", *tracker.remove("pos"));
    target.insert("dimension", *tracker.remove("dimension"));
    tracker.set_map("target", std::move(target));
  });
}

void revert_lodestone(NbtMap& stack, EncodedVersion, EncodedVersion) {
  reshape_component(stack, kLodestoneTracker, kLodestoneTarget, [](NbtMap& tracker) {
    // `target` points into `value`, so `value` has to stay alive until the fields have been moved
    // out. A tracker without a target only gets its name changed.
    auto value = tracker.remove("target");
    NbtMap* target = value ? value->as_map() : nullptr;
    if (!target) return;
    for (std::string_view key : {"pos", "dimension"})
      if (auto field = target->remove(key)) tracker.insert(std::string(key), std::move(*field));
    // Fields besides the two known ones are lifted to the top level as well, so nothing in the
    // target is dropped with it.
    for (auto& [key, field] : *target) tracker.insert(key, std::move(field));
  });
}

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.tile_entity.add_converter_for_id("minecraft:skull", kVersion, 0, update_skull);
  r.tile_entity.add_reverse_converter_for_id("minecraft:skull", kVersion, 0, revert_skull);
  // Runs for every stack rather than for the compass id alone; the presence of the component
  // decides whether anything happens.
  r.item_stack.converters.push_back({at, update_lodestone});
  r.item_stack.reverse_converters.push_back({at, revert_lodestone});
  // A skull's custom name is a text component, so later changes to text have to reach it through
  // this walker.
  r.tile_entity.add_walker(
      kVersion, 0, "minecraft:skull",
      types::make_walker([](const types::Registry& reg, NbtMap& skull, EncodedVersion from, EncodedVersion to) {
        walker::convert(reg, reg.text_component, skull, "custom_name", from, to);
      }));
}

}  // namespace kelvara::dataconverter::versions::v3820
