// Writes the studio's catalogue as it looks over the real back end when TERVANE_STUDIO_REVIEW names
// a folder (a development aid: the pictures stay out of the repository): thumbnails drawn on the
// GPU from a loopback block-asset service, and the same files with no service address.
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/schematic_studio/pane.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::features::game::plugins::studio_connection {
namespace {

namespace fs = std::filesystem;
namespace sa = tervane_core::worlds::schematic_assets;
namespace ba = tervane_block_assets;
namespace fixture = tervane_schematic_render::testing;

// A full cube of one colour with a darker rim, as a pack lays it out.
std::vector<ba::testing::ZipEntry> cube(const std::string& name, std::array<std::uint8_t, 3> colour) {
  // Pixels are appended row by row, four opaque bytes each, so the 256 rounds below fill the 16 x
  // 16 image exactly.
  ba::Image image{16, 16, {}};
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
      // `c * 3` is worked out as an int and does not wrap at eight bits: a channel of 128 becomes
      // 384 / 4 = 96 on the one-pixel rim.
      const auto shade = [&](std::uint8_t c) { return static_cast<std::uint8_t>(rim ? c * 3 / 4 : c); };
      image.pixels.insert(image.pixels.end(), {shade(colour[0]), shade(colour[1]), shade(colour[2]), 255});
    }
  }
  std::string faces;
  for (const char* face : {"north", "south", "east", "west", "up", "down"}) {
    // The comma goes before every face but the first. `#all` refers to the texture entry set
    // further down in the same model.
    faces += std::string(faces.empty() ? "" : ",") + "\"" + face + "\":{\"texture\":\"#all\",\"cullface\":\"" + face + "\"}";
  }
  // The three files are chained by name: the block state names the model, the model names the
  // texture, and the picture lies at that path. Changing a folder in one of them breaks the chain.
  return {
      {"assets/minecraft/blockstates/" + name + ".json", R"({"variants":{"":{"model":"block/)" + name + R"("}}})"},
      {"assets/minecraft/models/block/" + name + ".json",
       R"({"elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{)" + faces + R"(}}],"textures":{"all":"block/)" +
           name + R"("}})"},
      {"assets/minecraft/textures/block/" + name + ".png", ba::testing::png(image)},
  };
}

class StudioBackEndReview : public ::testing::Test {
 protected:
  // As the first member it is set before the server, service and view are made, so the test
  // application is there ahead of them; the comma expression only gives the call a value to store.
  bool app_ = (testing::test_app(), true);

