// Data version 1474 (1.13): the shulker's purple colour number 10 becomes 16, the number of no
// colour (the purple shulker box became the plain one; the build renames it).
#include <cstdint>

#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1474 {

namespace {

constexpr std::int32_t kOldPurple = 10;
constexpr std::int8_t kNoColour = 16;

}  // namespace

void update_shulker(types::NbtMap& shulker, types::EncodedVersion, types::EncodedVersion) {
  if (shulker.get_i32("Color") == kOldPurple) shulker.insert("Color", kNoColour);
}

void revert_shulker(types::NbtMap& shulker, types::EncodedVersion, types::EncodedVersion) {
  if (shulker.get_i32("Color") == kNoColour) shulker.set_i32("Color", kOldPurple);
}

}  // namespace kelvara::dataconverter::versions::v1474
