/*
 * Checks the object store through its public methods and fields, then once through a MapView
 * joined to a fake back end. The fixture's store starts with one overlay, offered and switched on;
 * the tests drive it by update, next, accept and then store or fail, and read `wanted`, `pending`,
 * `stored` and `recent` directly. Expected keys follow from 4,096-block cells: block 100 is in
 * cell 0, block 6000 in cell 1. world and key build the same world value, so keys made here equal
 * the ones the store makes.
 */
#include "tervane_ui/world_explorer/objects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer::objects_test {
namespace {

using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::map::WorldId;

WorldContext world() {
  WorldContext context;
  context.world = WorldId{WorldId::Seed{.seed = 1, .version = "1.21"}};
  return context;
}

// An empty `largest` makes the store fall back to its default of 16.
OverlayInfo overlay(const std::string& id, std::optional<std::uint32_t> largest = {}) {
  OverlayInfo info;
  info.id = id;
  info.largest_scale = largest;
  return info;
}

ObjectKey key(const std::string& overlay, std::int32_t x, std::int32_t z) {
  return ObjectKey{.overlay = overlay, .world = world().world, .dimension = {}, .x = x, .z = z};
}

// raw_id equals id here, so the link_missing test passes the full id. A higher order is drawn
// later, on top of the default 0.
MapObject point(const std::string& id, double x, double z, std::int32_t order = 0,
                const std::string& source = "tervane.world-explorer") {
  MapObject object;
  object.id = id;
  object.raw_id = id;
  object.source = source;
  object.kind.value = MapObjectKind::Point{.position = {x, z}, .icon = tervane_plugin_api::map::no_icon};
  object.order = order;
  return object;
}

MapObject with_kind(const std::string& id, MapObjectKind::Route route) {
  auto object = point(id, 0, 0);
  object.kind.value = std::move(route);
  return object;
}

// Centred on (cx, cz), `half` blocks each way.
BlockArea around(double cx, double cz, double half) { return {cx - half, cz - half, cx + half, cz + half}; }

// Keeps order and repeats, so a comparison also catches a wrong drawing order or an object listed
// twice.
std::vector<std::string> ids(const std::vector<const MapObject*>& objects) {
  std::vector<std::string> out;
  for (const auto* object : objects) out.push_back(object->id);
  return out;
}

class ObjectsTest : public ::testing::Test {
 protected:
  ObjectsTest() : store({"structure.village"}) { store.overlays = {{"tervane.world-explorer", overlay("structure.village")}}; }

  // Answers every pending request with no objects.
  void answer_all(const std::vector<Dispatch>& sent) {
    for (const auto& d : sent) {
      // accept comes first because it clears the pending entry, which store leaves alone.
      if (store.accept(d.generation, d.key)) store.store(d.key, {});
    }
  }

