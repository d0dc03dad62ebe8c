// A game's page and its plug-in requests over the real game controller, service and plug-ins:
// the Litematica tab is listed and shown, the page's studio opens in a window of its own whose
// material export is saved through the save panel, and the page's map pops out into a window
// that shows the game's save. With TERVANE_PLUGIN_REVIEW=FOLDER both windows are also written
// as PNGs in the light and the dark tone.
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_plugin_litematica/litematica.hpp"
#include "tervane_plugin_litematica/testing/schematic.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"
#include "tervane_testkit/save_region.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/plugins/windows.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/toast/toast.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"

namespace tervane_app::plugin_windows_test {
namespace {

namespace fs = std::filesystem;
namespace intent = tervane_ui::instance_detail::intent;
namespace plugins = tervane_ui::features::game::plugins;
using tervane_ui::testing::pump_until;

constexpr std::string_view litematica_id = "tervane.litematica";

void put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One region of flat grass around the origin in a 1.21.4 save.
void write_save(const fs::path& game) {
  using tervane_nbt::Tag;
  const auto level = tervane_nbt::to_bytes(Tag(Tag::Compound{
      {"Data", Tag(Tag::Compound{{"RandomSeed", Tag(std::int64_t{42})},
                                 {"LevelName", Tag("Generated")},
                                 {"DataVersion", Tag(std::int32_t{4189})},
                                 {"Version", Tag(Tag::Compound{{"Name", Tag("1.21.4")}})}})}}));
  put(game / "saves/World/level.dat", std::string(level.begin(), level.end()));
  std::vector<tervane_testkit::StoredChunk> chunks;
  for (unsigned cz = 0; cz < 8; ++cz) {
    for (unsigned cx = 0; cx < 8; ++cx) {
      tervane_testkit::SurfaceChunk chunk(3, 5);
      chunk.biome("minecraft:plains");
      chunk.fill(0, 15, 0, 15, 48, 64, "minecraft:stone").fill(0, 15, 0, 15, 65, 65, "minecraft:grass_block");
      chunks.push_back({.x = cx, .z = cz, .root = chunk.tag()});
    }
  }
  tervane_testkit::write_region(game / "saves/World/region", 0, 0, chunks);
}

// Save panels answered with one path each.
class AnsweringPanels final : public tervane_ui::platform::FilePanels {
 public:
  void open(const tervane_ui::platform::OpenOptions&, std::function<void(std::vector<fs::path>)> done) override {
    done({});
  }
  void save(const fs::path&, const std::string& name, std::function<void(std::optional<fs::path>)> done) override {
    names.push_back(name);
    done(target);
  }
  fs::path target;
  std::vector<std::string> names;
};

class PluginWindowsOverAGame : public ::testing::Test {
 protected:
  bool app_ = (tervane_ui::testing::test_app(), true);

  void SetUp() override {
    tervane_ui::toast::posted().take_all();
    auto options = tervane_ui::testing::offline_options(dir.path() / "data");
    options.workers = {.workers = 4, .max_blocking_threads = 16};
    options.plugins = {std::make_shared<tervane_plugin_litematica::litematica::Litematica>(),
                       std::make_shared<tervane_plugin_world_explorer::world_explorer::WorldExplorer>()};
    service = tervane_ui::testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    service->plugins()->set_locale("en-US");
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    id = created->id;
    game = service->layout().game(id);
    namespace lt = tervane_plugin_litematica::testing;
    const auto tower = lt::schematic({{"Main", {2, 1, 2}, {"minecraft:stone", "=x"}, {0, 1, 1, 0}}});
    const auto hut = lt::schematic({{"Main", {1, 1, 1}, {"minecraft:oak_planks"}, {0}}});
    put(game / "schematics/tower.litematic", std::string(tower.begin(), tower.end()));
    put(game / "schematics/huts/hut.litematic", std::string(hut.begin(), hut.end()));
    write_save(game);

    controller.set_worker(tervane_ui::testing::worker_over(service));
    controller.use_panels(&panels);
    plugins::GameWindows windows;
    windows.studio_hooks = [] { return tervane_ui::schematic_studio::StudioWindowHooks{}; };
    controller.set_windows(std::move(windows));
    page = new tervane_ui::instance_detail::InstanceDetailView(
        id, [this](tervane_ui::instance_detail::InstanceIntent request, QWidget* window) {
          controller.dispatch(id, page, std::move(request), window);
        });
  }

  void TearDown() override {
    delete page.data();
    std::vector<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->parentWidget() == nullptr) open.emplace_back(widget);
    }
    for (const auto& widget : open) delete widget.data();
    tervane_ui::toast::posted().take_all();
  }

