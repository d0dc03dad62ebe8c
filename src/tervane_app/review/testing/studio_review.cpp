/*
 * Runs the studio window over a scripted back end and saves pictures of its panels, popups and
 * inspection cards. Small schematics are built in memory and keyed by paths that need not exist on
 * disk; the script answers the window's commands from that map, and the open hook supplies a model
 * preview baked from a tiny generated pack. Everything on the UI side moves forward while the
 * event loop runs, so each step changes the window, waits for a condition or a fixed time, and
 * then grabs. The steps share one window and build on each other's state, so their order matters.
 */
#include "tervane_app/review/testing/studio_review.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <array>
#include <cstdio>
#include <map>
#include <memory>

#include "kelvara/block_entity/generic.hpp"
#include "tervane_app/review/testing/wait.hpp"
#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/catalog.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"
#include "tervane_testkit/fake_studio_backend.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/popover.hpp"
#include "tervane_ui/schematic_studio/switcher.hpp"
#include "tervane_ui/schematic_studio/viewer_glue.hpp"
#include "tervane_ui/schematic_studio/window.hpp"

namespace tervane_app::review {
namespace {

namespace ba = tervane_block_assets;
namespace ss = tervane_ui::schematic_studio;
namespace fixture = tervane_schematic_render::testing;
using CorePreview = tervane_core::worlds::schematic_assets::ModelPreview;

// Runs the event loop for a fixed time, for changes that offer no condition to wait on, such as a
// popup appearing or a repaint. Where a condition exists, wait_until is used first.
void studio_settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A full cube of one colour with a darker rim.
std::vector<ba::testing::ZipEntry> studio_cube(const std::string& name, std::array<std::uint8_t, 3> colour) {
  // Pixels are appended row by row as red, green, blue and alpha, so the 16 by 16 image ends with
  // 1024 bytes.
  ba::Image image{16, 16, {}};
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      // The rim is the outermost pixel on each side. It gets three quarters of the colour in whole
      // numbers: 128 becomes 96 and 150 becomes 112.
      const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
      for (auto c : colour) image.pixels.push_back(static_cast<std::uint8_t>(rim ? c * 3 / 4 : c));
      image.pixels.push_back(255);
    }
  }
  std::string faces;
  // Builds the inside of a JSON object, with a comma before each face but the first. Each face
  // uses the texture variable `#all`, which the model's `textures` entry below binds to the
  // block's picture.
  for (const char* face : {"north", "south", "east", "west", "up", "down"}) {
    faces += std::string(faces.empty() ? "" : ",") + "\"" + face + "\":{\"texture\":\"#all\",\"cullface\":\"" + face +
             "\"}";
  }
  // The three entries refer to each other by `name`: the block state names the model and the model
  // names the texture. The empty variant key applies whatever the block's properties are.
  return {
      {"assets/minecraft/blockstates/" + name + ".json", R"({"variants":{"":{"model":"block/)" + name + R"("}}})"},
      {"assets/minecraft/models/block/" + name + ".json",
       R"({"elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{)" + faces + R"(}}],"textures":{"all":"block/)" +
           name + R"("}})"},
      {"assets/minecraft/textures/block/" + name + ".png", ba::testing::png(image)},
  };
}

const ba::BakedPack& studio_pack() {
  // Baked on the first call and kept until the program ends, so later models and the second tone
  // reuse it.
  static const ba::BakedPack pack = [] {
    std::vector<ba::testing::ZipEntry> jar;
    // These are the kinds the fixture schematics use for floors, walls and roofs. The storeroom's
    // chest and sign have no entry here, nor has the diamond in the chest; a new building block
    // needs a line in this list.
    for (auto [name, colour] : {std::pair{"stone", std::array<std::uint8_t, 3>{128, 128, 132}},
                                {"bricks", {150, 74, 58}},
                                {"oak_planks", {176, 138, 84}},
                                {"grass_block", {104, 160, 72}}}) {
      for (auto& entry : studio_cube(name, colour)) jar.push_back(std::move(entry));
    }
    std::vector<ba::source::AssetSource> sources{ba::source::AssetSource::archive_bytes(ba::testing::make_zip(jar))};
    // Null is passed as the base, so the pack is made from the generated archive alone.
    return ba::bake::bake_over(nullptr, sources).value();
  }();
  return pack;
}