  Objects store;
};

TEST_F(ObjectsTest, WantsNothingWithoutAnEnabledOverlayOrAboveEveryLargestScale) {
  store.update(world(), around(100, 100, 10), 4);
  auto sent = store.next(world());
  ASSERT_EQ(sent.size(), 1u);
  const auto token = sent.front().token;

  store.update(world(), around(100, 100, 10), 16.5);  // above the default 16
  EXPECT_TRUE(store.wanted.empty());
  EXPECT_TRUE(store.pending.empty());
  EXPECT_TRUE(token.is_cancelled());

  store.overlays.front().second.largest_scale = 64;
  store.update(world(), around(100, 100, 10), 32);
  EXPECT_EQ(store.wanted.size(), 1u);
  store.layers.clear();
  store.update(world(), around(100, 100, 10), 4);
  EXPECT_TRUE(store.wanted.empty());

  store.layers = {"structure.village"};
  store.update(world(), BlockArea{0, 0, std::numeric_limits<double>::infinity(), 10}, 4);
  EXPECT_TRUE(store.wanted.empty());
}

TEST_F(ObjectsTest, CoversEveryCellTheAreaTouchesNearestFirst) {
  // Block -1 is in cell -1 and block 4096 is the first of cell 1, so x covers three cells; z stays
  // in cell 0.
  store.update(world(), BlockArea{-1, 0, 4096, 0}, 1);
  std::vector<std::int32_t> xs;
  for (const auto& k : store.wanted) xs.push_back(k.x);
  EXPECT_EQ(xs, (std::vector<std::int32_t>{0, -1, 1}));  // centre 2047.5: cell -1's centre is 1 block nearer than 1's

  store.update(world(), around(6000, 6000, 5000), 1);  // cells 0..2 on both axes, centre in cell (1, 1)
  ASSERT_EQ(store.wanted.size(), 9u);
  EXPECT_EQ(store.wanted.front(), key("structure.village", 1, 1));
  // Equal distances keep the keys' own order.
  EXPECT_EQ(store.wanted[1], key("structure.village", 0, 1));
  // (0, 1) and (1, 0) both lie 3952 blocks from the view's centre on one axis and 144 on the
  // other; x is compared before z, so x = 0 comes first.
  EXPECT_EQ(store.wanted[2], key("structure.village", 1, 0));
}

TEST_F(ObjectsTest, StartsTheFourNearestThenOneMorePerAnswer) {
  store.update(world(), around(6000, 6000, 5000), 1);
  auto first = store.next(world());
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].key, store.wanted[0]);
  EXPECT_EQ(first[0].plugin, "tervane.world-explorer");
  EXPECT_EQ(first[0].request.layer, "structure.village");
  EXPECT_EQ(first[0].request.min_x, 4096);
  EXPECT_EQ(first[0].request.max_z, 8192);
  EXPECT_FALSE(first[0].request.flag);
  EXPECT_TRUE(store.next(world()).empty());

  ASSERT_TRUE(store.accept(first[0].generation, first[0].key));
  store.store(first[0].key, {});
  auto second = store.next(world());
  ASSERT_EQ(second.size(), 1u);
  // Index 0 of the list is stored and 1 to 3 are pending, which makes index 4 the next.
  EXPECT_EQ(second[0].key, store.wanted[4]);

  // A failed cell is not asked for again until the failure is cleared.
  ASSERT_TRUE(store.accept(first[1].generation, first[1].key));
  store.fail(first[1].key, "map-save-unreadable");
  EXPECT_TRUE(store.failed_with("map-save-unreadable"));
  EXPECT_FALSE(store.failed_with("map-save"));
  auto third = store.next(world());
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].key, store.wanted[5]);
}

