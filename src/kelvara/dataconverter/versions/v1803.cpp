// Data version 1803 (1.14): the lore lines of items are JSON text components. The game writes them
// with its HTML-safe JSON quoting, so the same escapes are made here.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1803 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Wraps each lore line of an item in a text component and unwraps it again on the way back.
// Quoting comes from v1488 and unwrapping from v1458, so changes there also change lore.
constexpr std::int32_t kVersion = 1803;

types::NbtValue::List* lore_of(NbtMap& item) {
  NbtMap* tag = item.get_map_mut("tag");
  NbtMap* display = tag ? tag->get_map_mut("display") : nullptr;
  return display ? display->get_list_mut("Lore") : nullptr;
}

void lore_to_components(NbtMap& item, EncodedVersion, EncodedVersion) {
  auto* lore = lore_of(item);
  if (!lore) return;
  for (auto& line : *lore)
    if (const auto* text = line.get_if<std::string>())
      line = fmt::format("{{\"text\":{}}}", html_safe_json_literal(*text));
}

void lore_to_text(NbtMap& item, EncodedVersion, EncodedVersion) {
  auto* lore = lore_of(item);
  if (!lore) return;
  for (auto& line : *lore) {
    auto* text = line.get_if<std::string>();
    if (!text) continue;
    // The shared revert works on a key in a compound, so the line is put in a temporary one. The
    // key is still there afterwards, as the revert overwrites it or leaves it alone.
    NbtMap holder;
    holder.set_string("Lore", *text);
    v1458::revert_custom_name(holder, "Lore");
    line = std::string(*holder.get_string("Lore"));
  }
}

}  // namespace

std::string html_safe_json_literal(std::string_view text) { return v1488::json_string_literal(text, true); }

void register_version(types::Registry& r) {
  const EncodedVersion at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, lore_to_components});
  r.item_stack.reverse_converters.push_back({at, lore_to_text});
}

}  // namespace kelvara::dataconverter::versions::v1803
