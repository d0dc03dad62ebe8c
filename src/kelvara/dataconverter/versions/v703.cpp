// Data version 703 (1.11): every kind of horse is an entity of its own instead of a horse type
// number.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v703 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

// Splits the one horse id into five by type number and joins them again going down. Both
// directions use the same table, in which the position is the type number, so its order must not
// change. Walkers are then registered under the new ids for the items these horses carry.
constexpr std::int32_t kVersion = 703;
// By the legacy type number.
constexpr std::array<std::string_view, 5> kHorses = {"Horse", "Donkey", "Mule", "ZombieHorse", "SkeletonHorse"};

void split_horse(NbtMap& horse, EncodedVersion, EncodedVersion) {
  const std::int32_t type = horse.get_i32("Type").value_or(0);
  horse.remove("Type");
  // The check keeps the index inside the table: 4 gives "SkeletonHorse", while 5 or -1 falls back
  // to entry 0, "Horse".
  const bool known = type >= 0 && type < static_cast<std::int32_t>(kHorses.size());
  horse.set_string("id", std::string(kHorses[known ? static_cast<std::size_t>(type) : 0]));
}

}  // namespace

void register_version(Registry& r) {
  using walker::item_lists;
  using walker::items;
  auto& e = r.entity;
  e.add_converter_for_id("EntityHorse", kVersion, 0, split_horse);
  // The closure captures the index by value, so "Mule", at position 2, still gets Type 2 once the
  // loop is over.
  for (std::size_t type = 0; type < kHorses.size(); ++type)
    e.add_reverse_converter_for_id(kHorses[type], kVersion, 0, [type](NbtMap& horse, EncodedVersion, EncodedVersion) {
      horse.set_string("id", "EntityHorse");
      horse.set_i32("Type", static_cast<std::int32_t>(type));
    });
  e.add_walker(kVersion, 0, "Horse", items({"ArmorItem", "SaddleItem"}));
  e.add_walker(kVersion, 0, "Donkey", items({"SaddleItem"}));
  e.add_walker(kVersion, 0, "Donkey", item_lists({"Items"}));
  e.add_walker(kVersion, 0, "Mule", items({"SaddleItem"}));
  e.add_walker(kVersion, 0, "Mule", item_lists({"Items"}));
  e.add_walker(kVersion, 0, "ZombieHorse", items({"SaddleItem"}));
  e.add_walker(kVersion, 0, "SkeletonHorse", items({"SaddleItem"}));
}

}  // namespace kelvara::dataconverter::versions::v703
