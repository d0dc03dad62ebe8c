// Data version 4307 (1.21.5): the ways an item hides parts of its tooltip (two marker components
// and `show_in_tooltip` inside nine others) become one component, "minecraft:tooltip_display", and
// the nine lose the wrapper they needed for that flag.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4307 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Converts item components between scattered tooltip flags and a single display component that
// lists hidden component ids. The upgrade gathers ids in a Hidden list while it strips flags and
// wrappers, then writes the display component from that list. The downgrade runs the other way: it
// restores wrappers first, then spreads the listed ids back into flags and markers, reporting what
// cannot be carried. A structure walker then covers the data nested in the unwrapped layout.
constexpr std::int32_t kVersion = 4307;
constexpr std::string_view kDisplay = "minecraft:tooltip_display";
constexpr std::string_view kHideTooltip = "minecraft:hide_tooltip";
constexpr std::string_view kHideAdditional = "minecraft:hide_additional_tooltip";

// One component that carried its own show_in_tooltip flag, with the key its real content sat
// under.
struct Carrier {
  std::string_view id;
  std::string_view wrapper;  // empty for the two that stay compounds
};

// Both directions loop over this table, so a wrapper changed here changes the upgrade and the
// downgrade together. The value "predicates" also selects a separate unwrapping function in
// update_components.
constexpr auto kCarriers = std::to_array<Carrier>({
    {"minecraft:can_break", "predicates"},
    {"minecraft:can_place_on", "predicates"},
    {"minecraft:trim", ""},
    {"minecraft:unbreakable", ""},
    {"minecraft:dyed_color", "rgb"},
    {"minecraft:attribute_modifiers", "modifiers"},
    {"minecraft:enchantments", "levels"},
    {"minecraft:stored_enchantments", "levels"},
    {"minecraft:jukebox_playable", "song"},
});

// Ids that the single hide_additional_tooltip marker stands for. The upgrade lists those present
// on the item, and the downgrade folds them back into the marker.
constexpr auto kAdditional = std::to_array<std::string_view>({
    "minecraft:banner_patterns",
    "minecraft:bees",
    "minecraft:block_entity_data",
    "minecraft:block_state",
    "minecraft:bundle_contents",
    "minecraft:charged_projectiles",
    "minecraft:container",
    "minecraft:container_loot",
    "minecraft:firework_explosion",
    "minecraft:fireworks",
    "minecraft:instrument",
    "minecraft:map_id",
    "minecraft:painting/variant",
    "minecraft:pot_decorations",
    "minecraft:potion_contents",
    "minecraft:tropical_fish/pattern",
    "minecraft:written_book_content",
});

using Hidden = std::vector<std::string>;

// Keeps the list free of duplicates and in order of first insertion.
void push_hidden(Hidden& hidden, std::string_view id) {
  if (std::ranges::find(hidden, id) == hidden.end()) hidden.emplace_back(id);
}

// The getter's result is compared with false itself, so a missing flag is not equal and counts as
// shown.
bool hidden_flag(const NbtMap& component) { return component.get_bool("show_in_tooltip") == false; }

// Differs from update_component_and_unwrap in that nothing happens without a "predicates" entry:
// the component keeps its form and its flag is not read.
void unwrap_block_predicates(NbtMap& components, std::string_view id, Hidden& hidden) {
  const NbtMap* component = components.get_map(id);
  const NbtValue* predicates = component && !component->empty() ? component->get("predicates") : nullptr;
  if (!predicates) return;
  if (hidden_flag(*component)) push_hidden(hidden, id);
  // The copy is needed because predicates points inside the very component that the next line
  // replaces.
  NbtValue copy = *predicates;
  components.set_generic(id, std::move(copy));
}

// Turns {levels: {sharpness: 5}, show_in_tooltip: false} into {sharpness: 5} and records the id as
// hidden. If the wrapper key is absent, the component stays a compound, less its flag.
void update_component_and_unwrap(NbtMap& components, std::string_view id, std::string_view wrapper, Hidden& hidden) {
  NbtMap* component = components.get_map_mut(id);
  if (!component) return;
  if (hidden_flag(*component)) push_hidden(hidden, id);
  component->remove("show_in_tooltip");
  // A compound that held nothing but the flag stays behind as an empty compound.
  if (component->empty()) return;
  if (const NbtValue* value = component->get(wrapper)) {
    NbtValue copy = *value;
    components.set_generic(id, std::move(copy));
  }
}

