/*
 * Checks the rename rules, the converters built from them, the namespace normaliser and the text
 * components. Most tests call a converter directly on a small value, with 0 for both versions
 * because these converters ignore them. The last one goes through a registered type, which has to
 * be finalized before it converts.
 */
#include "kelvara/dataconverter/helpers.hpp"

#include <gtest/gtest.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"

namespace kelvara::dataconverter::helpers {
namespace {

using types::end_point;
using types::NbtMap;
using types::NbtValue;

// A RenameFn is a handle to the function, hence the dereference before the call.
std::optional<std::string> rename(const RenameFn& fn, std::string_view name) { return (*fn)(name); }

// Repeated keys depend on the direction: ("a", "c") and ("b", "c") clash only in reverse, where
// "c" is the key and the first pair gives "a".
TEST(RenameSpec, TheFirstPairOfANameWinsInEachDirection) {
  RenameSpec duplicate_old({{"a", "b"}, {"a", "c"}});
  EXPECT_EQ(rename(duplicate_old.forward(), "a"), "b");
  RenameSpec duplicate_new({{"a", "c"}, {"b", "c"}});
  EXPECT_EQ(rename(duplicate_new.reverse(), "c"), "a");
  EXPECT_EQ(rename(duplicate_new.forward(), "z"), std::nullopt);
  // The optional lets the copy be made inside the block and outlive the original. Were the copy's
  // table still a view of the original's vector, the lookup after the block would read freed
  // memory.
  std::optional<RenameSpec> copy;
  {
    RenameSpec original({{"a", "c"}, {"b", "c"}});
    copy.emplace(original);
  }
  EXPECT_EQ(rename(copy->forward(), "b"), "c");  // the copy keeps pairs of its own
}

// Covers both one-sided forms. The single-function constructor fills the reverse side itself,
// while an explicit nullptr is replaced only when forward() is asked for.
TEST(RenameSpec, OneFunctionRenamesOnUpgradeOnly) {
  RenameSpec rule(types::make_renamer([](std::string_view name) -> std::optional<std::string> {
    if (name == "TippedArrow") return "Arrow";
    return std::nullopt;
  }));
  EXPECT_EQ(rename(rule.forward(), "TippedArrow"), "Arrow");
  EXPECT_EQ(rename(rule.reverse(), "Arrow"), std::nullopt);
  RenameSpec reverse_only(nullptr, rule.forward());
  EXPECT_EQ(rename(reverse_only.forward(), "TippedArrow"), std::nullopt);
  EXPECT_EQ(rename(reverse_only.reverse(), "TippedArrow"), "Arrow");
}

// Each list must hold exactly one converter, so a rename registered twice on a type would fail
// here too.
TEST(Renames, RegisterTheirConvertersOnEveryTypeAtStepZero) {
  Registry registry;
  register_block_rename(registry, 1234, {{"minecraft:old", "minecraft:new"}});
  register_entity_rename(registry, 1234, {{"Old", "minecraft:new"}});
  const auto at = types::encode(1234, 0);
  for (const auto* list : {&registry.block_state.converters, &registry.block_state.reverse_converters,
                           &registry.entity.converters, &registry.entity.reverse_converters}) {
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().version, at);
  }
  for (const auto* list : {&registry.block_name.converters, &registry.block_name.reverse_converters,
                           &registry.flat_block_state.converters, &registry.flat_block_state.reverse_converters,
                           &registry.entity_name.converters, &registry.entity_name.reverse_converters}) {
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().version, at);
  }
  // A block rename does not reach item names; those need a registration of their own.
  EXPECT_TRUE(registry.item_name.converters.empty());
}

TEST(Renames, FieldConvertersRenameStringsAndLeaveEverythingElse) {
  const RenameFn fn = RenameSpec({{"minecraft:grass_path", "minecraft:dirt_path"}}).forward();
  auto name = name_field_rename_converter(fn);
  auto id = id_field_rename_converter(fn);
  NbtMap state;
  state.set_string("Name", "minecraft:grass_path");
  name(state, 0, 0);
  EXPECT_EQ(state.get_string("Name"), "minecraft:dirt_path");
  // A numeric id is not a string, so the converter must neither rename it nor replace it with one.
  NbtMap numeric;
  numeric.set_i32("id", 4);
  id(numeric, 0, 0);
  EXPECT_EQ(numeric.get_i32("id"), 4);
  // Here the field is a string but the table lacks the name, so the renamer's nullopt has to leave
  // it in place.
  NbtMap unknown;
  unknown.set_string("id", "minecraft:stone");
  id(unknown, 0, 0);
  EXPECT_EQ(unknown.get_string("id"), "minecraft:stone");
}

