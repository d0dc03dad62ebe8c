/*
 * Checks that changes to a plug-in's settings reach the stored settings and the running host
 * together, or neither. A small plug-in with two declared settings is opened in a real service on
 * a temporary folder, and each test compares the stored state with the host's. The same fixture
 * also serves a test of clearing the launcher's caches while the service holds their databases
 * open.
 */
#include "tervane_core/launcher_service/plugin_operations.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/recognition_cache.hpp"
#include "tervane_core/content/translation/translation_service.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace plugin_operations_test {
namespace {

namespace fs = std::filesystem;
using namespace tervane_plugin_api::plugin;  // NOLINT(google-build-using-namespace)

// Declares a number from 1 to 9 and a toggle, enough to try a value out of range, one of the wrong
// type and an undeclared key.
class Tuned final : public Plugin {
  Manifest manifest() const override {
    Manifest out;
    out.id = "test.tuned";
    out.settings = {
        {.key = "count", .label = {}, .help = {}, .kind = {SettingKind::Number{.min = 1, .max = 9, .initial = 3}}},
        {.key = "shown", .label = {}, .help = {}, .kind = {SettingKind::Toggle{.initial = true}}},
    };
    return out;
  }
};

// Opens the file anew on each call, so it gives what is on disk at that moment; a file that cannot
// be opened reads as empty text.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

class PluginOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    LauncherServiceOptions options;
    options.root = dir.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    options.plugins = {std::make_shared<Tuned>()};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service = std::move(*opened);
  }

  // The state from the settings, not from the host, so tests can compare the two. No value means
  // nothing was ever stored for the plug-in, which differs from a stored state that is empty.
  std::optional<PluginState> stored() {
    auto settings = service->settings()->snapshot();
    auto found = settings.plugins.find("test.tuned");
    if (found == settings.plugins.end()) return std::nullopt;
    return found->second;
  }

  tervane_testkit::TempDir dir;
  std::shared_ptr<LauncherService> service;
};

TEST_F(PluginOperations, AValueIsSavedAndTheHostUsesItAtOnce) {
  ASSERT_TRUE(set_plugin_value(*service, "test.tuned", "count", Number{7}));
  ASSERT_TRUE(set_plugin_value(*service, "test.tuned", "shown", Toggle{false}));
  // The second change kept the first one's value, and setting values left the on/off choice
  // unmade.
  const PluginState expected{.enabled = std::nullopt, .values = {{"count", Number{7}}, {"shown", Toggle{false}}}};
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(service->plugins()->plugin_by_id("test.tuned")->state, expected);
  // Looks into the file itself, as the two checks above would also pass with a change held only in
  // memory.
  EXPECT_NE(read(service->settings()->lock()->path()).find("\"count\""), std::string::npos);
}

TEST_F(PluginOperations, ARefusedValueLeavesTheFileAndTheHostAsTheyWere) {
  ASSERT_TRUE(set_plugin_value(*service, "test.tuned", "count", Number{2}));
  // The whole text is kept, so a refused change that merely rewrote the file differently would be
  // noticed.
  const std::string before = read(service->settings()->lock()->path());
  const struct {
    const char* plugin;
    const char* key;
    SettingValue value;
    // The refusals in turn: 10 is above the maximum of 9, a text is given for a number, the key is
    // not declared, and the plug-in does not exist although key and value would suit the other
    // one.
    const char* error;
  } refused[] = {
      {"test.tuned", "count", Number{10}, "plugin: invalid plugin setting count"},
      {"test.tuned", "count", Text{"2"}, "plugin: invalid plugin setting count"},
      {"test.tuned", "colour", Text{"red"}, "plugin: invalid plugin setting colour"},
      {"test.other", "count", Number{2}, "plugin: unknown plugin test.other"},
  };
  for (const auto& one : refused) {
    auto result = set_plugin_value(*service, one.plugin, one.key, one.value);
    ASSERT_FALSE(result) << one.key;
    EXPECT_EQ(result.error().message(), one.error);
  }
  EXPECT_EQ(read(service->settings()->lock()->path()), before);
  EXPECT_EQ(service->plugins()->plugin_by_id("test.tuned")->state->values.at("count"), SettingValue(Number{2}));
}

