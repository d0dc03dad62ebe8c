// Data version 1470 (1.13): the trident, with the block it is stuck in and its own item.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v1470 {

namespace {

constexpr std::int32_t kVersion = 1470;

}  // namespace

void register_version(types::Registry& r) {
  r.entity.add_walker(kVersion, 0, "minecraft:trident",
                      types::make_walker([](const types::Registry& reg, types::NbtMap& trident,
                                            types::EncodedVersion from, types::EncodedVersion to) {
                        walker::convert(reg, reg.block_state, trident, "inBlockState", from, to);
                      }));
  r.entity.add_walker(kVersion, 0, "minecraft:trident", walker::items({"Trident"}));
}

}  // namespace kelvara::dataconverter::versions::v1470