void update_components(NbtMap& components, EncodedVersion, EncodedVersion) {
  Hidden hidden;
  for (const Carrier& carrier : kCarriers) {
    if (carrier.wrapper == "predicates") {
      unwrap_block_predicates(components, carrier.id, hidden);
    } else if (carrier.wrapper.empty()) {
      // These components have no wrapper to remove, so the flag is taken out in place and the rest
      // of the compound is kept.
      if (NbtMap* component = components.get_map_mut(carrier.id)) {
        if (hidden_flag(*component)) push_hidden(hidden, carrier.id);
        component->remove("show_in_tooltip");
      }
    } else {
      update_component_and_unwrap(components, carrier.id, carrier.wrapper, hidden);
    }
  }
  // Both markers have to be read before they are removed below.
  const bool hide_tooltip = components.contains(kHideTooltip);
  if (components.contains(kHideAdditional))
    for (std::string_view id : kAdditional)
      if (components.contains(id)) push_hidden(hidden, id);
  components.remove(kHideTooltip);
  components.remove(kHideAdditional);
  // The markers are already gone here, so an item whose hide_additional_tooltip marker matched no
  // listed component ends up with neither marker nor display component.
  if (!hide_tooltip && hidden.empty()) return;
  NbtMap display;
  display.set_bool("hide_tooltip", hide_tooltip);
  NbtValue::List ids;
  for (auto& id : hidden) ids.emplace_back(std::move(id));
  display.set_list("hidden_components", std::move(ids));
  components.set_map(kDisplay, std::move(display));
}

// Puts the whole value under the wrapper key, whatever its type: a dyed_color of 255 becomes {rgb:
// 255}. Removing first hands over the value itself, so it can be moved into the new compound, and
// an absent component is not created.
void rewrap_under(NbtMap& components, std::string_view id, std::string_view wrapper) {
  auto value = components.remove(id);
  if (!value) return;
  NbtMap wrapped;
  wrapped.insert(std::string(wrapper), std::move(*value));
  components.set_map(id, std::move(wrapped));
}

void lost(std::string&& message) {
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false, std::move(message));
}

// Wrappers must come back before the flags are set. Otherwise show_in_tooltip would land among the
// enchantment levels, and a plain number such as a dye color would have no compound to hold it.
void revert_components(NbtMap& components, EncodedVersion, EncodedVersion) {
  for (const Carrier& carrier : kCarriers)
    if (!carrier.wrapper.empty()) rewrap_under(components, carrier.id, carrier.wrapper);
  auto removed = components.remove(kDisplay);
  if (!removed) return;
  const NbtMap* display = removed->as_map();
  // A display component that is not a compound cannot be interpreted, so the same value is put
  // back under its key.
  if (!display) {
    components.insert(std::string(kDisplay), std::move(*removed));
    return;
  }
  if (display->get_bool("hide_tooltip") == true) components.set_map(kHideTooltip, NbtMap{});
  const auto* list = display->get_list("hidden_components");
  if (!list || list->empty()) return;
  // One marker stands for the whole additional group, so the loop only notes that it is wanted and
  // counts the names; the marker is written once, after the loop.
  bool additional_wanted = false;
  std::size_t additional_named = 0;
  for (const auto& element : *list) {
    const auto* id = element.get_if<std::string>();
    // Elements that are not strings are skipped without a report.
    if (!id) continue;
    const auto carrier = std::ranges::find(kCarriers, *id, &Carrier::id);
    if (carrier != kCarriers.end()) {
      // Only an existing compound can take the flag. A hidden id whose component is missing is
      // reported, not created, since creating it would give the item a component it never had.
      if (NbtMap* component = components.get_map_mut(*id))
        component->set_bool("show_in_tooltip", false);
      else
        lost(fmt::format("hidden component path {} has no component to carry legacy show_in_tooltip=false; dropping it",
                         *id));
    } else if (std::ranges::find(kAdditional, *id) != kAdditional.end()) {
      additional_wanted = true;
      ++additional_named;
    } else {
      lost(fmt::format("hidden component path {} has no pre-4307 representation; dropping it", *id));
    }
  }
  if (!additional_wanted) return;
  const auto present = static_cast<std::size_t>(
      std::ranges::count_if(kAdditional, [&](std::string_view id) { return components.contains(id); }));
  // Compares how many additional ids were named with how many such components the item has. With
  // banner_patterns and map_id present but only map_id named, 1 differs from 2 and the loss is
  // reported, because the marker will hide both.
  if (additional_named != present)
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      "hidden_components contains only a subset of present additional-tooltip components; restoring "
                      "legacy hide_additional_tooltip marker hides all of them");
  components.set_map(kHideAdditional, NbtMap{});
}

