// Data version 3818 (1.20.5): item stacks carry data components instead of a free-form tag. The
// beehive, banner, arrow and area effect cloud change their layout in the same version; the steps
// 0 to 6 run in order, and the item stacks change at step 5, between two breakpoints, so nested
// data crosses the change with the layout its walkers expect.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "kelvara/dataconverter/components.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3818 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Combined with a step number in register_version, so one version holds several changes in a fixed
// order.
constexpr std::int32_t kVersion = 3818;

using CodeId = std::pair<std::string_view, std::string_view>;

// Searched by code going up and by id going down, so both columns must stay free of duplicates or
// a pattern would not return to its own code. The letters are no guide to the id: "rd" is
// diagonal_up_right while "rud" is diagonal_right.
constexpr auto kPatterns = std::to_array<CodeId>({
    {"b", "minecraft:base"},
    {"bl", "minecraft:square_bottom_left"},
    {"br", "minecraft:square_bottom_right"},
    {"tl", "minecraft:square_top_left"},
    {"tr", "minecraft:square_top_right"},
    {"bs", "minecraft:stripe_bottom"},
    {"ts", "minecraft:stripe_top"},
    {"ls", "minecraft:stripe_left"},
    {"rs", "minecraft:stripe_right"},
    {"cs", "minecraft:stripe_center"},
    {"ms", "minecraft:stripe_middle"},
    {"drs", "minecraft:stripe_downright"},
    {"dls", "minecraft:stripe_downleft"},
    {"ss", "minecraft:small_stripes"},
    {"cr", "minecraft:cross"},
    {"sc", "minecraft:straight_cross"},
    {"bt", "minecraft:triangle_bottom"},
    {"tt", "minecraft:triangle_top"},
    {"bts", "minecraft:triangles_bottom"},
    {"tts", "minecraft:triangles_top"},
    {"ld", "minecraft:diagonal_left"},
    {"rd", "minecraft:diagonal_up_right"},
    {"lud", "minecraft:diagonal_up_left"},
    {"rud", "minecraft:diagonal_right"},
    {"mc", "minecraft:circle"},
    {"mr", "minecraft:rhombus"},
    {"vh", "minecraft:half_vertical"},
    {"hh", "minecraft:half_horizontal"},
    {"vhr", "minecraft:half_vertical_right"},
    {"hhb", "minecraft:half_horizontal_bottom"},
    {"bo", "minecraft:border"},
    {"cbo", "minecraft:curly_border"},
    {"gra", "minecraft:gradient"},
    {"gru", "minecraft:gradient_up"},
    {"bri", "minecraft:bricks"},
    {"glb", "minecraft:globe"},
    {"cre", "minecraft:creeper"},
    {"sku", "minecraft:skull"},
    {"flo", "minecraft:flower"},
    {"moj", "minecraft:mojang"},
    {"pig", "minecraft:piglin"},
});

// The position in this array is the legacy colour number, from 0 for white to 15 for black.
// Reordering it would change the colour of converted banners.
constexpr std::array<std::string_view, 16> kDyes = {"white", "orange", "magenta",    "light_blue", "yellow", "lime",
                                                    "pink",  "gray",   "light_gray", "cyan",       "purple", "blue",
                                                    "brown", "green",  "red",        "black"};

// Gives nothing for a code outside the table, which lets update_banner keep the original text.
std::optional<std::string_view> pattern_id(std::string_view code) {
  for (const auto& [c, id] : kPatterns)
    if (c == code) return id;
  return std::nullopt;
}

// Reads the same table backwards; ids without a short code, such as those added by data packs,
// give nothing.
std::optional<std::string_view> pattern_code(std::string_view id) {
  for (const auto& [code, i] : kPatterns)
    if (i == id) return code;
  return std::nullopt;
}

