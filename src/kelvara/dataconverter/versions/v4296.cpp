// Data version 4296 (1.21.5): an area effect cloud scales the duration of the potion it applies.
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4296 {

namespace {

constexpr float kDefaultScale = 0.25F;

}  // namespace

void update_cloud(types::NbtMap& cloud, types::EncodedVersion, types::EncodedVersion) {
  cloud.set_generic("potion_duration_scale", kDefaultScale);
}

void revert_cloud(types::NbtMap& cloud, types::EncodedVersion, types::EncodedVersion) {
  if (cloud.get_f64("potion_duration_scale") == static_cast<double>(kDefaultScale))
    cloud.remove("potion_duration_scale");
}

}  // namespace kelvara::dataconverter::versions::v4296
