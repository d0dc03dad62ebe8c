// Data version 700 (1.11): the elder guardian is an entity of its own instead of a flag.
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v700 {

void split_guardian(types::NbtMap& guardian, types::EncodedVersion, types::EncodedVersion) {
  if (guardian.get_bool("Elder") == true) guardian.set_string("id", "ElderGuardian");
  guardian.remove("Elder");
}

void revert_elder_guardian(types::NbtMap& guardian, types::EncodedVersion, types::EncodedVersion) {
  guardian.set_string("id", "Guardian");
  guardian.set_bool("Elder", true);
}

void revert_guardian(types::NbtMap& guardian, types::EncodedVersion, types::EncodedVersion) {
  guardian.set_bool("Elder", false);
}

}  // namespace kelvara::dataconverter::versions::v700
