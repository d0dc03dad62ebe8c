// Data version 4303 (1.21.5): an entity's fall distance is the double `fall_distance` instead of
// the float `FallDistance`.
#include <cmath>
#include <cstdint>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4303 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Moves an entity's fall distance between a float and a double under two different keys. Both
// functions do nothing when their source key is absent, and otherwise remove it before writing the
// new one, so an entity never leaves with both because of them. The downgrade narrows the number
// and reports when that changes it.
constexpr std::int32_t kVersion = 4303;

void update_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (!entity.contains("FallDistance")) return;
  const double distance = entity.get_f64("FallDistance").value_or(0.0);
  entity.remove("FallDistance");
  entity.set_generic("fall_distance", distance);
}

void revert_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (!entity.contains("fall_distance")) return;
  const double distance = entity.get_f64("fall_distance").value_or(0.0);
  entity.remove("fall_distance");
  const auto narrowed = static_cast<float>(distance);
  // Widening the float back shows whether narrowing changed the number: 2.5 survives, while the
  // double 0.1 comes back as about 0.1000000015 and is reported. The narrowed value is stored
  // either way.
  if (std::isnan(distance) || static_cast<double>(narrowed) != distance)
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      "fall_distance double cannot be represented exactly as legacy FallDistance float");
  entity.set_generic("FallDistance", narrowed);
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.entity.converters.push_back({at, update_entity});
  r.entity.reverse_converters.push_back({at, revert_entity});
}

}  // namespace kelvara::dataconverter::versions::v4303
