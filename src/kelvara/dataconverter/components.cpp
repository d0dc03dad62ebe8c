/*
 * Rewrites one legacy item stack into the component form by draining its tag. convert_item splits
 * the stack into a working record of id, count, tag and remaining fields, then hands that record
 * to a fixed run of steps. A step removes the keys it knows from the tag and writes what it makes
 * of them into the components, so the two maps are the state shared by the steps. HideFlags is
 * read once and its bits are passed on to the steps whose tooltip part they hide. Whatever is
 * still in the tag after the last step becomes custom data, so a new step has to run before that
 * point.
 */
#include "kelvara/dataconverter/components.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "kelvara/dataconverter/component_tables.hpp"
#include "kelvara/dataconverter/helpers.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::dataconverter::components {

namespace {

using tables::one_of;

// Block state properties whose legacy number is written as "true" or "false". A numeric property
// that is not listed keeps its digits as text, so a missing name here would turn 1 into "1"
// instead of "true".
constexpr std::array<std::string_view, 47> kBooleanProperties = {"attached",
                                                                 "bottom",
                                                                 "conditional",
                                                                 "disarmed",
                                                                 "drag",
                                                                 "enabled",
                                                                 "extended",
                                                                 "eye",
                                                                 "falling",
                                                                 "hanging",
                                                                 "has_bottle_0",
                                                                 "has_bottle_1",
                                                                 "has_bottle_2",
                                                                 "has_record",
                                                                 "has_book",
                                                                 "inverted",
                                                                 "in_wall",
                                                                 "lit",
                                                                 "locked",
                                                                 "occupied",
                                                                 "open",
                                                                 "persistent",
                                                                 "powered",
                                                                 "short",
                                                                 "signal_fire",
                                                                 "snowy",
                                                                 "triggered",
                                                                 "unstable",
                                                                 "waterlogged",
                                                                 "berries",
                                                                 "bloom",
                                                                 "shrieking",
                                                                 "can_summon",
                                                                 "up",
                                                                 "down",
                                                                 "north",
                                                                 "east",
                                                                 "south",
                                                                 "west",
                                                                 "slot_0_occupied",
                                                                 "slot_1_occupied",
                                                                 "slot_2_occupied",
                                                                 "slot_3_occupied",
                                                                 "slot_4_occupied",
                                                                 "slot_5_occupied",
                                                                 "cracked",
                                                                 "crafting"};

// Block entity ids whose "Items" list becomes the container component. For an id that is not
// listed, "Items" stays in the block entity data.
constexpr std::array<std::string_view, 15> kContainers = {
    "minecraft:chest",         "minecraft:trapped_chest", "minecraft:barrel",
    "minecraft:hopper",        "minecraft:dispenser",     "minecraft:dropper",
    "minecraft:furnace",       "minecraft:blast_furnace", "minecraft:smoker",
    "minecraft:brewing_stand", "minecraft:campfire",      "minecraft:crafter",
    "minecraft:shulker_box",   "minecraft:ender_chest",   "minecraft:chiseled_bookshelf"};

// Used when the colour is to be hidden but the display holds no numeric colour, because the dyed
// colour component is always written with an "rgb" value.
constexpr std::int32_t kDefaultLeatherColor = 10511680;  // A06540

// Only tests that the text parses. The parsed value is thrown away and callers store the original
// text.
bool is_json(std::string_view text) { return tervane_json::parse(text).has_value(); }

void hide_tooltip(NbtMap& component) { component.set_bool("show_in_tooltip", false); }

// Takes the value out of one map and puts it into the other under the new key, whatever its kind.
// An absent key changes nothing, so callers need no check of their own.
void move(NbtMap& from, std::string_view key, NbtMap& to, std::string_view new_key) {
  if (auto value = from.remove(key)) to.insert(std::string(new_key), std::move(*value));
}

// Shortest text that reads back to the same value, in plain positional form.
template <class F>
std::string decimal_text(F value) {
  // Handled before std::to_chars, which has its own spelling for values that are not finite.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Positional form has no exponent, so extreme doubles get long: the largest need 309 digits, and
  // the smallest over 320 characters, most of them zeros after the point.
  std::array<char, 512> buffer{};
  // Without a precision argument the shortest round-trip digits are written: 0.5 gives "0.5" and
  // 1.0 gives "1".
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc{}) return "0";
  return std::string(buffer.data(), end);
}

