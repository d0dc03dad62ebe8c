// A game's page and its plug-in requests over the real game controller, service and plug-ins:
// the Litematica tab is listed and shown, the page's studio opens in a window of its own whose
// material export is saved through the save panel, and the page's map pops out into a window
// that shows the game's save. With TERVANE_PLUGIN_REVIEW=FOLDER both windows are also written
// as PNGs in the light and the dark tone.
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "kelvara/formats/litematic.hpp"
#include "kelvara/universal_schematic.hpp"
#include "tervane_app/testing/map_game.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_plugin_litematica/litematica.hpp"
#include "tervane_plugin_litematica/testing/schematic.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"
#include "tervane_testkit/save_region.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/plugins/host_views.hpp"
#include "tervane_ui/features/game/plugins/map_connection.hpp"
#include "tervane_ui/features/game/plugins/requests.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/features/game/plugins/windows.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/page_widget.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/model_view/modal.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/schematic_studio/pane.hpp"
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

// Sends a game page's requests through a Game controller to a service opened on a temporary
// folder, then checks the page, the separate windows and the written files. The fixture fills a
// game folder with two schematics, a save and a waypoint file, then joins service, controller and
// page. Tests send intents with ask() or click real keys; the page's own callback ends in the same
// dispatch. Many results come later, so tests wait in pump_until before reading state. Posted
// toasts and top-level widgets are shared by the whole process, so TearDown clears both.
constexpr std::string_view litematica_id = "tervane.litematica";

// Creates the parent folders first, since an ofstream does not make them. Binary mode keeps NBT
// bytes and line ends exactly as given, and an existing file is replaced.
void put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps the \r\n pairs that the CSV checks search for. A file that cannot be opened
// reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One region of flat grass around the origin in a 1.21.4 save.
void write_save(const fs::path& game) {
  put(game / "saves/World/level.dat", tervane_app::testing::map_level_dat());
  std::vector<tervane_testkit::StoredChunk> chunks;
  // Eight by eight chunks of 16 blocks cover blocks 0 to 127 on both axes, so the middle is near
  // 64, 64, where pop_out() centres its map.
  for (unsigned cz = 0; cz < 8; ++cz) {
    for (unsigned cx = 0; cx < 8; ++cx) {
      tervane_testkit::SurfaceChunk chunk(3, 5);
      chunk.biome("minecraft:plains");
      // Stone fills y 48 to 64 and grass is the single layer at 65, so the Home waypoint that
      // SetUp writes at y 66 lies just above the ground.
      chunk.fill(0, 15, 0, 15, 48, 64, "minecraft:stone").fill(0, 15, 0, 15, 65, 65, "minecraft:grass_block");
      chunks.push_back({.x = cx, .z = cz, .root = chunk.tag()});
    }
  }
  tervane_testkit::write_region(game / "saves/World/region", 0, 0, chunks);
}

// Save panels answered with one path each.
class AnsweringPanels final : public tervane_ui::platform::FilePanels {
 public:
  // Answers at once with no paths, as if the user had dismissed the panel.
  void open(const tervane_ui::platform::OpenOptions&, std::function<void(std::vector<fs::path>)> done) override {
    done({});
  }
  // Answers before returning, so target must be set before the export is started. The suggested
  // folder is ignored; the suggested name is kept for the test to compare, but does not affect the
  // path handed back.
  void save(const fs::path&, const std::string& name, std::function<void(std::optional<fs::path>)> done) override {
    names.push_back(name);
    done(target);
  }
  fs::path target;
  std::vector<std::string> names;
};

class PluginWindowsOverAGame : public ::testing::Test {
 protected:
  // The comma expression calls test_app() for its effect and stores true. As the first data member
  // it is initialised before the members further down, because Qt widgets need an application
  // object to exist first.
  bool app_ = (tervane_ui::testing::test_app(), true);

