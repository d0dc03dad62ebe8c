// Data version 102 (1.9): items are named instead of numbered, and a potion's kind moves from its
// damage value into the item's tag.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v102 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Numeric item ids become names through the flattening tables, and the reverse searches maps built
// from those same tables. General converters cover bare item names and item stacks; the potion
// converters are registered under item ids and move the potion kind between Damage and tag.Potion.
// The name maps are built on first use and shared by later calls. An item id or name with no
// counterpart is reported as a loss, then replaced by air on the way up or left as it stands on
// the way down.
constexpr std::int32_t kVersion = 102;
constexpr std::int32_t kLastItemId = 2267;
constexpr std::int32_t kSplashBit = 16384;

using NameMap = std::unordered_map<std::string_view, std::int32_t>;

// Several ids may share a name; the smallest is the one the old format knows it by.
const NameMap& item_id_by_name() {
  static const NameMap map = [] {
    NameMap m;
    // Ids run upwards and emplace keeps the first entry for a name, which is what makes the
    // smallest id win. The keys are views, so the table's names must outlive the map.
    for (std::int32_t id = 0; id <= kLastItemId; ++id)
      if (auto name = flattening::get_name_from_id(id)) m.emplace(*name, id);
    return m;
  }();
  return map;
}

const NameMap& potion_base_id_by_name() {
  static const NameMap map = [] {
    NameMap m;
    // Stops at 127, so the map yields a base number without the splash bit, which potion_reverse
    // adds itself.
    for (std::int32_t id = 0; id <= 127; ++id)
      if (auto name = flattening::get_potion_name_from_id(id)) m.emplace(*name, id);
    return m;
  }();
  return map;
}

// Floats saturate at the 32-bit limits; longs keep their low bits.
std::optional<std::int32_t> legacy_number(const NbtValue& value) {
  if (const auto* f = value.get_if<float>()) return saturate(static_cast<double>(*f));
  if (const auto* d = value.get_if<double>()) return saturate(*d);
  // The unsigned step drops the high bits: 4294967298 becomes 2.
  if (auto integer = value.integer_view()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(*integer));
  return std::nullopt;
}

// An id without a name still yields one, so callers have text to write; the literal is used if
// even id 0 has no table entry.
std::string name_of_id(std::int32_t id) {
  if (auto name = flattening::get_name_from_id(id)) return std::string(*name);
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                    fmt::format("legacy item id {} has no item name; written as air", id));
  if (auto name = flattening::get_name_from_id(0)) return std::string(*name);
  return "minecraft:air";
}

void item_name_forward(NbtValue& value, EncodedVersion, EncodedVersion) {
  if (auto id = legacy_number(value)) value = name_of_id(*id);
}

void item_name_reverse(NbtValue& value, EncodedVersion, EncodedVersion) {
  const auto* name = value.get_if<std::string>();
  if (!name) return;
  if (auto it = item_id_by_name().find(*name); it != item_id_by_name().end()) {
    value = it->second;
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                    "item name has no legacy numeric id (V102 ITEM_NAME reverse)");
}

void item_stack_forward(NbtMap& stack, EncodedVersion, EncodedVersion) {
  const NbtValue* id = stack.get("id");
  if (!id) return;
  if (auto number = legacy_number(*id)) stack.set_string("id", name_of_id(*number));
}

void item_stack_reverse(NbtMap& stack, EncodedVersion, EncodedVersion) {
  auto name = stack.get_string("id");
  if (!name) return;
  if (auto it = item_id_by_name().find(*name); it != item_id_by_name().end()) {
    stack.set_i32("id", it->second);
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                    "item stack id has no legacy numeric id (V102 ITEM_STACK reverse)");
}

void potion_forward(NbtMap& stack, EncodedVersion, EncodedVersion) {
  // Damage is read before it is reset below, because its old value picks the potion and the splash
  // form.
  const bool has_damage = stack.get_i32("Damage").has_value();
  const std::int32_t damage = stack.get_i32("Damage").value_or(0);
  if ((damage & 0xFFFF) != 0) stack.insert("Damage", std::int16_t{0});
  if (!stack.get_map("tag")) stack.set_map("tag", NbtMap{});
  NbtMap& tag = *stack.get_map_mut("tag");
  // A Potion already in the tag wins, and the id then stays as it is whatever the splash bit says.
  if (tag.get_string("Potion")) return;
  const auto potion = flattening::get_potion_name_from_id(damage);
  if (!potion)
    loss::report_loss(kVersion, loss::LossKind::Other, true,
                      fmt::format("legacy potion id {} names no potion; written as water", damage & 127));
  tag.set_string("Potion", std::string(potion.value_or("minecraft:water")));
  // 16384 is bit 14, so 16421 (16384 + 37) turns the stack into a splash potion and 37 does not.
  if (has_damage && (damage & kSplashBit) != 0) stack.set_string("id", "minecraft:splash_potion");
}

// Many damage values share one potion name, so the one written back is a representative.
void potion_reverse(NbtMap& stack, std::string_view own_id) {
  NbtMap* tag = stack.get_map_mut("tag");
  if (!tag) return;
  auto potion = tag->get_string("Potion");
  if (!potion) return;
  auto it = potion_base_id_by_name().find(*potion);
  // An unknown potion name falls back to 0. With base 37 a splash potion gets 37 | 16384 = 16421;
  // the largest result, 127 + 16384 = 16511, still fits the 16-bit Damage.
  std::int32_t base = it == potion_base_id_by_name().end() ? 0 : it->second;
  if (own_id == "minecraft:splash_potion") base |= kSplashBit;
  loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                    "legacy potion Damage approximated from tag.Potion (many ids share one potion name)");
  stack.insert("Damage", static_cast<std::int16_t>(base));
  // Both potion ids go back to the one legacy item; the splash bit in Damage now tells them apart.
  stack.set_string("id", "minecraft:potion");
  tag->remove("Potion");
  // potion_forward adds a tag where there was none, so one left empty is taken out again.
  if (tag->empty()) stack.remove("tag");
}

}  // namespace

std::int32_t saturate(double value) {
  // NaN and the limits are handled before the cast, because casting a double the integer cannot
  // hold is undefined. Inside the range the fraction is cut: -3.7 gives -3.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

void register_version(Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.item_name.converters.push_back({at, item_name_forward});
  r.item_name.reverse_converters.push_back({at, item_name_reverse});
  r.item_stack.converters.push_back({at, item_stack_forward});
  r.item_stack.reverse_converters.push_back({at, item_stack_reverse});
  r.item_stack.add_converter_for_id("minecraft:potion", kVersion, 0, potion_forward);
  // The id is captured by value and views a string literal, so it stays valid after the loop ends.
  for (std::string_view id : {"minecraft:potion", "minecraft:splash_potion"})
    r.item_stack.add_reverse_converter_for_id(
        id, kVersion, 0, [id](NbtMap& stack, EncodedVersion, EncodedVersion) { potion_reverse(stack, id); });
}

}  // namespace kelvara::dataconverter::versions::v102
