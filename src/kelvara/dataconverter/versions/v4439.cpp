// Data version 4439 (1.21.6): a fall distance of zero is no longer stored.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4439 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Drops a zero fall distance on the upgrade and writes it back on the downgrade, so absence and
// zero stand for the same state.
constexpr std::int32_t kVersion = 4439;

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.entity.converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                   // A missing value does not equal 0.0, so nothing is removed
                                   // then; negative zero does.
                                   if (entity.get_f64("fall_distance") == 0.0) entity.remove("fall_distance");
                                 }});
  r.entity.reverse_converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                           // The zero matters further down: revert_entity of
                                           // version 4303 writes FallDistance only if this key
                                           // exists.
                                           if (!entity.contains("fall_distance"))
                                             entity.set_generic("fall_distance", 0.0);
                                         }});
}

}  // namespace kelvara::dataconverter::versions::v4439
