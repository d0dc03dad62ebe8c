/*
 * Checks the upgrade of item stacks from the legacy id, Count and tag form to the id, count and
 * components form. Stacks are written as SNBT text, passed through convert_item, and the resulting
 * components are compared with expected SNBT or read key by key. The ConvertItem tests cover the
 * stack as a whole, hide flags and the fallback into minecraft:custom_data, while the Builders
 * tests cover single item features and odd input for them. One test calls
 * convert_block_state_predicate directly, because its text parsing has edge cases of its own.
 */
#include "kelvara/dataconverter/components.hpp"

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/snbt.hpp"

namespace kelvara::dataconverter::components {
namespace {

using testing::snbt;

// Empty tag_fields leaves the tag key out altogether, rather than storing an empty compound.
NbtMap item(std::string_view id, std::string_view tag_fields) {
  NbtMap stack;
  stack.set_string("id", std::string(id));
  stack.set_generic("Count", std::int8_t{1});
  if (!tag_fields.empty()) stack.set_map("tag", snbt(tag_fields));
  return stack;
}

// Falls back to a shared empty map, so a test can ask for contains or empty when no components
// were made. The result otherwise points into out, so callers that pass a temporary must copy it
// into an NbtMap within the same statement.
const NbtMap& components_of(const NbtMap& out) {
  static const NbtMap none;
  const NbtMap* c = out.get_map("components");
  return c ? *c : none;
}

TEST(ConvertItem, APlainStackKeepsItsOtherKeysAndGainsAnIntCount) {
  NbtMap out = convert_item(snbt(R"(id:"minecraft:stone",Count:3b,Slot:2b)"));
  EXPECT_EQ(out, snbt(R"(id:"minecraft:stone",count:3,Slot:2b)"));
  // Values already under the new names, here count:"x" and components:5, give way to the converted
  // ones.
  NbtMap clashing = convert_item(snbt(R"(id:"minecraft:stick",Count:1b,count:"x",components:5,tag:{Damage:2})"));
  EXPECT_EQ(clashing, snbt(R"(id:"minecraft:stick",count:1,components:{"minecraft:damage":2})"));
}

TEST(ConvertItem, StacksWithoutAnIdOrANumericCountComeBackUnchanged) {
  // The three cases are a missing Count, a Count that is text, and an id that is a number.
  for (std::string_view text : {R"(id:"minecraft:stone")", R"(id:"minecraft:stone",Count:"3")", R"(id:1,Count:1b)"}) {
    NbtMap stack = snbt(text);
    EXPECT_EQ(convert_item(stack), stack) << text;
  }
}

TEST(ConvertItem, ZeroDamageGivesNothingAndUnreadKeysBecomeCustomData) {
  // Damage:0 must vanish completely: it makes no component and must not reappear in custom data
  // beside the unread keys.
  NbtMap out = convert_item(item("minecraft:stick", R"(Damage:0,Items:[],Custom:1b)"));
  const NbtMap& c = components_of(out);
  EXPECT_FALSE(c.contains("minecraft:damage"));
  EXPECT_EQ(*c.get_map("minecraft:custom_data"), snbt("Items:[],Custom:1b"));
  EXPECT_EQ(components_of(convert_item(item("minecraft:stick", "Damage:5"))).get("minecraft:damage")->kind(),
            NbtValue::Kind::Int);
}

TEST(ConvertItem, HideFlagsMakeHiddenComponents) {
  // 64 is the dye bit alone. With no colour in the tag, the helmet still needs a dyed_color to
  // carry the hidden mark, so it gets the default rgb 10511680.
  const NbtMap dyed = components_of(convert_item(item("minecraft:leather_helmet", "HideFlags:64")));
  EXPECT_EQ(*dyed.get_map("minecraft:dyed_color"), snbt("rgb:10511680,show_in_tooltip:0b"));
  // 33 is 32 + 1: bit 32 gives the empty hide_additional_tooltip, and bit 1 gives an enchantments
  // component with no levels, present just to hold show_in_tooltip:0b.
  const NbtMap flags33 = components_of(convert_item(item("minecraft:stick", "HideFlags:33")));
  EXPECT_EQ(*flags33.get_map("minecraft:hide_additional_tooltip"), NbtMap{});
  EXPECT_EQ(*flags33.get_map("minecraft:enchantments"), snbt("levels:{},show_in_tooltip:0b"));
  EXPECT_FALSE(flags33.contains("minecraft:custom_data"));
}

TEST(ConvertItem, DisplayKeepsValidJsonAndLeavesTheRestInCustomData) {
  // "123" and "1" count as valid JSON although they are bare numbers. The lore line that does not
  // parse is dropped, not moved to custom data; the unread Foo stays there under its display
  // parent.
  NbtMap out = convert_item(item("minecraft:stick", R"(display:{Name:"123",Lore:["1","not json"],Foo:1})"));
  const NbtMap& c = components_of(out);
  EXPECT_EQ(c.get_string("minecraft:custom_name"), "123");
  EXPECT_EQ(*c.get_list("minecraft:lore"), (NbtValue::List{NbtValue("1")}));
  EXPECT_EQ(*c.get_map("minecraft:custom_data"), snbt("display:{Foo:1}"));
  // Sword without inner quotes is not JSON, so the name is discarded and no component remains.
  const NbtMap plain = components_of(convert_item(item("minecraft:stick", R"(display:{Name:"Sword"})")));
  EXPECT_TRUE(plain.empty());
}

TEST(ConvertItem, BlockStateTagNumbersBecomeStrings) {
  // lit and open become booleans while age keeps its digits. open:256 gives "false" although it is
  // not zero; its low byte is 0. The float 1.0f is written as "1", without a fraction.
  const NbtMap c = components_of(
      convert_item(item("minecraft:furnace", R"(BlockStateTag:{lit:1b,age:3,facing:"north",open:256,x:1.0f,y:0.5d})")));
  EXPECT_EQ(*c.get_map("minecraft:block_state"),
            snbt(R"(lit:"true",age:"3",facing:"north",open:"false",x:"1",y:"0.5")"));
}

TEST(ConvertItem, ContainerBlockEntitiesGiveSlotsAndKeepTheirOtherData) {
  // Slot -1b is read as an unsigned byte, giving 255. The inner stack keeps its legacy Count:1b,
  // so convert_item does not descend into container contents. Taking Items out leaves id and
  // CustomName as block entity data.
  const NbtMap c = components_of(convert_item(
      item("minecraft:chest",
           R"(BlockEntityTag:{id:"chest",Items:[{Slot:-1b,id:"minecraft:stone",Count:1b}],CustomName:"x"})")));
  EXPECT_EQ(*c.get_list("minecraft:container"),
            (NbtValue::List{snbt(R"(slot:255,item:{id:"minecraft:stone",Count:1b})")}));
  EXPECT_EQ(*c.get_map("minecraft:block_entity_data"), snbt(R"(id:"chest",CustomName:"x")"));

  // With Items empty, the id left over is not enough to make a block_entity_data component.
  EXPECT_TRUE(components_of(convert_item(item("minecraft:chest", R"(BlockEntityTag:{id:"chest",Items:[]})"))).empty());
  // Base:20 lies outside the sixteen dye colours and falls back to white.
  const NbtMap banner =
      components_of(convert_item(item("minecraft:white_banner", R"(BlockEntityTag:{id:"banner",Base:20})")));
  EXPECT_EQ(banner.get_string("minecraft:base_color"), "white");
}

TEST(ConvertItem, PotionsAndModifiers) {
  EXPECT_TRUE(components_of(convert_item(item("minecraft:potion", R"(Potion:"minecraft:empty")"))).empty());
  // An element that is not a compound still yields a modifier, filled with defaults, so the list
  // keeps its length.
  const NbtMap c = components_of(convert_item(item("minecraft:stick", R"(AttributeModifiers:["x"])")));
  EXPECT_EQ(*c.get_map("minecraft:attribute_modifiers"),
            snbt(R"(modifiers:[{name:"",amount:0.0d,operation:"add_value"}])"));
}

TEST(Builders, EnchantmentsClampLevelsAndAnEmptyListOnlyGlints) {
  // An empty list made an item glint without any enchantment, which the override component now
  // expresses.
  const NbtMap empty = components_of(convert_item(item("minecraft:stick", "Enchantments:[]")));
  EXPECT_EQ(empty.get_bool("minecraft:enchantment_glint_override"), true);
  EXPECT_FALSE(empty.contains("minecraft:enchantments"));
  // Level 300 is cut to 255, and level 0 drops the enchantment instead of being stored.
  const NbtMap c = components_of(convert_item(
      item("minecraft:stick", R"(Enchantments:[{id:"minecraft:sharpness",lvl:300s},{id:"minecraft:smite",lvl:0s}])")));
  EXPECT_EQ(*c.get_map("minecraft:enchantments"), snbt(R"(levels:{"minecraft:sharpness":255})"));
}

TEST(Builders, BlockStatePredicatesSplitNameStateAndData) {
  NbtMap chest;
  chest.set_string("blocks", "minecraft:chest");
  // Spaces around property names are trimmed, but a value keeps its leading space: "facing =
  // north" gives facing with " north".
  chest.set_map("state", snbt(R"(facing:" north",waterlogged:"false")"));
  chest.set_string("nbt", "{Lock:1}");
  EXPECT_EQ(convert_block_state_predicate("minecraft:chest[facing = north, waterlogged=false]{Lock:1}"), chest);
  // An unclosed bracket loses the state and keeps the name.
  EXPECT_EQ(convert_block_state_predicate("stone["), snbt(R"(blocks:"stone")"));
  // The data part ends at the first closing brace, so "{a:{b:1}}" is stored as "{a:{b:1}", one
  // brace short.
  EXPECT_EQ(convert_block_state_predicate("stone{a:{b:1}}"), snbt(R"(blocks:"stone",nbt:"{a:{b:1}")"));
  const NbtMap c = components_of(convert_item(item("minecraft:stick", "CanPlaceOn:[]")));
  EXPECT_EQ(*c.get_map("minecraft:can_place_on"), snbt("predicates:[]"));
}

TEST(Builders, MapDecorationsKeepTheFirstOfEachId) {
  NbtMap map = item("minecraft:filled_map", "map:7");
  // Decorations is set by hand because it mixes compounds with an int. Type 40 is out of range and
  // becomes player, the second "a" is ignored, and the int 5 becomes a decoration of defaults
  // under the empty id.
  map.get_map_mut("tag")->set_list(
      "Decorations", {snbt(R"(id:"a",type:40,x:1.0d)"), snbt(R"(id:"a",type:1)"), NbtValue(std::int32_t{5})});
  const NbtMap c = components_of(convert_item(map));
  EXPECT_EQ(*c.get("minecraft:map_id"), NbtValue(std::int32_t{7}));
  const NbtMap& decorations = *c.get_map("minecraft:map_decorations");
  EXPECT_EQ(*decorations.get_map("a"), snbt(R"(type:"player",x:1.0d,z:0.0d,rotation:0.0f)"));
  EXPECT_EQ(*decorations.get_map(""), snbt(R"(type:"player",x:0.0d,z:0.0d,rotation:0.0f)"));
}

TEST(Builders, SkullOwnersBecomeProfiles) {
  // Returns a copy, made before the converted stack it points into is destroyed. The profile
  // component must exist, since the pointer is dereferenced unchecked.
  auto profile = [](std::string_view tag) {
    return *components_of(convert_item(item("minecraft:player_head", tag))).get_map("minecraft:profile");
  };
  EXPECT_EQ(profile(R"(SkullOwner:"Notch")"), snbt(R"(name:"Notch")"));
  // A name with a space is refused, leaving an empty profile, whereas a missing name or a numeric
  // owner gives name:"".
  EXPECT_EQ(profile(R"(SkullOwner:"Not ch")"), NbtMap{});
  EXPECT_EQ(profile(R"(SkullOwner:{Id:[I;1,2,3,4]})"), snbt(R"(name:"",id:[I;1,2,3,4])"));
  EXPECT_EQ(profile("SkullOwner:4"), snbt(R"(name:"")"));
  // The map of lists is flattened, with the key "textures" repeated as the name of each entry. A
  // missing Value becomes "", and the numeric Signature is dropped.
  EXPECT_EQ(profile(R"(SkullOwner:{Name:"a",Properties:{textures:[{Value:"v",Signature:"s"},{Signature:2}]}})"),
            snbt(R"(name:"a",properties:[{name:"textures",value:"v",signature:"s"},{name:"textures",value:""}])"));
}

TEST(Builders, CompassesTrackOnlyWithALodestoneKey) {
  auto compass = [](std::string_view tag) { return components_of(convert_item(item("minecraft:compass", tag))); };
  // A dimension without a position makes a tracker but no target.
  EXPECT_EQ(*compass(R"(LodestoneDimension:"minecraft:overworld")").get_map("minecraft:lodestone_tracker"), NbtMap{});
  EXPECT_EQ(*compass(R"(LodestoneDimension:"x",LodestoneTracked:0b)").get_map("minecraft:lodestone_tracker"),
            snbt("tracked:0b"));
  // LodestoneTracked does not create a tracker by itself, so here it remains custom data.
  const NbtMap only_tracked = compass("LodestoneTracked:0b");
  EXPECT_FALSE(only_tracked.contains("minecraft:lodestone_tracker"));
  EXPECT_EQ(*only_tracked.get_map("minecraft:custom_data"), snbt("LodestoneTracked:0b"));
}

TEST(Builders, BooksCarryTheirPagesAsWritten) {
  // A missing title still gives title:{raw:""}, and a page that is not text, such as 1 below,
  // likewise becomes an empty raw page.
  const NbtMap written = components_of(convert_item(item("minecraft:written_book", R"(author:"me")")));
  EXPECT_EQ(*written.get_map("minecraft:written_book_content"), snbt(R"(title:{raw:""},author:"me")"));
  EXPECT_TRUE(components_of(convert_item(item("minecraft:writable_book", "pages:[]"))).empty());
  const NbtMap writable = components_of(convert_item(item("minecraft:writable_book", "pages:[1]")));
  EXPECT_EQ(*writable.get_map("minecraft:writable_book_content"), snbt(R"(pages:[{raw:""}])"));
}

TEST(Builders, FireworksConvertTheirExplosionsAndKeepLeftovers) {
  // Flight keeps its byte type, and the unread Extra stays nested under Fireworks in custom data.
  const NbtMap c = components_of(convert_item(
      item("minecraft:firework_rocket", R"(Fireworks:{Flight:2b,Explosions:[{Type:1b,Colors:[I;1]}],Extra:1})")));
  EXPECT_EQ(*c.get_map("minecraft:fireworks"),
            snbt(R"(flight_duration:2b,explosions:[{shape:"large_ball",colors:[I;1]}])"));
  EXPECT_EQ(*c.get_map("minecraft:custom_data"), snbt("Fireworks:{Extra:1}"));
  // A Fireworks value of the wrong kind yields a default component, while the original value
  // survives in custom data.
  const NbtMap text = components_of(convert_item(item("minecraft:firework_rocket", R"(Fireworks:"x")")));
  EXPECT_EQ(*text.get_map("minecraft:fireworks"), snbt("explosions:[],flight_duration:0b"));
  EXPECT_EQ(*text.get_map("minecraft:custom_data"), snbt(R"(Fireworks:"x")"));
}

}  // namespace
}  // namespace kelvara::dataconverter::components