// The index found is the number itself: "light_blue" is the fourth entry and gives 3.
std::optional<std::int32_t> dye_number(std::string_view name) {
  for (std::size_t i = 0; i < kDyes.size(); ++i)
    if (kDyes[i] == name) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

// Each compound element of a non-empty list under `key`.
template <class Each>
void each_compound(NbtMap& data, std::string_view key, Each each) {
  // Elements are handed over by reference and changed in place. A missing or empty list means no
  // calls, and elements that aren't compounds are skipped, so the callbacks need no checks of
  // their own.
  auto* list = data.get_list_mut(key);
  if (!list || list->empty()) return;
  for (auto& element : *list)
    if (NbtMap* compound = element.as_map()) each(*compound);
}

void update_beehive(NbtMap& hive, EncodedVersion, EncodedVersion) {
  // The list has to be renamed before the loop, which already looks it up under its new key.
  hive.rename_key("Bees", "bees");
  each_compound(hive, "bees", [](NbtMap& bee) {
    bee.rename_key("EntityData", "entity_data");
    bee.rename_key("TicksInHive", "ticks_in_hive");
    bee.rename_key("MinOccupationTicks", "min_ticks_in_hive");
  });
}

void revert_beehive(NbtMap& hive, EncodedVersion, EncodedVersion) {
  // Mirrors update_beehive: the entries are changed while the list is still under "bees", and the
  // list key goes back last.
  each_compound(hive, "bees", [](NbtMap& bee) {
    bee.rename_key("entity_data", "EntityData");
    bee.rename_key("ticks_in_hive", "TicksInHive");
    bee.rename_key("min_ticks_in_hive", "MinOccupationTicks");
  });
  hive.rename_key("bees", "Bees");
}

void update_banner(NbtMap& banner, EncodedVersion, EncodedVersion) {
  each_compound(banner, "Patterns", [](NbtMap& layer) {
    // A code missing from the table stays as written and merely moves to the new key, so an
    // unknown pattern is kept.
    if (auto code = layer.get_string("Pattern"))
      if (auto id = pattern_id(*code)) layer.set_string("Pattern", std::string(*id));
    layer.rename_key("Pattern", "pattern");
    // A missing colour counts as 0, which is white. The cast to unsigned folds the range check
    // into one comparison: -1 becomes 4294967295, fails `number < 16` and also ends up white.
    const auto number = static_cast<std::uint32_t>(layer.get_i32("Color").value_or(0));
    // The number must be read before this line, which overwrites it with a string under the same
    // key; only then is the key renamed.
    layer.set_string("Color", std::string(number < kDyes.size() ? kDyes[number] : "white"));
    layer.rename_key("Color", "color");
  });
  banner.rename_key("Patterns", "patterns");
}

void revert_banner(NbtMap& banner, EncodedVersion, EncodedVersion) {
  each_compound(banner, "patterns", [](NbtMap& layer) {
    // The value is translated under the new key and renamed afterwards, so a layer without a
    // pattern passes through untouched.
    if (auto id = layer.get_string("pattern")) {
      if (auto code = pattern_code(*id)) {
        layer.set_string("pattern", std::string(*code));
      } else {
        // The id is left in place as the pattern, since no short code can stand for it, and the
        // report names it.
        loss::report_loss(kVersion, loss::LossKind::Other, false,
                          fmt::format("banner pattern {} has no pre-1.20.5 short code", *id));
      }
    }
    layer.rename_key("pattern", "Pattern");
    // Colours go back from name to number, for example "red" to 14. A layer without a colour gets
    // none here.
    if (auto name = layer.get_string("color")) {
      if (auto number = dye_number(*name)) {
        layer.set_i32("color", *number);
      } else {
        // Unlike an unknown pattern, an unknown colour can't be kept, because the legacy field is
        // a number; it becomes 0, which is white.
        loss::report_loss(kVersion, loss::LossKind::Other, true,
                          fmt::format("banner color {} has no legacy id; using 0", *name));
        layer.set_i32("color", 0);
      }
    }
    layer.rename_key("color", "Color");
  });
  banner.rename_key("patterns", "Patterns");
}

// Each pair is the key on the arrow and the key in its item's tag. The `taken` arrays in both
// functions use the same indexes, so their size of 3 must follow this table.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kArrowPotion = {{
    {"Potion", "Potion"},
    {"custom_potion_effects", "custom_potion_effects"},
    {"Color", "CustomPotionColor"},
}};

void update_arrow(NbtMap& arrow, EncodedVersion, EncodedVersion) {
  std::array<std::optional<NbtValue>, 3> taken;
  bool any = false;
  for (std::size_t i = 0; i < kArrowPotion.size(); ++i) {
    // Values are moved out whole, whatever their type, so nothing about the potion data is
    // interpreted here.
    taken[i] = arrow.remove(kArrowPotion[i].first);
    any = any || taken[i].has_value();
  }
  // Stopping here keeps an arrow without potion data from gaining an empty tag on its item.
  if (!any) return;
  NbtMap* item = arrow.get_map_mut("item");
  if (!item) return;
  // The item still has its tag form, as this runs at step 2 and stacks only change at step 5,
  // which then turns these fields into components. The tag is created when absent, so the
  // dereference below always has a target.
  if (!item->get_map("tag")) item->set_map("tag", NbtMap{});
  NbtMap& tag = *item->get_map_mut("tag");
  for (std::size_t i = 0; i < kArrowPotion.size(); ++i)
    if (taken[i]) tag.insert(std::string(kArrowPotion[i].second), std::move(*taken[i]));
}

