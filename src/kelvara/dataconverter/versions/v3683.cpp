// Data version 3683 (1.20.3): primed TNT's fuse is in snake case and the TNT shows a block state of
// its own; an older game has no place for any state but plain TNT.
#include <cstdint>
#include <string>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3683 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 3683;

void update_tnt(NbtMap& tnt, EncodedVersion, EncodedVersion) {
  tnt.rename_key("Fuse", "fuse");
  NbtMap state;
  state.set_string("Name", "minecraft:tnt");
  tnt.set_map("block_state", std::move(state));
}

void revert_tnt(NbtMap& tnt, EncodedVersion, EncodedVersion) {
  tnt.rename_key("fuse", "Fuse");
  const auto value = tnt.remove("block_state");
  const NbtMap* state = value ? value->as_map() : nullptr;
  if (!state) return;
  const auto name = state->get_string("Name");
  if ((name == "minecraft:tnt" || name == "TNT") && !state->has_key("Properties")) return;
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                    "minecraft:tnt block_state cannot be represented before 3683; dropped");
}

}  // namespace

void register_version(types::Registry& r) {
  r.entity.add_converter_for_id("minecraft:tnt", kVersion, 0, update_tnt);
  r.entity.add_reverse_converter_for_id("minecraft:tnt", kVersion, 0, revert_tnt);
  r.entity.add_walker(
      kVersion, 0, "minecraft:tnt",
      types::make_walker([](const types::Registry& reg, NbtMap& tnt, EncodedVersion from, EncodedVersion to) {
        walker::convert(reg, reg.block_state, tnt, "block_state", from, to);
      }));
}

}  // namespace kelvara::dataconverter::versions::v3683