// Accepts a single predicate or a list of them, and within each predicate a "blocks" value that is
// one name or a list of names. Names are converted in place through the mutable pointers.
void walk_block_predicates(const types::Registry& r, NbtMap& components, std::string_view id, EncodedVersion from,
                           EncodedVersion to) {
  NbtValue* component = components.get_mut(id);
  if (!component) return;
  auto walk_one = [&](NbtMap& predicate) {
    NbtValue* blocks = predicate.get_mut("blocks");
    if (!blocks) return;
    if (auto* list = blocks->get_if<NbtValue::List>()) {
      for (auto& name : *list) r.block_name.convert(name, from, to);
    } else {
      r.block_name.convert(*blocks, from, to);
    }
  };
  if (auto* list = component->get_if<NbtValue::List>()) {
    for (auto& element : *list)
      if (NbtMap* predicate = element.as_map()) walk_one(*predicate);
  } else if (NbtMap* predicate = component->as_map(); predicate && !predicate->empty()) {
    walk_one(*predicate);
  }
}

// Hands each nested value to the type that owns it: entities, block entities, items, names and
// text. The paths are those of the unwrapped layout, so can_break and can_place_on are read
// directly, without a "predicates" step.
void data_components_walker(const types::Registry& r, NbtMap& components, EncodedVersion from, EncodedVersion to) {
  walker::convert_list_path(r, r.entity, components, "minecraft:bees", "entity_data", from, to);
  walker::convert(r, r.tile_entity, components, "minecraft:block_entity_data", from, to);
  walker::convert_list(r, r.item_stack, components, "minecraft:bundle_contents", from, to);
  walk_block_predicates(r, components, "minecraft:can_break", from, to);
  walk_block_predicates(r, components, "minecraft:can_place_on", from, to);
  walker::convert_list(r, r.item_stack, components, "minecraft:charged_projectiles", from, to);
  walker::convert_list_path(r, r.item_stack, components, "minecraft:container", "item", from, to);
  walker::convert(r, r.entity, components, "minecraft:entity_data", from, to);
  walker::convert_value_list(r.item_name, components, "minecraft:pot_decorations", from, to);
  walker::convert(r, r.item_stack, components, "minecraft:use_remainder", from, to);
  if (NbtMap* equippable = components.get_map_mut("minecraft:equippable")) {
    if (NbtValue* allowed = equippable->get_mut("allowed_entities")) {
      // The value is offered whole first, which covers a single name; if it is a list, each
      // element is then converted as well.
      r.entity_name.convert(*allowed, from, to);
      if (auto* list = allowed->get_if<NbtValue::List>())
        for (auto& name : *list) r.entity_name.convert(name, from, to);
    }
  }
  walker::convert(r, r.text_component, components, "minecraft:custom_name", from, to);
  walker::convert(r, r.text_component, components, "minecraft:item_name", from, to);
  walker::convert_list(r, r.text_component, components, "minecraft:lore", from, to);
  NbtMap* book = components.get_map_mut("minecraft:written_book_content");
  auto* pages = book ? book->get_list_mut("pages") : nullptr;
  if (!pages) return;
  for (auto& element : *pages) {
    NbtMap* page = element.as_map();
    if (!page) continue;
    // A page with either key is a holder of one or two texts, so each text is converted on its
    // own. Without them the compound is itself a text component.
    if (page->contains("raw") || page->contains("filtered")) {
      walker::convert(r, r.text_component, *page, "raw", from, to);
      walker::convert(r, r.text_component, *page, "filtered", from, to);
    } else {
      r.text_component.convert(r, *page, from, to);
    }
  }
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  // The converters change the components' layout, while the walker registered below reaches the
  // data nested inside them.
  r.data_components.converters.push_back({at, update_components});
  r.data_components.reverse_converters.push_back({at, revert_components});
  r.data_components.add_structure_walker(kVersion, 0, types::make_walker(data_components_walker));
}

}  // namespace kelvara::dataconverter::versions::v4307