void revert_arrow(NbtMap& arrow, EncodedVersion, EncodedVersion) {
  NbtMap* item = arrow.get_map_mut("item");
  // Expects the stack in its tag form again, so the reverse conversion of item stacks at step 5
  // has to come before this one.
  if (!item || item->empty()) return;
  NbtMap* tag = item->get_map_mut("tag");
  if (!tag) return;
  std::array<std::optional<NbtValue>, 3> taken;
  // The fields are taken out first, so the check below sees whether anything else is left in the
  // tag.
  for (std::size_t i = 0; i < kArrowPotion.size(); ++i) taken[i] = tag->remove(kArrowPotion[i].second);
  // Removes a tag that held nothing but potion data, such as one update_arrow created. `tag` must
  // not be used after this; the values were already moved into `taken`.
  if (tag->empty()) item->remove("tag");
  for (std::size_t i = 0; i < kArrowPotion.size(); ++i)
    if (taken[i]) arrow.insert(std::string(kArrowPotion[i].first), std::move(*taken[i]));
}

// Each pair is the legacy key on the cloud and the key inside potion_contents. One table serves
// both directions.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCloudPotion = {{
    {"Color", "custom_color"},
    {"effects", "custom_effects"},
    {"Potion", "potion"},
}};

void update_cloud(NbtMap& cloud, EncodedVersion, EncodedVersion) {
  NbtMap contents;
  for (const auto& [legacy, modern] : kCloudPotion)
    if (auto value = cloud.remove(legacy)) contents.insert(std::string(modern), std::move(*value));
  // A cloud without any of the three fields gets no potion_contents at all, instead of an empty
  // one.
  if (!contents.empty()) cloud.set_map("potion_contents", std::move(contents));
}

void revert_cloud(NbtMap& cloud, EncodedVersion, EncodedVersion) {
  auto value = cloud.remove("potion_contents");
  if (!value) return;
  NbtMap* contents = value->as_map();
  // A value that is no compound can't be unpacked, so it is put back under its key unchanged.
  if (!contents) {
    cloud.insert("potion_contents", std::move(*value));
    return;
  }
  for (const auto& [legacy, modern] : kCloudPotion)
    if (auto field = contents->remove(modern)) cloud.insert(std::string(legacy), std::move(*field));
  // The whole compound was removed from the cloud above, so whatever the three known fields leave
  // behind is lost here. The report is made only when something remains.
  if (!contents->empty())
    loss::report_loss(kVersion, loss::LossKind::ComponentDropped, false,
                      "area_effect_cloud potion_contents has extra fields with no legacy representation; dropped");
}

// A particle can carry an item stack or a block state, each converted by its own type.
void particle_walker(const types::Registry& r, NbtMap& particle, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.item_stack, particle, "item", from, to);
  walker::convert(r, r.block_state, particle, "block_state", from, to);
}

// Nested data is reached through "components" here, so this walker only fits stacks that have
// passed the change at step 5.
void item_stack_walker(const types::Registry& r, NbtMap& stack, EncodedVersion from, EncodedVersion to) {
  walker::convert_value(r.item_name, stack, "id", from, to);
  walker::convert(r, r.data_components, stack, "components", from, to);
}

void walk_can_component(const types::Registry& r, NbtMap& components, std::string_view key, EncodedVersion from,
                        EncodedVersion to) {
  NbtMap* can = components.get_map_mut(key);
  if (!can) return;
  // The component can hold a list of predicates or be a single predicate itself. Both forms are
  // walked, the second by the call after the loop.
  if (auto* predicates = can->get_list_mut("predicates"))
    for (auto& element : *predicates)
      if (NbtMap* predicate = element.as_map()) walk_block_predicates(r, *predicate, from, to);
  walk_block_predicates(r, *can, from, to);
}

}  // namespace

// "blocks" is either one name or a list of names, and both are converted in place. A value of
// another type, or a predicate without blocks, is left as it is.
void walk_block_predicates(const types::Registry& r, NbtMap& predicate, EncodedVersion from, EncodedVersion to) {
  NbtValue* blocks = predicate.get_mut("blocks");
  if (!blocks) return;
  if (blocks->get_if<std::string>()) {
    r.block_name.convert(*blocks, from, to);
  } else if (auto* list = blocks->get_if<NbtValue::List>()) {
    for (auto& name : *list) r.block_name.convert(name, from, to);
  }
}

