// A game with a schematics folder in a real launcher service on a temporary data folder (with
// the shelf plug-in), and a studio view over the real back end: for tests of what a write leaves
// on disk.
//
//   class MyTest : public back_end_testing::StudioOverTheBackEnd {};
//   open_studio_on("schematics/house.litematic", bytes);   // listed, editable and opened
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::back_end_testing {

class StudioOverTheBackEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    auto options = tervane_ui::testing::offline_options(dir.path() / "data");
    options.plugins = {std::make_shared<tervane_core::worlds::testing::ShelfPlugin>(
        std::string(tervane_core::worlds::testing::shelf_id), true)};
    service = tervane_ui::testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    id = created->id;
    game = service->layout().game(id);
    std::filesystem::create_directories(game / "schematics");
    worker = tervane_ui::testing::worker_over(service);
  }
  void TearDown() override {
    view.reset();
    // The connection's tasks still running at exit would outlive the libraries they use.
    if (worker.pool) worker.pool->shutdown();
    i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  }

  // A new conversation with the game's studio back end.
  features::game::plugins::studio_connection::Connection studio() {
    return features::game::plugins::studio_connection::connect(
        worker, id, std::string(tervane_core::worlds::testing::shelf_id), "schematics", {});
  }

  // Writes the file, then opens a studio view on it once it is listed and may be written.
  void open_studio_on(const std::string& file, const Bytes& bytes) {
    tervane_core::worlds::schematic_assets::testing::write_file(game / file, std::string(bytes.begin(), bytes.end()));
    view = std::make_unique<StudioView>(worker, id, "schematics", false, StudioHooks{});
    view->connect(studio());
    ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return view->can_edit() && view->tree().lists(file); }));
    view->select_file(file);
    ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return view->open().has_value(); }));
  }

  tervane_testkit::TempDir dir{"studio-back-end"};
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::string id;
  std::filesystem::path game;
  runtime::Worker worker;
  std::unique_ptr<StudioView> view;
};

}  // namespace tervane_ui::schematic_studio::back_end_testing
