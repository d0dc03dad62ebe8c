// Data version 4059 (1.21.2): eating time and effects leave `minecraft:food` for
// `minecraft:consumable`, and the item left after eating becomes `minecraft:use_remainder`. The
// components walker of this version reaches every component that holds nested data.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4059 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Moves eating data between two layouts of an item's component map, and passes data nested in
// components on to the types that can convert it. update_food builds the consumable component out
// of fields it takes from food; revert_food does the reverse and reports through lost what the
// older layout cannot hold. walk leaves the layout of the components alone and hands nested
// stacks, entities, names and texts to the registry's types. register_version hooks the three
// functions into data_components, with both converters at step 0 of this version.
constexpr std::int32_t kVersion = 4059;
constexpr std::int32_t kPagesAsComponents = 4290;
constexpr float kDefaultEatSeconds = 1.6F;
constexpr std::string_view kApplyEffects = "minecraft:apply_effects";

void lost(std::string_view message) { loss::report_loss(kVersion, loss::LossKind::ComponentDropped, false, message); }

// A missing probability counts as 1.0, a certain effect. Both directions read through this
// function, so they agree on that default.
float probability_of(const NbtMap& effect) { return static_cast<float>(effect.get_f64("probability").value_or(1.0)); }

// A value that is one name or a list of names, converted as the value type.
void convert_names(const engine::MCValueType& type, NbtValue& value, EncodedVersion from, EncodedVersion to) {
  // List elements are converted in place one after another, so the list keeps its length and
  // order.
  if (auto* list = value.get_if<NbtValue::List>()) {
    for (auto& element : *list) type.convert(element, from, to);
  } else {
    type.convert(value, from, to);
  }
}

// Does nothing without a food compound. Otherwise a consumable is written even when food had
// neither a time nor effects: it then gets 1.6 seconds and an empty effect list. An old effect
// entry with probability 0.3 becomes one apply_effects entry that wraps a list of one effect and
// carries the same 0.3.
void update_food(NbtMap& components, EncodedVersion, EncodedVersion) {
  NbtMap* food = components.get_map_mut("minecraft:food");
  if (!food) return;
  const auto seconds = food->get_f64("eat_seconds");
  const float consume_seconds = seconds ? static_cast<float>(*seconds) : kDefaultEatSeconds;
  NbtValue::List consume_effects;
  if (const auto* effects = food->get_list("effects")) {
    for (const auto& element : *effects) {
      const NbtMap* legacy = element.as_map();
      if (!legacy) continue;
      NbtMap effect;
      effect.set_string("type", std::string(kApplyEffects));
      NbtValue::List applied;
      if (const auto* inner = legacy->get("effect")) applied.push_back(*inner);
      effect.set_list("effects", std::move(applied));
      effect.set_generic("probability", probability_of(*legacy));
      consume_effects.emplace_back(std::move(effect));
    }
  }
  food->remove("eat_seconds");
  food->remove("effects");
  // The reads and removals on food are finished before the first insert into components, so the
  // food pointer never has to outlive a change to the map that holds it.
  if (auto remainder = food->remove("using_converts_to")) components.insert("minecraft:use_remainder", *remainder);
  NbtMap consumable;
  consumable.set_generic("consume_seconds", consume_seconds);
  consumable.set_list("on_consume_effects", std::move(consume_effects));
  components.set_map("minecraft:consumable", std::move(consumable));
}

// Takes consumable out first and works on that local value. A value that is not a compound is put
// back unchanged and nothing else is touched. Pointers such as consume_effects and applied point
// into this value, so it has to live until the effects are copied.
void revert_food(NbtMap& components, EncodedVersion, EncodedVersion) {
  auto value = components.remove("minecraft:consumable");
  if (!value) return;
  NbtMap* consumable = value->as_map();
  if (!consumable) {
    components.insert("minecraft:consumable", std::move(*value));
    return;
  }
  const auto seconds = consumable->get_f64("consume_seconds");
  NbtValue::List effects;
  if (const auto* consume_effects = consumable->get_list("on_consume_effects")) {
    for (const auto& element : *consume_effects) {
      const NbtMap* effect = element.as_map();
      if (!effect) {
        lost("non-compound minecraft:consumable on_consume_effect cannot be encoded in legacy minecraft:food.effects");
        continue;
      }
      if (effect->get_string("type") != kApplyEffects) {
        lost(
            "minecraft:consumable on_consume_effect is not minecraft:apply_effects; no legacy "
            "minecraft:food.effects encoding");
        continue;
      }
      const auto* applied = effect->get_list("effects");
      const std::size_t count = applied ? applied->size() : 0;
      // The older entry has room for one effect. With three wrapped effects the loss is reported
      // and the first one is kept; with none the loss is reported and the entry is skipped.
      if (count != 1)
        lost("minecraft:apply_effects wraps multiple/zero effects; legacy minecraft:food.effects holds exactly one");
      if (count == 0) continue;
      NbtMap legacy;
      legacy.insert("effect", applied->front());
      legacy.set_generic("probability", probability_of(*effect));
      effects.emplace_back(std::move(legacy));
    }
  }
  // The two fields handled above are removed so that the emptiness test below sees just the
  // leftovers. This has to follow the loop, which reads the list being removed here.
  consumable->remove("consume_seconds");
  consumable->remove("on_consume_effects");
  if (!consumable->empty())
    lost(
        "minecraft:consumable has fields with no legacy minecraft:food equivalent (e.g. "
        "animation/sound/has_consume_particles)");
  auto remainder = components.remove("minecraft:use_remainder");
  // An item may be consumable without being food. It then gets a new food compound, because the
  // older layout has no other place for the time and the effects.
  if (!components.get_map("minecraft:food")) components.set_map("minecraft:food", NbtMap{});
  NbtMap& food = *components.get_map_mut("minecraft:food");
  food.set_generic("eat_seconds", seconds ? static_cast<float>(*seconds) : kDefaultEatSeconds);
  if (!effects.empty()) food.set_list("effects", std::move(effects));
  if (remainder) food.insert("using_converts_to", std::move(*remainder));
}

}  // namespace

