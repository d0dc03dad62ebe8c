/*
 * Checks the conversion of component item stacks to legacy ones by comparing whole compounds, so
 * an unexpected extra key fails a test just as a missing one does. Inputs are mostly written as
 * SNBT text, wrapped into a stack and run inside a loss recorder that returns the converted item
 * with the messages reported on the way. Most cases pin one component or one edge value each. The
 * last two tests also run the upgrade direction, first as a round trip and then as a sweep of
 * mismatched kinds and keys.
 */
#include <gtest/gtest.h>

#include "kelvara/dataconverter/components.hpp"
#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/testing/snbt.hpp"

namespace kelvara::dataconverter::components {
namespace {

using testing::snbt;

// Builds a modern stack with a count of 1. `components` is the inside of a compound without its
// outer braces, and several tests pass none and then set a component in code.
NbtMap stack(std::string_view id, std::string_view components) {
  NbtMap out;
  out.set_string("id", std::string(id));
  out.set_i32("count", 1);
  out.set_map("components", snbt(components));
  return out;
}

// Pairs a converted stack with its loss messages in the order they were reported.
struct Downgraded {
  NbtMap item;
  std::vector<std::string> losses;
  // Returns a copy, and an empty map when there is no tag. Comparing with NbtMap{} therefore means
  // "nothing in the tag" and does not tell a missing tag from an empty one.
  NbtMap tag() const {
    const NbtMap* t = item.get_map("tag");
    return t ? *t : NbtMap{};
  }
};

// Runs the conversion under a recorder, because losses are reported on the side and not returned.
// Every entry is checked for version and kind here, so the tests themselves compare only messages.
// The approximated mark is not checked.
Downgraded downgrade(const NbtMap& input) {
  auto [item, entries] = loss::run_reverse([&] { return unconvert_item(input); });
  Downgraded out{std::move(item), {}};
  for (const auto& e : entries) {
    EXPECT_EQ(e.data_version, 3818);
    EXPECT_EQ(e.kind, loss::LossKind::ComponentDropped);
    out.losses.push_back(e.message);
  }
  return out;
}

// Shorthand for the common case of one item id with its components given as text.
Downgraded downgrade(std::string_view id, std::string_view components) { return downgrade(stack(id, components)); }

TEST(UnconvertItem, CountsAndPlainStacks) {
  // No lowercase count and no components means the stack is already legacy, so it must come back
  // identical.
  NbtMap legacy = snbt(R"(id:"minecraft:stone",Count:3b)");
  EXPECT_EQ(downgrade(legacy).item, legacy);
  EXPECT_EQ(downgrade(snbt(R"(id:"minecraft:stone",count:3,Slot:1b)")).item,
            snbt(R"(id:"minecraft:stone",Count:3b,Slot:1b)"));
  // The count is cut to a signed byte: 200 - 256 = -56. In the next check the components key alone
  // marks the stack as modern, and the missing count becomes 0.
  EXPECT_EQ(*downgrade(snbt(R"(id:"minecraft:stone",count:200)")).item.get("Count"), NbtValue(std::int8_t{-56}));
  EXPECT_EQ(*downgrade(snbt(R"(id:"minecraft:stone",components:{})")).item.get("Count"), NbtValue(std::int8_t{0}));
}

TEST(UnconvertItem, DamageIsWrittenOnTheStackAndInTheTagEvenWhenZero) {
  // Zero is included because a check for non-zero damage in the converter would drop it without
  // failing the case for 5. With no other component present, this also covers creating a tag just
  // for the damage.
  for (std::int32_t damage : {5, 0}) {
    NbtMap input = stack("minecraft:iron_sword", "");
    input.get_map_mut("components")->set_i32("minecraft:damage", damage);
    const Downgraded out = downgrade(input);
    EXPECT_EQ(*out.item.get("Damage"), NbtValue(static_cast<std::int16_t>(damage)));
    EXPECT_EQ(out.tag(), snbt("Damage:" + std::to_string(damage)));
  }
}

TEST(UnconvertItem, CustomDataIsTheStartOfTheTag) {
  // The key from the custom data sits directly in the tag beside the converted repair cost, not
  // nested under a key of its own.
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:custom_data":{foo:1},"minecraft:repair_cost":3)").tag(),
            snbt("foo:1,RepairCost:3"));
}

