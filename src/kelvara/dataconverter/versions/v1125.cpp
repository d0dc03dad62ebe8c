// Data version 1125 (1.12): beds have colours; a bed item without one is red.
#include <cstdint>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1125 {

namespace {

// The upgrade writes 14 where a bed's Damage is missing or zero; the downgrade turns every 14 back
// to 0 and reports that as a loss.
constexpr std::int32_t kVersion = 1125;
constexpr std::int16_t kRed = 14;

}  // namespace

void update_bed(types::NbtMap& bed, types::EncodedVersion, types::EncodedVersion) {
  if (bed.get_i32("Damage").value_or(0) == 0) bed.insert("Damage", kRed);
}

void revert_bed(types::NbtMap& bed, types::EncodedVersion, types::EncodedVersion) {
  // An absent Damage compares unequal to kRed, so such a bed returns here and gains no field.
  if (bed.get_i32("Damage") != kRed) return;
  bed.insert("Damage", std::int16_t{0});
  loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                    "minecraft:bed Damage==14 is ambiguous (original 0 vs 14); reverted to colorless 0");
}

}  // namespace kelvara::dataconverter::versions::v1125
