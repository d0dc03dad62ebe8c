// Data version 109 (1.9): an entity's health is one float "Health" instead of the float "HealF"
// beside a short "Health".
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v109 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 109;

void update_health(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (auto heal = entity.get_f64("HealF")) {
    entity.remove("HealF");
    entity.insert("Health", static_cast<float>(*heal));
  } else if (auto health = entity.get_f64("Health")) {
    entity.insert("Health", static_cast<float>(*health));
  }
}

// The old short keeps the whole part; the float beside it keeps the rest.
void revert_health(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto health = entity.get_f64("Health");
  if (!health) return;
  const auto value = static_cast<float>(*health);
  entity.insert("HealF", value);
  std::int16_t whole = 0;
  if (!std::isnan(value)) whole = static_cast<std::int16_t>(std::clamp(std::trunc(value), -32768.0F, 32767.0F));
  entity.insert("Health", whole);
}

}  // namespace

void register_version(Registry& r) {
  r.entity.converters.push_back({types::encode(kVersion, 0), update_health});
  r.entity.reverse_converters.push_back({types::encode(kVersion, 0), revert_health});
}

}  // namespace kelvara::dataconverter::versions::v109