TEST(UnconvertItem, BlockEntityDataNeedsMoreThanItsId) {
  // An id alone is dropped, while the same id with a lock is kept, because the lock belongs to
  // that block entity.
  EXPECT_EQ(downgrade("minecraft:chest", R"("minecraft:block_entity_data":{id:"minecraft:chest"})").tag(), NbtMap{});
  EXPECT_EQ(downgrade("minecraft:chest", R"("minecraft:block_entity_data":{id:"minecraft:chest"},"minecraft:lock":"k")")
                .tag(),
            snbt(R"(BlockEntityTag:{id:"minecraft:chest",Lock:"k"})"));
  // Slot 300 is outside the byte range and shows the wrap to 300 & 0xFF = 44. The same list serves
  // both layouts: the pot takes only the first item and no slot number, the chest keeps both items
  // with theirs.
  const char* two_slots = R"("minecraft:container":[{slot:300,item:{id:"a"}},{slot:1,item:{id:"b"}}])";
  // The id is given without its namespace to show that it is still recognised as a pot and is
  // written back as it was.
  EXPECT_EQ(downgrade("minecraft:decorated_pot",
                      std::string(R"("minecraft:block_entity_data":{id:"decorated_pot"},)") + two_slots)
                .tag(),
            snbt(R"(BlockEntityTag:{id:"decorated_pot",item:{id:"a"}})"));
  EXPECT_EQ(
      downgrade("minecraft:chest", std::string(R"("minecraft:block_entity_data":{id:"chest"},)") + two_slots).tag(),
      snbt(R"(BlockEntityTag:{id:"chest",Items:[{id:"a",Slot:44b},{id:"b",Slot:1b}]})"));
  // The colour is enough to create a BlockEntityTag without any id. "lime" is index 5, and the
  // unknown name below falls back to 0.
  EXPECT_EQ(downgrade("minecraft:white_banner", R"("minecraft:base_color":"lime")").tag(),
            snbt("BlockEntityTag:{Base:5}"));
  EXPECT_EQ(downgrade("minecraft:white_banner", R"("minecraft:base_color":"chartreuse")").tag(),
            snbt("BlockEntityTag:{Base:0}"));
}

TEST(UnconvertItem, DisplayRestoresNamesAndReportsWhatItCannotHold) {
  // The component text comes from the project's own helper, so the test follows the form that
  // helper produces when extracting the key again.
  const std::string translatable = helpers::create_translatable_component("item.minecraft.stick");
  NbtMap input = stack("minecraft:stick", "");
  input.get_map_mut("components")->set_string("minecraft:item_name", translatable);
  EXPECT_EQ(downgrade(input).tag(), snbt(R"(display:{LocName:"item.minecraft.stick"})"));

  // Replaces the name in the same input with plain text, which has no translation key. Nothing is
  // written to the tag and the reason is reported.
  input.get_map_mut("components")->set_string("minecraft:item_name", R"({"text":"Stick"})");
  Downgraded plain = downgrade(input);
  EXPECT_EQ(plain.tag(), NbtMap{});
  EXPECT_EQ(plain.losses,
            (std::vector<std::string>{"minecraft:item_name: not a translatable component, no legacy LocName form"}));

  // Lore that is not a list is put back by the display step, so it is the final sweep that reports
  // it, with the general message.
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:lore":"x")").losses,
            (std::vector<std::string>{"minecraft:lore: no legacy tag representation"}));

  // One component exercises three outcomes: rgb becomes the display colour, the false tooltip
  // field becomes flag 64, and the unknown alpha field is reported under its own path while the
  // rest is still converted.
  Downgraded dyed =
      downgrade("minecraft:leather_helmet", R"("minecraft:dyed_color":{rgb:255,show_in_tooltip:0b,alpha:1})");
  EXPECT_EQ(dyed.tag(), snbt("display:{color:255},HideFlags:64"));
  EXPECT_EQ(dyed.losses, (std::vector<std::string>{"minecraft:dyed_color.alpha: no legacy tag representation"}));
}

