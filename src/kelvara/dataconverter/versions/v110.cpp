// Data version 110 (1.9): a horse's saddle is an item stack instead of a flag.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kelvara/dataconverter/flattening.hpp"

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v110 {

namespace {

using types::NbtMap;

constexpr std::int32_t kVersion = 110;

// Going down, the walkers have already taken the saddle's own id down to the target, where below
// data version 102 it is a number; that number still names a saddle.
bool names_saddle(const NbtMap& saddle) {
  if (auto id = saddle.get_string("id")) return *id == "minecraft:saddle";
  auto number = saddle.get_i32("id");
  return number && flattening::get_name_from_id(*number) == std::optional<std::string_view>("minecraft:saddle");
}

bool plain_saddle(const NbtMap& saddle) {
  if (!names_saddle(saddle)) return false;
  if (const auto* count = saddle.get("Count"); count && !(*count == types::NbtValue(std::int8_t{1}))) return false;
  if (const auto* damage = saddle.get("Damage"); damage && !(*damage == types::NbtValue(std::int16_t{0}))) return false;
  for (const auto& [key, value] : saddle)
    if (key != "id" && key != "Count" && key != "Damage") return false;
  return true;
}

}  // namespace

void update_horse(NbtMap& horse, types::EncodedVersion, types::EncodedVersion) {
  if (horse.get_bool("Saddle") != true || horse.get_map("SaddleItem")) return;
  horse.remove("Saddle");
  NbtMap saddle;
  saddle.set_string("id", "minecraft:saddle");
  saddle.insert("Count", std::int8_t{1});
  saddle.insert("Damage", std::int16_t{0});
  horse.set_map("SaddleItem", std::move(saddle));
}

void revert_horse(NbtMap& horse, types::EncodedVersion, types::EncodedVersion) {
  const NbtMap* saddle = horse.get_map("SaddleItem");
  if (!saddle) return;
  if (!plain_saddle(*saddle))
    loss::report_loss(kVersion, loss::LossKind::ComponentDropped, false,
                      "EntityHorse SaddleItem carried data the legacy `Saddle` boolean cannot hold");
  horse.remove("SaddleItem");
  horse.set_bool("Saddle", true);
}

}  // namespace kelvara::dataconverter::versions::v110
