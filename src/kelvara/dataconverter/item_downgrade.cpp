// Component item stacks back to the legacy form, reporting what the legacy tag cannot hold.
#include <fmt/format.h>

#include "kelvara/dataconverter/component_tables.hpp"
#include "kelvara/dataconverter/components.hpp"
#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::dataconverter::components {

namespace {

using tables::is_false;
using tables::kComponentsVersion;
using tables::one_of;

// Only records the loss. Removing the component, or writing an approximate form of it, is left to
// the caller, and `approximated` marks the case where something was still written.
void lost(std::string_view message, bool approximated = false) {
  loss::report_loss(kComponentsVersion, loss::LossKind::ComponentDropped, approximated, message);
}

// The component moved into `to` under `key`; absent components move nothing.
void move_component(ReverseItemStack& item, std::string_view component, NbtMap& to, std::string_view key) {
  if (auto value = item.components.remove(component)) to.insert(std::string(key), std::move(*value));
}

// Gathers the block entity components into one compound that starts from
// `minecraft:block_entity_data`. That component has to be read first, because its id later decides
// how the container is laid out.
void unconvert_block_entity(ReverseItemStack& item) {
  NbtMap& components = item.components;
  NbtMap data;
  // Set once a component other than the block entity data itself contributes, even if it ends up
  // adding no key to `data`.
  bool carries = false;
  if (auto value = components.remove("minecraft:block_entity_data")) {
    if (NbtMap* compound = value->as_map())
      data = std::move(*compound);
    else
      components.insert("minecraft:block_entity_data", std::move(*value));
  }
  auto note = [&](std::string_view component, std::string_view key) {
    if (!components.contains(component)) return;
    carries = true;
    move_component(item, component, data, key);
  };
  note("minecraft:lock", "Lock");
  if (auto loot = item.take_compound("minecraft:container_loot")) {
    carries = true;
    if (const auto* table = loot->get("loot_table")) data.insert("LootTable", *table);
    // A seed of 0 is treated as no seed and left out. Since "seed" is listed as handled below,
    // leaving it out is not reported as a loss.
    if (auto seed = loot->get_i64("seed"); seed && *seed != 0) data.set_i64("LootTableSeed", *seed);
    report_unconverted_component_fields("minecraft:container_loot", *loot, {"loot_table", "seed"});
  }
  note("minecraft:note_block_sound", "note_block_sound");
  note("minecraft:pot_decorations", "sherds");
  note("minecraft:banner_patterns", "patterns");
  if (auto base = components.remove("minecraft:base_color")) {
    if (const auto* color = base->get_if<std::string>()) {
      carries = true;
      // The colour name becomes its index in the banner table, so "lime" gives 5. A name the table
      // lacks gives 0.
      data.set_i32("Base", tables::index_or_zero(tables::kBannerColors, *color));
    }
  }
  note("minecraft:bees", "bees");
  if (auto container = components.remove("minecraft:container")) {
    auto* slots = container->get_if<NbtValue::List>();
    if (!slots) {
      components.insert("minecraft:container", std::move(*container));
    } else {
      carries = true;
      // The id is normalised only for this comparison, so "decorated_pot" matches as well. The id
      // stored in `data` keeps its original spelling.
      const std::string id = helpers::correct_namespace(data.get_string("id").value_or(""));
      if (id == "minecraft:decorated_pot") {
        // A pot stores a single item directly under "item" instead of a slot list, so the first
        // element is used whatever its slot number is.
        if (!slots->empty())
          if (NbtMap* first = slots->front().as_map())
            if (auto pot_item = first->remove("item")) data.insert("item", std::move(*pot_item));
      } else {
        NbtValue::List items;
        for (auto& element : *slots) {
          NbtMap* slot = element.as_map();
          if (!slot) {
            items.push_back(std::move(element));
            continue;
          }
          // Legacy lists keep the slot number inside the item compound. A missing number counts as
          // 0, and only the low byte is kept, so slot 300 becomes 300 & 0xFF = 44. An entry
          // without an item is skipped, while an entry that is not a compound passes through
          // unchanged.
          const std::int32_t index = slot->get_i32("slot").value_or(0);
          auto stack = slot->remove("item");
          if (!stack) continue;
          if (NbtMap* compound = stack->as_map()) compound->set_generic("Slot", static_cast<std::int8_t>(index & 0xFF));
          items.push_back(std::move(*stack));
        }
        // An empty list is not written, but `carries` is already true, so an id alongside an empty
        // container still produces a BlockEntityTag.
        if (!items.empty()) data.set_list("Items", std::move(items));
      }
    }
  }
  const bool only_id = data.size() == 1 && data.contains("id");
  // A bare id says nothing the legacy tag needs, unless a component above belonged with it.
  if (!data.empty() && (!only_id || carries)) item.tag.set_map("BlockEntityTag", std::move(data));
}

// Starts from any display compound already in the tag, which custom data may have put there, so
// its other keys survive. For that reason the custom data must be in the tag before this runs.
void unconvert_display(ReverseItemStack& item) {
  NbtMap display = item.take_tag_compound("display").value_or(NbtMap{});
  if (auto name = item.components.remove("minecraft:custom_name"))
    if (auto* text = name->get_if<std::string>()) display.set_string("Name", std::move(*text));
  if (auto lore = item.components.remove("minecraft:lore")) {
    if (lore->get_if<NbtValue::List>())
      display.insert("Lore", std::move(*lore));
    else
      item.components.insert("minecraft:lore", std::move(*lore));
  }
  if (auto item_name = item.components.remove("minecraft:item_name")) {
    if (const auto* text = item_name->get_if<std::string>()) {
      // LocName holds a bare translation key, so the JSON text qualifies only if it parses and has
      // a string under "translate". Anything else, such as {"text":"Stick"}, is reported and
      // writes nothing.
      std::optional<std::string> key;
      if (auto parsed = tervane_json::parse(*text))
        if (auto translate = parsed->find("translate"))
          if (auto k = translate->as_string()) key = std::string(*k);
      if (key)
        display.set_string("LocName", std::move(*key));
      else
        lost("minecraft:item_name: not a translatable component, no legacy LocName form");
    }
  }
  if (auto dyed = item.take_compound("minecraft:dyed_color")) {
    // Each hidden tooltip section sets its own bit in `hide_flags`, here 64. The bits are ORed
    // together across the steps and written once, near the end of unconvert_item.
    if (is_false(*dyed, "show_in_tooltip")) item.hide_flags |= 64;
    if (auto rgb = dyed->get_i32("rgb")) display.set_i32("color", *rgb);
    report_unconverted_component_fields("minecraft:dyed_color", *dyed, {"rgb", "show_in_tooltip"});
  }
  move_component(item, "minecraft:map_color", display, "MapColor");
  if (!display.empty()) item.tag.set_map("display", std::move(display));
}

void unconvert_attribute_modifiers(ReverseItemStack& item) {
  auto modifiers = item.take_compound("minecraft:attribute_modifiers");
  if (!modifiers) return;
  if (is_false(*modifiers, "show_in_tooltip")) item.hide_flags |= 2;
  if (const auto* list = modifiers->get_list("modifiers")) {
    NbtValue::List legacy;
    for (const auto& element : *list) {
      NbtMap out;
      // An element that is not a compound still adds an empty one, so the legacy list keeps its
      // length and order.
      if (const NbtMap* modifier = element.as_map()) {
        // The first pair is spelled out because the element type of the braced list is deduced
        // from it. Fields are copied whatever their kind, and absent ones are skipped.
        for (auto [from, to] : {std::pair{"type", "AttributeName"},
                                {"slot", "Slot"},
                                {"uuid", "UUID"},
                                {"name", "Name"},
                                {"amount", "Amount"}})
          if (const auto* field = modifier->get(from)) out.insert(to, *field);
        // Operation names become numbers: "add_multiplied_total" is 2, "add_multiplied_base" is 1
        // and any other string is 0. Without an operation string no Operation key is written.
        if (auto operation = modifier->get_string("operation"))
          out.set_i32("Operation", *operation == "add_multiplied_total"  ? 2
                                   : *operation == "add_multiplied_base" ? 1
                                                                         : 0);
      }
      legacy.emplace_back(std::move(out));
    }
    item.tag.set_list("AttributeModifiers", std::move(legacy));
  }
  report_unconverted_component_fields("minecraft:attribute_modifiers", *modifiers, {"modifiers", "show_in_tooltip"});
}

// Handles components that have a legacy form only on particular items. On any other item they stay
// in `components` and are reported by the sweep that follows, so this must run before it.
void unconvert_by_item(ReverseItemStack& item) {
  const std::string_view id = item.item_id;
  if (id == "minecraft:bundle") {
    item.comp_migrate_to_tag("minecraft:bundle_contents", "Items");
  } else if (id == "minecraft:compass") {
    unconvert_compass(item);
  } else if (id == "minecraft:crossbow") {
    item.comp_migrate_to_tag("minecraft:charged_projectiles", "ChargedProjectiles");
  } else if (id == "minecraft:goat_horn") {
    item.comp_migrate_to_tag("minecraft:instrument", "instrument");
  } else if (id == "minecraft:filled_map") {
    unconvert_map(item);
  } else if (id == "minecraft:debug_stick") {
    item.comp_migrate_to_tag("minecraft:debug_stick_state", "DebugProperty");
  } else if (id == "minecraft:player_head") {
    unconvert_skull(item);
  } else if (id == "minecraft:written_book") {
    unconvert_written_book(item);
  } else if (id == "minecraft:writable_book") {
    unconvert_writable_book(item);
  } else if (id == "minecraft:firework_star") {
    unconvert_firework_star(item);
  } else if (id == "minecraft:firework_rocket") {
    unconvert_firework_rocket(item);
  } else if (id == "minecraft:enchanted_book") {
    // Stored enchantments use bit 32, the same one `minecraft:hide_additional_tooltip` sets,
    // whereas ordinary enchantments use bit 1.
    unconvert_enchantments(item, "minecraft:stored_enchantments", "StoredEnchantments", 32);
  } else if (id == "minecraft:knowledge_book") {
    item.comp_migrate_to_tag("minecraft:recipes", "Recipes");
  } else if (id == "minecraft:suspicious_stew") {
    item.comp_migrate_to_tag("minecraft:suspicious_stew_effects", "effects");
  } else if (one_of(tables::kPotions, id)) {
    unconvert_potion(item);
  } else if (one_of(tables::kBuckets, id)) {
    unconvert_bucket(item);
  }
}

}  // namespace

