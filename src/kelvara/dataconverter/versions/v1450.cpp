// Data version 1450 (1.13): block states are flattened, a legacy name with a variant property
// becoming a block of its own ("minecraft:stone" with variant granite is "minecraft:granite").
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1450 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using nbt::NbtValue;

constexpr std::int32_t kVersion = 1450;
// The tables' name for a legacy state without a block of its own in 1.13.
constexpr std::string_view kFilterMe = "%%FILTER_ME%%";

std::string name_or_unknown(const NbtMap& state) {
  auto name = state.get_string("Name");
  return name ? std::string(*name) : std::string("?");
}

// "minecraft:stone[variant=x]": the state as the report names it.
std::string describe(const NbtMap& state) {
  std::vector<std::string> pairs;
  if (const NbtMap* properties = state.get_map("Properties"))
    for (const auto& [key, value] : properties->sorted_entries())
      if (auto text = value->get_if<std::string>()) pairs.push_back(fmt::format("{}={}", *key, *text));
  if (pairs.empty()) return name_or_unknown(state);
  return fmt::format("{}[{}]", name_or_unknown(state), fmt::join(pairs, ","));
}

// The compound becomes `flat` where it stands: its name and property texts are reassigned, not
// built anew, since every legacy palette entry passes here.
void rewrite(NbtMap& state, const flattening::FlatState& flat) {
  // The tables matched it, so it holds a text "Name" and nothing but "Properties" beside it.
  state.get_mut("Name")->get_if<std::string>()->assign(flat.name);
  if (flat.properties.empty()) {
    state.remove("Properties");
    return;
  }
  NbtMap* properties = state.get_map_mut("Properties");
  if (!properties) {
    state.set_map("Properties", NbtMap{});
    properties = state.get_map_mut("Properties");
  }
  std::size_t kept = 0;
  for (const auto& [key, value] : flat.properties) {
    NbtValue* held = properties->get_mut(key);
    if (held && held->get_if<std::string>()) {
      held->get_if<std::string>()->assign(value);
    } else {
      properties->set_string(key, std::string(value));
    }
    ++kept;
  }
  if (properties->size() != kept) {
    for (const auto& key : properties->keys())
      if (std::ranges::none_of(flat.properties, [&](const auto& pair) { return pair.first == key; }))
        properties->remove(key);
  }
}

void flatten(NbtMap& state, EncodedVersion, EncodedVersion) {
  const flattening::FlatState* flat = flattening::flatten_state(state);
  if (!flat) {
    loss::report_loss(kVersion, loss::LossKind::FlatteningUnknownBlock, false,
                      fmt::format("{} is no 1.12 block state of the flattening tables; kept as it was",
                                  flattening::canon_key_from_map(state) ? describe(state) : name_or_unknown(state)));
    return;
  }
  if (flat->name == kFilterMe) {
    state = NbtMap{};
    state.set_string("Name", "minecraft:air");
    return;
  }
  rewrite(state, *flat);
}

// The names the fluid merge of 1475 writes on its way down stand for the still fluids of the rows.
NbtMap as_row_name(const NbtMap& state) {
  const auto name = state.get_string("Name");
  if (name != "minecraft:flowing_water" && name != "minecraft:flowing_lava") return state;
  NbtMap still = state;
  still.set_string("Name", *name == "minecraft:flowing_water" ? "minecraft:water" : "minecraft:lava");
  return still;
}

void unflatten(NbtMap& state, EncodedVersion, EncodedVersion) {
  auto legacy = flattening::unflatten_nbt(as_row_name(state));
  if (!legacy) {
    loss::report_loss(
        kVersion, loss::LossKind::FlatteningUnknownBlock, false,
        fmt::format("{} has no pre-1.13 (Flattening) block form; kept the modern name", name_or_unknown(state)));
    return;
  }
  if (auto* exact = std::get_if<flattening::Exact>(&*legacy)) {
    state = std::move(exact->state);
    return;
  }
  auto& approximate = std::get<flattening::Approximate>(*legacy);
  NbtMap& chosen = approximate.state;
  const auto dropped = dropped_property_keys(state, chosen);
  if (!dropped.empty())
    loss::report_loss(kVersion, loss::LossKind::FlatteningAmbiguous, true,
                      fmt::format("{}: dropped modern-only block propertie(s) [{}] with no pre-1.13 representation",
                                  name_or_unknown(state), fmt::join(dropped, ", ")));
  if (!approximate.differing.empty())
    loss::report_loss(kVersion, loss::LossKind::FlatteningAmbiguous, true,
                      fmt::format("{}: no pre-1.13 state holds [{}]; the nearest one was written",
                                  name_or_unknown(state), fmt::join(approximate.differing, ", ")));
  state = std::move(chosen);
}

}  // namespace

// Sorted, so that a report reads the same whatever order the compound keeps its keys in.
std::vector<std::string> dropped_property_keys(const NbtMap& modern, const NbtMap& legacy) {
  std::vector<std::string> dropped;
  const NbtMap* properties = modern.get_map("Properties");
  if (!properties) return dropped;
  const NbtMap* kept = legacy.get_map("Properties");
  for (const auto& [key, value] : properties->sorted_entries())
    if (!kept || !kept->has_key(*key)) dropped.push_back(*key);
  return dropped;
}

void register_version(registry::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.block_state.converters.push_back({at, flatten});
  r.block_state.reverse_converters.push_back({at, unflatten});
}

}  // namespace kelvara::dataconverter::versions::v1450
