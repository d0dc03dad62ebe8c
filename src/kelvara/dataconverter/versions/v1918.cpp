// Data version 1918 (1.14): a villager's profession number, career and career level become its
// `VillagerData`: a biome type, a namespaced profession and a level.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1918 {

namespace {

// Turns the numbers a villager's trade was stored as into one compound and back. convert reads the
// three old fields, drops them and asks profession_of for the id; revert looks the id up in
// kProfessions and writes the three fields again. Going back is not exact, because several careers
// can share an id and the biome type has no old field, so revert reports what it loses. The table
// and profession_of describe the same mapping and must be changed together.
constexpr std::int32_t kVersion = 1918;
constexpr std::string_view kPlains = "minecraft:plains";
constexpr std::string_view kNone = "minecraft:none";

struct Legacy {
  std::string_view profession;
  std::int32_t number;
  std::int32_t career;
  bool collapses;  // several careers share this profession id
};

// Each row must lead back to its own id through profession_of: weaponsmith is 3 and 2, and
// profession_of(3, 2) gives weaponsmith again. Career 0 stands in the rows whose id is the
// fallback for its number.
constexpr std::array<Legacy, 14> kProfessions = {{
    {"minecraft:farmer", 0, 0, true},
    {"minecraft:fisherman", 0, 2, false},
    {"minecraft:shepherd", 0, 3, false},
    {"minecraft:fletcher", 0, 4, false},
    {"minecraft:librarian", 1, 0, true},
    {"minecraft:cartographer", 1, 2, false},
    {"minecraft:cleric", 2, 0, true},
    {"minecraft:armorer", 3, 0, true},
    {"minecraft:weaponsmith", 3, 2, false},
    {"minecraft:toolsmith", 3, 3, false},
    {"minecraft:butcher", 4, 0, true},
    {"minecraft:leatherworker", 4, 2, false},
    {"minecraft:nitwit", 5, 0, true},
    {"minecraft:none", 6, 0, true},
}};

// A career without its own branch falls to the number's general trade, so (0, 1) and (0, 7) both
// give farmer; a number outside 0 to 5 gives none.
std::string_view profession_of(std::int32_t profession, std::int32_t career) {
  switch (profession) {
    case 0:
      return career == 2   ? "minecraft:fisherman"
             : career == 3 ? "minecraft:shepherd"
             : career == 4 ? "minecraft:fletcher"
                           : "minecraft:farmer";
    case 1: return career == 2 ? "minecraft:cartographer" : "minecraft:librarian";
    case 2: return "minecraft:cleric";
    case 3:
      return career == 2   ? "minecraft:weaponsmith"
             : career == 3 ? "minecraft:toolsmith"
                           : "minecraft:armorer";
    case 4: return career == 2 ? "minecraft:leatherworker" : "minecraft:butcher";
    case 5: return "minecraft:nitwit";
    default: return kNone;
  }
}

}  // namespace

void convert(types::NbtMap& villager) {
  const std::int32_t profession = villager.get_i32("Profession").value_or(0);
  const std::int32_t career = villager.get_i32("Career").value_or(0);
  // Missing fields read as a farmer at level 1, since profession and career default to 0.
  const std::int32_t level = villager.get_i32("CareerLevel").value_or(1);
  for (std::string_view key : {"Profession", "Career", "CareerLevel"}) villager.remove(key);
  types::NbtMap data;
  data.set_string("type", std::string(kPlains));
  data.set_string("profession", std::string(profession_of(profession, career)));
  data.set_i32("level", level);
  villager.set_map("VillagerData", std::move(data));
}

void revert(types::NbtMap& villager) {
  const types::NbtValue* stored = villager.get("VillagerData");
  if (!stored) return;
  const types::NbtMap* found = stored->as_map();
  // A `VillagerData` that is no compound is dropped, and no old fields are written.
  if (!found) {
    villager.remove("VillagerData");
    return;
  }
  // `found` points into the villager's own entry, so the data is copied before that entry is
  // removed.
  const types::NbtMap data = *found;
  villager.remove("VillagerData");
  const auto profession_text = data.get_string("profession");
  const std::string profession(profession_text ? *profession_text : kNone);
  const std::int32_t level = data.get_i32("level").value_or(1);
  if (auto type = data.get_string("type"); type && *type != kPlains)
    loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                      fmt::format("VillagerData.type '{}' has no legacy Profession/Career field; dropping biome type",
                                  *type));
  // These zeros are what an unknown id ends up with: farmer, career 0.
  std::int32_t number = 0;
  std::int32_t career = 0;
  const Legacy* row = nullptr;
  for (const auto& legacy : kProfessions)
    if (legacy.profession == profession) row = &legacy;
  if (row) {
    number = row->number;
    career = row->career;
    // Career 1 under number 0 became farmer and now comes back as career 0.
    if (row->collapses)
      loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, true,
                        "VillagerData.profession collapses multiple Career values; restoring canonical Career");
  } else {
    loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, true,
                      "VillagerData.profession has no legacy Profession/Career mapping; defaulting to farmer");
  }
  villager.set_i32("Profession", number);
  villager.set_i32("Career", career);
  villager.set_i32("CareerLevel", level);
}

void convert_villager(types::NbtMap& villager, types::EncodedVersion, types::EncodedVersion) { convert(villager); }
void revert_villager(types::NbtMap& villager, types::EncodedVersion, types::EncodedVersion) { revert(villager); }

}  // namespace kelvara::dataconverter::versions::v1918