TEST(UnconvertItem, HideFlagsAndTrims) {
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:hide_additional_tooltip":{})").tag(), snbt("HideFlags:32"));
  // A true show_in_tooltip stays inside the trim and sets no flag. When false, as in the next
  // check, it is removed and becomes flag 128.
  EXPECT_EQ(downgrade("minecraft:iron_chestplate", R"("minecraft:trim":{pattern:"x",show_in_tooltip:1b})").tag(),
            snbt(R"(Trim:{pattern:"x",show_in_tooltip:1b})"));
  EXPECT_EQ(downgrade("minecraft:iron_chestplate", R"("minecraft:trim":{pattern:"x",show_in_tooltip:0b})").tag(),
            snbt(R"(Trim:{pattern:"x"},HideFlags:128)"));
}

TEST(UnconvertItem, ItemSpecificComponentsOnOtherItemsAreLosses) {
  // The same potion component is a loss on stone but converts cleanly on a splash potion, because
  // the step that reads it is chosen by item id.
  Downgraded stone = downgrade("minecraft:stone", R"("minecraft:potion_contents":{potion:"minecraft:healing"})");
  EXPECT_EQ(stone.losses, (std::vector<std::string>{"minecraft:potion_contents: no legacy tag representation"}));
  Downgraded splash =
      downgrade("minecraft:splash_potion", R"("minecraft:potion_contents":{potion:"minecraft:healing"})");
  EXPECT_TRUE(splash.losses.empty());
  EXPECT_EQ(splash.tag(), snbt(R"(Potion:"minecraft:healing")"));
  EXPECT_EQ(downgrade("minecraft:stone", R"("minecraft:food":{nutrition:1})").losses,
            (std::vector<std::string>{"minecraft:food: no legacy tag representation"}));
  // The block state is written to the tag and still counts as a loss, since its values are only
  // approximated. Together with the glint override that makes two.
  Downgraded state = downgrade("minecraft:furnace",
                               R"("minecraft:block_state":{lit:"true"},"minecraft:enchantment_glint_override":1b)");
  EXPECT_EQ(state.tag(), snbt(R"(BlockStateTag:{lit:"true"})"));
  EXPECT_EQ(state.losses.size(), 2u);
}

TEST(DowngradeBuilders, EnchantmentsClampAndReportExtraFields) {
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:enchantments":{levels:{"minecraft:sharpness":5}})").tag(),
            snbt(R"(Enchantments:[{id:"minecraft:sharpness",lvl:5s}])"));
  // Levels are clamped to the short range and do not wrap as counts and slots do: 40000 becomes
  // 32767 and -40000 becomes -32768. A level that is not a number becomes 0.
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:enchantments":{levels:{a:40000}})").tag(),
            snbt(R"(Enchantments:[{id:"a",lvl:32767s}])"));
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:enchantments":{levels:{a:-40000}})").tag(),
            snbt(R"(Enchantments:[{id:"a",lvl:-32768s}])"));
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:enchantments":{levels:{a:"x"}})").tag(),
            snbt(R"(Enchantments:[{id:"a",lvl:0s}])"));
  // Empty levels write no Enchantments list, but the hidden tooltip still has to reach HideFlags
  // as bit 1.
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:enchantments":{levels:{},show_in_tooltip:0b})").tag(),
            snbt("HideFlags:1"));
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:enchantments":{levels:{},foo:1})").losses,
            (std::vector<std::string>{"minecraft:enchantments.foo: no legacy tag representation"}));
  // A component of the wrong kind must survive its own step untouched, so that it is reported
  // exactly once and leaves nothing in the tag.
  Downgraded list = downgrade("minecraft:stick", R"("minecraft:enchantments":[1])");
  EXPECT_EQ(list.tag(), NbtMap{});
  EXPECT_EQ(list.losses, (std::vector<std::string>{"minecraft:enchantments: no legacy tag representation"}));
}

