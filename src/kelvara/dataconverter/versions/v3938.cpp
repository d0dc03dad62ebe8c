// Data version 3938 (1.21): an arrow carries its ammunition under `item` and the weapon that shot
// it under `weapon`; both are walked with the arrow, with the block it sticks in.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3938 {

namespace {
constexpr std::int32_t kVersion = 3938;
}  // namespace

void register_arrow(types::Registry& r, std::string_view id) {
  r.entity.add_walker(kVersion, 0, id,
                      types::make_walker([](const types::Registry& reg, types::NbtMap& arrow,
                                            types::EncodedVersion from, types::EncodedVersion to) {
                        walker::convert(reg, reg.block_state, arrow, "inBlockState", from, to);
                      }));
  r.entity.add_walker(kVersion, 0, id, walker::items({"item", "weapon"}));
}

}  // namespace kelvara::dataconverter::versions::v3938
