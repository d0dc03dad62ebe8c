// Data version 113 (1.9): drop-chance lists of nothing but zeros are dropped, so that the game's
// defaults apply.
#include <cstddef>
#include <string_view>

#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v113 {

void check_list(types::NbtMap& entity, std::string_view key, std::size_t size) {
  if (const auto* list = entity.get_list(key); list && list->size() == size) {
    for (const auto& element : *list)
      if (auto value = element.float_view(); value && static_cast<float>(*value) != 0.0F) return;
  }
  entity.remove(key);
}

void drop_default_chances(types::NbtMap& entity, types::EncodedVersion, types::EncodedVersion) {
  check_list(entity, "HandDropChances", 2);
  check_list(entity, "ArmorDropChances", 4);
}

}  // namespace kelvara::dataconverter::versions::v113
