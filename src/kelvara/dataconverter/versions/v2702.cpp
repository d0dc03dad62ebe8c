// Data version 2702 (1.17), registered by the build: arrows and tridents say who may pick them up
// with a `pickup` byte instead of the `player` flag.
#include <cstdint>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2702 {

void convert_arrow(types::NbtMap& arrow, types::EncodedVersion, types::EncodedVersion) {
  if (arrow.has_key("pickup")) return;
  const auto player = arrow.get_bool("player");
  arrow.remove("player");
  arrow.insert("pickup", static_cast<std::int8_t>(player.value_or(true) ? 1 : 0));
}

void revert_arrow(types::NbtMap& arrow, types::EncodedVersion, types::EncodedVersion) {
  const auto pickup = arrow.get_i32("pickup");
  if (pickup == 2)
    loss::report_loss(
        2702, loss::LossKind::UnsupportedInTarget, false,
        "arrow pickup=2 (creative pickup) collapses to player=true; the creative-only distinction is lost");
  arrow.remove("pickup");
  arrow.insert("player", static_cast<std::int8_t>(pickup == 0 ? 0 : 1));
}

}  // namespace kelvara::dataconverter::versions::v2702
