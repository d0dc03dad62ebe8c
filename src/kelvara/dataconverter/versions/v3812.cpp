// Data version 3812 (1.20.5): a wolf's maximum health doubles. A wolf at the old default of 20 gets
// the new one, and its health follows; going back, 40 may have been set on purpose, which is
// reported as it is halved.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3812 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 3812;
constexpr std::string_view kMaxHealth = "minecraft:generic.max_health";
constexpr double kOldBase = 20.0;
constexpr double kNewBase = 40.0;

// Sets every max-health base equal to `from` to `to`; whether any was.
bool rebase(NbtMap& wolf, double from, double to, bool report) {
  auto* attributes = wolf.get_list_mut("Attributes");
  if (!attributes) return false;
  bool changed = false;
  for (auto& element : *attributes) {
    NbtMap* attribute = element.as_map();
    if (!attribute || attribute->empty()) continue;
    const auto name = attribute->get_string("Name");
    if (!name || v3803::correct_namespace(*name) != kMaxHealth || attribute->get_f64("Base") != from) continue;
    if (report)
      loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                        "wolf max_health Base=40.0 may be a modern authored value; downgrading to the pre-3812 "
                        "default Base=20.0");
    attribute->set_generic("Base", to);
    changed = true;
  }
  return changed;
}

// A wolf stored without a health is loaded at full health; writing 0 would load it dead.
void scale_health(NbtMap& wolf, float factor) {
  const auto health = wolf.get_f64("Health");
  if (health) wolf.set_generic("Health", static_cast<float>(*health) * factor);
}

}  // namespace

void update_wolf(NbtMap& wolf, EncodedVersion, EncodedVersion) {
  if (rebase(wolf, kOldBase, kNewBase, false)) scale_health(wolf, 2.0F);
}

void revert_wolf(NbtMap& wolf, EncodedVersion, EncodedVersion) {
  if (rebase(wolf, kNewBase, kOldBase, true)) scale_health(wolf, 0.5F);
}

}  // namespace kelvara::dataconverter::versions::v3812