kelvara::nbt::NbtValue studio_item(const std::string& id, std::int8_t slot, std::int8_t count) {
  kelvara::nbt::NbtMap out;
  out.set_string("id", id);
  // Slot and count are stored as signed bytes, so values must stay at or below 127.
  out.insert("Slot", kelvara::nbt::NbtValue(slot));
  out.insert("Count", kelvara::nbt::NbtValue(count));
  return out;
}

void studio_entity(kelvara::universal_schematic::UniversalSchematic& schematic, const std::string& id,
                   std::array<std::int32_t, 3> at, kelvara::nbt::NbtMap data) {
  // The position is written into the data, into the entity and into the map key, all from `at`, so
  // the three cannot disagree. These fields are set last and replace the same names in the
  // caller's data.
  data.set_i32("x", at[0]);
  data.set_i32("y", at[1]);
  data.set_i32("z", at[2]);
  data.set_string("id", id);
  // `data` is moved into a shared, constant map, so it has to be complete by this point.
  schematic.default_region.block_entities.insert(
      {at[0], at[1], at[2]}, kelvara::block_entity::generic::BlockEntity(
                                 id, {at[0], at[1], at[2]}, std::make_shared<const kelvara::nbt::NbtMap>(std::move(data))));
}

// A stone floor with brick and plank walls, a chest of items and a sign.
std::vector<std::uint8_t> storeroom() {
  // Boxes include both corners, so this floor is 7 by 7, or 49 blocks.
  std::vector<fixture::Placed> cells = fixture::box_of({0, 0, 0}, {6, 0, 6}, "minecraft:stone");
  for (auto& cell : fixture::box_of({0, 1, 6}, {6, 2, 6}, "minecraft:bricks")) cells.push_back(cell);
  // The plank wall stops at z 5 because the brick wall already fills x 0, z 6; going to 6 would
  // place two blocks in the corner cells.
  for (auto& cell : fixture::box_of({0, 1, 0}, {0, 2, 5}, "minecraft:oak_planks")) cells.push_back(cell);
  // The chest and the sign need a block here and a block entity at the same position below; move
  // both together.
  cells.push_back({{3, 1, 3}, "minecraft:chest[facing=north,type=single,waterlogged=false]"});
  cells.push_back({{5, 1, 1}, "minecraft:oak_sign[rotation=4,waterlogged=false]"});
  auto schematic = fixture::schematic_of(cells);
  kelvara::nbt::NbtMap chest;
  // Slots 0, 1, 4, 13 and 26 leave gaps, so the card must place items by slot and not by list
  // order. 26 is the last slot of a single chest of 27.
  chest.insert("Items", kelvara::nbt::NbtValue(kelvara::nbt::NbtValue::List{
                            studio_item("minecraft:stone", 0, 64), studio_item("minecraft:bricks", 1, 23),
                            studio_item("minecraft:oak_planks", 4, 1), studio_item("minecraft:grass_block", 13, 40),
                            studio_item("minecraft:diamond", 26, 3)}));
  // The ampersand and angle brackets show whether the name is drawn as plain text; read as markup,
  // part of it would vanish.
  chest.set_string("CustomName", R"({"text":"Tools & <spares>"})");
  studio_entity(schematic, "minecraft:chest", {3, 1, 3}, std::move(chest));
  kelvara::nbt::NbtMap sign;
  kelvara::nbt::NbtMap front;
  // A sign side has four lines, each one a JSON text. The two blank ones are written as a JSON
  // string with nothing in it, so the list keeps its length.
  front.insert("messages", kelvara::nbt::NbtValue(kelvara::nbt::NbtValue::List{
                               kelvara::nbt::NbtValue(R"({"text":"Storeroom"})"),
                               kelvara::nbt::NbtValue(R"({"text":"<keep tidy>"})"), kelvara::nbt::NbtValue(R"("")"),
                               kelvara::nbt::NbtValue(R"("")")}));
  sign.insert("front_text", kelvara::nbt::NbtValue(std::move(front)));
  studio_entity(schematic, "minecraft:sign", {5, 1, 1}, std::move(sign));
  return fixture::litematic(schematic);
}

