// Data version 147 (1.9): armour stands that are not markers no longer store that they are silent.
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v147 {

void update_armor_stand(types::NbtMap& stand, types::EncodedVersion, types::EncodedVersion) {
  if (stand.get_bool("Silent") == true && stand.get_bool("Marker") != true) stand.remove("Silent");
}

void revert_armor_stand(types::NbtMap& stand, types::EncodedVersion, types::EncodedVersion) {
  if (stand.get_bool("Marker") == true || stand.get_bool("Silent").has_value()) return;
  stand.set_bool("Silent", true);
  loss::report_loss(147, loss::LossKind::Other, true,
                    "ArmorStand: restored Silent=true for non-marker stand; the forward dropped Silent when silent "
                    "&& !Marker, so absence is ambiguous");
}

}  // namespace kelvara::dataconverter::versions::v147
