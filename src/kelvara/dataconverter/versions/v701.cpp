// Data version 701 (1.11): wither skeletons and strays are entities of their own instead of a
// skeleton type number.
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v701 {

namespace {

// Going up, one converter reads the type number, removes it and renames only types 1 and 2. Going
// down, each of the three ids has its own converter that writes the number back.
constexpr std::int32_t kWither = 1;
constexpr std::int32_t kStray = 2;

}  // namespace

void split_skeleton(types::NbtMap& skeleton, types::EncodedVersion, types::EncodedVersion) {
  // A missing number counts as 0, so such a skeleton, like one with an unknown number such as 7,
  // keeps its id.
  const std::int32_t type = skeleton.get_i32("SkeletonType").value_or(0);
  skeleton.remove("SkeletonType");
  if (type == kWither)
    skeleton.set_string("id", "WitherSkeleton");
  else if (type == kStray)
    skeleton.set_string("id", "Stray");
}

void revert_wither_skeleton(types::NbtMap& skeleton, types::EncodedVersion, types::EncodedVersion) {
  skeleton.set_string("id", "Skeleton");
  skeleton.set_i32("SkeletonType", kWither);
}

void revert_stray(types::NbtMap& skeleton, types::EncodedVersion, types::EncodedVersion) {
  skeleton.set_string("id", "Skeleton");
  skeleton.set_i32("SkeletonType", kStray);
}

void revert_skeleton(types::NbtMap& skeleton, types::EncodedVersion, types::EncodedVersion) {
  skeleton.set_i32("SkeletonType", 0);
}

}  // namespace kelvara::dataconverter::versions::v701
