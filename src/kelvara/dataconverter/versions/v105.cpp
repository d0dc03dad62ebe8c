// Data version 105 (1.9): a spawn egg names its entity in its entity tag instead of its damage.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v105 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 105;

// The legacy egg numbers are the flattening tables' own, read the other way.
const std::unordered_map<std::string_view, std::int32_t>& number_by_entity() {
  static const auto map = [] {
    std::unordered_map<std::string_view, std::int32_t> m;
    for (const auto& [number, entity] : flattening::spawn_egg_ids()) m.emplace(entity, number);
    return m;
  }();
  return map;
}

// The id of a non-empty tag's entity tag, when it holds one.
std::optional<std::string_view> entity_id(const NbtMap& egg) {
  const NbtMap* tag = egg.get_map("tag");
  if (!tag || tag->empty()) return std::nullopt;
  const NbtMap* entity = tag->get_map("EntityTag");
  return entity ? entity->get_string("id") : std::nullopt;
}

}  // namespace

void update_spawn_egg(NbtMap& egg, EncodedVersion, EncodedVersion) {
  const std::int32_t damage = egg.get_i32("Damage").value_or(0);
  if ((damage & 0xFFFF) != 0) egg.insert("Damage", std::int16_t{0});
  if (entity_id(egg)) return;
  auto name = flattening::get_spawn_name_from_id(damage);
  if (!name) {
    loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                      fmt::format("spawn egg damage {} names no entity; the egg stays generic", damage & 255));
    return;
  }
  if (!egg.get_map("tag")) egg.set_map("tag", NbtMap{});
  NbtMap& tag = *egg.get_map_mut("tag");
  if (!tag.get_map("EntityTag")) tag.set_map("EntityTag", NbtMap{});
  tag.get_map_mut("EntityTag")->set_string("id", std::string(*name));
}

void revert_spawn_egg(NbtMap& egg, EncodedVersion, EncodedVersion) {
  auto id = entity_id(egg);
  if (!id) return;
  if (auto it = number_by_entity().find(*id); it != number_by_entity().end()) {
    egg.insert("Damage", static_cast<std::int16_t>(it->second));
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                    fmt::format("spawn_egg EntityTag.id '{}' has no pre-V105 legacy Damage encoding", *id));
}

}  // namespace kelvara::dataconverter::versions::v105