  // Order matters here: the service must be open to create the instance, the instance's id gives
  // the game folder, and the files are put there before the controller and page are joined to the
  // service. The ASSERT lines end SetUp early, and the test body is then not run.
  void SetUp() override {
    // Drops toasts left by earlier tests, because the studio test expects the shared list to be
    // empty at its end.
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
    // The plug-in reads a block named "=x"; the studio shows a schematic the game could have made.
    const auto tower = lt::schematic({{"Main", {2, 1, 2}, {"minecraft:stone", "=x"}, {0, 1, 1, 0}}});
    // A 4 by 4 floor of 16 planks with a ring of bricks on top of it.
    kelvara::universal_schematic::UniversalSchematic built("hut");
    for (std::int32_t x = 0; x < 4; ++x) {
      for (std::int32_t z = 0; z < 4; ++z) {
        built.set_block_str(x, 0, z, "minecraft:oak_planks");
        // Picks the border columns: 12 of the 16 get a brick, and the inner 2 by 2 at x and z 1 to
        // 2 stays open.
        if (x == 0 || z == 0 || x == 3 || z == 3) built.set_block_str(x, 1, z, "minecraft:stone_bricks");
      }
    }
    const auto hut = kelvara::formats::litematic::to_litematic(built).value();
    put(game / "schematics/tower.litematic", std::string(tower.begin(), tower.end()));
    put(game / "schematics/huts/hut.litematic", std::string(hut.begin(), hut.end()));
    write_save(game);
    // Home is at x 40, y 66, z 50, inside the 128 block square that write_save() fills.
    put(game / "xaero/minimap/World/dim%0/mw$default_1.txt",
        "#\n#waypoint:name:initials:x:y:z:color:disabled:type:set:rotate_on_tp:tp_yaw:visibility_type:destination\n#\n"
        "waypoint:Home:H:40:66:50:3:false:0:gui.xaero_default:false:0:0:false\n"
        "sets:gui.xaero_default\n");
    // Both names are World because the folder under saves and the one under xaero/minimap are
    // called the same.
    ASSERT_TRUE(tervane_core::launcher_service::link_map_xaero(*service, id, "World", "World"));

    controller.set_worker(tervane_ui::testing::worker_over(service));
    // The controller gets a plain pointer. panels is declared before controller, so it is
    // destroyed after it and the pointer stays valid for the controller's whole life.
    controller.use_panels(&panels);
    plugins::GameWindows windows;
    windows.studio_hooks = [] { return tervane_ui::schematic_studio::StudioWindowHooks{}; };
    controller.set_windows(std::move(windows));
    // The callback reads page when a request arrives, not when it is created, so it sees the
    // pointer assigned by this statement. The page is created without an owner here; TearDown
    // deletes it.
    page = new tervane_ui::instance_detail::InstanceDetailView(
        id, [this](tervane_ui::instance_detail::InstanceIntent request, QWidget* window) {
          controller.dispatch(id, page, std::move(request), window);
        });
  }

