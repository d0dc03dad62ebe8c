// Data version 4081 (1.21.2): salmon carry a size; every salmon that is not large is medium.
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4081 {

void update_salmon(types::NbtMap& salmon, types::EncodedVersion, types::EncodedVersion) {
  if (salmon.get_string("type") == "large") return;
  salmon.set_string("type", "medium");
}

}  // namespace kelvara::dataconverter::versions::v4081
