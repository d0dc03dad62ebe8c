/*
 * Runs the map functions against a real launcher service opened on a temporary folder, with one
 * vanilla game and no map plug-in. The single test is one sequence on shared state: the game id
 * and the marker made early on serve the later checks, which end by repeating calls with an
 * unknown game id. It covers tile failures, stored annotations, world listing, the cache folder
 * and the edit lease.
 */
#include "tervane_core/launcher_service/map_operations.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/clock.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
using worlds::map::MapFailure;
using worlds::map::WorldId;

TEST(LauncherMapOperations, EachOperationReachesTheWorldsFacade) {
  tervane_testkit::TempDir dir;
  // The options take only the clock's address, so the clock is declared before the service and
  // destroyed after it.
  ManualClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
  LauncherServiceOptions options;
  options.root = dir.path() / "data";
  options.clock = &clock;
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  options.workers = {.workers = 1, .max_blocking_threads = 2};
  auto opened = LauncherService::open(std::move(options));
  ASSERT_TRUE(opened) << opened.error().message();
  auto& service = **opened;
  auto created = service.instance_library().create_instance("Game", "1.21.4", instances::Loader::Vanilla, std::nullopt);
  ASSERT_TRUE(created) << created.error().message();
  const auto& id = created->id;

  // No map plug-in is registered: every tile is unavailable.
  worlds::map::TileRequest request;
  request.key.plugin = "test.explorer";
  EXPECT_EQ(map_tile(service, id, request, {}).error().kind, MapFailure::Kind::Off);

  // The marker goes in with id 0. The listing is compared with the id that the put returns, so the
  // test does not depend on which number is given out.
  const worlds::map::annotations::Annotation marker{.id = 0,
                                                    .world = {WorldId::Seed{5, "1.21"}},
                                                    .dimension = {},
                                                    .kind = worlds::map::annotations::AnnotationKind::Marker,
                                                    .name = "Base",
                                                    .color = {1, 2, 3},
                                                    .points = {{1.0, 2.0}},
                                                    .linked_source = std::nullopt,
                                                    .linked_raw_id = std::nullopt};
  const auto stored = put_map_annotation(service, id, marker);
  ASSERT_TRUE(stored) << stored.error().message();
  const auto listed = map_annotations(service, id, marker.world, marker.dimension);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().id, *stored);

  fs::create_directories(service.layout().game(id) / "saves/World");
  // The text is no valid level data, yet the world must still be listed, under its folder name.
  std::ofstream(service.layout().game(id) / "saves/World/level.dat") << "not a tag tree";
  const auto contexts = map_contexts(service, id);
  ASSERT_TRUE(contexts) << contexts.error().message();
  ASSERT_EQ(contexts->size(), 1u);
  EXPECT_EQ(contexts->front().name, "World");

  // Created first, so that its absence after the clear proves a removal.
  fs::create_directories(service.layout().map_cache());
  EXPECT_TRUE(clear_map_cache(service));
  EXPECT_FALSE(fs::exists(service.layout().map_cache()));

  // The lease is free unless an operation holds it, and the question never keeps it.
  EXPECT_TRUE(map_can_edit(service, id));
  {
    // The lease lives only in this block; the check after the closing brace relies on its release
    // there.
    auto lease = service.instances().reserve(id);
    ASSERT_TRUE(lease);
    EXPECT_FALSE(map_can_edit(service, id));
  }
  EXPECT_TRUE(map_can_edit(service, id));
  EXPECT_TRUE(service.instances().reserve(id));

  // These three share `ServiceError` and fit in one loop. A tile fails with its own `MapFailure`,
  // so it is checked apart below.
  for (const auto& failure :
       {map_contexts(service, "nope").error(), map_annotations(service, "nope", marker.world, marker.dimension).error(),
        put_map_annotation(service, "nope", marker).error()}) {
    EXPECT_TRUE(failure.is(ServiceError::Kind::NoInstance)) << failure.message();
  }
  EXPECT_EQ(map_tile(service, "nope", request, {}).error().kind, MapFailure::Kind::Off);
}

}  // namespace
}  // namespace tervane_core::launcher_service
