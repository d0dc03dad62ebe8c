// Data version 4187 (1.21.4): the default follow range of some mobs changes, and stored defaults
// change with it.
#include <cstdint>
#include <functional>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4187 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Replaces one stored follow range by another for six kinds of mob. kChanges gives the old and new
// default per id, and register_version adds a forward and a reverse converter for each row,
// passing the two numbers in opposite order. Both go through for_follow_range, which finds the
// attributes and lets a callback edit them in place.
constexpr std::int32_t kVersion = 4187;

// Each follow range attribute of the entity; other attributes and elements are passed over.
template <class Each>
void for_follow_range(NbtMap& entity, Each each) {
  // The callback may change the attribute it is given, but must not resize the list, which is
  // still being walked.
  auto* attributes = entity.get_list_mut("attributes");
  if (!attributes) return;
  for (auto& element : *attributes) {
    NbtMap* attribute = element.as_map();
    const auto id = attribute ? attribute->get_string("id") : std::nullopt;
    if (!id || id->empty() || helpers::correct_namespace(*id) != "minecraft:follow_range") continue;
    each(*attribute);
  }
}

void update_attribute_base(NbtMap& entity, double old_default, double new_default) {
  for_follow_range(entity, [&](NbtMap& attribute) {
    // A missing base is read as 0.0 and then written out as 0.0. For a villager 48.0 becomes 16.0,
    // while 32.0 stays 32.0.
    const double base = attribute.get_f64("base").value_or(0.0);
    attribute.set_generic("base", base == old_default ? new_default : base);
  });
}

// A base equal to the new default may be a default the upgrade wrote, or one a player chose.
void reverse_update_attribute_base(NbtMap& entity, double new_default, double legacy_default) {
  for_follow_range(entity, [&](NbtMap& attribute) {
    // Unlike the forward step, this leaves an attribute untouched when its base is missing or
    // differs. A warden's 24.0 goes back to 16.0 with a report; its 30.0 stays.
    if (attribute.get_f64("base").value_or(0.0) != new_default) return;
    attribute.set_generic("base", legacy_default);
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      fmt::format("follow_range base {} may be a modern authored value or a V4187 default rewrite; "
                                  "restored legacy default {}",
                                  new_default, legacy_default));
  });
}

struct Change {
  std::string_view id;
  double before;
  double after;
};

constexpr Change kChanges[] = {
    {"minecraft:villager", 48.0, 16.0}, {"minecraft:bee", 48.0, 16.0},          {"minecraft:allay", 48.0, 16.0},
    {"minecraft:llama", 48.0, 16.0},    {"minecraft:piglin_brute", 16.0, 12.0}, {"minecraft:warden", 16.0, 24.0},
};

}  // namespace

void register_version(types::Registry& r) {
  for (const Change& change : kChanges) {
    // The row is captured by value, so the stored converter keeps its own numbers after the loop
    // has moved on.
    r.entity.add_converter_for_id(change.id, kVersion, 0, [change](NbtMap& entity, EncodedVersion, EncodedVersion) {
      update_attribute_base(entity, change.before, change.after);
    });
    r.entity.add_reverse_converter_for_id(change.id, kVersion, 0,
                                          [change](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                            reverse_update_attribute_base(entity, change.after, change.before);
                                          });
  }
}

}  // namespace kelvara::dataconverter::versions::v4187
