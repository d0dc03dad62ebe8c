// The studio window's view over the real back end when no block-asset service is configured:
// the version list fails with the back end's sentence, nothing is asked of any server, and the
// studio shows no version note, no compatibility report, and the failure in the convert dialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/header.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the test asserts the optionals it reads
namespace tervane_ui::features::game::plugins {
namespace {

namespace sa = tervane_core::worlds::schematic_assets;
namespace studio = schematic_studio;

// Stands in for the viewer that the view requests through its hooks. It ignores everything it is
// told, so selecting a file needs no rendering, and every instance reports the same id.
class OfflineViewer final : public studio::Viewer {
 public:
  std::uint64_t id() const override { return 1; }
  void set_focus(const studio::viewport::Focus& /*focus*/) override {}
  void remember_inspection(std::array<std::int32_t, 3> /*position*/) override {}
  void show(const studio::PreviewResult& /*preview*/) override {}
};

// Records the version list that the view pushes to an open convert dialog. It reports no target
// and nothing awaited, so the list is all that it keeps.
struct OfflineConvert final : studio::ConvertPort {
  void set_versions(const studio::Loaded<studio::VersionList>& versions) override { shown = versions; }
  bool has_target() const override { return false; }
  void set_target(std::string /*version*/) override {}
  std::optional<std::string> waiting_for() const override { return std::nullopt; }
  void convert(const std::string& /*version*/, std::int32_t /*data_version*/,
               std::optional<studio::CatalogPair> /*catalogs*/, std::optional<std::string> /*error*/) override {}
  // Stays empty until set_versions is called, which separates a dialog that was never told from
  // one that was told of a failure.
  std::optional<studio::Loaded<studio::VersionList>> shown;
};

// Drives the view through connecting, selecting a file and opening the convert dialog, and expects
// the missing version list to leave the rest of the studio working.
TEST(StudioVersionsOffline, WithoutAServiceAddressVersionsFailAndNothingLeavesTheMachine) {
  tervane_ui::testing::test_app();
  i18n::apply_language(i18n::Language::English, {});
  // Its address is never passed to the service, so a request counted at the end would mean that
  // one had been sent regardless.
  tervane_testkit::HttpServer server;  // where a configured service would be
  tervane_testkit::TempDir dir{"studio-versions-offline"};
  // A value inherited from the environment would configure a service and defeat the test. The
  // std::string supplies the null-terminated name that unsetenv takes.
  unsetenv(std::string(sa::base_variable).c_str());  // NOLINT(concurrency-mt-unsafe): before the service starts
  auto options = tervane_ui::testing::offline_options(dir.path() / "data");
  options.plugins = {std::make_shared<tervane_core::worlds::testing::ShelfPlugin>(
      std::string(tervane_core::worlds::testing::shelf_id), true)};
  auto service = tervane_ui::testing::open_service(std::move(options));
  ASSERT_TRUE(service);
  // The version given here is what the view must later report as the game's own, without any help
  // from the version list.
  auto created =
      service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(created) << created.error().message();
  const auto game = service->layout().game(created->id);
  const auto bytes = tervane_schematic_render::testing::litematic(
      tervane_schematic_render::testing::schematic_of({{{0, 0, 0}, "minecraft:stone"}}));
  // The file is written before the view connects, so the first listing can already contain it.
  sa::testing::write_file(game / "schematics" / "a.litematic", std::string(bytes.begin(), bytes.end()));
  auto worker = tervane_ui::testing::worker_over(service);

  studio::StudioHooks hooks;
  hooks.make_viewer = [](const std::string& /*file*/, const studio::ViewerHooks& /*hooks*/) {
    return std::make_unique<OfflineViewer>();
  };
  auto view = std::make_unique<studio::StudioView>(worker, created->id, "schematics", true, hooks);
  // The view receives only a weak_ptr from the convert hook, so this shared_ptr is what keeps the
  // port alive after the hook returns.
  std::shared_ptr<OfflineConvert> dialog;
  studio::StudioDialogs dialogs;
  dialogs.convert = [&dialog](const studio::ConvertSetup& /*setup*/) -> std::weak_ptr<studio::ConvertPort> {
    dialog = std::make_shared<OfflineConvert>();
    return dialog;
  };
  // The dialogs are set before the connection, so they are in place when the first events arrive.
  view->set_dialogs(std::move(dialogs));
  view->connect(studio_connection::connect(worker, created->id, std::string(tervane_core::worlds::testing::shelf_id),
                                           "schematics"));
  // A failed load counts as finished here, since only the loading state is waited out. If the wait
  // times out, the message prints each state's index, with 9 for a value that was never set.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    QCoreApplication::processEvents();
    return !view->tree().files.empty() && view->versions() && !view->versions()->loading() && view->game_version() &&
           !view->game_version()->loading();
  })) << view->tree().files.size() << " " << (view->listing().failed() ? *view->listing().failed() : "")
      << " " << (view->versions() ? view->versions()->state.index() : 9)
      << " " << (view->game_version() ? view->game_version()->state.index() : 9);
  const std::string unreachable = "install failed: block asset index unreachable";
  ASSERT_TRUE(view->versions()->failed());
  EXPECT_EQ(*view->versions()->failed(), unreachable);
  // The game version is ready although the version list failed, so the two loads must not share
  // their outcome.
  EXPECT_EQ(*view->game_version()->ready(), "1.21.4");

  view->select_file(view->tree().files.front());
  // The wait needs the inspection to arrive and the versions to be still failed, so selecting a
  // file must not clear the failure or leave the list loading.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    QCoreApplication::processEvents();
    return view->inspection().ready() != nullptr && view->versions() && view->versions()->failed();
  }));
  // The size alone: no version note without the list, and no compatibility report.
  EXPECT_EQ(studio::header::caption(*view).find(" · "), std::string::npos) << studio::header::caption(*view);
  EXPECT_FALSE(view->compat());
  // No check may be running either; otherwise the missing report could simply be one that has not
  // arrived yet.
  EXPECT_FALSE(view->compat_checking());
  EXPECT_FALSE(studio::header::compat_warning(*view));

  view->open_convert();
  // The hook fills dialog during open_convert itself, so it can be checked without pumping events.
  ASSERT_TRUE(dialog);
  // The list failed before this dialog existed, so the view has to pass the failure on to a port
  // that opens later.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    QCoreApplication::processEvents();
    return dialog->shown && dialog->shown->failed();
  }));
  EXPECT_EQ(*dialog->shown->failed(), unreachable);
  EXPECT_EQ(server.requests("/block-assets/1/blocks.json"), 0U);
  // The view goes first, while the worker pool is still running and while dialog, which its
  // convert hook refers to, still exists. Only then is the pool shut down.
  view.reset();
  worker.pool->shutdown();
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
}

}  // namespace
}  // namespace tervane_ui::features::game::plugins
// NOLINTEND(bugprone-unchecked-optional-access)
