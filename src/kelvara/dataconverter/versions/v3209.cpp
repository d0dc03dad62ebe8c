// Data version 3209 (1.19.3): a spawn egg whose kind sits in its entity tag becomes the typed egg of
// that kind, and back.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3209 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 3209;
constexpr std::string_view kPigEgg = "minecraft:pig_spawn_egg";
constexpr std::string_view kNamespace = "minecraft:";
constexpr std::string_view kEggSuffix = "_spawn_egg";

// The item a typed egg's reverse converter has just made a pig egg: the pig egg's own reverse
// converter runs after it at the same version and must not downgrade it again. The structure-wide
// reverse converter, registered first, runs last on every item and clears the mark.
thread_local const NbtMap* just_downgraded = nullptr;

NbtMap& compound_under(NbtMap& parent, std::string_view key) {
  if (!parent.get_map_mut(key)) parent.set_map(key, NbtMap{});
  return *parent.get_map_mut(key);
}

void typed_egg(NbtMap& item, EncodedVersion, EncodedVersion) {
  const NbtMap* tag = item.get_map("tag");
  const NbtMap* entity = tag ? tag->get_map("EntityTag") : nullptr;
  const auto id = entity ? entity->get_string("id") : std::nullopt;
  if (id) item.set_string("id", std::string(flattening::spawn_egg_for_entity(*id)));
}

void generic_egg(NbtMap& item, bool outside_table) {
  const auto id = item.get_string("id");
  if (!id) return;
  const std::string egg(*id);
  std::string entity;
  if (auto known = flattening::entity_for_spawn_egg(egg)) {
    entity = *known;
  } else if (egg.starts_with(kNamespace) && egg.ends_with(kEggSuffix) &&
             egg.size() > kNamespace.size() + kEggSuffix.size()) {
    entity = egg.substr(0, egg.size() - kEggSuffix.size());
  } else {
    return;
  }
  item.set_string("id", std::string(kPigEgg));
  NbtMap& entity_tag = compound_under(compound_under(item, "tag"), "EntityTag");
  if (auto old = entity_tag.get_string("id"); old && *old != entity)
    loss::report_loss(
        kVersion, loss::LossKind::FingerprintCollapse, true,
        fmt::format("typed spawn egg id {} conflicts with tag.EntityTag.id {}; using item id discriminator", egg,
                    *old));
  entity_tag.set_string("id", entity);
  if (outside_table)
    loss::report_loss(
        kVersion, loss::LossKind::UnsupportedInTarget, false,
        fmt::format("{} did not exist in the v3209 spawn-egg table; downgraded to pig_spawn_egg with EntityTag.id={}",
                    egg, entity));
}

void table_egg_back(NbtMap& item, EncodedVersion, EncodedVersion) {
  if (just_downgraded == &item) return;
  generic_egg(item, false);
  just_downgraded = &item;
}

void other_egg_back(NbtMap& item, EncodedVersion, EncodedVersion) {
  const bool done = just_downgraded == &item;
  just_downgraded = nullptr;
  const auto id = item.get_string("id");
  if (done || !id || flattening::entity_for_spawn_egg(*id)) return;
  generic_egg(item, true);
}

}  // namespace

void register_version(types::Registry& r) {
  r.item_stack.add_converter_for_id(kPigEgg, kVersion, 0, typed_egg);
  r.item_stack.reverse_converters.push_back({types::encode(kVersion, 0), other_egg_back});
  for (std::string_view entity : flattening::typed_spawn_egg_entities())
    r.item_stack.add_reverse_converter_for_id(flattening::spawn_egg_for_entity(entity), kVersion, 0, table_egg_back);
}

}  // namespace kelvara::dataconverter::versions::v3209
