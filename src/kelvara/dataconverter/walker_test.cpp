/*
 * Checks the walker helpers against a small registry whose converters leave visible traces: the
 * path seen, a "seen" key, a reported loss or a replaced value. Forward tests run from 100 to 300
 * and the loss test runs back, so the converters registered at 200 lie inside the span both ways.
 * Entries of the wrong kind are mixed in to show that they are skipped without shifting the
 * indexes.
 */
#include "kelvara/dataconverter/walker.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"

namespace kelvara::dataconverter::walker {
namespace {

using types::end_point;
using types::NbtValue;

// A registry whose item stacks note the path they were converted under, and report a loss.
struct Fixture {
  Registry registry;
  std::vector<std::string> seen;
  // The first converter captures this, so a fixture must stay where it was built; a copy's
  // registry would still write to the original's list.
  Fixture() {
    registry.item_stack.converters.push_back({types::encode(200, 0), [this](NbtMap& item, auto, auto) {
                                                // Notes only the innermost segment, or an empty text
                                                // when the conversion runs under no path at all.
                                                seen.push_back(loss::ctx().path.empty() ? "" : loss::ctx().path.back());
                                                item.set_string("seen", "yes");
                                              }});
    registry.item_stack.reverse_converters.push_back({types::encode(200, 0), [](NbtMap&, auto, auto) {
                                                        loss::report_loss(200, loss::LossKind::Other, false, "item");
                                                      }});
    // Overwrites the value without looking at its kind, so a test can tell that numbers were
    // passed in too.
    registry.item_name.converters.push_back(
        {types::encode(200, 0), [](NbtValue& value, auto, auto) { value = NbtValue(std::string("renamed")); }});
  }
  void walk(const Walker& walker, NbtMap& data) { (*walker)(registry, data, end_point(100), end_point(300)); }
};

NbtMap item() {
  NbtMap map;
  map.set_string("id", "minecraft:stone");
  return map;
}

TEST(Walker, ListsConvertTheirCompoundsUnderIndexedSegments) {
  Fixture f;
  NbtMap chest;
  // The text in the middle must be skipped yet still counted, which is why the second stack is
  // expected at index 2.
  chest.set_list("Items", {item(), NbtValue("not an item"), item()});
  f.walk(item_lists({"Items"}), chest);
  EXPECT_EQ(f.seen, (std::vector<std::string>{"Items[0]", "Items[2]"}));
  EXPECT_EQ(*(*chest.get_list("Items"))[1].get_if<std::string>(), "not an item");
}

TEST(Walker, ItemsConvertOnlyThePresentCompoundKeys) {
  Fixture f;
  NbtMap horse;
  horse.set_map("SaddleItem", item());
  // Present but not a compound, so it must leave no entry in the list of seen paths.
  horse.set_string("ArmorItem", "a string is passed over");
  f.walk(items({"ArmorItem", "SaddleItem"}), horse);
  EXPECT_EQ(f.seen, (std::vector<std::string>{"SaddleItem"}));
  EXPECT_EQ(horse.get_map("SaddleItem")->get_string("seen"), "yes");
}

TEST(Walker, ListPathsConvertTheInnerCompoundOfEachElement) {
  Fixture f;
  NbtMap good;
  good.set_map("entity_data", item());
  NbtMap wrong_kind;
  // Here the sub key holds a list, so element 0 is passed over even though a stack lies inside
  // that list.
  wrong_kind.set_list("entity_data", {item()});
  NbtMap hive;
  hive.set_list("bees", {wrong_kind, good});
  convert_list_path(f.registry, f.registry.item_stack, hive, "bees", "entity_data", end_point(100), end_point(300));
  EXPECT_EQ(f.seen, (std::vector<std::string>{"bees[1].entity_data"}));
}

TEST(Walker, ValuesConvertWhateverTheirKind) {
  Fixture f;
  NbtMap data;
  data.set_i32("Item", 7);
  data.set_list("Names", {NbtValue("a"), NbtValue(std::int32_t{3})});
  // "Missing" is in the key list to show that an absent key is tolerated.
  f.walk(item_names({"Item", "Missing"}), data);
  convert_value_list(f.registry.item_name, data, "Names", end_point(100), end_point(300));
  EXPECT_EQ(data.get_string("Item"), "renamed");
  EXPECT_EQ((*data.get_list("Names"))[1], NbtValue(std::string("renamed")));
}

TEST(Walker, ALossDeepInAListCarriesThePathOfItsElement) {
  Fixture f;
  NbtMap chest;
  chest.set_list("Items", {NbtValue("skip"), item()});
  // The reverse session collects what the converter reports, and the span is given from high to
  // low to match.
  auto losses = loss::run_reverse([&] {
    auto outer = loss::path_scope(std::string_view("block_entity minecraft:chest @ (0, 1, 2)"));
    (*item_lists({"Items"}))(f.registry, chest, end_point(300), end_point(100));
  });
  // An assertion that ends the test, since the next line reads the first entry.
  ASSERT_EQ(losses.size(), 1u);
  // The outer scope and the list segment are joined in nesting order, and the index is 1 because
  // the skipped text holds position 0.
  EXPECT_EQ(losses[0].path, "block_entity minecraft:chest @ (0, 1, 2) > Items[1]");
}

}  // namespace
}  // namespace kelvara::dataconverter::walker