TEST(DowngradeBuilders, PredicatesBecomeBlockStrings) {
  // Each predicate gives one string, built from the first listed block, then the state in square
  // brackets, then the nbt text. The third predicate names no block and its state value is not a
  // string, which leaves an empty entry so that the list keeps its length.
  EXPECT_EQ(downgrade("minecraft:stick",
                      R"("minecraft:can_break":{predicates:[{blocks:["minecraft:stone","minecraft:dirt"]},)"
                      R"({blocks:"minecraft:furnace",state:{lit:"true"},nbt:"{CustomName:x}"},{state:{lit:1b}}]})")
                .tag(),
            snbt(R"(CanDestroy:["minecraft:stone","minecraft:furnace[lit=true]{CustomName:x}",""])"));
  // An empty predicate list is written as an empty list, whereas a component without the
  // predicates field writes no key at all.
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:can_break":{predicates:[]})").tag(), snbt("CanDestroy:[]"));
  EXPECT_EQ(downgrade("minecraft:stick", R"("minecraft:can_break":{show_in_tooltip:1b})").tag(), NbtMap{});
}

TEST(DowngradeBuilders, CompassesMapsAndProfiles) {
  // The target has no position, so only the dimension is written, and a tracked value of 1b leaves
  // no key in the tag.
  EXPECT_EQ(downgrade("minecraft:compass",
                      R"("minecraft:lodestone_tracker":{target:{dimension:"minecraft:overworld"},tracked:1b})")
                .tag(),
            snbt(R"(LodestoneDimension:"minecraft:overworld")"));
  // The key of the decoration map moves into the entry as its id and the type name becomes the
  // number 5. Missing coordinates default to 0.0, and the unknown field is reported with the full
  // path to it.
  Downgraded map = downgrade(
      "minecraft:filled_map",
      R"("minecraft:map_id":3,"minecraft:map_decorations":{k:{type:"target_point",rotation:180.0f,extra:1}})");
  EXPECT_EQ(map.tag(), snbt(R"(map:3,Decorations:[{id:"k",type:5,x:0.0d,z:0.0d,rot:180.0d}])"));
  EXPECT_EQ(map.losses, (std::vector<std::string>{"minecraft:map_decorations.k.extra: no legacy tag representation"}));
  // A profile with just a name collapses to a plain string. Once it also has an id, or has no name
  // at all, the compound form is used.
  EXPECT_EQ(downgrade("minecraft:player_head", R"("minecraft:profile":{name:"Steve"})").tag(),
            snbt(R"(SkullOwner:"Steve")"));
  EXPECT_EQ(downgrade("minecraft:player_head", R"("minecraft:profile":{name:"Steve",id:[I;1,2,3,4]})").tag(),
            snbt(R"(SkullOwner:{Name:"Steve",Id:[I;1,2,3,4]})"));
  EXPECT_EQ(downgrade("minecraft:player_head", R"("minecraft:profile":{})").tag(), snbt("SkullOwner:{}"));
  // Properties change from a flat list with names to lists grouped by name, so two entries called
  // "textures" end up in one list in their original order. A missing signature is left out.
  EXPECT_EQ(
      downgrade(
          "minecraft:player_head",
          R"("minecraft:profile":{properties:[{name:"textures",value:"a",signature:"s"},{name:"textures",value:"b"}]})")
          .tag(),
      snbt(R"(SkullOwner:{Properties:{textures:[{Value:"a",Signature:"s"},{Value:"b"}]}})"));
}

