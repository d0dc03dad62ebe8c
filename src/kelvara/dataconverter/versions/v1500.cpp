// Data version 1500 (1.13): the placeholder block entity "DUMMY" is kept packed.
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1500 {

void update_dummy(types::NbtMap& dummy, types::EncodedVersion, types::EncodedVersion) {
  dummy.insert("keepPacked", std::int8_t{1});
}

void revert_dummy(types::NbtMap& dummy, types::EncodedVersion, types::EncodedVersion) {
  if (dummy.get_i32("keepPacked").value_or(0) != 0) dummy.remove("keepPacked");
}

}  // namespace kelvara::dataconverter::versions::v1500