  // Runs before the fixture's members are destroyed, so the page and windows go while the
  // controller, service and temporary folder still exist.
  void TearDown() override {
    delete page.data();
    // The windows are collected before any is deleted, since deleting changes the list being
    // walked. QPointer turns null if deleting one widget takes another with it, and deleting null
    // does nothing.
    std::vector<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // A top-level widget can still have a parent, as dialogs do; its parent deletes it.
      if (widget->parentWidget() == nullptr) open.emplace_back(widget);
    }
    for (const auto& widget : open) delete widget.data();
    tervane_ui::toast::posted().take_all();
  }

  // Hidden windows are left out, so a map that has been closed no longer counts as open.
  static std::vector<tervane_ui::world_explorer::MapWindow*> map_windows() {
    std::vector<tervane_ui::world_explorer::MapWindow*> maps;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* map = qobject_cast<tervane_ui::world_explorer::MapWindow*>(widget);
      if (map != nullptr && map->isVisible()) maps.push_back(map);
    }
    return maps;
  }

  // The page's map popped out; the new window once it shows the save's tiles.
  tervane_ui::world_explorer::MapWindow* pop_out() {
    // Remembers the maps already open, so that the new one can be told apart when an earlier
    // pop-out is still on screen.
    const auto before = map_windows();
    tervane_ui::world_explorer::MapHandoff handoff;
    handoff.scale = 0.5;
    handoff.centre_x = 64;
    handoff.centre_z = 64;
    handoff.layers = tervane_ui::world_explorer::initial_layers();
    handoff.layers.insert("xaero.waypoints");
    ask(intent::PopOutMap{.handoff = handoff});
    tervane_ui::world_explorer::MapWindow* made = nullptr;
    // Looks for the window straight after ask() with no waiting, so the request has to open it
    // before dispatch returns.
    for (auto* map : map_windows()) {
      if (std::ranges::find(before, map) == before.end()) made = map;
    }
    // Reports the failure by hand because gtest's ASSERT macros need a function that returns void.
    // tiles_drawn() counts the null returned here as zero tiles.
    if (made == nullptr) {
      ADD_FAILURE() << "no map window opened";
      return nullptr;
    }
    auto& view = made->view();
    // The base maps are read next, so the world has to have arrived by then.
    EXPECT_TRUE(pump_until([&] { return view.world.has_value(); }));
    // Starts at the list's size, which is no valid index, to mean that no save map was found. The
    // check after the loop fails in that case and the choice of base is skipped.
    std::size_t save = view.providers.base_maps.size();
    for (std::size_t i = 0; i < view.providers.base_maps.size(); ++i) {
      if (view.providers.base_maps[i].second.id == "save") save = i;
    }
    EXPECT_LT(save, view.providers.base_maps.size());
    if (save < view.providers.base_maps.size() && view.base != save) tervane_ui::world_explorer::choose_base(view, save);
    // A tile that failed counts as settled, so one bad tile does not hold up the wait until its
    // limit. The test for an empty wanted list is needed because all_of is true over nothing,
    // which would end the wait before a tile was asked for.
    EXPECT_TRUE(pump_until([&] {
      view.refresh();
      return !view.wanted.empty() && std::ranges::all_of(view.wanted, [&](const auto& key) {
        return view.loaded.contains(key) || view.failures.contains(key);
      });
    }));
    return made;
  }

  // Counts loaded tiles that carry an image. An entry without one adds nothing, so a map that
  // settled with nothing to draw gives 0.
  static std::size_t tiles_drawn(tervane_ui::world_explorer::MapWindow* window) {
    if (window == nullptr) return 0;
    std::size_t drawn = 0;
    for (const auto& [key, tile] : window->view().loaded) drawn += tile.image ? 1 : 0;
    return drawn;
  }

  // Goes straight to the controller with no source window, whereas the page's callback passes
  // along the widget the request came from.
  void ask(tervane_ui::instance_detail::InstanceIntent request) { controller.dispatch(id, page, std::move(request), nullptr); }

  // Declared before the service, controller and page, so it is destroyed after them and the folder
  // outlives everything that works in it.
  tervane_testkit::TempDir dir;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::string id;
  fs::path game;
  AnsweringPanels panels;
  tervane_ui::features::game::Game controller;
  // A QPointer, so it becomes null once the page is deleted.
  QPointer<tervane_ui::instance_detail::InstanceDetailView> page;
};