std::map<std::string, std::vector<std::uint8_t>> studio_files(const std::string& root) {
  std::vector<fixture::Placed> house = fixture::box_of({0, 0, 0}, {6, 0, 6}, "minecraft:stone");
  for (auto& cell : fixture::box_of({0, 1, 0}, {6, 3, 6}, "minecraft:oak_planks")) {
    // Keeps the cells on the outer edge and leaves the house hollow: 24 of the 49 in each of three
    // layers, 72 planks in all.
    if (cell.first[0] == 0 || cell.first[0] == 6 || cell.first[2] == 0 || cell.first[2] == 6) house.push_back(cell);
  }
  for (auto& cell : fixture::box_of({0, 4, 0}, {6, 4, 6}, "minecraft:bricks")) house.push_back(cell);
  std::vector<fixture::Placed> tower = fixture::box_of({0, 0, 0}, {2, 9, 2}, "minecraft:stone");
  for (auto& cell : fixture::box_of({0, 10, 0}, {2, 10, 2}, "minecraft:bricks")) tower.push_back(cell);
  std::map<std::string, std::vector<std::uint8_t>> files;
  files[root + "/house.litematic"] = fixture::litematic(fixture::schematic_of(house));
  files[root + "/castles/Tower.litematic"] = fixture::litematic(fixture::schematic_of(tower));
  // Same bytes under a second name, which gives the list a pair of identical files. The tower must
  // be stored first, since indexing a missing key would create an empty entry and copy that.
  files[root + "/castles/tower copy.litematic"] = files[root + "/castles/Tower.litematic"];
  files[root + "/garden.litematic"] = fixture::litematic(fixture::schematic_of(fixture::box_of({0, 0, 0}, {9, 0, 5}, "minecraft:grass_block")));
  files[root + "/storeroom.litematic"] = storeroom();
  files[root + "/wall.litematic"] = fixture::litematic(fixture::schematic_of(fixture::box_of({0, 0, 0}, {11, 2, 0}, "minecraft:bricks")));
  return files;
}