// The value must have passed is_number, since the default case dereferences integer_view without a
// check.
std::string number_text(const NbtValue& value) {
  switch (value.kind()) {
    case NbtValue::Kind::Float: return decimal_text(*value.get_if<float>());
    case NbtValue::Kind::Double: return decimal_text(*value.get_if<double>());
    default: return std::to_string(*value.integer_view());
  }
}

// Guards the unchecked integer_view dereferences in the block state step, and keeps fields of
// other kinds from being read as numbers.
bool is_number(const NbtValue& value) { return value.integer_view().has_value(); }

// Turns numeric properties into text in place and leaves the others as they are, then moves the
// whole map into the component. For example, lit: 1 becomes "true" and age: 3 becomes "3". The key
// leaves the tag even when its value is not a compound, and then no component is made.
void convert_block_state_tag(TransientItemStack& item) {
  auto value = item.tag.remove("BlockStateTag");
  NbtMap* state = value ? value->as_map() : nullptr;
  if (!state) return;
  for (const std::string& key : state->keys()) {
    NbtValue& property = *state->get_mut(key);
    if (!is_number(property)) continue;
    // Only the low byte decides: 1 and -1 give "true", while 256 & 0xFF is 0 and gives "false".
    if (one_of(kBooleanProperties, key))
      property = std::string((*property.integer_view() & 0xFF) != 0 ? "true" : "false");
    else
      property = number_text(property);
  }
  item.components.set_map("minecraft:block_state", std::move(*state));
}

// Takes out the parts that have a component of their own, first those common to all block
// entities, then those chosen by id. What remains is kept as block entity data.
void convert_block_entity_tag(TransientItemStack& item) {
  auto value = item.tag.remove("BlockEntityTag");
  NbtMap* data = value ? value->as_map() : nullptr;
  if (!data) return;
  NbtMap& components = item.components;
  move(*data, "Lock", components, "minecraft:lock");
  if (auto loot_table = data->remove("LootTable")) {
    NbtMap loot;
    loot.insert("loot_table", std::move(*loot_table));
    // A seed of 0 is left out of the component. The legacy seed is removed either way, but only
    // when a loot table was present; a seed on its own stays in the data.
    if (auto seed = data->get_i64("LootTableSeed"); seed && *seed != 0) loot.set_i64("seed", *seed);
    data->remove("LootTableSeed");
    components.set_map("minecraft:container_loot", std::move(loot));
  }
  // The id is read, not removed, because the remaining data still needs it to name its block
  // entity.
  const std::string id = helpers::correct_namespace(data->get_string("id").value_or(""));
  if (id == "minecraft:skull") {
    move(*data, "note_block_sound", components, "minecraft:note_block_sound");
  } else if (one_of(kContainers, id)) {
    auto items = data->remove("Items");
    auto* list = items ? items->get_if<NbtValue::List>() : nullptr;
    // "Items" has already been removed, so an empty list leaves no trace in either place.
    if (list && !list->empty()) {
      NbtValue::List container;
      for (auto& element : *list) {
        NbtMap* stack = element.as_map();
        // An element that is not a compound has no slot to split off and is passed through
        // unchanged, which keeps the list complete.
        if (!stack) {
          container.push_back(std::move(element));
          continue;
        }
        NbtMap slot;
        // The mask reads the slot as an unsigned byte: a stored -56 becomes 200. A missing slot
        // counts as 0. It has to be read before the stack is stripped of "Slot" and moved into
        // "item".
        slot.set_i32("slot", stack->get_i32("Slot").value_or(0) & 0xFF);
        stack->remove("Slot");
        slot.set_map("item", std::move(*stack));
        container.emplace_back(std::move(slot));
      }
      components.set_list("minecraft:container", std::move(container));
    }
  } else if (id == "minecraft:banner") {
    move(*data, "patterns", components, "minecraft:banner_patterns");
    // A base that is not numeric stays in the data. Otherwise the number indexes the colour table,
    // so 14 gives "red", and a number outside 0 to 15 gives "white".
    if (const auto* base = data->get("Base"); base && is_number(*base)) {
      const std::int32_t color = data->get_i32("Base").value_or(0);
      data->remove("Base");
      components.set_string(
          "minecraft:base_color",
          std::string(color >= 0 && color < 16 ? tables::kBannerColors[static_cast<std::size_t>(color)] : "white"));
    }
  } else if (id == "minecraft:beehive") {
    move(*data, "bees", components, "minecraft:bees");
  } else if (id == "minecraft:decorated_pot") {
    move(*data, "sherds", components, "minecraft:pot_decorations");
    // The pot's single item is wrapped as a container list with one entry in slot 0.
    if (auto pot_item = data->remove("item")) {
      NbtMap slot;
      slot.set_i32("slot", 0);
      slot.insert("item", std::move(*pot_item));
      components.set_list("minecraft:container", {NbtValue(std::move(slot))});
    }
  }
  // An id with nothing beside it is not worth a component. {id} and an empty map are dropped,
  // while {id, x} and {x} are kept.
  if (data->size() > 1 || (data->size() == 1 && !data->contains("id")))
    components.set_map("minecraft:block_entity_data", std::move(*data));
}