TEST_F(PluginWindowsOverAGame, TheSchematicsTabOpensTheStudioWindowWhoseExportIsSaved) {
  ask(intent::PluginTabs{});
  // The answer to the request comes later, so the tabs are read once the list is no longer empty.
  ASSERT_TRUE(pump_until([&] { return !page->plugin_tabs().empty(); }));
  ASSERT_EQ(page->plugin_tabs().size(), 2U);
  EXPECT_EQ(page->plugin_tabs()[0].plugin_id, litematica_id);
  EXPECT_EQ(page->plugin_tabs()[0].title.en, "Schematics");
  EXPECT_EQ(page->plugin_tabs()[1].plugin_id, "tervane.world-explorer");
  EXPECT_EQ(page->plugin_tabs()[1].title.en, "Map");

  ask(intent::PluginView{.tab = std::string(litematica_id)});
  ASSERT_TRUE(pump_until([&] { return page->plugin_page(std::string(litematica_id)) != nullptr; }));
  const auto* ready = page->plugin_page(std::string(litematica_id))->ready();
  ASSERT_NE(ready, nullptr);
  ASSERT_EQ(ready->studios.size(), 1U);

  // The page's studio asks for its window twice: one window, the second request selecting.
  ask(intent::OpenStudioWindow{.plugin = std::string(litematica_id), .folder = "schematics", .select = std::nullopt});
  ask(intent::OpenStudioWindow{
      .plugin = std::string(litematica_id), .folder = "schematics", .select = "schematics/tower.litematic"});
  // Held by reference, so it shows the controller's current list. Two requests for the same
  // plug-in and folder must leave one entry.
  auto& studios = controller.studios().entries;
  ASSERT_EQ(studios.size(), 1U);
  auto* window = qobject_cast<tervane_ui::schematic_studio::StudioWindow*>(studios[0].window.data());
  ASSERT_NE(window, nullptr);
  auto& view = window->view();
  // One file lies directly in the folder and the other in a subfolder, so this also waits for the
  // deeper level of the listing.
  ASSERT_TRUE(pump_until([&] {
    return view.tree().lists("schematics/tower.litematic") && view.tree().lists("schematics/huts/hut.litematic");
  }));

  // Set before the export starts because the panel answers at once with whatever target holds.
  panels.target = dir.path() / "exports" / "tower-materials.csv";
  view.act({tervane_ui::schematic_studio::StudioAction::Kind::ExportCsv, "schematics/tower.litematic"});
  ASSERT_TRUE(pump_until([&] { return fs::exists(panels.target); }));
  EXPECT_EQ(panels.names, std::vector<std::string>{"tower-materials.csv"});
  const auto csv = read_file(panels.target);
  // The tower's indices 0, 1, 1, 0 use both blocks twice, hence the 2. The leading \r\n ties the
  // match to the start of a row, and the apostrophe keeps spreadsheet programs from reading a name
  // that begins with = as a formula.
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
  EXPECT_GE(tiles_drawn(pop_out()), 1U);
  // Unlike the studio, which reuses its window, a second pop-out opens another map beside the
  // first.
  pop_out();
  EXPECT_EQ(map_windows().size(), 2U);
}

// The page's own Schematics tab draws the studio's real catalogue over the game's files, and its
// open-window key opens the studio window.
TEST_F(PluginWindowsOverAGame, TheSchematicsTabEmbedsTheRealCatalogue) {
  controller.opened(page);  // what the shell does: the page gets the real embedded views
  auto* shown = new tervane_ui::instance_detail::InstanceDetailPage(*page);
  shown->resize(1280, 800);
  shown->show();
  ask(intent::PluginTabs{});
  ASSERT_TRUE(pump_until([&] { return !page->plugin_tabs().empty(); }));
  page->open_plugin(std::string(litematica_id), shown);

  tervane_ui::schematic_studio::CataloguePane* pane = nullptr;
  ASSERT_TRUE(pump_until([&] {
    pane = shown->findChild<tervane_ui::schematic_studio::CataloguePane*>();
    return pane != nullptr;
  }));
  const auto* ready = page->plugin_page(std::string(litematica_id))->ready();
  ASSERT_NE(ready, nullptr);
  ASSERT_EQ(ready->studios.size(), 1U);
  auto* studio = plugins::studio_model(*ready->studios[0]);
  ASSERT_NE(studio, nullptr);
  // No studio window has been opened yet, so the studio belongs to the page.
  EXPECT_FALSE(studio->windowed());
  // Connected through the controller: the listing comes from the game's folder.
  ASSERT_TRUE(pump_until([&] {
    return studio->tree().lists("schematics/tower.litematic") && studio->tree().lists("schematics/huts/hut.litematic");
  }));
  std::vector<std::string> cards;
  // The pane is looked up again on every poll, so a pane replaced in the meantime is not used
  // through an old pointer. The paths are cleared each time too, or rows from earlier polls would
  // add up and upset the count of two.
  ASSERT_TRUE(pump_until([&] {
    pane = shown->findChild<tervane_ui::schematic_studio::CataloguePane*>();
    if (pane == nullptr) return false;
    const auto& model = pane->model();
    cards.clear();
    for (int row = 0; row < model.rowCount(); ++row) {
      cards.push_back(model.index(row).data(tervane_ui::schematic_studio::CatalogueModel::PathRole).toString().toStdString());
    }
    return cards.size() == 2;
  }));
  // Sorted so that the comparison does not depend on the order of the rows.
  std::ranges::sort(cards);
  EXPECT_EQ(cards, (std::vector<std::string>{"schematics/huts/hut.litematic", "schematics/tower.litematic"}));

  auto* open_key = pane->findChild<tervane_ui::key::KeyButton*>("studio-open-window");
  ASSERT_NE(open_key, nullptr);
  QTest::mouseClick(open_key, Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return !controller.studios().entries.empty(); }));
  const auto& entry = controller.studios().entries[0];
  EXPECT_EQ(entry.folder, "schematics");
  EXPECT_NE(qobject_cast<tervane_ui::schematic_studio::StudioWindow*>(entry.window.data()), nullptr);
  // Built over the page, so it is deleted before TearDown deletes the page.
  delete shown;
}

