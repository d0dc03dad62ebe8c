/*
 * Drives a MapView from both sides, as the player through input calls and as the map's back end
 * through events, and checks what it sends, keeps and draws. The fixture connects a view to a fake
 * back end. A typical test lays out the area, delivers a catalogue so that a world is shown, pumps
 * the fake and then reads the commands it has seen. Events reach the view either through the
 * channel and the Qt event loop, or by a direct call where the result must be visible at once. The
 * channel and the fake are shared fixture state and belong to the view connected last.
 */
#include "tervane_ui/world_explorer/map_view.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::world_explorer::map_view_test {
namespace {

using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::SourceLink;
using Backend = tervane_testkit::FakeMapBackend<Command, Event>;

// Every world made here has seed 7 and version 1.21, so two of them differ only in folder and
// dimension. Tests compare whole contexts and rely on that.
WorldContext save_world(const std::string& folder, Dimension dimension = {}) {
  return WorldContext{.seed = 7,
                      .world = WorldId{WorldId::Save{"game", folder}},
                      .links = {},
                      .game_version = "1.21",
                      .dimension = std::move(dimension),
                      .data_version = {}};
}

WorldMapContext listed(const WorldContext& world) {
  return WorldMapContext{.context = world, .name = "w", .spawn = {}, .xaero_suggestion = {}};
}

// The seed map sits at index 0. Tests that need a second base map append it, which gives it index
// 1.
MapProviders seed_map() {
  return MapProviders{.base_maps = {{"tervane.world-explorer", BaseMapInfo{.id = "seed", .title = "map-base-seed",
                                                                           .dimensions = {}, .levels = {0, 1, 2, 3, 4}}}},
                      .overlays = {}};
}

// The pixel buffer is 256 x 256 x 4 = 262,144 bytes. `shade` fills all four channels, alpha
// included.
TileReply image_reply(std::uint8_t shade) {
  return TileReply{TileReply::Image{tervane_plugin_api::map::ImageData{
      .width = 256, .height = 256, .rgba = std::vector<std::uint8_t>(262'144, shade)}}};
}

Dimension nether() { return Dimension{.kind = Dimension::Kind::Nether, .custom = {}}; }

// Members are built in declaration order: the application first, then the view, and the
// constructor body connects them last. Destruction runs the other way, so the back end goes before
// the view it talks to.
class MapViewTest : public ::testing::Test {
 protected:
  MapViewTest() { connect_view(view); }

  // Reports every variable as unset, so the TERVANE_MAP_BACKEND of the machine running the tests
  // cannot switch a view to the GPU path.
  static EnvLookup no_env() {
    return [](const char*) { return std::optional<std::string>(); };
  }

  // Replaces `events` and `backend`, so from here on `deliver` and `tiles_sent` work on `target`.
  // The fake connected before is destroyed unless the test moved it out first.
  void connect_view(MapView& target) {
    auto [connection, ends] = make_connection();
    // The channel pointer is copied before the connection is moved into the view; `deliver` needs
    // it to see when the queue is empty.
    events = connection.events;
    backend = std::make_unique<Backend>(std::move(ends.commands), std::move(ends.events));
    target.connect(std::move(connection));
  }

  // Sends from the back end and waits until the view has drained it.
  void deliver(Event event) {
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(backend->send(std::move(event)));
    // An empty queue shows that the event was taken, not that work queued behind it has run. The
    // extra pass through the event loop below gives that work its turn.
    ASSERT_TRUE(testing::pump_until([&] { return events->size() == 0; }));
    QCoreApplication::processEvents();
  }

  // A view showing `world` with the seed base map over an 800 x 600 area.
  void show(const WorldContext& world) {
    // The layout comes first, so the view already has a size when the catalogue picks the world
    // and tiles can be wanted at once.
    view.layout({0, 0, 800, 600});
    deliver(event::Catalog{event::CatalogAnswer{{listed(world)}, seed_map()}});
    backend->pump();
  }

  // The list grows until `forget_seen`, so an index into it stays valid across pumps and later
  // requests are appended at the end.
  std::vector<command::Tile> tiles_sent() { return backend->seen_of<command::Tile>(); }

  // Calls the view directly instead of going through the channel, so the effect can be checked on
  // the next line. It echoes the request's own key and generation; an answer to a superseded
  // request is made by passing the old command.
  void answer(const command::Tile& tile, std::expected<TileReply, MapFailure> result) {
    view.event(event::Tile{tile.request.key, tile.generation, std::move(result)});
  }

  // Events drain through the application's event loop, so it exists before the view.
  bool app_ready = (testing::test_app(), true);
  MapView view{{}, no_env()};
  std::shared_ptr<EventChannel> events;
  std::unique_ptr<Backend> backend;
};

TEST_F(MapViewTest, ACatalogueWithoutWorldsAsksForNothing) {
  view.layout({0, 0, 800, 600});
  deliver(event::Catalog{event::CatalogAnswer{{}, seed_map()}});
  backend->pump();
  EXPECT_FALSE(view.world);
  EXPECT_TRUE(view.wanted.empty());
  // The Open sent on connecting is the only command: without a world there are no requests for
  // tiles, overlays or annotations.
  ASSERT_EQ(backend->seen().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<command::Open>(backend->seen().front()));
}

// The handed dimension counts only together with its world. "second" is listed and opens in the
// nether, while "gone" is not, so the first world opens in its own dimension and the nether is
// dropped.
TEST_F(MapViewTest, AHandedOverWorldIsChosenWithItsDimensionOrFallsBackToTheFirst) {
  const auto first = save_world("first");
  const auto second = save_world("second");
  struct Case {
    std::string handed;
    std::string shown;
    Dimension dimension;
  };
  for (const auto& c : {Case{"second", "second", nether()}, Case{"gone", "first", Dimension{}}}) {
    MapView popped({}, no_env());
    MapHandoff handoff;
    handoff.world = std::pair(WorldId{WorldId::Save{"game", c.handed}}, nether());
    // The hand-off must be in place before connecting, because the first catalogue is what settles
    // the pending world. It is cleared in both cases, found or not.
    popped.take_handoff(handoff);
    connect_view(popped);
    deliver(event::Catalog{event::CatalogAnswer{{listed(first), listed(second)}, seed_map()}});
    auto expected = save_world(c.shown, c.dimension);
    EXPECT_EQ(popped.world, expected) << c.handed;
    EXPECT_FALSE(popped.pending_world);
  }
}

TEST(FittingBase, AWorldOpensOnTheMapOfItsOwnFiles) {
  MapProviders all;
  for (const char* id : {"seed", "save", "xaero"}) {
    // The order fixes the indices expected below: seed 0, save 1, xaero 2.
    all.base_maps.push_back({"tervane.world-explorer", BaseMapInfo{.id = id, .title = id, .dimensions = {}, .levels = {0}}});
  }
  auto server = save_world("s");
  server.world = WorldId{WorldId::Server{"game", "mc.example"}};
  // The same server with and without a Xaero link: only the link turns the expected map from the
  // seed's to Xaero's.
  auto recorded = server;
  recorded.links = {SourceLink{SourceLink::Kind::XaeroWorldMap, "Multiplayer_mc/null/mw$default", 0}};
  auto seed = save_world("x");
  seed.world = WorldId{WorldId::Seed{7, "1.21"}};
  struct Case {
    WorldContext world;
    std::size_t on_all;
    std::size_t on_seed_only;
  };
  for (const auto& c : {Case{save_world("w"), 1, 2}, Case{recorded, 2, 2}, Case{server, 0, 0}, Case{seed, 0, 0}}) {
    EXPECT_EQ(fitting_base(all, c.world, 2), c.on_all);
    // With only the seed map offered, the save and the recorded world get the passed 2 back
    // unchanged, though the list has a single entry. The plain server and the seed world still
    // move to 0, because their map is there.
    EXPECT_EQ(fitting_base(seed_map(), c.world, 2), c.on_seed_only);
  }
}

// The first catalogue picks the save's map once; a base the player or a hand-off gave stays.
TEST_F(MapViewTest, TheFirstCatalogueOpensASaveOnItsOwnMapUnlessABaseWasGiven) {
  auto providers = seed_map();
  providers.base_maps.push_back({"tervane.world-explorer", BaseMapInfo{.id = "save", .title = "map-base-save",
                                                                       .dimensions = {}, .levels = {0}}});
  view.layout({0, 0, 800, 600});
  deliver(event::Catalog{event::CatalogAnswer{{listed(save_world("w"))}, providers}});
  EXPECT_EQ(view.base, 1u);
  // Only `base` is written, not `base_given`. The same catalogue delivered again must leave it at
  // 0 instead of moving it back to 1.
  view.base = 0;
  deliver(event::Catalog{event::CatalogAnswer{{listed(save_world("w"))}, providers}});
  EXPECT_EQ(view.base, 0u);

  MapView popped({}, no_env());
  MapHandoff handoff;
  // 0 is also the base a new view starts with, so it is having been handed over, not its value,
  // that keeps the save's map from being picked.
  handoff.base = 0;
  popped.take_handoff(handoff);
  connect_view(popped);
  deliver(event::Catalog{event::CatalogAnswer{{listed(save_world("w"))}, providers}});
  EXPECT_EQ(popped.base, 0u);
}

TEST_F(MapViewTest, ContextsAfterALinkKeepTheWorldAndItsDimension) {
  auto world = save_world("w");
  show(world);
  // The view is moved to the nether by hand, while the list that follows carries the save with its
  // default dimension. The shown world also comes second in that list, so it has to be found by
  // its id, not by its position.
  view.world = save_world("w", nether());
  auto relinked = world;
  relinked.links.push_back(SourceLink{.kind = SourceLink::Kind::XaeroWorldMap, .text = "w/DIM-1/mw$default", .value = 0});
  deliver(event::Contexts{std::vector{listed(save_world("other")), listed(relinked)}});
  // The expected result mixes both sides: the new links from the answer, the dimension from the
  // view.
  relinked.dimension = nether();
  EXPECT_EQ(view.world, relinked);

  const auto before = view.world;
  // A list that lacks the shown world does not take it off the screen.
  deliver(event::Contexts{std::vector{listed(save_world("other"))}});
  EXPECT_EQ(view.world, before);
  deliver(event::Contexts{std::unexpected(std::string("database is locked"))});
  EXPECT_EQ(view.notice, "database is locked");
}

TEST_F(MapViewTest, LateAndStaleAnswersChangeNothing) {
  show(save_world("now"));
  // Annotations and overlays name the world they were asked for. This one is not on show, so both
  // answers have to be dropped.
  const auto other = save_world("before");
  Annotation mark;
  mark.name = "late";
  deliver(event::Annotations{other, std::vector{mark}});
  deliver(event::Overlays{other, {{"p", OverlayInfo{}}}});
  EXPECT_TRUE(view.annotations.empty());
  EXPECT_FALSE(view.overlays_known);

  view.seed_form = SeedForm{};
  view.seed_form->applied_seed = 42;
  view.seed_form->applied_version = "1.21";
  auto old_seed = save_world("seed");
  // The form has since applied seed 42, so the answer for 41 is out of date and must not change
  // the world.
  old_seed.seed = 41;
  deliver(event::SeedSaved{event::SeedWorld{{listed(old_seed)}, old_seed}});
  EXPECT_EQ(view.world, save_world("now"));

  deliver(event::SeedSaved{std::unexpected(std::string("invalid map version"))});
  // A failed save keeps the applied seed but forgets the applied version, and the form gets a
  // message key in place of the back end's own text.
  EXPECT_EQ(view.seed_form->applied_seed, 42);
  EXPECT_EQ(view.seed_form->applied_version, std::nullopt);
  EXPECT_EQ(view.seed_form->seed_error, "map-seed-save-failed");

  deliver(event::Edited{std::nullopt});  // no dialog waits for it
  // The inner empty optional means the edit succeeded. A bare nullopt would compare with the outer
  // one and mean that no outcome has arrived.
  EXPECT_EQ(view.outcome, std::optional<std::optional<std::string>>(std::optional<std::string>()));
  deliver(event::Edited{std::string("map-edit-failed")});
  EXPECT_EQ(view.outcome, std::optional<std::optional<std::string>>(std::string("map-edit-failed")));
}

TEST_F(MapViewTest, OverlaysOfTheShownWorldAskWhetherItCanBeEdited) {
  const auto world = save_world("w");
  show(world);
  // Showing the world already asked for overlays and annotations, once each.
  EXPECT_EQ(backend->seen_of<command::Overlays>().size(), 1u);
  EXPECT_EQ(backend->seen_of<command::Annotations>().size(), 1u);
  deliver(event::Overlays{world, {{"p", OverlayInfo{}}}});
  backend->pump();
  EXPECT_TRUE(view.overlays_known);
  EXPECT_EQ(backend->seen_of<command::CheckEditable>().size(), 1u);
}

TEST_F(MapViewTest, LinkingXaeroDataSendsTheSaveFolderAndTheFoundOne) {
  show(save_world("w"));
  view.link_xaero("w-minimap");
  backend->pump();
  const auto links = backend->seen_of<command::LinkXaero>();
  ASSERT_EQ(links.size(), 1u);
  // The command carries the save's folder alone, not the whole world id.
  EXPECT_EQ(links[0].world, "w");
  EXPECT_EQ(links[0].folder, "w-minimap");
}

TEST_F(MapViewTest, ASecondConnectionSendsOpenAndStopsHearingTheFirst) {
  // Moved out to keep the first fake alive: `connect_view` assigns to `backend` and would destroy
  // it, and then nothing could send the late catalogue.
  auto first = std::move(backend);
  connect_view(view);
  backend->pump();
  ASSERT_EQ(backend->seen().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<command::Open>(backend->seen().front()));
  EXPECT_TRUE(first->closed());  // the old back end aborts what it runs

  (void)first->send(event::Catalog{event::CatalogAnswer{{listed(save_world("old"))}, seed_map()}});
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // No catalogue came from the second back end either, so a world here could only have come from
  // the first.
  EXPECT_FALSE(view.world);
}

TEST_F(MapViewTest, PoppingOutHandsOverTheViewAfterTheCurrentUpdate) {
  show(save_world("w"));
  view.world = save_world("w", nether());
  view.camera = Camera{.x = 10, .z = -20, .scale = 2};
  view.chunk_grid = true;
  view.objects.layers = {"save.positions"};
  std::vector<MapHandoff> handed;
  view.pop_out = [&](const MapHandoff& handoff) { handed.push_back(handoff); };
  view.pop_out_clicked();
  EXPECT_TRUE(handed.empty());  // deferred
  QCoreApplication::processEvents();
  ASSERT_EQ(handed.size(), 1u);
  const auto& h = handed.front();
  EXPECT_EQ(h.world, std::pair(save_world("w").world, nether()));
  EXPECT_EQ(std::tuple(h.centre_x, h.centre_z, h.scale, h.chunk_grid, h.region_lines), std::tuple(10.0, -20.0, 2.0, true, false));
  EXPECT_EQ(h.layers, std::set<std::string>{"save.positions"});

  MapView taker({}, no_env());
  taker.take_handoff(h);
  EXPECT_EQ(taker.handoff().layers, h.layers);
  // Without a catalogue the taker cannot look the world up yet, so it stays pending, while the
  // layers are already in place.
  EXPECT_EQ(taker.pending_world, h.world);
  EXPECT_FALSE(taker.pop_out);

  auto gone = std::make_unique<MapView>(MapView::FirstFrame{}, no_env());
  int calls = 0;
  gone->pop_out = [&](const MapHandoff&) { ++calls; };
  gone->pop_out_clicked();
  // The view dies between the click and the event loop's next pass; the deferred call must then
  // not run the callback.
  gone.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
}

TEST(MapViewBackend, OnlyTheExactTokenChoosesTheGpu) {
  // There is no fixture here, so the application has to be created by the test itself.
  testing::test_app();
  struct Case {
    std::optional<std::string> value;
    bool gpu;
  };
  // Matching is by exact bytes: a different case fails, and so does "gl" followed by one more
  // byte. The last two values are not valid UTF-8 and must simply count as no match.
  for (const auto& c : {Case{std::nullopt, false}, Case{"cpu", false}, Case{"GL", false}, Case{"gl", true},
                        Case{std::string("gl\xff", 3), false}, Case{std::string("\xc3\x28"), false}}) {
    int asked = 0;
    // Only queries for the one variable are counted, so `asked` shows that it is read once while
    // the view is built. The view is not connected, since on the GPU path that would start a
    // render thread.
    MapView view({}, [&](const char* name) {
      if (std::string_view(name) != "TERVANE_MAP_BACKEND") return std::optional<std::string>();
      ++asked;
      return c.value;
    });
    EXPECT_EQ(view.gpu, c.gpu) << c.value.value_or("(unset)");
    EXPECT_EQ(asked, 1);
  }
}

TEST_F(MapViewTest, WheelAndKeysStopAtTheScaleLimits) {
  show(save_world("w"));
  // A negative wheel delta zooms out, towards more blocks a pixel. 200 steps run well past either
  // limit, and the exact comparison shows that the scale is clamped to it.
  for (int i = 0; i < 200; ++i) view.wheel(-120, PixelPoint{400, 300});
  EXPECT_EQ(view.camera.scale, max_scale);
  for (int i = 0; i < 200; ++i) view.key(MapKey::ZoomIn);
  EXPECT_EQ(view.camera.scale, min_scale);
}

TEST_F(MapViewTest, PanningStopsAtTheWorldEdgeOnOneAxisWhileTheOtherMoves) {
  show(save_world("w"));
  // Starts 10 blocks short of the limit, so the 400-block drag is cut off in x while z takes its
  // full 200.
  view.camera = Camera{.x = centre_limit - 10, .z = 0, .scale = 4};
  view.press({400, 300});
  view.move({300, 250}, true);  // 100 pixels left and 50 up: +400 x, +200 z blocks
  EXPECT_EQ(view.camera.x, centre_limit);
  EXPECT_EQ(view.camera.z, 200);
  view.release({300, 250});
  for (int i = 0; i < 10; ++i) view.key(MapKey::Right);
  view.key(MapKey::Down);
  EXPECT_EQ(view.camera.x, centre_limit);
  // One key press pans 32 pixels, which is 128 blocks at scale 4, so z ends at 328. The ten
  // presses to the right change nothing.
  EXPECT_EQ(view.camera.z, 200 + 32 * 4);
}

TEST_F(MapViewTest, AtMostTwelveTilesAreInFlightNearestFirst) {
  show(save_world("w"));
  const auto sent = tiles_sent();
  ASSERT_EQ(sent.size(), tiles_in_flight);
  // `wanted` is sorted nearest the centre first, so requests leaving in its order are what makes
  // the nearest tiles arrive first.
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].request.key, view.wanted[i]);
  EXPECT_EQ(sent.front().request.size, 256u);

  answer(sent.front(), image_reply(1));
  backend->pump();
  const auto next = tiles_sent();
  // One answer frees one slot, so exactly one more request goes out, for the thirteenth wanted
  // tile.
  ASSERT_EQ(next.size(), tiles_in_flight + 1);
  EXPECT_EQ(next.back().request.key, view.wanted[tiles_in_flight]);
}

TEST_F(MapViewTest, AnswersAreTakenOnlyWhileStillWantedUnderTheirGeneration) {
  show(save_world("w"));
  const auto first = tiles_sent();
  QSignalSpy redraws(&view, &MapView::changed);

  // Wanted through several refreshes: still accepted.
  view.refresh();
  view.refresh();
  answer(first[0], image_reply(1));
  EXPECT_TRUE(view.loaded.contains(first[0].request.key));
  // The single redraw belongs to the accepted tile; the two refreshes, which changed nothing,
  // caused none.
  EXPECT_EQ(redraws.count(), 1);

  // Moved far away: the answer is dropped without a redraw.
  const auto& far = first[1];
  view.camera.x = 1'000'000;
  view.refresh();
  EXPECT_TRUE(far.token.is_cancelled());
  answer(far, image_reply(2));
  EXPECT_FALSE(view.loaded.contains(far.request.key));
  EXPECT_EQ(redraws.count(), 1);

  // Back again: requested anew, so the answer to the cancelled request is still dropped.
  view.camera.x = 0;
  view.refresh();
  backend->pump();
  const auto again = tiles_sent();
  const bool re_requested = std::ranges::any_of(again, [&](const command::Tile& t) {
    // The key is the same as before, and only the generation tells the new request from the
    // cancelled one. That is why the old answer is still refused below although its tile is wanted
    // again.
    return t.request.key == far.request.key && t.generation != far.generation;
  });
  EXPECT_TRUE(re_requested);
  answer(far, image_reply(2));
  EXPECT_FALSE(view.loaded.contains(far.request.key));
}

TEST_F(MapViewTest, AnEmptyTileCountsAsLoadedAndShowsThePendingBoard) {
  show(save_world("w"));
  const auto first = tiles_sent().front();
  answer(first, TileReply{TileReply::Empty{}});
  ASSERT_TRUE(view.loaded.contains(first.request.key));
  // The entry exists without an image: being loaded keeps the key from being asked for again, and
  // the missing image makes the scene draw the pending board in its place.
  EXPECT_FALSE(view.loaded.at(first.request.key).image);
  backend->forget_seen();
  view.refresh();
  backend->pump();
  for (const auto& t : tiles_sent()) EXPECT_NE(t.request.key, first.request.key);
  const auto scene = view.scene_tiles();
  EXPECT_EQ(scene.front().key, "pending");
  EXPECT_EQ(scene.front().pixels, view.pending_pattern);
  EXPECT_EQ(scene.front().x, first.request.key.x * 1024.0);  // level 1 at 4 blocks a pixel
}

TEST_F(MapViewTest, APartialTileIsGreyWhereItKnowsNothingAndAWrongSizedOneFails) {
  show(save_world("w"));
  const auto sent = tiles_sent();
  TileReply::Partial partial{.image = {.width = 256, .height = 256, .rgba = std::vector<std::uint8_t>(262'144, 200)},
                             .coverage = std::vector<std::uint8_t>(65'536, 1),
                             .unknown = {"minecraft:odd"}};
  // Coverage has one byte for each pixel, 65,536 in all. Clearing entry 1 turns bytes 4 to 7 of
  // the image into opaque grey 96, while pixel 0 keeps its 200s.
  partial.coverage[1] = 0;
  answer(sent[0], TileReply{partial});
  const auto& tile = view.loaded.at(sent[0].request.key);
  EXPECT_EQ((std::vector<std::uint8_t>(tile.image->begin(), tile.image->begin() + 8)),
            (std::vector<std::uint8_t>{200, 200, 200, 200, 96, 96, 96, 255}));
  EXPECT_EQ(tile.unknown, std::vector<std::string>{"minecraft:odd"});

  auto short_reply = image_reply(1);
  // 100 bytes cannot fill 256 x 256 pixels, so the reply is recorded as a failure for its key
  // instead of being stored.
  std::get<TileReply::Image>(short_reply.value).image.rgba.resize(100);
  answer(sent[1], short_reply);
  EXPECT_FALSE(view.loaded.contains(sent[1].request.key));
  EXPECT_TRUE(view.failures.contains(sent[1].request.key));
}

TEST_F(MapViewTest, TilesOnShowAreNeverEvicted) {
  view.layout({0, 0, 4096, 4096});
  view.camera.scale = 1.9;  // level 0 over 7,800 blocks: over a thousand tiles wanted
  deliver(event::Catalog{event::CatalogAnswer{{listed(save_world("w"))}, seed_map()}});
  ASSERT_GT(view.wanted.size(), 513u);
  std::size_t answered = 0;
  // 513 is one more than `loaded_tile_limit`. At most twelve requests are open at a time, so each
  // round pumps, answers the new ones and thereby lets the next go out. `answered` runs on through
  // the growing list, and the ASSERT ends the test if a round brings nothing new.
  while (view.loaded.size() < 513) {
    backend->pump();
    const auto sent = tiles_sent();
    ASSERT_LT(answered, sent.size());
    for (; answered < sent.size() && view.loaded.size() < 513; ++answered) answer(sent[answered], image_reply(3));
  }
  // The limit gives way here: each loaded tile is still wanted, so none may be dropped.
  EXPECT_EQ(view.loaded.size(), 513u);
}

TEST_F(MapViewTest, TwoXaeroMapsWithoutAChoiceAskForNothing) {
  auto world = save_world("w");
  // Two of the three folders belong to the shown dimension and the third to another one, so the
  // choice is between a and b.
  world.links = {SourceLink{.kind = SourceLink::Kind::XaeroWorldMap, .text = "w/null/mw$a", .value = 0},
                 SourceLink{.kind = SourceLink::Kind::XaeroWorldMap, .text = "w/null/mw$b", .value = 0},
                 SourceLink{.kind = SourceLink::Kind::XaeroWorldMap, .text = "w/DIM-1/mw$c", .value = 0}};
  show(world);
  const auto before = tiles_sent();
  ASSERT_FALSE(before.empty());
  auto providers = seed_map();
  providers.base_maps.emplace_back("tervane.world-explorer", BaseMapInfo{.id = "xaero", .title = "t", .dimensions = {},
                                                                         .levels = {0}});
  view.providers = providers;
  view.base = 1;
  backend->forget_seen();
  view.refresh();
  backend->pump();
  EXPECT_TRUE(tiles_sent().empty());
  EXPECT_TRUE(view.wanted.empty());
  // The seed map's requests still in flight are cancelled when the base changes, even though
  // nothing replaces them.
  EXPECT_TRUE(std::ranges::all_of(before, [](const command::Tile& t) { return t.token.is_cancelled(); }));

  // The choice is stored for each pair of world and dimension.
  view.xaero_choices[std::pair(world.world, Dimension{})] = "w/null/mw$b";
  view.refresh();
  backend->pump();
  ASSERT_FALSE(tiles_sent().empty());
  // The folder is part of the tile key, so tiles of two Xaero maps cannot be mistaken for each
  // other.
  EXPECT_EQ(tiles_sent().front().request.key.map, "xaero@w/null/mw$b");
}

TEST_F(MapViewTest, AFullChannelFailsEachKeyAndTriesTheNext) {
  show(save_world("w"));
  backend->forget_seen();
  view.reset_view();
  backend->make_full();
  view.refresh();
  // A refused send gives its slot back at once. Dispatch therefore goes on to the next key, and a
  // single refresh marks all the wanted tiles as failed instead of stopping at twelve.
  EXPECT_EQ(view.schedule.in_flight(), 0u);
  ASSERT_EQ(view.failures.size(), view.wanted.size());
  for (const auto& [key, failure] : view.failures) EXPECT_EQ(failure.message, full_channel_text);
  const auto scene = view.scene_tiles();
  EXPECT_TRUE(std::ranges::all_of(scene, [](const auto& t) { return t.key == "failed"; }));

  backend->make_room();
  view.files_changed();  // clears failures and asks again
  backend->pump();
  EXPECT_EQ(tiles_sent().size(), tiles_in_flight);

  backend->close();
  // The tiles requested above must be forgotten first, so that the refresh has something to send
  // into the closed channel.
  view.reset_view();
  view.refresh();
  ASSERT_FALSE(view.failures.empty());
  EXPECT_EQ(view.failures.begin()->second.message, closed_channel_text);
}

TEST_F(MapViewTest, EscapeActsOnlyWhileAToolIsOn) {
  QSignalSpy redraws(&view, &MapView::changed);
  // False tells the caller that the map did not use the key, so others may handle it.
  EXPECT_FALSE(view.key(MapKey::Escape));
  EXPECT_EQ(redraws.count(), 0);
  view.tools.measuring = true;
  view.tools.measure_points = {{1, 2}};
  EXPECT_TRUE(view.key(MapKey::Escape));
  EXPECT_FALSE(view.tools.measuring);
  EXPECT_TRUE(view.tools.measure_points.empty());
  EXPECT_EQ(redraws.count(), 1);
}

TEST_F(MapViewTest, AZeroSizedAreaIsOnePixel) {
  view.layout({0, 0, 0, 0});
  EXPECT_EQ(view.viewport, (Viewport{1, 1}));
  view.layout({0, 0, 9000, 20.4});
  // Sizes are rounded to whole pixels and cut off at `largest_viewport`: 9000 becomes 4096 and
  // 20.4 becomes 20.
  EXPECT_EQ(view.viewport, (Viewport{4096, 20}));
}

TEST_F(MapViewTest, ClicksGoToTheToolOrTheSelection) {
  show(save_world("w"));
  // The area does not start at the window's origin. Its middle is at 100 + 400, 50 + 300, so a
  // pointer at 500, 350 lies on the camera's centre.
  view.layout({100, 50, 800, 600});
  std::vector<std::string> calls;
  view.on_click = [&](PixelPoint, PixelPoint) { calls.emplace_back("click"); };
  view.on_annotation_click = [&](MapPoint p) { calls.push_back("mark " + std::to_string(static_cast<int>(p.x))); };
  view.press({500, 350});
  view.release({502, 350});
  view.tools.adding_marker = true;
  view.press({500, 350});
  view.release({502, 350});  // two pixels right of the middle: 8 blocks
  view.press({500, 350});
  view.release({520, 350});  // a drag, not a click
  // The mark is taken from the release point: two pixels at 4 blocks each give 8, where the press
  // would have given 0. The 20-pixel drag adds nothing even with the tool on.
  EXPECT_EQ(calls, (std::vector<std::string>{"click", "mark 8"}));
}

TEST_F(MapViewTest, FallbacksComeCoarsestFirstAndAtMost192) {
  show(save_world("w"));
  view.layout({0, 0, 1600, 1200});  // 6,400 x 4,800 blocks: over 192 finer tiles in view
  const auto& current = view.wanted.front();
  // Finer tiles all over the view, and two coarser ones under it.
  const auto add = [&](std::uint8_t level, std::int32_t x, std::int32_t z) {
    // Copying a wanted key keeps the map and dimension the same, so the added tiles differ from it
    // only in level and position.
    auto key = current;
    key.level = level;
    key.x = x;
    key.z = z;
    view.loaded[key] = Loaded{.unknown = {}, .image = view.pending_pattern, .id = ++view.serial, .last_used = 0};
  };
  // Puts 30 x 20 = 600 tiles of 256 blocks over the view, far more than may be drawn as fallbacks.
  for (std::int32_t x = -15; x < 15; ++x) {
    for (std::int32_t z = -10; z < 10; ++z) add(0, x, z);
  }
  add(3, -1, -1);
  add(4, -1, -1);
  ASSERT_EQ(current.level, 1);
  const auto scene = view.scene_tiles();
  std::vector<double> spans;
  for (const auto& t : scene) {
    // Skips the pending boards. No level 1 tile was answered, so what remains are fallbacks only.
    if (t.key.starts_with("tile-")) spans.push_back(t.span);
  }
  ASSERT_EQ(spans.size(), fallback_limit);
  // A level 0 tile spans 256 blocks and each level multiplies that by 4: level 4 gives 65,536 and
  // level 3 gives 16,384. Both coarse tiles come first and count towards the 192, which leaves 190
  // places for the finer ones.
  EXPECT_EQ(spans[0], 65'536);
  EXPECT_EQ(spans[1], 16'384);
  EXPECT_EQ(spans[2], 256);
}

}  // namespace
}  // namespace tervane_ui::world_explorer::map_view_test
