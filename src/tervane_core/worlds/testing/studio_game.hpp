// A game for the studio's tests of the worlds facade: a registered game, a plug-in that may read
// and write below "schematics" and one that is switched off, and the facade over them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::testing {

// The ids of the two plug-ins in StudioGame::host. Their manifests differ only in the id and in
// being enabled by default.
inline constexpr std::string_view shelf_id = "test.shelf";
inline constexpr std::string_view off_id = "test.off";

// A plug-in that is nothing but its manifest. `on` changes only the default state and leaves the
// permissions alone, so a test that compares the two ids sees the effect of the switch by itself.
class ShelfPlugin final : public tervane_plugin_api::plugin::Plugin {
 public:
  ShelfPlugin(std::string id, bool on) : id_(std::move(id)), on_(on) {}
  tervane_plugin_api::plugin::Manifest manifest() const override {
    using tervane_plugin_api::plugin::Permission;
    tervane_plugin_api::plugin::Manifest out;
    out.id = id_;
    out.enabled_by_default = on_;
    out.permissions.push_back(Permission{Permission::ReadFiles{"schematics"}});
    out.permissions.push_back(Permission{Permission::WriteFiles{"schematics", "*"}});
    return out;
  }

 private:
  std::string id_;
  bool on_;
};

// Members are initialised in declaration order, so the folder, layout, pool and host exist before
// the constructor body fills in the rest. Destruction runs the other way: the facade goes before
// the registry it was given, and the temporary folder goes last. Keep this order when adding
// members.
struct StudioGame {
  StudioGame() {
    auto store = instances::InstanceStore::open(layout);
    registry = std::make_unique<instances::Instances>(std::move(store.value()));
    // The id has to be taken before the next line, which derives the game's folder from it.
    id = registry->lock()->create({.name = "Game", .game_version = "1.21.4"}, 100)->id;
    game = layout.game(id);
    // The folder both manifests name is created up front, so tests start with it present but
    // empty.
    std::filesystem::create_directories(game / "schematics");
    worlds = std::make_unique<Worlds>(WorldsParts{.layout = layout,
                                                  .instances = *registry,
                                                  .blocking = {},
                                                  .probe = {},
                                                  .plugins = host,
                                                  .database = layout.database()});
  }

  // Writes a file of the game, relative to its folder.
  void put(std::string_view relative, std::string_view bytes) const {
    // put("schematics/a.txt", "x") writes to game / "schematics/a.txt".
    schematic_assets::testing::write_file(game / relative, bytes);
  }

  tervane_testkit::TempDir data{"studio-game"};
  storage::Layout layout{data.path()};
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 4});
  std::shared_ptr<plugins::PluginHost> host = plugins::PluginHost::make(
      {std::make_shared<ShelfPlugin>(std::string(shelf_id), true), std::make_shared<ShelfPlugin>(std::string(off_id), false)},
      {}, pool);
  // Null until the constructor body has opened the store, as are the facade below and, in effect,
  // the empty id and path.
  std::unique_ptr<instances::Instances> registry;
  std::string id;
  std::filesystem::path game;
  std::unique_ptr<Worlds> worlds;
};

}  // namespace tervane_core::worlds::testing
