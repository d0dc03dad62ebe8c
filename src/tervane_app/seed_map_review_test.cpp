// The seed map of seed 12345 at 1.21.4 over the real back end and the world explorer on the kit,
// every layer on, in the Overworld, the Nether and the End, written in both tones when
// TERVANE_MAP_REVIEW names a folder (a development aid: the pictures stay out of the repository).
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/features/game/plugins/map_connection.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/window.hpp"

namespace tervane_app::seed_map_review_test {
namespace {

namespace fs = std::filesystem;
namespace core = tervane_core::launcher_service;
using namespace tervane_ui::world_explorer;
using tervane_ui::testing::pump_until;

// Used for both the seed saved with the instance and the world the window opens, so the two cannot
// drift apart.
constexpr std::int64_t kSeed = 12345;

TEST(SeedMapReview, EveryLayerInEachDimensionInBothTones) {
  const char* folder = std::getenv("TERVANE_MAP_REVIEW");
  // Without the variable the test is skipped before a service or a window is made, which keeps
  // ordinary runs quick.
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_MAP_REVIEW names no folder";
  tervane_ui::testing::test_app();
  const fs::path out(folder);
  fs::create_directories(out);

  // Declared before the service so that it is destroyed after it; the data folder must outlast its
  // user.
  tervane_testkit::TempDir dir;
  core::LauncherServiceOptions options;
  options.root = dir.path() / "data";
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  options.workers = {.workers = 4, .max_blocking_threads = 16};
  const auto explorer = std::make_shared<tervane_plugin_world_explorer::world_explorer::WorldExplorer>();
  options.plugins = {explorer};
  auto opened = core::LauncherService::open(std::move(options));
  ASSERT_TRUE(opened) << opened.error().message();
  std::shared_ptr<core::LauncherService> service = std::move(*opened);
  auto created =
      service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(created) << created.error().message();
  const std::string id = created->id;
  ASSERT_TRUE(core::save_map_seed(*service, id, kSeed, "1.21.4"));

  // The ids are read from the plugin itself, so a layer added there joins the pictures without a
  // change here.
  std::set<std::string> every_layer;
  for (const auto& layer : explorer->overlays()) every_layer.insert(layer.id);

  struct Shot {
    Dimension::Kind kind;
    const char* name;
    double scale;  // blocks a pixel
  };
  // At 4 blocks a pixel the 1280 pixel window spans up to 5120 blocks; the Nether at 2 spans half
  // that.
  for (const Shot shot : {Shot{Dimension::Kind::Overworld, "overworld", 4}, Shot{Dimension::Kind::Nether, "nether", 2},
                          Shot{Dimension::Kind::End, "end", 4}}) {
    for (auto tone : {tervane_ui::theme::spec::Tone::Light, tervane_ui::theme::spec::Tone::Dark}) {
      // Set before the window is built, so its widgets are created in the right tone.
      tervane_ui::testing::use_tone(tone);
      MapHandoff handoff;
      handoff.world = {WorldId{WorldId::Seed{kSeed, "1.21.4"}}, Dimension{shot.kind, {}}};
      handoff.scale = shot.scale;
      handoff.layers = every_layer;
      // Points at the service's worker pool but shares ownership of the service, so the pool
      // cannot be destroyed while this pointer is held.
      auto pool = std::shared_ptr<tervane_runtime::WorkerPool>(service, &service->workers());
      MapWindow window(handoff, tervane_ui::features::game::plugins::map_connection(pool, service, id));
      new tervane_ui::kit::OverlayRoot(&window);
      window.resize(1280, 800);
      window.show();
      auto& view = window.view();
      // The world must be known before the next line looks up the view's base map.
      ASSERT_TRUE(pump_until([&] { return view.world.has_value(); }));
      ASSERT_EQ(view.providers.base_maps.at(view.base).second.id, "seed");
      ASSERT_TRUE(pump_until(
          [&] {
            // Both refreshes run on each poll, so the wanted sets are current when they are
            // compared with what has arrived. The tiles need the extra test for an empty set,
            // because all_of is true for one and the wait would end before anything was asked for.
            // Failed tiles and objects count as settled: an error ends the wait early and is
            // reported below, and does not use up the 240 seconds.
            view.refresh();
            view.refresh_objects();
            const bool tiles = !view.wanted.empty() && std::ranges::all_of(view.wanted, [&](const auto& key) {
              return view.loaded.contains(key) || view.failures.contains(key);
            });
            return tiles && view.overlays_known && view.objects.pending.empty() &&
                   std::ranges::all_of(view.objects.wanted, [&](const auto& key) {
                     return view.objects.stored.contains(key) || view.objects.failed.contains(key);
                   });
          },
          std::chrono::seconds(240)))
          << shot.name;
      // Expectations here do not stop the test, so the picture is still saved and can show what a
      // failure looks like.
      EXPECT_TRUE(view.failures.empty()) << shot.name;
      // Reports each failed object separately, with its dimension and overlay, so one run names
      // them all.
      for (const auto& [key, message] : view.objects.failed)
        ADD_FAILURE() << shot.name << ": " << key.overlay << ": " << message;
      // Delivers events still queued from the last refresh before the window is grabbed.
      QCoreApplication::processEvents();
      const std::string name = std::string("seed-map-") + shot.name +
                               (tone == tervane_ui::theme::spec::Tone::Dark ? "-dark.png" : "-light.png");
      EXPECT_TRUE(window.grab().save(QString::fromStdString((out / name).string()), "PNG"));
    }
  }
}

}  // namespace
}  // namespace tervane_app::seed_map_review_test
