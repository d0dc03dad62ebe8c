// Data versions 2529 to 2535 (1.16): redstone wire that connects to nothing shows as a cross (its
// free sides become "side"); also the callbacks the build registers: striders lose `NoGravity`,
// villagers follow from 48 blocks instead of 16, and shulkers turn by half a circle.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2531 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

constexpr std::int32_t kVersion = 2531;
constexpr std::array<std::string_view, 4> kSides = {"east", "west", "north", "south"};
constexpr std::array<std::string_view, 3> kValues = {"none", "side", "up"};

using Wire = std::array<std::string, 4>;  // east, west, north, south

bool connected(const std::string& side) { return side != "none"; }

Wire read_wire(const NbtMap& properties) {
  Wire wire;
  for (std::size_t i = 0; i < kSides.size(); ++i)
    wire[i] = std::string(properties.get_string(kSides[i]).value_or("none"));
  return wire;
}

void write_wire(NbtMap& properties, const Wire& wire) {
  for (std::size_t i = 0; i < kSides.size(); ++i)
    if (properties.has_key(kSides[i])) properties.set_string(kSides[i], wire[i]);
}

// A side with nothing to join becomes `to` where `from` stood, unless the other axis connects.
Wire crossed(Wire wire, std::string_view from, std::string_view to) {
  const bool east_west = connected(wire[0]) || connected(wire[1]);
  const bool north_south = connected(wire[2]) || connected(wire[3]);
  for (std::size_t i = 0; i < 2; ++i)
    if (wire[i] == from && !north_south) wire[i] = to;
  for (std::size_t i = 2; i < 4; ++i)
    if (wire[i] == from && !east_west) wire[i] = to;
  return wire;
}

NbtMap* wire_properties(NbtMap& state) {
  return state.get_string("Name") == "minecraft:redstone_wire" ? state.get_map_mut("Properties") : nullptr;
}

void update_wire(NbtMap& state, EncodedVersion, EncodedVersion) {
  if (NbtMap* properties = wire_properties(state))
    write_wire(*properties, crossed(read_wire(*properties), "none", "side"));
}

void revert_wire(NbtMap& state, EncodedVersion, EncodedVersion) {
  NbtMap* properties = wire_properties(state);
  if (!properties) return;
  const Wire wire = read_wire(*properties);
  if (preimage_count(wire[0], wire[1], wire[2], wire[3]) > 1)
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      fmt::format("minecraft:redstone_wire state east={}, west={}, north={}, south={} has multiple "
                                  "pre-V2531 preimages",
                                  wire[0], wire[1], wire[2], wire[3]));
  // Taking back every free "side" can give a wire that comes up as something else (a line of two
  // "side" ends back as a dot, which comes up as a cross). The wire read is then written as it is:
  // every state the upgrade gives is one of its own preimages.
  const Wire older = crossed(wire, "side", "none");
  if (crossed(older, "none", "side") == wire) write_wire(*properties, older);
}

}  // namespace

int preimage_count(std::string_view east, std::string_view west, std::string_view north, std::string_view south) {
  const Wire target{std::string(east), std::string(west), std::string(north), std::string(south)};
  int count = 0;
  for (std::string_view e : kValues)
    for (std::string_view w : kValues)
      for (std::string_view n : kValues)
        for (std::string_view s : kValues)
          if (crossed(Wire{std::string(e), std::string(w), std::string(n), std::string(s)}, "none", "side") == target)
            ++count;
  return count;
}

void register_version(types::Registry& r) {
  r.block_state.converters.push_back({types::encode(kVersion, 0), update_wire});
  r.block_state.reverse_converters.push_back({types::encode(kVersion, 0), revert_wire});
}

void update_strider(NbtMap& strider, EncodedVersion, EncodedVersion) {
  if (strider.get_bool("NoGravity") == true) strider.insert("NoGravity", std::int8_t{0});
}

namespace {

void follow_range(NbtMap& villager, double from_base, double to_base, bool report) {
  auto* attributes = villager.get_list_mut("Attributes");
  if (!attributes) return;
  for (NbtValue& element : *attributes) {
    NbtMap* attribute = element.as_map();
    if (!attribute || attribute->get_string("Name") != "minecraft:generic.follow_range") continue;
    if (attribute->get_f64("Base") != from_base) continue;
    attribute->insert("Base", to_base);
    if (report)
      loss::report_loss(2533, loss::LossKind::RenameAmbiguous, true,
                        "villager generic.follow_range Base=48.0 reverted to 16.0; a genuinely-48.0 pre-2533 value "
                        "cannot be distinguished");
  }
}

void turn_shulker(NbtMap& shulker, float by) {
  auto* rotation = shulker.get_list_mut("Rotation");
  if (!rotation || rotation->empty()) return;
  const auto yaw = rotation->front().float_view();
  rotation->front() = NbtValue(static_cast<float>(yaw ? static_cast<float>(*yaw) + by : by));
}

}  // namespace

void update_follow_range(NbtMap& villager, EncodedVersion, EncodedVersion) {
  follow_range(villager, 16.0, 48.0, false);
}
void revert_follow_range(NbtMap& villager, EncodedVersion, EncodedVersion) { follow_range(villager, 48.0, 16.0, true); }
void update_shulker(NbtMap& shulker, EncodedVersion, EncodedVersion) { turn_shulker(shulker, -180.0F); }
void revert_shulker(NbtMap& shulker, EncodedVersion, EncodedVersion) { turn_shulker(shulker, 180.0F); }

}  // namespace kelvara::dataconverter::versions::v2531
