// Data version 4290 (1.21.5): text components may be tag data; the first walker carries a
// conversion into their nested texts, items and entity names, in the older event names.
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4290 {

void text_component_walker(const types::Registry& r, types::NbtMap& text, types::EncodedVersion from,
                           types::EncodedVersion to) {
  walker::convert_list(r, r.text_component, text, "extra", from, to);
  walker::convert(r, r.text_component, text, "separator", from, to);
  types::NbtMap* hover = text.get_map_mut("hoverEvent");
  const auto action = hover ? hover->get_string("action") : std::nullopt;
  if (!action) return;
  if (*action == "show_text") {
    walker::convert(r, r.text_component, *hover, "contents", from, to);
  } else if (*action == "show_item") {
    if (hover->get_string("contents"))
      walker::convert_value(r.item_name, *hover, "contents", from, to);
    else
      walker::convert(r, r.item_stack, *hover, "contents", from, to);
  } else if (*action == "show_entity") {
    walker::convert_value(r.entity_name, *hover, "type", from, to);
    walker::convert(r, r.text_component, *hover, "name", from, to);
  }
}

}  // namespace kelvara::dataconverter::versions::v4290
