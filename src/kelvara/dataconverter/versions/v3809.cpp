// Data version 3809 (1.20.5): the chest slots of llamas, mules and donkeys count from 0 instead of 2.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3809 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 3809;
constexpr std::int32_t kShift = 2;

// A slot without a number counts as the first slot of the layout it comes from.
void shift_slots(NbtMap& entity, std::int32_t by) {
  auto* items = entity.get_list_mut("Items");
  if (!items) return;
  const std::int32_t first = by < 0 ? kShift : 0;
  for (auto& element : *items) {
    NbtMap* item = element.as_map();
    if (!item) continue;
    const std::int32_t slot = item->get_i32("Slot").value_or(first);
    const auto low_byte =
        static_cast<std::uint8_t>((static_cast<std::uint32_t>(slot) + static_cast<std::uint32_t>(by)) & 0xFFU);
    item->set_generic("Slot", static_cast<std::int8_t>(low_byte));
  }
}

}  // namespace

void register_version(types::Registry& r) {
  for (std::string_view id : {"minecraft:llama", "minecraft:trader_llama", "minecraft:mule", "minecraft:donkey"}) {
    r.entity.add_converter_for_id(id, kVersion, 0,
                                  [](NbtMap& entity, EncodedVersion, EncodedVersion) { shift_slots(entity, -kShift); });
    r.entity.add_reverse_converter_for_id(
        id, kVersion, 0, [](NbtMap& entity, EncodedVersion, EncodedVersion) { shift_slots(entity, kShift); });
  }
}

}  // namespace kelvara::dataconverter::versions::v3809