TEST(DowngradeBuilders, BooksAndFireworks) {
  NbtMap book = stack("minecraft:written_book", "");
  NbtMap content;
  // The four pages cover raw only, raw with filtered, a bare string, and filtered only. The last
  // one keeps its place as an empty raw page, and filtered_pages is keyed by zero-based index,
  // hence "1" and "3".
  content.set_list("pages",
                   {snbt(R"(raw:"a")"), snbt(R"(raw:"b",filtered:"c")"), NbtValue("x"), snbt(R"(filtered:"d")")});
  book.get_map_mut("components")->set_map("minecraft:written_book_content", content);
  EXPECT_EQ(downgrade(book).tag(), snbt(R"(pages:["a","b","x",""],filtered_pages:{"1":"c","3":"d"})"));

  // Called directly, since the function rewrites the value in place and needs no stack around it.
  // "creeper" maps to 3, while a shape it does not know, "rocket", maps to 0.
  NbtValue explosion(snbt(R"(shape:"creeper",has_twinkle:1b)"));
  unconvert_firework_explosion(explosion);
  EXPECT_EQ(explosion, NbtValue(snbt("Type:3,Flicker:1b")));
  NbtValue rocket(snbt(R"(shape:"rocket")"));
  unconvert_firework_explosion(rocket);
  EXPECT_EQ(rocket, NbtValue(snbt("Type:0")));

  NbtMap star = stack("minecraft:firework_star", R"("minecraft:firework_explosion":{shape:"star"})");
  // The custom data already supplies an Explosion compound, and the converted fields must be
  // merged into it so that its other key survives.
  star.get_map_mut("components")->set_map("minecraft:custom_data", snbt("Explosion:{Legacy:1}"));
  EXPECT_EQ(downgrade(star).tag(), snbt("Explosion:{Type:2,Legacy:1}"));
  EXPECT_EQ(downgrade("minecraft:firework_rocket", R"("minecraft:fireworks":{flight_duration:2b})").tag(),
            snbt("Fireworks:{Flight:2}"));
}

TEST(ItemRoundTrip, AnUpgradedStackComesBackToItsLegacyKeys) {
  // Mixes keys that turn into components, a stack key and a custom tag key, so each has to find
  // its way back by a different route.
  const NbtMap legacy =
      snbt(R"(id:"minecraft:diamond_sword",Count:1b,Slot:3b,tag:{Damage:7,RepairCost:2,HideFlags:1,)"
           R"(Enchantments:[{id:"minecraft:sharpness",lvl:3s}],display:{Name:"{\"text\":\"x\"}",color:5},Custom:1b})");
  // Both directions run inside the recorder, so the empty loss list covers the upgrade as well as
  // the downgrade.
  auto [back, losses] = loss::run_reverse([&] { return unconvert_item(convert_item(legacy)); });
  EXPECT_TRUE(losses.empty());
  // The result differs from the input in one place: Damage also appears on the stack as a short,
  // because the downgrade writes it there as well as in the tag.
  EXPECT_EQ(back, snbt(R"(id:"minecraft:diamond_sword",Count:1b,Slot:3b,Damage:7s,tag:{Damage:7,RepairCost:2,)"
                       R"(HideFlags:1,Enchantments:[{id:"minecraft:sharpness",lvl:3s}],)"
                       R"(display:{Name:"{\"text\":\"x\"}",color:5},Custom:1b})"));
}

}  // namespace
}  // namespace kelvara::dataconverter::components