TEST_F(PluginOperations, TheSwitchKeepsValuesAndTheResetKeepsTheSwitch) {
  {
    // A value stored by an older version of the plug-in does not stand in the way of the switch.
    auto store = service->settings()->lock();
    // Written through the store directly, because `set_plugin_value` would refuse a key the
    // manifest does not declare. The surrounding block gives the settings lock back before the
    // next call takes it.
    ASSERT_TRUE(store->set_plugin("test.tuned", {.enabled = std::nullopt, .values = {{"gone", Toggle{true}}}}));
  }
  ASSERT_TRUE(set_plugin_enabled(*service, "test.tuned", true));
  EXPECT_EQ(stored()->enabled, true);
  // The undeclared value is still there after switching, so the switch neither refused it nor
  // dropped it.
  EXPECT_EQ(stored()->values.size(), 1u);
  EXPECT_EQ(set_plugin_enabled(*service, "test.none", true).error().message(), "plugin: unknown plugin test.none");
  ASSERT_TRUE(reset_plugin(*service, "test.tuned"));
  // The reset removes even the undeclared value and leaves the switch on.
  EXPECT_EQ(stored(), (PluginState{.enabled = true, .values = {}}));
  EXPECT_EQ(service->plugins()->plugin_by_id("test.tuned")->state, stored());
}

// Clearing the cache empties the databases the services hold open instead of deleting them,
// and leaves the natives alone while a game is busy: the service's own wiring of the cache.
using LauncherCacheClearing = PluginOperations;

// Fills both databases and two folders, then clears twice: once while a game is reserved, which
// must be refused, and once when nothing is busy.
TEST_F(LauncherCacheClearing, EmptiesOpenDatabasesAndWaitsForIdleGames) {
  const auto& cache = service->content().cache();
  cache.keep_now<content::ProjectSummary>({{"project\tx\ty", content::ProjectSummary{}, 600}});
  ASSERT_EQ((cache.recall_now<content::ProjectSummary>({"project\tx\ty"}).size()), 1u);
  const auto& translations = service->translations()->cache();
  translations.put("k", "v", 100, translations.generation());
  ASSERT_EQ(translations.get("k", 101), "v");
  const auto& layout = service->layout();
  fs::create_directories(layout.cache() / "skin-textures");
  std::ofstream(layout.cache() / "skin-textures/a.png") << "12345";
  fs::create_directories(layout.root() / "meta/natives/x");
  std::ofstream(layout.root() / "meta/natives/x/lib.so") << "123";

  {
    // The lease alone makes the game busy; no game of that name was created. It ends with this
    // block, which is what lets the second attempt through.
    auto lease = service->instances().reserve("game");
    ASSERT_TRUE(lease);
    EXPECT_EQ(service->diagnostics().clear_cache().error().message(), "instance \"game\" has an operation in progress");
    EXPECT_TRUE(fs::exists(layout.root() / "meta/natives/x/lib.so"));
    // The skin texture has nothing to do with the busy game, yet it stays too: the refusal comes
    // before anything is deleted.
    EXPECT_TRUE(fs::exists(layout.cache() / "skin-textures/a.png"));
  }

  auto freed = service->diagnostics().clear_cache();
  ASSERT_TRUE(freed) << freed.error().message();
  // The two files written above hold 5 and 3 bytes, so at least 8 are freed; what the databases
  // give back may come on top.
  EXPECT_GE(*freed, 8u);
  EXPECT_FALSE(fs::exists(layout.root() / "meta/natives"));
  EXPECT_FALSE(fs::exists(layout.cache() / "skin-textures"));
  // The database file is still in place while its entries are gone: it was emptied, not removed.
  EXPECT_TRUE(fs::exists(layout.content_cache()));
  EXPECT_TRUE((cache.recall_now<content::ProjectSummary>({"project\tx\ty"}).empty()));
  EXPECT_EQ(translations.get("k", 101), std::nullopt);
  // The same file goes on serving.
  cache.keep_now<content::ProjectSummary>({{"project\tx\tz", content::ProjectSummary{}, 600}});
  EXPECT_EQ((cache.recall_now<content::ProjectSummary>({"project\tx\tz"}).size()), 1u);
  // Clearing must also hand back the lease on the shared files, or later work that needs it would
  // find it busy.
  EXPECT_FALSE(service->instances().is_busy(instances::shared_files_lease));
}

}  // namespace
}  // namespace plugin_operations_test
}  // namespace tervane_core::launcher_service