// The leading bracket case has no name in front of it: the whole text is looked up, is not found
// and stays as it was.
TEST(Renames, FlatStatesRenameOnlyTheNameBeforeTheirProperties) {
  auto convert = flat_state_rename_converter(RenameSpec({{"minecraft:grass_path", "minecraft:dirt_path"}}).forward());
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"minecraft:grass_path[snowy=false]", "minecraft:dirt_path[snowy=false]"},
                        Case{"minecraft:grass_path{x:1}", "minecraft:dirt_path{x:1}"},
                        Case{"minecraft:grass_path", "minecraft:dirt_path"},
                        Case{"[minecraft:grass_path]", "[minecraft:grass_path]"}, Case{"", ""}}) {
    NbtValue value(c.in);
    convert(value, 0, 0);
    EXPECT_EQ(*value.get_if<std::string>(), c.out) << c.in;
  }
}

// Capitals, spaces and "!" make an identifier invalid, and it then comes back without a namespace
// being added. The slash in "e/f.g" is fine because it is in the path. The empty text gives
// "minecraft:", which is why the hooks skip empty strings before calling this.
TEST(Namespace, CorrectsOnlyValidIdentifiers) {
  struct Case {
    std::string_view in, out;
  };
  for (const Case& c : {Case{"stone", "minecraft:stone"}, Case{"oak_log", "minecraft:oak_log"},
                        Case{"minecraft:stone", "minecraft:stone"}, Case{"Stone", "Stone"},
                        Case{"minecraft:Stone", "minecraft:Stone"}, Case{"Minecraft:stone", "Minecraft:stone"},
                        Case{"minecraft:stone!", "minecraft:stone!"}, Case{"my mod:thing", "my mod:thing"},
                        Case{":stone", ":stone"}, Case{"a.b-c_d:e/f.g", "a.b-c_d:e/f.g"}, Case{"", "minecraft:"}})
    EXPECT_EQ(correct_namespace(c.in), c.out) << c.in;
}

TEST(Namespace, HooksStoreTheCorrectedIdOnly) {
  auto hook = enforce_namespaced_id_hook("id");
  NbtMap data;
  data.set_string("id", "chest");
  hook(data, 0, 0);
  EXPECT_EQ(data.get_string("id"), "minecraft:chest");
  // The capitals and the space make this invalid, so the hook gets the same text back and writes
  // nothing.
  NbtValue value("Not Valid");
  enforce_namespaced_value_hook()(value, 0, 0);
  EXPECT_EQ(*value.get_if<std::string>(), "Not Valid");
}

// "{broken" does not end in a brace, so it is never parsed and becomes plain text. The array is
// not wrapped, only written without its space. The last case shows that quotes and a trailing
// backslash are escaped on output.
TEST(TextComponents, LegacyTextBecomesJsonText) {
  struct Case {
    std::string_view in, out;
  };
  for (const Case& c : {Case{"", R"({"text":""})"}, Case{"null", R"({"text":""})"}, Case{R"("hi")", R"({"text":"hi"})"},
                        Case{R"({ "text" : "a", "bold" : true })", R"({"text":"a","bold":true})"},
                        Case{"[1, 2]", "[1,2]"}, Case{"{broken", R"({"text":"{broken"})"},
                        Case{"123", R"({"text":"123"})"}, Case{R"(say "hi"\)", R"({"text":"say \"hi\"\\"})"}})
    EXPECT_EQ(convert_from_lenient(c.in), c.out) << c.in;
  EXPECT_EQ(create_translatable_component("block.minecraft.stone"), R"({"translate":"block.minecraft.stone"})");
}

// Going from the end of 2552 to the end of 2553 crosses the registered version once. Swapping the
// two points makes the second call a downgrade, which must restore the old name through the
// reverse converter.
TEST(Renames, ARegisteredTableConvertsBothWays) {
  Registry registry;
  register_value_rename(registry.biome, 2553, 0, {{"minecraft:mesa", "minecraft:badlands"}});
  registry.biome.finalize();
  NbtValue biome("minecraft:mesa");
  registry.biome.convert(biome, end_point(2552), end_point(2553));
  EXPECT_EQ(*biome.get_if<std::string>(), "minecraft:badlands");
  loss::run_reverse([&] { registry.biome.convert(biome, end_point(2553), end_point(2552)); });
  EXPECT_EQ(*biome.get_if<std::string>(), "minecraft:mesa");
}

}  // namespace
}  // namespace kelvara::dataconverter::helpers