void walk_can_predicates(const types::Registry& r, NbtMap& component, EncodedVersion from, EncodedVersion to) {
  // Block names may sit in a list of predicates or directly in the component, so both places are
  // visited. An element without blocks is passed over.
  if (auto* predicates = component.get_list_mut("predicates")) {
    for (auto& element : *predicates) {
      NbtMap* predicate = element.as_map();
      NbtValue* blocks = predicate ? predicate->get_mut("blocks") : nullptr;
      if (blocks) convert_names(r.block_name, *blocks, from, to);
    }
  }
  if (NbtValue* blocks = component.get_mut("blocks")) convert_names(r.block_name, *blocks, from, to);
}

void walk(const types::Registry& r, NbtMap& components, EncodedVersion from, EncodedVersion to) {
  walker::convert_list_path(r, r.entity, components, "minecraft:bees", "entity_data", from, to);
  walker::convert(r, r.tile_entity, components, "minecraft:block_entity_data", from, to);
  walker::convert_list(r, r.item_stack, components, "minecraft:bundle_contents", from, to);
  for (std::string_view key : {"minecraft:can_break", "minecraft:can_place_on"})
    if (NbtMap* component = components.get_map_mut(key)) walk_can_predicates(r, *component, from, to);
  walker::convert_list(r, r.item_stack, components, "minecraft:charged_projectiles", from, to);
  walker::convert_list_path(r, r.item_stack, components, "minecraft:container", "item", from, to);
  walker::convert(r, r.entity, components, "minecraft:entity_data", from, to);
  walker::convert_value_list(r.item_name, components, "minecraft:pot_decorations", from, to);
  walker::convert(r, r.item_stack, components, "minecraft:use_remainder", from, to);
  if (NbtMap* equippable = components.get_map_mut("minecraft:equippable"))
    if (NbtValue* allowed = equippable->get_mut("allowed_entities")) convert_names(r.entity_name, *allowed, from, to);
  walker::convert(r, r.text_component, components, "minecraft:custom_name", from, to);
  walker::convert(r, r.text_component, components, "minecraft:item_name", from, to);
  walker::convert_list(r, r.text_component, components, "minecraft:lore", from, to);
  // A missing book or page list ends the whole walk here, so a step for another component has to
  // go above this block.
  NbtMap* book = components.get_map_mut("minecraft:written_book_content");
  auto* pages = book ? book->get_list_mut("pages") : nullptr;
  if (!pages) return;
  // The layout of a page depends on the version the data comes from. From 4290 on, a compound
  // without raw or filtered is itself a text component and is converted whole; in data from 4289
  // or earlier such a compound is left alone. Pages that are not compounds are skipped in both
  // cases.
  const bool pages_are_components = types::data_version_of(from) >= kPagesAsComponents;
  for (auto& element : *pages) {
    NbtMap* page = element.as_map();
    if (!page) continue;
    if (page->contains("raw") || page->contains("filtered")) {
      walker::convert(r, r.text_component, *page, "raw", from, to);
      walker::convert(r, r.text_component, *page, "filtered", from, to);
    } else if (pages_are_components) {
      r.text_component.convert(r, *page, from, to);
    }
  }
}

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.data_components.add_structure_walker(kVersion, 0, types::make_walker(walk));
  r.data_components.converters.push_back({at, update_food});
  r.data_components.reverse_converters.push_back({at, revert_food});
}

}  // namespace kelvara::dataconverter::versions::v4059
