/*
 * Follows a plug-in tab through the service: listing it, drawing its view, running an action and
 * reading the state the action left. The plug-in shows its state as text, so the view tells
 * directly what the host has stored. Errors for an unknown game are kept apart from the empty
 * answers of a plug-in that is off or missing.
 */
#include "tervane_core/launcher_service/plugin_tab_operations.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the results are asserted before they are read
namespace tervane_core::launcher_service {
namespace plugin_tab_operations_test {
namespace {

namespace fs = std::filesystem;
using namespace tervane_plugin_api::plugin;  // NOLINT(google-build-using-namespace)
using plugins::tabs::PluginEffect;
using tervane_plugin_api::view::Effect;
using tervane_plugin_api::view::Update;
using tervane_plugin_api::view::View;

// A tab offered to vanilla games; its view shows the state as text, an action counts the state up
// and answers fixed effects.
class Counter final : public Plugin, public tervane_plugin_api::view::InstanceTab {
 public:
  Manifest manifest() const override {
    Manifest out;
    out.id = "test.counter";
    out.enabled_by_default = true;
    // The grant covers only the logs folder, so of the two paths the action asks to show, one lies
    // inside it and one outside.
    out.permissions.push_back(Permission{Permission::ReadFiles{"logs"}});
    return out;
  }
  const InstanceTab* instance_tab() const override { return this; }
  Words title() const override { return Words{"计数", "Counter"}; }
  // Decides by the game's loader, which is why the fixture creates a vanilla game.
  bool appears(const tervane_plugin_api::analysis::GameFacts& facts, HostContext&) const override {
    return facts.loader == "vanilla";
  }
  PluginResult<View> view(HostContext&, const tervane_json::Value& state) const override {
    // A tab without stored state shows "null"; after one counted action it shows "1".
    return View{View::Text{state.dump()}};
  }
  PluginResult<Update> update(HostContext&, const tervane_json::Value& state, std::string_view action) const override {
    if (action == "fail") return std::unexpected(PluginError::network_failure("offline"));
    // A state that is not a number counts as 0, so the first action turns null into 1. The path
    // outside the grant and the file name with separators are there for the host to deal with.
    return Update{tervane_json::Value(state.ref().as_u64().value_or(0) + 1),
                  {Effect{Effect::Notice{"counted"}}, Effect{Effect::ShowPath{"logs/latest.log"}},
                   Effect{Effect::ShowPath{"options.txt"}}, Effect{Effect::SaveFile{"a\\b/list.csv", {1}}}}};
  }
};

// Creates one vanilla game in a real service with the counting plug-in, and puts real files in its
// folder for the effects to point at.
class PluginTabOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    LauncherServiceOptions options;
    options.root = dir.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    options.plugins = {std::make_shared<Counter>()};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service = std::move(*opened);
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", instances::Loader::Vanilla, std::nullopt);
    ASSERT_TRUE(created) << created.error().message();
    id = created->id;
    game = service->layout().game(id);
    fs::create_directories(game / "logs");
    std::ofstream(game / "logs" / "latest.log") << "log";
    // The file exists, so dropping the path to it can only be due to the grant.
    std::ofstream(game / "options.txt") << "outside the grant";
  }

  tervane_testkit::TempDir dir;
  std::shared_ptr<LauncherService> service;
  std::string id;
  fs::path game;
};

// Runs one tab through its life: the view before any action, a successful action, and a failed
// one. The view is read after each step to see whether the state moved.
TEST_F(PluginTabOperations, ListsViewsAndActsWithTheStateOfTheGame) {
  auto tabs = plugin_tabs(*service, id);
  ASSERT_TRUE(tabs) << tabs.error().message();
  EXPECT_EQ(*tabs, (std::vector<plugins::tabs::PluginTab>{{"test.counter", Words{"计数", "Counter"}}}));

  auto before = plugin_view(*service, id, "test.counter");
  ASSERT_TRUE(before && *before);
  EXPECT_EQ(**before, View{View::Text{"null"}});

  auto effects = plugin_action(*service, id, "test.counter", "count");
  ASSERT_TRUE(effects && *effects);
  // The path outside the grant is dropped; the save keeps only its last name.
  EXPECT_EQ(**effects, (std::vector<PluginEffect>{PluginEffect{PluginEffect::Notice{"counted"}},
                                                  PluginEffect{PluginEffect::Reveal{fs::canonical(game / "logs" / "latest.log")}},
                                                  PluginEffect{PluginEffect::Save{"list.csv", {1}}}}));
  // The action's new state was stored: null counted as 0, plus 1.
  EXPECT_EQ(**plugin_view(*service, id, "test.counter"), View{View::Text{"1"}});

  // A failing call gives no list and keeps the state.
  auto failed = plugin_action(*service, id, "test.counter", "fail");
  // A plug-in's failure is not an error of the call: the result holds, but there are no effects in
  // it.
  ASSERT_TRUE(failed);
  EXPECT_FALSE(*failed);
  EXPECT_EQ(**plugin_view(*service, id, "test.counter"), View{View::Text{"1"}});
}

// An unknown game gives the same kind of error from all three calls, whereas a plug-in that is off
// or does not exist gives a good result with nothing inside.
TEST_F(PluginTabOperations, AnUnknownGameIsAnErrorAndAnOffPluginAnswersNothing) {
  EXPECT_EQ(plugin_tabs(*service, "gone").error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_EQ(plugin_view(*service, "gone", "test.counter").error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_EQ(plugin_action(*service, "gone", "test.counter", "count").error().kind(), ServiceError::Kind::NoInstance);

  // Set on the host directly, without saving, because the host is what the three calls ask.
  service->plugins()->set_state("test.counter", PluginState{false, {}});
  EXPECT_TRUE(plugin_tabs(*service, id)->empty());
  EXPECT_FALSE(*plugin_view(*service, id, "test.counter"));
  EXPECT_FALSE(*plugin_action(*service, id, "test.counter", "count"));
  EXPECT_FALSE(*plugin_view(*service, id, "test.missing"));
}

}  // namespace
}  // namespace plugin_tab_operations_test
}  // namespace tervane_core::launcher_service
// NOLINTEND(bugprone-unchecked-optional-access)