  void ask(tervane_ui::instance_detail::InstanceIntent request) { controller.dispatch(id, page, std::move(request), nullptr); }

  tervane_testkit::TempDir dir;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::string id;
  fs::path game;
  AnsweringPanels panels;
  tervane_ui::features::game::Game controller;
  QPointer<tervane_ui::instance_detail::InstanceDetailView> page;
};

TEST_F(PluginWindowsOverAGame, TheSchematicsTabOpensTheStudioWindowWhoseExportIsSaved) {
  ask(intent::PluginTabs{});
  ASSERT_TRUE(pump_until([&] { return !page->plugin_tabs().empty(); }));
  ASSERT_EQ(page->plugin_tabs().size(), 1U);
  EXPECT_EQ(page->plugin_tabs()[0].plugin_id, litematica_id);
  EXPECT_EQ(page->plugin_tabs()[0].title.en, "Schematics");

  ask(intent::PluginView{.tab = std::string(litematica_id)});
  ASSERT_TRUE(pump_until([&] { return page->plugin_page(std::string(litematica_id)) != nullptr; }));
  const auto* ready = page->plugin_page(std::string(litematica_id))->ready();
  ASSERT_NE(ready, nullptr);
  ASSERT_EQ(ready->studios.size(), 1U);

  // The page's studio asks for its window twice: one window, the second request selecting.
  ask(intent::OpenStudioWindow{.plugin = std::string(litematica_id), .folder = "schematics", .select = std::nullopt});
  ask(intent::OpenStudioWindow{
      .plugin = std::string(litematica_id), .folder = "schematics", .select = "schematics/tower.litematic"});
  auto& studios = controller.studios().entries;
  ASSERT_EQ(studios.size(), 1U);
  auto* window = qobject_cast<tervane_ui::schematic_studio::StudioWindow*>(studios[0].window.data());
  ASSERT_NE(window, nullptr);
  auto& view = window->view();
  ASSERT_TRUE(pump_until([&] {
    return view.tree().lists("schematics/tower.litematic") && view.tree().lists("schematics/huts/hut.litematic");
  }));

  panels.target = dir.path() / "exports" / "tower-materials.csv";
  view.act({tervane_ui::schematic_studio::StudioAction::Kind::ExportCsv, "schematics/tower.litematic"});
  ASSERT_TRUE(pump_until([&] { return fs::exists(panels.target); }));
  EXPECT_EQ(panels.names, std::vector<std::string>{"tower-materials.csv"});
  const auto csv = read_file(panels.target);
  EXPECT_NE(csv.find("\r\n'=x,2,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nminecraft:stone,2,"), std::string::npos) << csv;
  // Told in the studio's window, not the main window's.
  ASSERT_TRUE(pump_until([&] {
    auto* root = tervane_ui::kit::OverlayRoot::of(window);
    return root != nullptr && !root->notifications().empty();
  }));
  EXPECT_TRUE(tervane_ui::toast::posted().toasts().empty());
}

TEST_F(PluginWindowsOverAGame, ThePoppedOutMapShowsTheSave) {
  tervane_ui::world_explorer::MapHandoff handoff;
  handoff.scale = 0.5;
  handoff.centre_x = 64;
  handoff.centre_z = 64;
  ask(intent::PopOutMap{.handoff = handoff});
  ask(intent::PopOutMap{.handoff = handoff});
  std::vector<tervane_ui::world_explorer::MapWindow*> maps;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* map = qobject_cast<tervane_ui::world_explorer::MapWindow*>(widget)) maps.push_back(map);
  }
  ASSERT_EQ(maps.size(), 2U);
  auto& view = maps[0]->view();
  ASSERT_TRUE(pump_until([&] { return view.world.has_value(); }));
  std::size_t save = view.providers.base_maps.size();
  for (std::size_t i = 0; i < view.providers.base_maps.size(); ++i) {
    if (view.providers.base_maps[i].second.id == "save") save = i;
  }
  ASSERT_LT(save, view.providers.base_maps.size());
  if (view.base != save) tervane_ui::world_explorer::choose_base(view, save);
  ASSERT_TRUE(pump_until([&] {
    view.refresh();
    return !view.wanted.empty() && std::ranges::all_of(view.wanted, [&](const auto& key) {
      return view.loaded.contains(key) || view.failures.contains(key);
    });
  }));
  std::size_t drawn = 0;
  for (const auto& [key, tile] : view.loaded) drawn += tile.image ? 1 : 0;
  EXPECT_GE(drawn, 1U);
}

}  // namespace
}  // namespace tervane_app::plugin_windows_test
