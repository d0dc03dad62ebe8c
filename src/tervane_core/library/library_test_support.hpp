// For the library tests: a data folder with an opened store, a task board, a context and the
// game mirror over TLS on loopback behind the network handle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/activity/activity_log.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/minecraft/mirror_network_test_support.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::library::testing {

// The order of the members matters. The layout and the task board are built from data.path(), so
// data comes before them. The library is declared last and so destroyed first, while the instances
// it refers to and the members its callbacks use still exist.
class LibraryTest : public ::testing::Test {
 protected:
  LibraryTest() {
    auto store = instances::InstanceStore::open(layout);
    EXPECT_TRUE(store.has_value());
    instances = std::make_unique<instances::Instances>(std::move(*store));
    // No blocking runner is given, so file work runs on the test's own thread and a probe can act
    // in the middle of an operation without a race.
    library = std::make_unique<InstanceLibrary>(LibraryParts{.layout = layout,
                                                             .network = *net.network,
                                                             .endpoints = net.endpoints,
                                                             .instances = *instances,
                                                             .tasks = tasks,
                                                             .context = hub,
                                                             .settle = [this] { ++settled; },
                                                             .probe = {[this](std::string_view point) {
                                                               // Looks at on_probe on each call, so a test can set
                                                               // it after the library is built.
                                                               if (on_probe) on_probe(point);
                                                             }}});
  }

  // A game with a few files in its game folder.
  InstanceRecord game(const std::string& name) {
    // Goes straight to the store and not through the library, so it logs no task and leaves
    // settled alone; tests that count either depend on this.
    auto created = instances->lock()->create({.name = name, .game_version = "1.21.4"}, 100);
    EXPECT_TRUE(created.has_value());
    // TempDir writes to paths below its own root, so the game folder is first made relative to it.
    const auto root = std::filesystem::relative(layout.game(created->id), data.path());
    for (const char* file : {"options.txt", "config/a.toml", "config/b.toml", "saves/World/level.dat", "mods/m.jar"}) {
      data.write((root / file).string(), std::string("content of ") + file);
    }
    return *created;
  }

  // Opens the log again from disk, so tests see what was really written, oldest task first.
  std::vector<activity::FinishedTask> logged() { return activity::ActivityLog::open(data.path()).read()->tasks; }

  std::vector<instances::HistoryEvent> history(const std::string& id) {
    // A history that cannot be read comes back as an empty list.
    auto read = instances::HistoryLog::for_instance(data.path(), id).read();
    return read ? read->events : std::vector<instances::HistoryEvent>{};
  }

  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& record : library->library().instances) out.push_back(record.id);
    return out;
  }

  minecraft::testing::MirrorNetwork net;
  tervane_testkit::TempDir data;
  storage::Layout layout{data.path()};
  std::unique_ptr<instances::Instances> instances;
  // The library gets a copy of this handle. Both work on the same board, so a test can cancel the
  // library's tasks from here.
  activity::Tasks tasks{activity::ActivityLog::open(data.path())};
  context::ContextHub hub{std::nullopt, std::nullopt};
  // Counts the calls of the settle callback.
  int settled = 0;
  std::function<void(std::string_view)> on_probe;
  std::unique_ptr<InstanceLibrary> library;
};

}  // namespace tervane_core::library::testing