// Takes components out of a working copy step by step, adding their legacy form to the tag, and
// reports whatever is left. A stack with neither a numeric count nor components is taken to be
// legacy already and is returned unchanged.
NbtMap unconvert_item(const NbtMap& stack) {
  if (!stack.get_i64("count") && !stack.contains("components")) return stack;

  ReverseItemStack item;
  item.item_id = std::string(stack.get_string("id").value_or(""));
  item.count = stack.get_i32("count").value_or(0);
  // The copy keeps keys this conversion does not know, such as Slot. The ones consumed here are
  // removed so that they are not copied to the output again.
  item.rest = stack;
  if (auto components = item.rest.remove("components"))
    if (NbtMap* compound = components->as_map()) item.components = std::move(*compound);
  item.rest.remove("id");
  item.rest.remove("count");
  // Custom data becomes the base of the tag, so this has to come before the steps that add their
  // own keys to it.
  if (auto custom = item.components.remove("minecraft:custom_data"))
    if (NbtMap* compound = custom->as_map()) item.tag = std::move(*compound);
  NbtMap& components = item.components;
  NbtMap& tag = item.tag;

  // Held back until the output exists, because damage is written both on the stack and inside the
  // tag.
  std::optional<std::int64_t> damage;
  if (auto value = components.remove("minecraft:damage")) damage = value->integer_view();
  item.comp_migrate_to_tag("minecraft:repair_cost", "RepairCost");
  item.comp_migrate_to_tag("minecraft:custom_model_data", "CustomModelData");
  if (auto state = item.take_compound("minecraft:block_state")) {
    // Reported as approximated because the tag is still written, unlike the components that are
    // dropped altogether.
    lost("minecraft:block_state: restored BlockStateTag with stringified property values", true);
    tag.set_map("BlockStateTag", std::move(*state));
  }
  item.comp_migrate_to_tag("minecraft:entity_data", "EntityTag");
  unconvert_block_entity(item);
  if (auto unbreakable = item.take_compound("minecraft:unbreakable")) {
    if (is_false(*unbreakable, "show_in_tooltip")) item.hide_flags |= 4;
    tag.set_i32("Unbreakable", 1);
  }
  unconvert_enchantments(item, "minecraft:enchantments", "Enchantments", 1);
  if (components.remove("minecraft:enchantment_glint_override"))
    lost("minecraft:enchantment_glint_override: no legacy tag representation");
  unconvert_display(item);
  unconvert_block_state_predicates(item, "minecraft:can_break", "CanDestroy", 8);
  unconvert_block_state_predicates(item, "minecraft:can_place_on", "CanPlaceOn", 16);
  unconvert_attribute_modifiers(item);
  if (auto trim = components.remove("minecraft:trim")) {
    // The tooltip field is removed only when it is false, since the flag then stands for it. A
    // true value stays in the Trim compound.
    if (NbtMap* compound = trim->as_map(); compound && is_false(*compound, "show_in_tooltip")) {
      item.hide_flags |= 128;
      compound->remove("show_in_tooltip");
    }
    tag.insert("Trim", std::move(*trim));
  }
  if (components.remove("minecraft:hide_additional_tooltip")) item.hide_flags |= 32;
  unconvert_by_item(item);

  // Each step above removed what it could convert, so the remaining keys are exactly what the
  // legacy tag cannot hold. A step that leaves a component in place gets it reported here.
  for (const std::string& key : components.keys()) lost(fmt::format("{}: no legacy tag representation", key));

  NbtMap out;
  out.set_string("id", item.item_id);
  // Only the low byte of the count fits, so 200 is stored as -56.
  out.set_generic("Count", static_cast<std::int8_t>(item.count & 0xFF));
  if (item.hide_flags != 0) tag.set_i32("HideFlags", item.hide_flags);
  if (!tag.empty()) out.set_map("tag", std::move(tag));
  // Leftover keys never replace the id, Count or tag just written.
  for (auto& [key, value] : item.rest)
    if (!out.contains(key)) out.insert(key, std::move(value));
  if (damage) {
    // The stack keeps the low 16 bits and the tag the 32-bit value: damage 40000 becomes -25536
    // here but stays 40000 in the tag. Zero is written too, since only an absent value skips this
    // block.
    out.set_generic("Damage", static_cast<std::int16_t>(*damage & 0xFFFF));
    // `tag` has been moved from by now unless it was empty, so the damage must go through the
    // compound owned by `out`, or a new one if none was written.
    if (NbtMap* legacy_tag = out.get_map_mut("tag")) {
      legacy_tag->set_i32("Damage", static_cast<std::int32_t>(*damage));
    } else {
      NbtMap only_damage;
      only_damage.set_i32("Damage", static_cast<std::int32_t>(*damage));
      out.set_map("tag", std::move(only_damage));
    }
  }
  return out;
}

}  // namespace kelvara::dataconverter::components
