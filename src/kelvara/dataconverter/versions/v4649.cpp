// Data version 4649: the consumable animation "spear" is called "trident".
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4649 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Swaps one animation name for another inside an item's consumable component. The upgrade and the
// downgrade call the same helper with the names reversed, and any other animation passes through
// unchanged.
constexpr std::int32_t kVersion = 4649;

// Matches the exact old name, so a consumable with no animation, or with one such as "drink", is
// not touched. The rest of the compound is kept, because only the one string is overwritten in
// place.
void rename_animation(NbtMap& components, std::string_view from, std::string_view to) {
  NbtMap* consumable = components.get_map_mut("minecraft:consumable");
  if (!consumable || consumable->empty() || consumable->get_string("animation") != from) return;
  consumable->set_string("animation", std::string(to));
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.data_components.converters.push_back({at, [](NbtMap& components, EncodedVersion, EncodedVersion) {
                                            rename_animation(components, "spear", "trident");
                                          }});
  r.data_components.reverse_converters.push_back({at, [](NbtMap& components, EncodedVersion, EncodedVersion) {
                                                    rename_animation(components, "trident", "spear");
                                                  }});
}

}  // namespace kelvara::dataconverter::versions::v4649
