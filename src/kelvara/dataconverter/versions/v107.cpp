// Data version 107 (1.9): the one legacy "Minecart" entity, whose kind was a number, becomes an
// entity id per kind.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v107 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

// One table of names serves both directions: split_minecart uses the Type number as an index to
// pick the new id, and the reverse converters write the index back as Type. A reverse converter is
// registered for each name, because the new ids are distinct while the old one was shared.
constexpr std::int32_t kVersion = 107;
// The position in the array is the legacy Type number, so reordering entries changes the meaning
// of stored data.
constexpr std::array<std::string_view, 7> kMinecarts = {"MinecartRideable", "MinecartChest",   "MinecartFurnace",
                                                        "MinecartTNT",      "MinecartSpawner", "MinecartHopper",
                                                        "MinecartCommandBlock"};

void split_minecart(NbtMap& minecart, EncodedVersion, EncodedVersion) {
  const std::int32_t kind = minecart.get_i32("Type").value_or(0);
  minecart.remove("Type");
  // A number outside 0 to 6 is treated as 0, as is a missing Type: 5 gives MinecartHopper, 9 gives
  // MinecartRideable.
  const bool known = kind >= 0 && kind < static_cast<std::int32_t>(kMinecarts.size());
  minecart.set_string("id", std::string(kMinecarts[known ? static_cast<std::size_t>(kind) : 0]));
}

}  // namespace

void register_version(Registry& r) {
  r.entity.add_converter_for_id("Minecart", kVersion, 0, split_minecart);
  for (std::size_t kind = 0; kind < kMinecarts.size(); ++kind)
    r.entity.add_reverse_converter_for_id(kMinecarts[kind], kVersion, 0,
                                          [kind](NbtMap& minecart, EncodedVersion, EncodedVersion) {
                                            minecart.set_string("id", "Minecart");
                                            minecart.set_i32("Type", static_cast<std::int32_t>(kind));
                                          });
}

}  // namespace kelvara::dataconverter::versions::v107