// Splits the display compound into name, lore, colour and map colour components. Fields it does
// not take go back into the tag under "display".
void convert_display(TransientItemStack& item, std::int32_t hide_flags) {
  const bool hide_color = (hide_flags & 64) != 0;
  auto value = item.tag.remove("display");
  NbtMap* display = value ? value->as_map() : nullptr;
  auto dyed = [&](std::optional<std::int64_t> color) {
    NbtMap out;
    out.set_i32("rgb", color ? static_cast<std::int32_t>(*color) : kDefaultLeatherColor);
    if (hide_color) hide_tooltip(out);
    item.components.set_map("minecraft:dyed_color", std::move(out));
  };
  if (!display) {
    // A display of another kind is put back, so it reaches the custom data unchanged.
    if (value) item.tag.insert("display", std::move(*value));
    // The hide bit takes effect even without a display, through a component with the default
    // colour.
    if (hide_color) dyed(std::nullopt);
    return;
  }
  // A name that is not a string of valid JSON is removed and not carried over, and the same holds
  // for single lore lines below.
  if (auto name = display->remove("Name"))
    if (const auto* text = name->get_if<std::string>(); text && is_json(*text))
      item.components.set_string("minecraft:custom_name", *text);
  if (auto lore = display->remove("Lore")) {
    if (auto* lines = lore->get_if<NbtValue::List>()) {
      NbtValue::List kept;
      for (auto& line : *lines)
        if (const auto* text = line.get_if<std::string>(); text && is_json(*text)) kept.push_back(std::move(line));
      // Written even when no line was kept, so a lore list can end up empty.
      item.components.set_list("minecraft:lore", std::move(kept));
    }
  }
  const auto* color_value = display->get("color");
  // A colour that is not numeric gives no value here and stays in the display.
  const std::optional<std::int64_t> color =
      color_value && is_number(*color_value) ? display->get_i64("color") : std::nullopt;
  if (color) display->remove("color");
  if (color || hide_color) dyed(color);
  if (auto loc_name = display->remove("LocName"))
    if (const auto* key = loc_name->get_if<std::string>())
      item.components.set_string("minecraft:item_name", helpers::create_translatable_component(*key));
  // On other items "MapColor" stays in the display.
  if (item.item_id == "minecraft:filled_map") move(*display, "MapColor", item.components, "minecraft:map_color");
  // display points into value, so this puts back what the steps above left over.
  if (!display->empty()) item.tag.insert("display", std::move(*value));
}

