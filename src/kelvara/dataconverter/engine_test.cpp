/*
 * Checks the order in which conversions run their callbacks, and where breakpoints cut a span.
 * Most tests register callbacks that append a label to a shared trace, run one conversion and
 * compare the whole trace, so a missing, extra or misplaced call fails. The types under test are
 * built by hand and converted against an empty registry, while the breakpoint tests read the
 * breakpoints of the real registry and change with it.
 */
#include "kelvara/dataconverter/engine.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"

namespace kelvara::dataconverter::engine {
namespace {

using types::encode;
using types::end_point;
using Trace = std::vector<std::string>;

// The callback keeps a reference to the trace, so the trace has to be declared before the type
// that holds the callback.
ConverterFn note(Trace& trace, const std::string& label) {
  return [&trace, label](NbtMap&, EncodedVersion, EncodedVersion) { trace.push_back(label); };
}

Walker note_walker(Trace& trace, const std::string& label) {
  return types::make_walker(
      [&trace, label](const Registry&, NbtMap&, EncodedVersion, EncodedVersion) { trace.push_back(label); });
}

NbtMap with_id(std::string id) {
  NbtMap data;
  data.set_string("id", std::move(id));
  return data;
}

// `convert` needs a registry to pass on to the walkers; the walkers in these tests ignore it, so
// an empty one will do.
const Registry& empty_registry() {
  static const Registry registry;
  return registry;
}

// Takes the compound by value, so changes made by converters are dropped and the trace is what a
// test can examine. In reverse, `from` must be the newer version.
void run(const DataType& type, NbtMap data, EncodedVersion from, EncodedVersion to, bool reverse = false) {
  if (reverse)
    loss::run_reverse([&] { type.convert(empty_registry(), data, from, to); });
  else
    type.convert(empty_registry(), data, from, to);
}

// The version fills the upper 32 bits and the step the lower 32: 101 is 0x65 and 3818 is 0xEEA. A
// break step therefore sorts after the small steps of its version but before the next version. A
// negative version is raised to 0 by `end_point`.
TEST(EncodedVersion, PacksVersionAboveStep) {
  EXPECT_EQ(encode(101, 0), 0x0000006500000000ULL);
  EXPECT_EQ(encode(1451, types::kBreakStep), 0x000005AB80000000ULL);
  EXPECT_EQ(encode(3818, 5), 0x00000EEA00000005ULL);
  EXPECT_LT(encode(1451, types::kBreakStep), encode(1452, 0));
  EXPECT_EQ(end_point(-4), encode(0, types::kVersionComplete));
}

// Both directions leave out the older end: between 100 and 300 the converters at 200 and 300 run,
// and the one at 100 does not.
TEST(DataType, ForwardRunsTheHalfOpenRangeAndReverseMirrorsIt) {
  Trace trace;
  DataType type("Test");
  for (const auto& [version, label] : {std::pair{100, "at100"}, {200, "at200"}, {300, "at300"}, {400, "at400"}}) {
    type.converters.push_back({encode(version, 0), note(trace, std::string("f") + label)});
    type.reverse_converters.push_back({encode(version, 0), note(trace, std::string("r") + label)});
  }
  type.finalize();
  run(type, {}, encode(100, 0), encode(300, 0));
  EXPECT_EQ(trace, (Trace{"fat200", "fat300"}));
  trace.clear();
  run(type, {}, encode(300, 0), encode(100, 0), true);
  EXPECT_EQ(trace, (Trace{"rat300", "rat200"}));
}

// The converter at step 1 is registered first, yet must run after both at step 0, while "a" and
// "b" tie and keep their order. Reverse walks the sorted list from the back, so the tie comes out
// as "rb", "ra".
TEST(DataType, EqualVersionsRunInRegistrationOrderForwardAndReversedBackward) {
  Trace trace;
  DataType type("Test");
  type.converters.push_back({encode(500, 1), note(trace, "late")});
  type.converters.push_back({encode(500, 0), note(trace, "a")});
  type.converters.push_back({encode(500, 0), note(trace, "b")});
  type.reverse_converters.push_back({encode(500, 0), note(trace, "ra")});
  type.reverse_converters.push_back({encode(500, 0), note(trace, "rb")});
  type.finalize();
  run(type, {}, end_point(499), end_point(500));
  EXPECT_EQ(trace, (Trace{"a", "b", "late"}));
  trace.clear();
  run(type, {}, end_point(500), end_point(499), true);
  EXPECT_EQ(trace, (Trace{"rb", "ra"}));
}

// The hooks of 100 are still in force at 150 and 160, so they appear twice: once around the
// converter and once around the walkers.
TEST(DataType, HooksWrapEachForwardStepAndCloseInReverseOrder) {
  Trace trace;
  DataType type("Test");
  type.add_structure_hook(100, 0, Hook{note(trace, "A.pre"), note(trace, "A.post")});
  type.add_structure_hook(100, 0, Hook{note(trace, "B.pre"), note(trace, "B.post")});
  type.converters.push_back({encode(150, 0), note(trace, "convert")});
  type.add_structure_walker(100, 0, note_walker(trace, "walk"));
  type.finalize();
  run(type, {}, end_point(120), end_point(160));
  EXPECT_EQ(trace,
            (Trace{"A.pre", "B.pre", "convert", "B.post", "A.post", "A.pre", "B.pre", "walk", "B.post", "A.post"}));
}

// The converter sits exactly at the start version and is excluded as already applied. The hook and
// walker at 900 lie above the target and must stay silent.
TEST(DataType, EqualEndsStillRunHooksAndWalkersButNoConverter) {
  Trace trace;
  DataType type("Test");
  type.add_structure_hook(100, 0, Hook{note(trace, "pre"), note(trace, "post")});
  type.add_structure_hook(900, 0, Hook{note(trace, "later pre"), nullptr});
  type.converters.push_back({end_point(200), note(trace, "convert")});
  type.add_structure_walker(100, 0, note_walker(trace, "walk"));
  type.add_structure_walker(900, 0, note_walker(trace, "later walk"));
  type.finalize();
  run(type, {}, end_point(200), end_point(200));
  EXPECT_EQ(trace, (Trace{"pre", "walk", "post"}));
}

// No `finalize` is needed, as the type has neither converters nor breakpoints. A target of 704
// uses the list of 700, 900 uses just the two walkers of 705, and 699 lies below the first list.
TEST(DataType, PerIdWalkersUseOnlyTheFloorList) {
  Trace trace;
  DataType type("Entity");
  type.add_walker(700, 0, "minecraft:horse", note_walker(trace, "700"));
  type.add_walker(705, 0, "minecraft:horse", note_walker(trace, "705a"));
  type.add_walker(705, 0, "minecraft:horse", note_walker(trace, "705b"));
  run(type, with_id("minecraft:horse"), end_point(600), end_point(704));
  EXPECT_EQ(trace, (Trace{"700"}));
  trace.clear();
  run(type, with_id("minecraft:horse"), end_point(600), end_point(900));
  EXPECT_EQ(trace, (Trace{"705a", "705b"}));
  trace.clear();
  run(type, with_id("minecraft:horse"), end_point(600), end_point(699));
  EXPECT_TRUE(trace.empty());
}

// The converter renames the id before the walkers are looked up, so the walker under "Cow" is not
// reached although it is registered at the same version.
TEST(DataType, ForwardWalkersFollowTheUpgradedId) {
  Trace trace;
  DataType type("Entity");
  type.converters.push_back(
      {encode(705, 0), [](NbtMap& data, EncodedVersion, EncodedVersion) { data.set_string("id", "minecraft:cow"); }});
  type.add_walker(705, 0, "minecraft:cow", note_walker(trace, "cow"));
  type.add_walker(705, 0, "Cow", note_walker(trace, "old cow"));
  type.finalize();
  run(type, with_id("Cow"), end_point(704), end_point(705));
  EXPECT_EQ(trace, (Trace{"cow"}));
}

// Going down, the walker is found under the new id because it runs before the reverse step writes
// the old one.
TEST(DataType, ReverseWalkersSeeTheSourceLayoutBeforeAnyReverseStep) {
  Trace trace;
  DataType type("Entity");
  type.reverse_converters.push_back({encode(705, 0), [&trace](NbtMap& data, EncodedVersion, EncodedVersion) {
                                       trace.push_back("revert");
                                       data.set_string("id", "Cow");
                                     }});
  type.add_walker(705, 0, "minecraft:cow", note_walker(trace, "cow walker"));
  type.finalize();
  run(type, with_id("minecraft:cow"), end_point(705), end_point(704), true);
  EXPECT_EQ(trace, (Trace{"cow walker", "revert"}));
}

TEST(DataType, IdFiltersCompareTheStringIdByteForByte) {
  Trace trace;
  DataType type("Entity");
  type.add_converter_for_id("Zombie", 300, 0, note(trace, "zombie"));
  type.add_walker(100, 0, "Zombie", note_walker(trace, "walker"));
  type.add_structure_walker(100, 0, note_walker(trace, "structure"));
  type.finalize();
  // An "id" that is not a string must act like a missing one: the compound still gets its
  // structure walkers but no filtered converter and no walker by id.
  NbtMap numeric;
  numeric.set_i32("id", 5);
  for (const NbtMap& data : {with_id("minecraft:zombie"), numeric, NbtMap{}})
    run(type, data, end_point(200), end_point(400));
  EXPECT_EQ(trace, (Trace{"structure", "structure", "structure"}));
  trace.clear();
  run(type, with_id("Zombie"), end_point(200), end_point(400));
  EXPECT_EQ(trace, (Trace{"zombie", "structure", "walker"}));
}

TEST(DataType, CopyWalkersSharesOnlyTheFloorListAtThatVersion) {
  Trace trace;
  DataType type("Entity");
  type.add_walker(1500, 0, "minecraft:puffer_fish", note_walker(trace, "late"));
  // At this point the source has walkers at 1500 only, which is above 1483, so the copy finds
  // nothing and must not create an entry for the target.
  type.copy_walkers(1483, 0, "minecraft:puffer_fish", "minecraft:pufferfish");
  EXPECT_FALSE(type.walkers.contains("minecraft:pufferfish"));
  type.add_walker(1400, 0, "minecraft:puffer_fish", note_walker(trace, "early"));
  type.copy_walkers(1483, 0, "minecraft:puffer_fish", "minecraft:pufferfish");
  ASSERT_TRUE(type.walkers.contains("minecraft:pufferfish"));
  const auto& copied = type.walkers.find("minecraft:pufferfish")->second;
  ASSERT_EQ(copied.size(), 1u);
  // The copy is filed under the version of the call, 1483, not under 1400 where the source
  // registered it, and the walker of 1500 stays behind.
  EXPECT_EQ(copied.begin()->first, encode(1483, 0));
  EXPECT_EQ(copied.begin()->second.front(), type.walkers.find("minecraft:puffer_fish")->second.begin()->second.front());
}

// Covers the three ways value types differ from data types: closing hooks run in registration
// order, equal ends run nothing at all, and reverse calls the converter alone.
TEST(MCValueType, HooksCloseInRegistrationOrderAndReverseRunsNoHooks) {
  Trace trace;
  auto value_note = [&trace](const std::string& label) -> types::ValueConverterFn {
    return [&trace, label](NbtValue&, EncodedVersion, EncodedVersion) { trace.push_back(label); };
  };
  MCValueType type("ItemName");
  type.add_structure_hook(100, 0, types::ValueHook{value_note("A.pre"), value_note("A.post")});
  type.add_structure_hook(100, 0, types::ValueHook{value_note("B.pre"), value_note("B.post")});
  type.converters.push_back({encode(150, 0), value_note("convert")});
  type.reverse_converters.push_back({encode(150, 0), value_note("revert")});
  type.finalize();
  NbtValue value("x");
  type.convert(value, end_point(120), end_point(160));
  EXPECT_EQ(trace, (Trace{"A.pre", "B.pre", "convert", "A.post", "B.post"}));
  trace.clear();
  type.convert(value, end_point(120), end_point(120));
  EXPECT_TRUE(trace.empty());
  loss::run_reverse([&] { type.convert(value, end_point(160), end_point(120)); });
  EXPECT_EQ(trace, (Trace{"revert"}));
}

using Pieces = std::vector<std::pair<EncodedVersion, EncodedVersion>>;

Pieces forward_pieces(std::int32_t from, std::int32_t to) {
  Pieces pieces;
  walk_with_breakpoints(registry::registry().breakpoints, end_point(from), end_point(to),
                        [&](EncodedVersion a, EncodedVersion b) { pieces.emplace_back(a, b); });
  return pieces;
}

Pieces reverse_pieces(std::int32_t from, std::int32_t to) {
  Pieces pieces;
  walk_with_breakpoints_reverse(registry::registry().breakpoints, end_point(from), end_point(to),
                                [&](EncodedVersion a, EncodedVersion b) { pieces.emplace_back(a, b); });
  return pieces;
}

TEST(Breakpoints, CutConversionsIntoPiecesBothWays) {
  // One below encode(1451, 0), which is the highest step of 1450 and so the end of the piece below
  // a breakpoint at the start of 1451.
  const EncodedVersion before_1451 = encode(1450, 0xFFFFFFFF);
  EXPECT_EQ(
      forward_pieces(1343, 1631),
      (Pieces{{end_point(1343), before_1451}, {before_1451, end_point(1451)}, {end_point(1451), end_point(1631)}}));
  EXPECT_EQ(
      reverse_pieces(1631, 1343),
      (Pieces{{end_point(1631), end_point(1451)}, {end_point(1451), before_1451}, {before_1451, end_point(1343)}}));
  // The start lies directly below a breakpoint, so the first piece has equal ends.
  EXPECT_EQ(forward_pieces(1451, 1500),
            (Pieces{{end_point(1451), end_point(1451)}, {end_point(1451), end_point(1500)}}));
  // A breakpoint at step 5 of 3818 ends its lower piece at step 4, which splits the steps of one
  // version over two pieces.
  EXPECT_EQ(forward_pieces(3700, 3839), (Pieces{{end_point(3700), encode(3818, 4)},
                                                {encode(3818, 4), end_point(3818)},
                                                {end_point(3818), end_point(3839)}}));
  EXPECT_EQ(reverse_pieces(3839, 3700), (Pieces{{end_point(3839), end_point(3818)},
                                                {end_point(3818), encode(3818, 4)},
                                                {encode(3818, 4), end_point(3700)}}));
  EXPECT_EQ(forward_pieces(4300, 4400), (Pieces{{end_point(4300), end_point(4400)}}));
  // With equal ends and no breakpoint above them the driver gives no piece, which is why
  // `DataType::convert` handles equal ends itself.
  EXPECT_EQ(forward_pieces(4700, 4700), Pieces{});
}

}  // namespace
}  // namespace kelvara::dataconverter::engine
