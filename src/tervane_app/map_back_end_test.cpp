// The world map over its real back end: a launcher service with the world explorer plug-in on a
// generated game (a save of four regions and Xaero minimap waypoints). The map window shows the
// save's tiles, and a waypoint edited through the map's edit dialog is rewritten with the old
// file kept under "xaero-backups". With TERVANE_MAP_REVIEW=FOLDER the window is also written as
// `map-back-end-light.png` and `map-back-end-dark.png`.
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_app/testing/map_game.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"
#include "tervane_testkit/save_region.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/features/game/plugins/map_connection.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/world_explorer/edit.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"
#include "tervane_ui/world_explorer/window.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the waypoint and the answers are asserted first
namespace tervane_app::map_back_end_test {
namespace {

namespace fs = std::filesystem;
namespace core = tervane_core::launcher_service;
using namespace tervane_ui::world_explorer;
using tervane_ui::testing::pump_until;

constexpr std::string_view explorer_id = "tervane.world-explorer";
// The path is relative to the game folder. Its `World` folder has the same name as the save, and
// `SetUp` links the two.
constexpr std::string_view waypoints_file = "xaero/minimap/World/dim%0/mw$default_1.txt";
// The backup is compared with this text byte for byte. A waypoint's name is its second
// colon-separated field, which is the part the test changes for Home.
constexpr std::string_view waypoints_text =
    "#\n#waypoint:name:initials:x:y:z:color:disabled:type:set:rotate_on_tp:tp_yaw:visibility_type:destination\n#\n"
    "waypoint:Home:H:10:70:20:3:false:0:gui.xaero_default:false:0:0:false\n"
    "waypoint:Mine:M:-40:64:-30:12:false:0:gui.xaero_default:false:0:0:false\n"
    "sets:gui.xaero_default\n";

// Heights run from 60 to 72: x = 58, z = 0 gives 72 and x = -58 gives 60, so the save has both
// hills and flooded ground. World coordinates go in, so the surface continues smoothly across
// chunk and region borders.
std::int32_t ground(std::int32_t x, std::int32_t z) {
  return static_cast<std::int32_t>(std::lround(66 + 6 * std::sin(x / 37.0) * std::cos(z / 53.0)));
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller goes on.
void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 1.21.4 save of chunks -16 to 15 on both axes, with grass hills and water below 64.
void write_save(const fs::path& game) {
  write_file(game / "saves/World/level.dat", tervane_app::testing::map_level_dat());
  for (std::int32_t rz = -1; rz <= 0; ++rz) {
    for (std::int32_t rx = -1; rx <= 0; ++rx) {
      std::vector<tervane_testkit::StoredChunk> chunks;
      for (unsigned cz = 0; cz < 16; ++cz) {
        for (unsigned cx = 0; cx < 16; ++cx) {
          // A region is 32 chunks wide and only the half next to the origin is filled. Region -1
          // starts at chunk -32, so its local chunks 16 to 31 are chunks -16 to -1; region 0 uses
          // its local chunks 0 to 15.
          const unsigned in_x = rx < 0 ? 16 + cx : cx;
          const unsigned in_z = rz < 0 ? 16 + cz : cz;
          tervane_testkit::SurfaceChunk chunk(3, 5);
          chunk.biome(rx < 0 ? "minecraft:plains" : "minecraft:meadow");
          for (unsigned z = 0; z < 16; ++z) {
            for (unsigned x = 0; x < 16; ++x) {
              // Region, chunk and block offsets combine into a world coordinate: region -1, chunk
              // 16, block 0 gives (-32 + 16) * 16 = -256, and region 0, chunk 15, block 15 gives
              // 255.
              const std::int32_t bx = (rx * 32 + static_cast<std::int32_t>(in_x)) * 16 + static_cast<std::int32_t>(x);
              const std::int32_t bz = (rz * 32 + static_cast<std::int32_t>(in_z)) * 16 + static_cast<std::int32_t>(z);
              const auto height = ground(bx, bz);
              // At height 60 the column is stone from 48 to 59, sand at 60 and water from 61 to
              // 64. At 72 it is stone up to 71 with grass on top. Heights 64 and 65 are dry sand,
              // a shore between the two.
              chunk.fill(x, x, z, z, 48, height - 1, "minecraft:stone")
                  .set(x, height, z, height > 65 ? "minecraft:grass_block" : "minecraft:sand");
              if (height < 64) chunk.fill(x, x, z, z, height + 1, 64, "minecraft:water");
            }
          }
          // Chunks are stored by their position inside the region, not by world position.
          chunks.push_back({.x = in_x, .z = in_z, .root = chunk.tag()});
        }
      }
      tervane_testkit::write_region(game / "saves/World/region", rx, rz, chunks);
    }
  }
}

// Gives each test a fresh service and game in its own temporary folder. `SetUp` has to create the
// instance before anything is written, since the game folder is looked up by the new id. A failed
// assertion there keeps the test body from running.
class MapBackEndOverAGame : public ::testing::Test {
 protected:
  void SetUp() override {
    core::LauncherServiceOptions options;
    options.root = dir.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 4, .max_blocking_threads = 16};
    options.plugins = {std::make_shared<tervane_plugin_world_explorer::world_explorer::WorldExplorer>()};
    auto opened = core::LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service = std::move(*opened);
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    id = created->id;
    game = service->layout().game(id);
    write_save(game);
    write_file(game / waypoints_file, waypoints_text);
    ASSERT_TRUE(core::link_map_xaero(*service, id, "World", "World"));
  }

  // A window on a new back-end connection, showing the save's own map once its tiles are in.
  std::unique_ptr<MapWindow> open_window() {
    MapHandoff handoff;
    handoff.scale = 0.5;
    handoff.layers = initial_layers();
    handoff.layers.insert("xaero.waypoints");
    // This pointer refers to the worker pool but shares ownership of the service, so the service,
    // and the pool inside it, lives as long as the connection holds the pointer.
    auto pool = std::shared_ptr<tervane_runtime::WorkerPool>(service, &service->workers());
    auto window = std::make_unique<MapWindow>(handoff, tervane_ui::features::game::plugins::map_connection(pool, service, id));
    new tervane_ui::kit::OverlayRoot(window.get());  // the pop-out's own, where its dialogs open
    window->resize(1280, 800);
    window->show();
    auto& view = window->view();
    EXPECT_TRUE(pump_until([&] { return view.world.has_value(); }));
    // The list's size stands for "not found". The check below reports that case, and the guard
    // after it keeps such an index away from `choose_base`.
    std::size_t save = view.providers.base_maps.size();
    for (std::size_t i = 0; i < view.providers.base_maps.size(); ++i) {
      if (view.providers.base_maps[i].second.id == "save") save = i;
    }
    EXPECT_LT(save, view.providers.base_maps.size());
    if (save < view.providers.base_maps.size() && view.base != save) choose_base(view, save);
    // An empty wanted list would satisfy `all_of` at once, hence the size check. A failed tile
    // counts as answered, so the wait ends and the test can report the failure instead of running
    // into the timeout.
    EXPECT_TRUE(pump_until([&] {
      view.refresh();
      return view.wanted.size() > 0 && std::ranges::all_of(view.wanted, [&](const auto& key) {
               return view.loaded.contains(key) || view.failures.contains(key);
             });
    }));
    return window;
  }

  // Declared first so that it is destroyed last: the service's data folder lies inside it.
  tervane_testkit::TempDir dir;
  std::shared_ptr<core::LauncherService> service;
  std::string id;
  fs::path game;
};

TEST_F(MapBackEndOverAGame, TheSaveShowsAndAnEditedWaypointKeepsItsOldFile) {
  tervane_ui::testing::test_app();
  tervane_ui::testing::use_tone(tervane_ui::theme::spec::Tone::Light);
  auto window = open_window();
  auto& view = window->view();
  EXPECT_TRUE(view.failures.empty());
  std::size_t drawn = 0;
  // A loaded tile may come without an image, so only those with a picture are counted.
  for (const auto& [key, tile] : view.loaded) drawn += tile.image ? 1 : 0;
  EXPECT_GE(drawn, 4u);  // the four regions around the centre

  // The waypoint as the overlay lists it, edited through the map's own dialog.
  std::optional<MapObject> home;
  // The object is copied out of the list, because `view.objects` is refreshed on each turn of the
  // wait and the copy is needed after it.
  ASSERT_TRUE(pump_until([&] {
    view.refresh_objects();
    for (const auto* object : view.objects.visible(view.view_area())) {
      if (object->name == "Home") home = *object;
    }
    return home.has_value();
  }));
  // The view learns whether it may edit from the back end's answer, so the test waits for
  // `can_edit` before it opens the dialog.
  ASSERT_TRUE(view.send(command::CheckEditable{}));
  ASSERT_TRUE(pump_until([&] { return view.can_edit; }));
  view.selected = *home;
  edit_selected(view, window.get());
  auto* dialog = qobject_cast<EditDialog*>(view.edit_dialog.data());
  ASSERT_NE(dialog, nullptr);
  bool named = false;
  // The controls are bound by reference, so the new text lands in the dialog's own form. `named`
  // catches a form without a "name" field, which would otherwise be confirmed unchanged.
  for (auto& [field, control] : dialog->form().controls) {
    if (field.key == "name") {
      control.text = "Home base";
      named = true;
    }
  }
  ASSERT_TRUE(named);
  dialog->confirm();
  // `confirm` has to leave the form saving at once; if it does not, the form's error is printed.
  ASSERT_TRUE(dialog->form().saving) << dialog->form().error.value_or("");
  // The answer reaches the dialog after the next frame: saved closes it, a failure stays shown.
  const QPointer<EditDialog> open(dialog);
  // The guarded pointer turns null when the dialog is deleted, so the wait ends on either outcome
  // and never reads a dialog that is gone.
  ASSERT_TRUE(pump_until([&] { return !open || !open->form().saving; }));
  EXPECT_EQ(open ? open->form().error : std::nullopt, std::nullopt);
  EXPECT_EQ(view.edit_failure, std::nullopt);

  // The colon after the name makes sure the field holds exactly "Home base".
  EXPECT_NE(read_file(game / waypoints_file).find("waypoint:Home base:"), std::string::npos);
  const auto backups = service->layout().profile(id) / "xaero-backups";
  std::vector<std::string> kept;
  // Iterating over a missing folder would throw. With this check `kept` stays empty and the count
  // below fails with a plain message.
  if (fs::is_directory(backups)) {
    for (const auto& entry : fs::recursive_directory_iterator(backups)) {
      if (entry.is_regular_file()) kept.push_back(read_file(entry.path()));
    }
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], waypoints_text);

  const char* folder = std::getenv("TERVANE_MAP_REVIEW");
  if (folder == nullptr) return;
  const fs::path out(folder);
  fs::create_directories(out);
  // The first window goes before the others open. `view` refers into it and must not be used from
  // here on.
  window.reset();
  for (auto tone : {tervane_ui::theme::spec::Tone::Light, tervane_ui::theme::spec::Tone::Dark}) {
    // The tone is set before the window is built, so the window is created and painted in it.
    tervane_ui::testing::use_tone(tone);
    auto shown = open_window();
    QCoreApplication::processEvents();
    const std::string name =
        tone == tervane_ui::theme::spec::Tone::Dark ? "map-back-end-dark.png" : "map-back-end-light.png";
    // `save` returns false when the picture cannot be written, so an unusable folder fails the
    // test.
    EXPECT_TRUE(shown->grab().save(QString::fromStdString((out / name).string()), "PNG"));
  }
}

}  // namespace
}  // namespace tervane_app::map_back_end_test
// NOLINTEND(bugprone-unchecked-optional-access)