void convert_attribute_modifiers(TransientItemStack& item, bool hide) {
  auto value = item.tag.remove("AttributeModifiers");
  const auto* list = value ? value->get_if<NbtValue::List>() : nullptr;
  // An empty list makes no component, even when the modifiers are to be hidden.
  if (!list || list->empty()) return;
  NbtValue::List modifiers;
  for (const auto& element : *list) {
    NbtMap modifier;
    // These starting values mean that an element that is empty or not a compound still yields a
    // modifier, one that adds 0.
    modifier.set_string("name", "");
    modifier.set_generic("amount", 0.0);
    modifier.set_string("operation", "add_value");
    if (const NbtMap* legacy = element.as_map(); legacy && !legacy->empty()) {
      for (auto [from, to] : {std::pair{"AttributeName", "type"},
                              {"Slot", "slot"},
                              {"UUID", "uuid"},
                              {"Name", "name"},
                              {"Amount", "amount"}})
        if (const auto* field = legacy->get(from)) modifier.insert(to, *field);
      // 1 and 2 choose the two multiplying operations. Any other number, or a value that is not
      // numeric, falls back to "add_value".
      if (legacy->contains("Operation")) {
        const auto operation = legacy->get_i32("Operation");
        modifier.set_string("operation", operation == 1   ? "add_multiplied_base"
                                         : operation == 2 ? "add_multiplied_total"
                                                          : "add_value");
      }
    }
    modifiers.emplace_back(std::move(modifier));
  }
  NbtMap out;
  out.set_list("modifiers", std::move(modifiers));
  if (hide) hide_tooltip(out);
  item.components.set_map("minecraft:attribute_modifiers", std::move(out));
}

// Gathers up to three tag fields into one component and writes it only if something was found.
// "minecraft:empty" is removed from the tag but adds nothing, so a potion with only that field
// gets no component.
void convert_potion(TransientItemStack& item) {
  NbtMap contents;
  if (auto potion = item.tag_remove_string("Potion"); potion && *potion != "minecraft:empty")
    contents.set_string("potion", std::move(*potion));
  move(item.tag, "CustomPotionColor", contents, "custom_color");
  move(item.tag, "custom_potion_effects", contents, "custom_effects");
  if (!contents.empty()) item.components.set_map("minecraft:potion_contents", std::move(contents));
}

// The steps that belong to one kind of item; at most one runs.
void convert_by_item(TransientItemStack& item) {
  const std::string_view id = item.item_id;
  NbtMap& tag = item.tag;
  NbtMap& components = item.components;
  if (id == "minecraft:bundle") {
    item.tag_migrate_non_empty_list("Items", "minecraft:bundle_contents");
  } else if (id == "minecraft:compass") {
    convert_compass(item);
  } else if (id == "minecraft:crossbow") {
    // The flag is dropped whatever its value; only the projectile list is carried over.
    tag.remove("Charged");
    item.tag_migrate_non_empty_list("ChargedProjectiles", "minecraft:charged_projectiles");
  } else if (id == "minecraft:goat_horn") {
    move(tag, "instrument", components, "minecraft:instrument");
  } else if (id == "minecraft:filled_map") {
    convert_map(item);
  } else if (one_of(tables::kBuckets, id)) {
    NbtMap bucket;
    // Listed keys keep their names inside the component. Other keys stay in the tag.
    for (std::string_view key : tables::kBucketKeys) move(tag, key, bucket, key);
    if (!bucket.empty()) components.set_map("minecraft:bucket_entity_data", std::move(bucket));
  } else if (id == "minecraft:debug_stick") {
    move(tag, "DebugProperty", components, "minecraft:debug_stick_state");
  } else if (id == "minecraft:player_head") {
    convert_skull(item);
  } else if (one_of(tables::kPotions, id)) {
    convert_potion(item);
  } else if (id == "minecraft:written_book") {
    convert_written_book(item);
  } else if (id == "minecraft:writable_book") {
    convert_writable_book(item);
  } else if (id == "minecraft:firework_star") {
    convert_firework_star(item);
  } else if (id == "minecraft:knowledge_book") {
    move(tag, "Recipes", components, "minecraft:recipes");
  } else if (id == "minecraft:suspicious_stew") {
    move(tag, "effects", components, "minecraft:suspicious_stew_effects");
  } else if (id == "minecraft:firework_rocket") {
    convert_firework_rocket(item);
  }
}

}  // namespace