void data_components_walk(const types::Registry& r, NbtMap& components, EncodedVersion from, EncodedVersion to) {
  // The entity lies one level down, under "entity_data" in each bee, so the path form of the list
  // walk is needed.
  walker::convert_list_path(r, r.entity, components, "minecraft:bees", "entity_data", from, to);
  walker::convert(r, r.tile_entity, components, "minecraft:block_entity_data", from, to);
  // The elements here are the stacks themselves, unlike "minecraft:container" below, whose
  // elements hold the stack under "item".
  walker::convert_list(r, r.item_stack, components, "minecraft:bundle_contents", from, to);
  walk_can_component(r, components, "minecraft:can_break", from, to);
  walk_can_component(r, components, "minecraft:can_place_on", from, to);
  walker::convert_list(r, r.item_stack, components, "minecraft:charged_projectiles", from, to);
  walker::convert_list_path(r, r.item_stack, components, "minecraft:container", "item", from, to);
  walker::convert(r, r.entity, components, "minecraft:entity_data", from, to);
  walker::convert_value_list(r.item_name, components, "minecraft:pot_decorations", from, to);
  // Food can name the stack left over after eating, which is a full item stack and needs
  // converting as well.
  if (NbtMap* food = components.get_map_mut("minecraft:food"); food && !food->empty())
    walker::convert(r, r.item_stack, *food, "using_converts_to", from, to);
  walker::convert(r, r.text_component, components, "minecraft:custom_name", from, to);
  walker::convert(r, r.text_component, components, "minecraft:item_name", from, to);
  walker::convert_list(r, r.text_component, components, "minecraft:lore", from, to);
  // The book is handled last because its checks return from the function; a component walked after
  // this point would be skipped for stacks without a book.
  NbtMap* book = components.get_map_mut("minecraft:written_book_content");
  if (!book || book->empty()) return;
  auto* pages = book->get_list_mut("pages");
  if (!pages) return;
  for (auto& element : *pages) {
    NbtMap* page = element.as_map();
    if (!page || page->empty()) continue;
    // A page keeps its text and a filtered variant side by side, and both are text components.
    walker::convert(r, r.text_component, *page, "raw", from, to);
    walker::convert(r, r.text_component, *page, "filtered", from, to);
  }
}

void register_version(types::Registry& r) {
  // Builds the position of a step within this version, for converters pushed directly into the
  // lists; the add_ methods take version and step separately.
  const auto at = [](std::uint32_t step) { return types::encode(kVersion, step); };
  // The converter and the walker below share step 0, and the walker looks for the bees under the
  // new keys "bees" and "entity_data" that the converter writes.
  r.tile_entity.add_converter_for_id("minecraft:beehive", kVersion, 0, update_beehive);
  r.tile_entity.add_walker(
      kVersion, 0, "minecraft:beehive",
      types::make_walker([](const types::Registry& reg, NbtMap& hive, EncodedVersion from, EncodedVersion to) {
        walker::convert_list_path(reg, reg.entity, hive, "bees", "entity_data", from, to);
      }));
  r.tile_entity.add_converter_for_id("minecraft:banner", kVersion, 1, update_banner);
  // Must stay below step 5: update_arrow writes into the item's tag, which the stack conversion
  // then turns into components.
  r.entity.add_converter_for_id("minecraft:arrow", kVersion, 2, update_arrow);
  // In place before stacks change at step 5, so the components created there already have a walker
  // for the data nested in them.
  r.data_components.add_structure_walker(kVersion, 3, types::make_walker(data_components_walk));
  r.particle.add_structure_walker(kVersion, 4, types::make_walker(particle_walker));
  // The item components write the compass's tracker in its later form; between here and 3820
  // it has the form 3820 converts, so a compass crosses 3820 both ways.
  r.item_stack.converters.push_back({at(5), [](NbtMap& stack, EncodedVersion from, EncodedVersion to) {
                                       // The converted stack replaces the old one whole. The
                                       // tracker can only be put back into its earlier form
                                       // afterwards, since the components don't exist before this
                                       // line.
                                       stack = components::convert_item(stack);
                                       v3820::revert_lodestone(stack, from, to);
                                     }});
  // Registered at the same step as the stack converter, because "components" exists only from
  // there on.
  r.item_stack.add_structure_walker(kVersion, 5, types::make_walker(item_stack_walker));
  r.entity.add_converter_for_id("minecraft:area_effect_cloud", kVersion, 6, update_cloud);

  // Each reverse converter carries the step of its forward counterpart, so going down undoes the
  // changes at the same points.
  r.tile_entity.add_reverse_converter_for_id("minecraft:beehive", kVersion, 0, revert_beehive);
  r.tile_entity.add_reverse_converter_for_id("minecraft:banner", kVersion, 1, revert_banner);
  r.entity.add_reverse_converter_for_id("minecraft:arrow", kVersion, 2, revert_arrow);
  // The exact mirror of the forward pair: the tracker is first brought to the later form, the one
  // unconvert_item expects, and then the components are turned back into a tag.
  r.item_stack.reverse_converters.push_back({at(5), [](NbtMap& stack, EncodedVersion from, EncodedVersion to) {
                                               v3820::update_lodestone(stack, from, to);
                                               stack = components::unconvert_item(stack);
                                             }});
  r.entity.add_reverse_converter_for_id("minecraft:area_effect_cloud", kVersion, 6, revert_cloud);
}

}  // namespace kelvara::dataconverter::versions::v3818