  // The address is in the environment before the service opens, and the bundle and schematics are
  // laid out before the test makes its first view, so no job can ask for something not yet served.
  void SetUp() override {
    i18n::apply_language(i18n::Language::English, {});
    // NOLINTNEXTLINE(concurrency-mt-unsafe): before the service starts its threads
    setenv(std::string(sa::base_variable).c_str(), server.url("/block-assets/1/").c_str(), 1);
    auto options = testing::offline_options(dir.path() / "data");
    options.transport =
        std::make_shared<tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create());
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    options.plugins = {std::make_shared<tervane_core::worlds::testing::ShelfPlugin>(
        std::string(tervane_core::worlds::testing::shelf_id), true)};
    service = testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    id = service->instance_library()
             .create_instance("Builds", "1.21.4", tervane_core::instances::Loader::Vanilla, {})
             .value()
             .id;
    worker = testing::worker_over(service);
    serve_bundle();
    lay_out_files();
  }
  // Both settings belong to the whole process, so they are changed back here for whichever test
  // runs next.
  void TearDown() override {
    unsetenv(std::string(sa::base_variable).c_str());  // NOLINT(concurrency-mt-unsafe)
    i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  }

  void serve_bundle() {
    std::vector<ba::testing::ZipEntry> jar{{"version.json", R"({"id":"1.21.4","world_version":4189})"}};
    for (auto [name, colour] : {std::pair{"stone", std::array<std::uint8_t, 3>{128, 128, 132}},
                                {"bricks", {150, 74, 58}},
                                {"oak_planks", {176, 138, 84}},
                                {"grass_block", {104, 160, 72}},
                                {"glass", {170, 210, 220}}}) {
      for (auto& entry : cube(name, colour)) jar.push_back(std::move(entry));
    }
    std::vector<ba::source::AssetSource> sources{ba::source::AssetSource::archive_bytes(ba::testing::make_zip(jar))};
    // Static, so the baking is done once per process. `named` holds only a pointer to the pack,
    // which must therefore live until the bundle is written.
    static const ba::BakedPack pack = ba::bake::bake_over(nullptr, sources).value();
    std::vector<std::pair<std::string, const ba::BakedPack*>> named{{"1.21.4", &pack}};
    const auto bundle = ba::write_bundle(named).value();
    // Size and digest are computed from the bundle's own bytes, so the index agrees with the file
    // served beside it even when the blocks above change.
    server.serve("/block-assets/1/blocks.json", R"({"format":1,"file":"all.tbk","size":)" +
                                                    std::to_string(bundle.size()) + R"(,"sha256":")" +
                                                    sa::sha256_hex(bundle) +
                                                    R"(","versions":[{"id":"1.21.4","data_version":4189}]})");
    server.serve("/block-assets/1/all.tbk", std::string(bundle.begin(), bundle.end()));
  }

  // Lays out four schematics, one of them in a subfolder. `open_view(4)` waits for exactly that
  // many pictures, so adding or dropping a file means changing the number there.
  void lay_out_files() {
    const fs::path folder = service->layout().game(id) / "schematics";
    auto write = [&](const std::string& file, const std::vector<fixture::Placed>& blocks) {
      const auto bytes = fixture::litematic(fixture::schematic_of(blocks));
      sa::testing::write_file(folder / file, std::string(bytes.begin(), bytes.end()));
    };
    std::vector<fixture::Placed> house = fixture::box_of({0, 0, 0}, {6, 0, 6}, "minecraft:stone");
    for (auto& cell : fixture::box_of({0, 1, 0}, {6, 3, 6}, "minecraft:oak_planks")) {
      const auto& [x, y, z] = cell.first;
      // Both corners belong to a box, so each level is 7 x 7 = 49 cells. Keeping the outer ones
      // leaves 24 on each of the three levels: 72 planks around an empty inside.
      if (x == 0 || z == 0 || x == 6 || z == 6) house.push_back(cell);
    }
    for (auto& cell : fixture::box_of({0, 4, 0}, {6, 4, 6}, "minecraft:bricks")) house.push_back(cell);
    // The wall loop has already listed planks for this cell, so it appears twice, with the glass
    // later.
    house.push_back({{3, 2, 0}, "minecraft:glass"});
    write("Oak house.litematic", house);
    std::vector<fixture::Placed> tower = fixture::box_of({0, 0, 0}, {2, 9, 2}, "minecraft:stone");
    write("castles/tower.litematic", tower);
    write("garden.litematic", fixture::box_of({0, 0, 0}, {9, 0, 5}, "minecraft:grass_block"));
    write("wall.litematic", fixture::box_of({0, 0, 0}, {11, 2, 0}, "minecraft:bricks"));
  }

  // Connects a new view over the back end and waits until every file is read and `pictures` are shown.
  void open_view(std::size_t pictures) {
    view = std::make_unique<schematic_studio::StudioView>(worker, id, "schematics", false,
                                                          schematic_studio::StudioHooks{});
    view->connect(connect(worker, id, std::string(tervane_core::worlds::testing::shelf_id), "schematics"));
    ASSERT_TRUE(testing::pump_until(
        [&] {
          // A view that has not begun has empty queues too, so the ready listing and a file in the
          // tree are what tell finished from not started. With `pictures` 0 the last check holds
          // from the outset.
          return view->listing().ready() && view->scan_queue().empty() && !view->scanning() &&
                 !view->thumbnail_asked() && view->decoding() == 0 && !view->tree().files.empty() &&
                 view->thumbnails().size() == pictures;
        },
        std::chrono::seconds(120)));
  }

  void shoot(const fs::path& file) {
    QWidget window;
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    // The pane becomes a child of the window through the layout and is deleted with it when this
    // method returns; `view` stays with the fixture and must outlive it.
    layout->addWidget(new schematic_studio::CataloguePane(*view));
    window.resize(1120, 760);
    window.show();
    // A search field shows that the pane has built its content; the events still queued are then
    // handled so that the grab gets the window after them.
    ASSERT_TRUE(testing::pump_until([&] { return view->search_input() != nullptr; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.grab().save(QString::fromStdString(file.string()), "PNG"));
  }

  // Members are destroyed in reverse order: the view with its connection first, then the worker
  // and the service, and last the folder and the server they use.
  tervane_testkit::HttpServer server;
  tervane_testkit::TempDir dir{"studio-review"};
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::string id;
  runtime::Worker worker;
  std::unique_ptr<schematic_studio::StudioView> view;
};

TEST_F(StudioBackEndReview, WritesTheCatalogueWithThumbnailsAndWithoutAServiceInBothTones) {
  const char* folder = std::getenv("TERVANE_STUDIO_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_STUDIO_REVIEW names no folder";
  const fs::path out(folder);
  fs::create_directories(out);
  // The round with the service has to come first: the second removes the variable, and nothing
  // sets it again before another `SetUp`.
  for (bool unset : {false, true}) {
    if (unset) {
      // NOLINTNEXTLINE(concurrency-mt-unsafe): no job of the back end runs between views
      unsetenv(std::string(sa::base_variable).c_str());
      // Stored pictures and the stored index would still be used: start from none.
      fs::remove_all(service->layout().model_cache());
    }
    for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
      testing::use_tone(tone);
      // Every card's picture drawn, or none at all without a service.
      open_view(unset ? 0 : 4);
      shoot(out / (std::string(unset ? "unset" : "thumbnails") +
                   (tone == theme::spec::Tone::Dark ? "-dark.png" : "-light.png")));
      // Letting the view go drops its command sender, which ends the back end's loop before the
      // next round builds another view or changes the environment. The kit's context is cleared
      // only once the view is gone.
      view.reset();
      kit::use_context(nullptr);
    }
  }
}

}  // namespace
}  // namespace tervane_ui::features::game::plugins::studio_connection
