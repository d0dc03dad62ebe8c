// Data version 4302 (1.21.5): the test instance block holds text components.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4302 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Registers two walkers for the test instance block entity and no converter, so the block's own
// layout stays as it is and just the text nested in it is passed to the text component type. The
// block is matched by its tile entity id.
constexpr std::int32_t kVersion = 4302;
constexpr std::string_view kTestInstance = "minecraft:test_instance_block";

}  // namespace

void register_version(types::Registry& r) {
  r.tile_entity.add_walker(
      kVersion, 0, kTestInstance,
      types::make_walker([](const types::Registry& reg, NbtMap& block, EncodedVersion from, EncodedVersion to) {
        walker::convert(reg, reg.text_component, block, "data", from, to);
      }));
  // The entries of "errors" are elements of a list, so this walker goes through convert_list where
  // "data" goes through convert.
  r.tile_entity.add_walker(
      kVersion, 0, kTestInstance,
      types::make_walker([](const types::Registry& reg, NbtMap& block, EncodedVersion from, EncodedVersion to) {
        walker::convert_list(reg, reg.text_component, block, "errors", from, to);
      }));
}

}  // namespace kelvara::dataconverter::versions::v4302