// An embedded map asks for its back end after its first drawing and shows the game's save over
// the end it is handed; an end of another kind is dropped.
TEST_F(PluginWindowsOverAGame, TheEmbeddedMapShowsTheSave) {
  auto views = plugins::real_views(controller.worker(), id);
  std::vector<std::uint64_t> asked;
  // Records the serial instead of connecting, which leaves the test to decide when an end is
  // handed over and of which kind.
  auto map = views.map({.connect = [&](std::uint64_t serial) { asked.push_back(serial); }, .pop_out = {}});
  auto* model = plugins::map_model(*map);
  ASSERT_NE(model, nullptr);
  // draw() returns a widget without an owner. It is declared after map, so it is destroyed before
  // it.
  std::unique_ptr<QWidget> drawn(map->draw());
  drawn->resize(900, 600);
  drawn->show();
  ASSERT_TRUE(pump_until([&] { return !asked.empty(); }));
  EXPECT_EQ(asked, std::vector<std::uint64_t>{map->id()});

  map->connect(std::make_unique<plugins::StudioEnd>(
      tervane_ui::features::game::plugins::studio_connection::connect(controller.worker(), id, std::string(litematica_id), "schematics")));
  EXPECT_FALSE(model->connected());
  map->connect(std::make_unique<plugins::MapEnd>(plugins::map_connection(controller.work(), id)));
  EXPECT_TRUE(model->connected());
  ASSERT_TRUE(pump_until([&] { return model->world.has_value(); }));
  // A second drawing asks for nothing more.
  std::unique_ptr<QWidget> again(map->draw());
  // The condition never holds, so this simply runs events for 50 ms, giving an unwanted second
  // request time to show up before the count is checked.
  pump_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(asked.size(), 1U);
}

// A plug-in page's model key opens the 3D preview, whose viewer asks the page for its model; the
// answer reaches that viewer.
TEST_F(PluginWindowsOverAGame, TheModelKeyOpensAViewerThatAsksForItsModel) {
  auto views = plugins::real_views(controller.worker(), id);
  std::vector<std::uint64_t> asked;
  auto model = views.model("tower", {.request = [&](std::uint64_t viewer) { asked.push_back(viewer); }});
  auto host = std::make_unique<QWidget>();
  host->resize(1000, 700);
  QWidget* key = model->draw();
  // The host takes ownership of the key and shows it as its child.
  key->setParent(host.get());
  host->show();
  EXPECT_FALSE(model->viewer_id().has_value());
  QTest::mouseClick(key, Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return !asked.empty(); }));
  // The id in the request has to be the one the model reports, which ties the question to the
  // viewer that the click opened.
  EXPECT_EQ(model->viewer_id(), asked[0]);
  // Answers with an error rather than a model. The viewer must then change to its failed state and
  // carry this text as the detail.
  model->assets(std::unexpected(std::string("no blocks")));
  const auto* viewer = plugins::model_model(*model)->viewer();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(pump_until([&] { return viewer->state().kind == tervane_ui::model_view::viewer::State::Kind::Failed; }));
  EXPECT_EQ(viewer->state().detail, "no blocks");
}

