// Data version 502 (1.10): a zombie's villager flag and profession become one zombie type, with
// the husk as a type of its own. The cooked fish rename of this version is the registry build's.
#include <cstdint>
#include <random>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v502 {

namespace {

constexpr std::int32_t kVersion = 502;
constexpr std::int32_t kHusk = 6;

// A villager zombie without a valid profession gets one at random, as the game does.
std::int32_t random_profession() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::int32_t>(0, 5)(engine);
}

}  // namespace

void update_zombie(types::NbtMap& zombie, types::EncodedVersion, types::EncodedVersion) {
  if (zombie.get_bool("IsVillager") != true) return;
  zombie.remove("IsVillager");
  if (zombie.has_key("ZombieType")) return;
  auto profession = zombie.get_i32("VillagerProfession");
  const bool valid = profession && *profession >= 0 && *profession <= 5;
  zombie.set_i32("ZombieType", valid ? *profession : random_profession());
}

void revert_zombie(types::NbtMap& zombie, types::EncodedVersion, types::EncodedVersion) {
  auto type = zombie.get_i32("ZombieType");
  if (!type) return;
  zombie.remove("ZombieType");
  if (*type >= 1 && *type <= 5) {
    zombie.set_bool("IsVillager", true);
    zombie.set_i32("VillagerProfession", *type);
  } else if (*type == 0) {
    zombie.set_bool("IsVillager", false);
    loss::report_loss(kVersion, loss::LossKind::EntityMergeAmbiguous, true,
                      "ZombieType=0 could be a plain zombie or a villager zombie with profession 0; restoring plain "
                      "zombie");
  } else if (*type == kHusk) {
    zombie.set_bool("IsVillager", false);
    loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                      "Husk/ZombieType=6 has no pre-V502 representation; restoring plain zombie");
  } else {
    zombie.set_bool("IsVillager", false);
    loss::report_loss(
        kVersion, loss::LossKind::UnsupportedInTarget, false,
        fmt::format("ZombieType={} has no pre-V502 villager-zombie representation; restoring plain zombie", *type));
  }
}

}  // namespace kelvara::dataconverter::versions::v502
