// Data version 4181 (1.21.4): furnaces, smokers and blast furnaces rename their time counters and
// keep the full burn time of the fuel beside what is left of it.
#include <cstdint>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4181 {

namespace {

constexpr std::int32_t kVersion = 4181;

}  // namespace

void update_furnace(types::NbtMap& furnace, types::EncodedVersion, types::EncodedVersion) {
  furnace.rename_key("CookTime", "cooking_time_spent");
  furnace.rename_key("CookTimeTotal", "cooking_total_time");
  furnace.rename_key("BurnTime", "lit_time_remaining");
  if (const auto* remaining = furnace.get("lit_time_remaining")) furnace.set_generic("lit_total_time", *remaining);
}

void revert_furnace(types::NbtMap& furnace, types::EncodedVersion, types::EncodedVersion) {
  if (const auto* total = furnace.get("lit_total_time")) {
    const auto* remaining = furnace.get("lit_time_remaining");
    if (!remaining || !(*remaining == *total))
      loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, false,
                        "furnace lit_total_time differed from lit_time_remaining; legacy BurnTime can store only one "
                        "value");
  }
  furnace.remove("lit_total_time");
  furnace.rename_key("lit_time_remaining", "BurnTime");
  furnace.rename_key("cooking_total_time", "CookTimeTotal");
  furnace.rename_key("cooking_time_spent", "CookTime");
}

}  // namespace kelvara::dataconverter::versions::v4181