// With TERVANE_PLUGIN_REVIEW=FOLDER: the studio and map windows in both tones.
TEST_F(PluginWindowsOverAGame, WindowPictures) {
  const char* folder = std::getenv("TERVANE_PLUGIN_REVIEW");  // NOLINT(concurrency-mt-unsafe): no thread yet
  // Skips the test when the variable is unset, though SetUp has already run by then.
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_PLUGIN_REVIEW names no folder";
  const fs::path out(folder);
  fs::create_directories(out);
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
  // Both tones export to this same path, so the dark round writes over the light round's file.
  panels.target = out / "tower-materials.csv";
  controller.opened(page);
  ask(intent::PluginTabs{});
  ASSERT_TRUE(pump_until([&] { return !page->plugin_tabs().empty(); }));
  for (auto tone : {tervane_ui::theme::spec::Tone::Light, tervane_ui::theme::spec::Tone::Dark}) {
    const std::string name = tone == tervane_ui::theme::spec::Tone::Dark ? "dark" : "light";
    tervane_ui::testing::use_tone(tone);
    {
      // The page's Schematics tab and an embedded map as the page draws them.
      auto shown = std::make_unique<tervane_ui::instance_detail::InstanceDetailPage>(*page);
      shown->resize(1280, 800);
      shown->show();
      page->open_plugin(std::string(litematica_id), shown.get());
      // The result is not checked: if the two rows do not come in time, the picture is taken
      // anyway and shows what is there.
      pump_until([&] {
        auto* pane = shown->findChild<tervane_ui::schematic_studio::CataloguePane*>();
        return pane != nullptr && pane->model().rowCount() == 2;
      });
      // A plain wait of 1.5 seconds, so that drawing which follows the arrival of the rows can
      // still get into the picture.
      pump_until([] { return false; }, std::chrono::milliseconds(1500));
      EXPECT_TRUE(shown->grab().save(QString::fromStdString((out / (name + "-schematics-tab.png")).string()), "PNG"));
      auto map = plugins::real_views(controller.worker(), id).map({.connect = {}, .pop_out = {}});
      std::unique_ptr<QWidget> drawn(map->draw());
      drawn->resize(1000, 640);
      drawn->show();
      // The connect callback above is empty, so the map gets its back end directly from here.
      map->connect(std::make_unique<plugins::MapEnd>(plugins::map_connection(controller.work(), id)));
      pump_until([&] { return plugins::map_model(*map)->world.has_value(); });
      pump_until([] { return false; }, std::chrono::milliseconds(800));
      EXPECT_TRUE(drawn->grab().save(QString::fromStdString((out / (name + "-embedded-map.png")).string()), "PNG"));
    }
    ask(intent::OpenStudioWindow{
        .plugin = std::string(litematica_id), .folder = "schematics", .select = "schematics/huts/hut.litematic"});
    // The last entry is the window just asked for.
    auto* studio = qobject_cast<tervane_ui::schematic_studio::StudioWindow*>(
        controller.studios().entries.back().window.data());
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(pump_until([&] { return studio->view().tree().lists("schematics/huts/hut.litematic"); }));
    pump_until([&] { return studio->view().inspection().ready() != nullptr; }, std::chrono::seconds(5));
    // Exports so that the notification, which the studio shows in its own window, has a chance to
    // be in the picture; the wait after it gives it time to appear.
    studio->view().act({tervane_ui::schematic_studio::StudioAction::Kind::ExportCsv, "schematics/tower.litematic"});
    pump_until([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_TRUE(studio->grab().save(QString::fromStdString((out / (name + "-studio-window.png")).string()), "PNG"));
    // Closed before the next tone, whose own request then opens a studio drawn in that tone.
    studio->close();
    auto* map = pop_out();
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(map->grab().save(QString::fromStdString((out / (name + "-map-window.png")).string()), "PNG"));
    map->close();
    // Lets the events left by closing the windows run before the tone changes or the test ends.
    pump_until([] { return false; }, std::chrono::milliseconds(100));
  }
}

}  // namespace
}  // namespace tervane_app::plugin_windows_test