namespace kelvara::dataconverter::components {
namespace {

// Every key either direction reads, holding every kind of value, on every item with steps of its
// own: nothing may fail or lose the stack's id.
TEST(ItemConversion, AnyKindUnderAnyKeyIsHandled) {
  // One value for each broad kind: integer, fraction, text, empty and mixed lists, empty and
  // filled compounds, and a list of compounds. The filled ones carry field names that several
  // steps look for, with partly unsuitable kinds, so that the code gets past its outer kind
  // checks.
  const std::vector<NbtValue> values = {
      NbtValue(std::int8_t{-1}),
      NbtValue(1.5),
      NbtValue("text"),
      NbtValue(NbtValue::List{}),
      NbtValue(NbtValue::List{NbtValue("a"), NbtValue(std::int32_t{2})}),
      NbtValue(NbtMap{}),
      NbtValue(testing::snbt(R"(id:"x",lvl:1,Slot:3b,item:{id:"y"},raw:1,shape:2,type:"frame",levels:{a:1})")),
      NbtValue(NbtValue::List{NbtValue(testing::snbt(R"(id:"x",Slot:1b,slot:1,item:"z",name:"n")"))})};
  // Stone stands for items without a step of their own. The others each lead to a branch of the
  // item-specific conversion, with one bucket and one potion standing for their groups.
  const std::vector<std::string> items = {
      "minecraft:stone",          "minecraft:bundle",         "minecraft:compass",        "minecraft:crossbow",
      "minecraft:goat_horn",      "minecraft:filled_map",     "minecraft:cod_bucket",     "minecraft:debug_stick",
      "minecraft:player_head",    "minecraft:potion",         "minecraft:written_book",   "minecraft:writable_book",
      "minecraft:firework_star",  "minecraft:enchanted_book", "minecraft:knowledge_book", "minecraft:suspicious_stew",
      "minecraft:firework_rocket"};
  // These are placed one at a time in a legacy tag and go through the upgrade first, so the
  // downgrade sees whatever components the upgrade makes of them.
  const std::vector<std::string> legacy_keys = {"Damage",
                                                "RepairCost",
                                                "CustomModelData",
                                                "BlockStateTag",
                                                "EntityTag",
                                                "BlockEntityTag",
                                                "HideFlags",
                                                "Unbreakable",
                                                "Enchantments",
                                                "display",
                                                "CanDestroy",
                                                "CanPlaceOn",
                                                "AttributeModifiers",
                                                "Trim",
                                                "Items",
                                                "LodestonePos",
                                                "LodestoneTracked",
                                                "ChargedProjectiles",
                                                "map",
                                                "Decorations",
                                                "SkullOwner",
                                                "Potion",
                                                "pages",
                                                "filtered_pages",
                                                "title",
                                                "Explosion",
                                                "StoredEnchantments",
                                                "Fireworks",
                                                "effects"};
  // These are placed directly on a modern stack, which reaches kinds of value that the upgrade
  // might not produce itself.
  const std::vector<std::string> component_keys = {"minecraft:damage",
                                                   "minecraft:block_state",
                                                   "minecraft:block_entity_data",
                                                   "minecraft:container",
                                                   "minecraft:container_loot",
                                                   "minecraft:base_color",
                                                   "minecraft:unbreakable",
                                                   "minecraft:enchantments",
                                                   "minecraft:custom_name",
                                                   "minecraft:lore",
                                                   "minecraft:item_name",
                                                   "minecraft:dyed_color",
                                                   "minecraft:can_break",
                                                   "minecraft:attribute_modifiers",
                                                   "minecraft:trim",
                                                   "minecraft:lodestone_tracker",
                                                   "minecraft:map_decorations",
                                                   "minecraft:profile",
                                                   "minecraft:written_book_content",
                                                   "minecraft:writable_book_content",
                                                   "minecraft:firework_explosion",
                                                   "minecraft:fireworks",
                                                   "minecraft:potion_contents",
                                                   "minecraft:bucket_entity_data",
                                                   "minecraft:stored_enchantments",
                                                   "minecraft:custom_data"};
  // Runs every combination: 17 items with 8 values make 136 pairs, each tried with 29 legacy keys
  // and 26 component keys.
  for (const std::string& id : items) {
    for (const NbtValue& value : values) {
      for (const std::string& key : legacy_keys) {
        NbtMap stack = testing::snbt(R"(Count:1b)");
        stack.set_string("id", id);
        NbtMap tag;
        tag.set_generic(key, value);
        stack.set_map("tag", tag);
        NbtMap upgraded = convert_item(stack);
        // The id is checked between the two directions, so a failure shows which of them lost it.
        // An assertion stops the test at the first bad combination and prints the key in question.
        ASSERT_EQ(upgraded.get_string("id"), id) << key;
        auto [back, losses] = loss::run_reverse([&] { return unconvert_item(upgraded); });
        ASSERT_EQ(back.get_string("id"), id) << key;
      }
      for (const std::string& key : component_keys) {
        NbtMap components;
        components.set_generic(key, value);
        NbtMap stack;
        stack.set_string("id", id);
        stack.set_i32("count", 1);
        stack.set_map("components", components);
        // Losses are expected with mismatched kinds and are deliberately not compared. What counts
        // is that the call returns and the id is intact.
        auto [back, losses] = loss::run_reverse([&] { return unconvert_item(stack); });
        ASSERT_EQ(back.get_string("id"), id) << key;
      }
    }
  }
}

}  // namespace
}  // namespace kelvara::dataconverter::components