// The steps run in a fixed order, with the hide bits read before the steps that use them and the
// custom data written last.
NbtMap convert_item(const NbtMap& stack) {
  auto id = stack.get_string("id");
  auto count = stack.get_i64("Count");
  // A stack without a string id or a numeric "Count" is returned as it came. This also lets a
  // stack that already uses the lower-case "count" pass through untouched.
  if (!id || !count) return stack;

  TransientItemStack item;
  item.item_id = std::string(*id);
  item.count = stack.get_i32("Count").value_or(0);
  item.rest = stack;
  if (auto tag = item.rest.remove("tag"))
    if (NbtMap* compound = tag->as_map()) item.tag = std::move(*compound);
  item.rest.remove("id");
  item.rest.remove("Count");
  NbtMap& tag = item.tag;
  NbtMap& components = item.components;

  // Zero is treated as the default: Damage 0 disappears, while Damage 5 becomes a component. The
  // key is removed in both cases, so it cannot show up again in the custom data.
  for (auto [key, component] : {std::pair{"Damage", "minecraft:damage"}, {"RepairCost", "minecraft:repair_cost"}}) {
    const auto number = tag.get_i32(key);
    tag.remove(key);
    if (number && *number != 0) components.set_i32(component, *number);
  }
  move(tag, "CustomModelData", components, "minecraft:custom_model_data");
  convert_block_state_tag(item);
  move(tag, "EntityTag", components, "minecraft:entity_data");
  convert_block_entity_tag(item);
  // One bit per tooltip part: 1 enchantments, 2 attribute modifiers, 4 unbreakable, 8 can break,
  // 16 can place on, 32 additional details, 64 dye colour, 128 trim. For example, 67 is 64 + 2 + 1
  // and hides the colour, the modifiers and the enchantments.
  const std::int32_t hide_flags = tag.get_i32("HideFlags").value_or(0);
  tag.remove("HideFlags");
  // The presence of the component is the flag, so its map stays empty unless the tooltip is
  // hidden.
  if (const auto unbreakable = tag.get_i32("Unbreakable"); unbreakable && *unbreakable != 0) {
    NbtMap out;
    if (hide_flags & 4) hide_tooltip(out);
    components.set_map("minecraft:unbreakable", std::move(out));
  }
  tag.remove("Unbreakable");
  convert_enchantments(item, "Enchantments", "minecraft:enchantments", (hide_flags & 1) != 0);
  convert_display(item, hide_flags);
  convert_block_state_predicates(item, "CanDestroy", "minecraft:can_break", (hide_flags & 8) != 0);
  convert_block_state_predicates(item, "CanPlaceOn", "minecraft:can_place_on", (hide_flags & 16) != 0);
  convert_attribute_modifiers(item, (hide_flags & 2) != 0);
  if (auto trim = tag.remove("Trim")) {
    // compound points into trim, so the hide mark must be set before the value is moved. A trim of
    // another kind is moved without a mark.
    if (NbtMap* compound = trim->as_map(); compound && (hide_flags & 128)) hide_tooltip(*compound);
    components.insert("minecraft:trim", std::move(*trim));
  }
  if (hide_flags & 32) components.set_map("minecraft:hide_additional_tooltip", NbtMap{});
  // Bit 32 also hides the stored enchantments of an enchanted book. On other items
  // "StoredEnchantments" is not touched here.
  if (item.item_id == "minecraft:enchanted_book")
    convert_enchantments(item, "StoredEnchantments", "minecraft:stored_enchantments", (hide_flags & 32) != 0);
  else
    convert_by_item(item);

  // This empties the tag, so a step placed after it would find nothing to convert.
  if (!tag.empty()) components.set_map("minecraft:custom_data", std::move(tag));
  NbtMap out;
  out.set_string("id", item.item_id);
  out.set_i32("count", item.count);
  if (!components.empty()) out.set_map("components", std::move(components));
  // Other fields of the stack, such as a "Slot", are carried over. The fields written above win
  // over a field of the same name, so an old "count" cannot replace the converted one.
  for (auto& [key, value] : item.rest)
    if (!out.contains(key)) out.insert(key, std::move(value));
  return out;
}

}  // namespace kelvara::dataconverter::components