TEST_F(ObjectsTest, DropsAnswersOfAnotherGenerationOrForKeysThatLeftTheView) {
  store.update(world(), around(100, 100, 10), 1);
  auto sent = store.next(world());
  ASSERT_EQ(sent.size(), 1u);
  const auto asked = sent.front();

  EXPECT_FALSE(store.accept(asked.generation + 1, asked.key));  // still wanted, wrong generation
  EXPECT_TRUE(store.pending.contains(asked.key));

  // The key leaves the view and comes back: the late answer to the first request is refused.
  store.update(world(), around(50'000, 100, 10), 1);
  // Block 50,000 is in cell 12, so cell 0 is no longer wanted and its request is cancelled.
  EXPECT_TRUE(asked.token.is_cancelled());
  store.update(world(), around(100, 100, 10), 1);
  auto again = store.next(world());
  ASSERT_EQ(again.size(), 1u);
  // The first request carries generation 1; two more updates make it 3 for the second, which is
  // what `pending` now holds.
  EXPECT_FALSE(store.accept(asked.generation, asked.key));
  ASSERT_TRUE(store.accept(again.front().generation, again.front().key));
  store.store(again.front().key, {});
  const auto third = store.next(world());

  // Pending but no longer wanted: the entry goes and the answer is dropped.
  store.pending.insert_or_assign(key("structure.village", 9, 9), Objects::Pending{.generation = 5, .token = {}});
  // Generation 5 matches, so the refusal comes from the key not being in `wanted`.
  EXPECT_FALSE(store.accept(5, key("structure.village", 9, 9)));
  EXPECT_FALSE(store.pending.contains(key("structure.village", 9, 9)));
  // Taken before the entry was added by hand: the one wanted cell was already stored, so next had
  // nothing to ask for.
  EXPECT_TRUE(third.empty());
}

TEST_F(ObjectsTest, EvictsTheOldestCellOutOfViewPastFiveHundredTwelve) {
  // These cells fill the store exactly to its limit while nothing is wanted; none goes yet.
  for (std::int32_t i = 0; i < 512; ++i) store.store(key("structure.village", i, 100), {});
  store.update(world(), around(2048, 2048, 10), 1);  // cell (0, 0) in view
  store.store(key("structure.village", 0, 0), {});    // the 513th
  EXPECT_EQ(store.stored.size(), 512u);
  EXPECT_FALSE(store.stored.contains(key("structure.village", 0, 100)));
  EXPECT_TRUE(store.stored.contains(key("structure.village", 0, 0)));
  EXPECT_EQ(store.recent.front(), key("structure.village", 1, 100));

  // Every cell in view: nothing goes, the store grows past the limit.
  Objects wide({"structure.village"});
  wide.overlays = store.overlays;
  // The - 1 keeps the far edge inside the last cell; at 4096 * 27 the area would touch a 28th
  // column.
  wide.update(world(), BlockArea{0, 0, 4096.0 * 27 - 1, 4096.0 * 19 - 1}, 1);  // 27 x 19 = 513 cells
  ASSERT_EQ(wide.wanted.size(), 513u);
  // The 513th store runs the eviction, which finds no cell outside `wanted` and stops.
  for (const auto& k : wide.wanted) wide.store(k, {});
  EXPECT_EQ(wide.stored.size(), 513u);
}

TEST_F(ObjectsTest, VisibleListsEachObjectOnceInDrawingOrder) {
  // x covers cells -1 to 1 and z cells -1 to 0, six in all; next hands out four of them, which are
  // answered empty.
  store.update(world(), BlockArea{-100, -100, 8000, 100}, 1);
  answer_all(store.next(world()));
  // A village on the border of cells 0 and 1 comes from both; one route with a single point,
  // an area, and an object outside the view.
  store.store(key("structure.village", 0, 0),
              {point("structure.village:b", 4096, 0, 2), point("structure.village:a", 10, 10, 5),
               with_kind("structure.village:lone", MapObjectKind::Route{.points = {{0, 0}}}),
               with_kind("structure.village:road", MapObjectKind::Route{.points = {{-500, 5}, {-200, 5}, {-150, 5}}}),
               point("structure.village:far", 10, 3000, 0)});
  auto area_object = point("structure.village:area", 0, 0);
  // The store's area test has no case for this kind, so the object is expected in neither list
  // below.
  area_object.kind.value = MapObjectKind::Area{.points = {{0, 0}, {10, 0}, {10, 10}}};
  auto cells_object = point("structure.village:veins", 0, 0, 1);
  // Cells count in every area, so this object appears in both lists below, placed by its order 1.
  cells_object.kind.value = MapObjectKind::Cells{.cells = {}, .size = 16};
  store.store(key("structure.village", 1, 0), {point("structure.village:b", 4096, 0, 2), area_object, cells_object});

  // b is stored in both cells but listed once. lone has no segment, road ends at x = -150, short
  // of -100, and far lies at z = 3000. The rest come in order 1, 2, 5.
  EXPECT_EQ(ids(store.visible(BlockArea{-100, -100, 8000, 100})),
            (std::vector<std::string>{"structure.village:veins", "structure.village:b", "structure.village:a"}));
  // Bounds are inclusive; a route counts when one segment's box overlaps.
  EXPECT_EQ(ids(store.visible(BlockArea{-150, 0, 10, 10})),
            (std::vector<std::string>{"structure.village:road", "structure.village:veins", "structure.village:a"}));
  // The same object from another plug-in is another object.
  store.store(key("structure.village", 1, 0), {point("structure.village:b", 4096, 0, 2, "tervane.other")});
  // Storing cell (1, 0) again replaced its list, so veins is gone; the two b differ in source, and
  // the id alone would have merged them.
  EXPECT_EQ(ids(store.visible(BlockArea{4000, -10, 4100, 10})),
            (std::vector<std::string>{"structure.village:b", "structure.village:b"}));
}

TEST_F(ObjectsTest, LinkMissingOnlyWhenEveryRelevantCellAnswered) {
  EXPECT_TRUE(store.link_missing("tervane.litematica", "x"));  // offers no overlay
  store.update(world(), around(100, 100, 10), 1);
  auto sent = store.next(world());
  EXPECT_FALSE(store.link_missing("tervane.world-explorer", "a"));  // still pending
  ASSERT_TRUE(store.accept(sent.front().generation, sent.front().key));
  // The empty message still makes an entry in `failed`, and that entry decides, not its text.
  store.fail(sent.front().key, "");
  EXPECT_FALSE(store.link_missing("tervane.world-explorer", "a"));  // failed
  store.store(sent.front().key, {point("structure.village:a", 10, 10)});
  EXPECT_FALSE(store.link_missing("tervane.world-explorer", "structure.village:a"));
  EXPECT_TRUE(store.link_missing("tervane.world-explorer", "structure.village:gone"));
  store.layers.clear();
  EXPECT_FALSE(store.link_missing("tervane.world-explorer", "structure.village:gone"));  // layer off
}

TEST_F(ObjectsTest, AsksTheFirstPluginOfferingAnOverlayAndClearForgetsRequests) {
  store.overlays.emplace_back("tervane.second", overlay("structure.village"));
  store.update(world(), around(100, 100, 10), 1);
  EXPECT_EQ(store.wanted.size(), 2u);  // one key per offering entry; the same key twice
  auto sent = store.next(world());
  // The first copy of the key is pending by the time the second is reached, so the second is
  // skipped.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front().plugin, "tervane.world-explorer");

  const auto before = store.generation;
  store.clear();
  EXPECT_TRUE(sent.front().token.is_cancelled());
  EXPECT_TRUE(store.pending.empty() && store.wanted.empty() && store.stored.empty());
  EXPECT_GT(store.generation, before);
  EXPECT_EQ(store.overlays.size(), 2u);
  EXPECT_EQ(store.layers.size(), 1u);
}

TEST(ObjectsOfTheView, AsksOverTheConnectionStoresAnswersAndMarksRefusedSends) {
  (void)testing::test_app();
  MapView view({}, [](const char*) { return std::optional<std::string>(); });
  auto [connection, ends] = make_connection();
  tervane_testkit::FakeMapBackend<Command, Event> backend(std::move(ends.commands), std::move(ends.events));
  view.connect(std::move(connection));
  view.camera = Camera{.x = 100, .z = 100, .scale = 1};
  view.layout({0, 0, 100, 100});
  view.world = world();
  view.objects.overlays = {{"tervane.world-explorer", overlay("structure.village")}};
  view.objects.layers = {"structure.village"};
  view.refresh_objects();
  backend.pump();
  const auto asked = backend.seen_of<command::Objects>();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].key, key("structure.village", 0, 0));
  EXPECT_EQ(asked[0].plugin, "tervane.world-explorer");

  // The answer carries back the key and generation of the request, the pair that accept checks
  // against `pending`.
  view.event(event::Objects{.key = asked[0].key, .generation = asked[0].generation,
                            .result = std::vector<MapObject>{point("structure.village:a", 100, 100)}});
  EXPECT_EQ(ids(view.objects.visible(view.view_area())), std::vector<std::string>{"structure.village:a"});
  EXPECT_EQ(view.sprites().size(), 1u);

  // A full channel: the cell is marked failed with no message instead of being asked again.
  backend.make_full();
  // x = 5000 brings cell 1 into view, which has not been asked for; the send then meets the full
  // channel.
  view.camera.x = 5000;
  view.refresh_objects();
  EXPECT_EQ(view.objects.failed.at(key("structure.village", 1, 0)), "");
  // A refused send must leave no pending entry, or it would hold one of the four slots with no
  // answer to come.
  EXPECT_TRUE(view.objects.pending.empty());

  // A world change forgets the store and its overlays.
  view.context_changed();
  EXPECT_TRUE(view.objects.stored.empty() && view.objects.failed.empty() && view.objects.overlays.empty());
}

}  // namespace
}  // namespace tervane_ui::world_explorer::objects_test