// Prints the path to standard output once the picture is written; a failure goes to standard error
// and returns false, which callers fold into their result.
bool studio_save(const QPixmap& picture, const std::filesystem::path& file) {
  if (!picture.save(QString::fromStdString(file.string()))) {
    std::fprintf(stderr, "could not write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

// The window with a popup drawn where it stands over it.
QPixmap with_popup(QWidget& window, QWidget& popup) {
  // A popup is a top-level window of its own, so grabbing the main window leaves it out and it has
  // to be painted on afterwards.
  QPixmap picture = window.grab();
  QPainter painter(&picture);
  // Takes the popup's top left corner to screen coordinates and back into the window's. Parts of
  // the popup outside the window are cut off.
  painter.drawPixmap(window.mapFromGlobal(popup.mapToGlobal(QPoint(0, 0))), popup.grab());
  return picture;
}

// The storeroom: the Materials tab with a chosen kind, then the card over its chest and its sign.
bool write_studio_materials(ss::StudioWindow& window, const std::filesystem::path& out, const std::string& tone,
                            const std::string& file) {
  auto& view = window.view();
  view.select_file(file);
  // The viewer is tested for null before its facts are read, and the block icons must have arrived
  // too, or the materials list would be pictured without them. The wait ends after a minute at the
  // latest.
  wait_until([&] {
    return view.viewer() != nullptr && view.viewer()->facts().ready && view.inspection().ready() != nullptr &&
           !view.block_icons().empty();
  });
  view.choose_block("minecraft:bricks");
  studio_settle(800);
  bool ok = studio_save(window.grab(), out / (tone + "-studio-materials.png"));

  view.inspect_block({3, 1, 3});
  // Inspection answers later than the call, so the wait compares the reported position with the
  // one asked for. The chest also waits for three item icons, as its card shows stacks.
  wait_until([&] {
    const auto facts = view.viewer()->facts();
    return facts.inspected && facts.inspected->block.position == ss::Cell3{3, 1, 3} && view.item_icons().size() >= 3;
  });
  studio_settle(800);
  ok &= studio_save(window.grab(), out / (tone + "-studio-card-chest.png"));

  view.inspect_block({5, 1, 1});
  // The position matters most here: the chest's facts may still be in place, and a test for just
  // any inspected block would pass at once and picture the wrong card.
  wait_until([&] {
    const auto facts = view.viewer()->facts();
    return facts.inspected && facts.inspected->block.position == ss::Cell3{5, 1, 1};
  });
  studio_settle(800);
  ok &= studio_save(window.grab(), out / (tone + "-studio-card-sign.png"));
  return ok;
}

}  // namespace

bool write_studio(const std::filesystem::path& out, const std::string& tone) {
  using Backend = tervane_testkit::FakeStudioBackend<ss::Command, ss::Event>;
  // Serves as a prefix for map keys and window paths; the schematics are not read from this
  // folder.
  const std::string root = "/review/schematics";
  const auto files = studio_files(root);
  tervane_ui::runtime::Worker worker;
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  // One side of the connection goes to the window and the other to the back end: commands travel
  // one way and events the other.
  auto [connection, ends] = ss::make_connection(ss::kChannelCapacity);
  Backend backend(std::move(ends.commands), std::move(ends.events));
  backend.script([&](const ss::Command& command) -> std::optional<ss::Event> {
    if (std::holds_alternative<ss::command::Files>(command)) {
      std::vector<std::string> listed;
      // The map is ordered by byte value, so `Tower` is listed before `tower copy`, and `castles`
      // before `garden`.
      for (const auto& [path, bytes] : files) listed.push_back(path);
      return ss::event::Files{listed};
    }
    if (std::holds_alternative<ss::command::History>(command)) return ss::event::History{std::vector<ss::SchematicLogEntry>{}};
    if (std::holds_alternative<ss::command::Backups>(command)) return ss::event::Backups{std::vector<ss::KeptBackup>{}};
    if (std::holds_alternative<ss::command::CanEdit>(command)) return ss::event::CanEdit{true};
    if (const auto* read = std::get_if<ss::command::Read>(&command)) {
      // `at` throws for an unknown path, so a file the window reads must be among those listed
      // above.
      const auto& bytes = files.at(read->file);
      return ss::event::Read{read->file, ss::FileRead{bytes, ss::FileInfo{"00", bytes.size(), 1}}};
    }
    // An old game whose blocks lack the bricks: the header warns.
    if (std::holds_alternative<ss::command::Versions>(command)) {
      return ss::event::Versions{std::vector<std::pair<std::string, std::uint32_t>>{{"1.21.4", 4189}, {"1.13", 1519}}};
    }
    if (std::holds_alternative<ss::command::GameVersion>(command)) return ss::event::GameVersion{std::string("1.13")};
    if (const auto* asked = std::get_if<ss::command::Catalogs>(&command)) {
      // The same catalog is returned whichever version was asked for, with that version echoed
      // back. It lacks the bricks that form the nine blocks of the tower's top layer, and the
      // tower is the file opened at the start.
      auto catalog = std::make_shared<ba::BlockCatalog>();
      catalog->add_variant("minecraft:stone", "");
      catalog->add_variant("minecraft:oak_planks", "");
      return ss::event::Catalogs{ss::CatalogPair{catalog, nullptr}, asked->version};
    }
    return std::nullopt;
  });
  // The back end is pumped from a timer on this thread, so commands are answered only while events
  // are being processed. A loop here that does not run the event loop would wait in vain.
  QTimer pump;
  QObject::connect(&pump, &QTimer::timeout, [&] { backend.pump(); });
  pump.start(10);

  // Declared before the hooks because on_open refers to it; it stays null until the window's
  // constructor has returned.
  ss::StudioWindow* window = nullptr;
  ss::StudioWindowHooks hooks;
  hooks.make_viewer = ss::model_viewers({});
  hooks.on_open = [&](const std::string& file, std::uint64_t viewer) {
    // Deferred to the event loop, so a file opened from inside the constructor gets its model
    // after `window` is set. `file` and `viewer` are copied because the parameters are gone by
    // then; the rest is captured by reference and lives in write_studio.
    QTimer::singleShot(0, [&, file, viewer] {
      auto core = std::make_shared<CorePreview>();
      core->bytes = files.at(file);
      core->baked = studio_pack();
      using Role = ss::ProvidedSource::Role;
      // These sources are sample rows for the panel and do not affect the drawing, which uses
      // studio_pack. The core preview travels as a pointer to void, and the shared pointer still
      // deletes it as its real type.
      ss::ModelPreview preview{{ss::ProvidedSource{Role::Bundle, "1.21.4", false, 4, 4, 0, true},
                                ss::ProvidedSource{Role::Mod, "/review/mods/Create-0.5.1.jar", false, 212, 1840, 9, true},
                                ss::ProvidedSource{Role::Added, "/home/ann/packs/Faithful 32x.zip", false, 0, 12, 0,
                                                   true},
                                ss::ProvidedSource{Role::Pack, "/review/resourcepacks/Stay True", false, 3, 60, 0,
                                                   false},
                                ss::ProvidedSource{Role::Added, "/home/ann/old <pack>.zip", true, 0, 0, 0, true}},
                               std::shared_ptr<const void>(core)};
      if (window != nullptr) window->view().model_arrived(viewer, std::move(preview));
    });
  };
  auto owned = std::make_unique<ss::StudioWindow>(worker, "review", root, root + "/castles/Tower.litematic",
                                                  std::move(hooks), std::move(connection));
  window = owned.get();
  window->resize(1280, 800);
  // Centred as the game page places its tool windows, so a screen grab shows it whole.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window->move(screen->availableGeometry().center() - window->rect().center());
  }
  window->show();
  QElapsedTimer clock;
  clock.start();
  // Gives up after 15 seconds and goes on to the pictures, so a viewer that does not get ready
  // shows up in them and does not hang the run.
  while (clock.elapsed() < 15000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const auto* viewer = window->view().viewer();
    if (viewer != nullptr && viewer->facts().ready && window->view().inspection().ready() != nullptr) break;
  }
  window->view().choose_inspector_tab(1);
  window->view().toggle_technical();
  studio_settle(600);
  bool ok = studio_save(window->grab(), out / (tone + "-studio-info.png"));

  auto& key = window->body().header().switcher();
  key.open();
  studio_settle(400);
  ok &= studio_save(with_popup(*window, *key.popover()), out / (tone + "-studio-switcher.png"));
  // Hidden before the next step, so the switcher is not left open behind the menu.
  key.popover()->hide();

  auto* more = window->body().header().more_key();
  QMenu menu;
  // Filled from the key's own menu function, and before the position is worked out: the size hint
  // below depends on the entries. With a key 32 wide and a menu 200 wide, the left edge lands 168
  // pixels left of the key.
  if (more->spec().menu) more->spec().menu(menu);
  // Right edges aligned under the key. The offscreen screen is narrower than the review window
  // and popup() pulls the menu into it, far left of its key: put it back where it opens.
  const QPoint at = more->mapToGlobal(QPoint(more->width() - menu.sizeHint().width(), more->height() + 4));
  menu.popup(at);
  menu.move(at);
  studio_settle(400);
  ok &= studio_save(with_popup(*window, menu), out / (tone + "-studio-menu.png"));
  menu.hide();
  // The header's compatibility warning, and the resource sources at the foot of the Info tab.
  const int header_height = window->body().header().mapTo(window, QPoint(0, window->body().header().height())).y();
  // Grabs the strip from the window's top to 12 pixels below the header's lower edge, measured in
  // window coordinates.
  ok &= studio_save(window->grab(QRect(0, 0, window->width(), header_height + 12)),
                    out / (tone + "-studio-compat.png"));
  auto& inspector = window->body().inspector();
  auto* bar = inspector.scroll().verticalScrollBar();
  // The sources stand at the end of the scrolled content, so the bar goes to its maximum before
  // the grab.
  bar->setValue(bar->maximum());
  studio_settle(300);
  ok &= studio_save(window->grab(), out / (tone + "-studio-sources.png"));
  // The key is found by object name and used if it has a menu. Otherwise the run reports it and
  // returns false, but still takes the remaining pictures.
  if (auto* add = inspector.findChild<tervane_ui::key::KeyButton*>("studio-sources-add"); add && add->spec().menu) {
    QMenu adds;
    add->spec().menu(adds);
    adds.popup(add->mapToGlobal(QPoint(add->width() - 180, add->height() + 4)));
    studio_settle(400);
    ok &= studio_save(with_popup(*window, adds), out / (tone + "-studio-sources-menu.png"));
    adds.hide();
  } else {
    std::fprintf(stderr, "no Add… key in the sources section\n");
    ok = false;
  }
  // Comes last because it opens another file in the same window, replacing the tower that the
  // pictures above show.
  ok &= write_studio_materials(*window, out, tone, root + "/storeroom.litematic");
  // The window is destroyed while the back end and the files its hooks refer to still exist; the
  // timer stops after it.
  owned.reset();
  pump.stop();
  return ok;
}

}  // namespace tervane_app::review
