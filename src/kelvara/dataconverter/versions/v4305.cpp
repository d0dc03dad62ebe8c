// Data version 4305 (1.21.5): the test block's `test_block_mode` property is named `mode`.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4305 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Renames one property of the test block's state in either direction. Both registered lambdas call
// move_property with the two names swapped, so the upgrade and the downgrade share the same
// checks. A state with another name, without properties or without the source property as a string
// is left untouched.
constexpr std::int32_t kVersion = 4305;

void move_property(NbtMap& state, std::string_view from, std::string_view to) {
  if (state.get_string("Name") != "minecraft:test_block") return;
  NbtMap* properties = state.get_map_mut("Properties");
  const auto value = properties ? properties->get_string(from) : std::nullopt;
  if (!value) return;
  // The text is copied into its own string before the remove, so the write below does not depend
  // on the old entry still existing.
  std::string text(*value);
  properties->remove(from);
  properties->set_string(to, std::move(text));
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.block_state.converters.push_back(
      {at, [](NbtMap& state, EncodedVersion, EncodedVersion) { move_property(state, "test_block_mode", "mode"); }});
  r.block_state.reverse_converters.push_back(
      {at, [](NbtMap& state, EncodedVersion, EncodedVersion) { move_property(state, "mode", "test_block_mode"); }});
}

}  // namespace kelvara::dataconverter::versions::v4305
