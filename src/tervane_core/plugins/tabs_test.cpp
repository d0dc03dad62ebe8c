/*
 * Drives the host's tab calls through a fake plug-in and checks what comes back, next to a table
 * test of the rule for offered file names. The fake counts its actions in the state the host hands
 * it and records the states it saw and how often its title was asked, so a test can check what the
 * host passed in as well as what it answered. Each fixture test builds its own host over the
 * fixture's pool and a temporary game folder.
 */
#include "tervane_core/plugins/tabs.hpp"

#include <atomic>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::plugins {
namespace {

using namespace std::chrono_literals;
using tabs::PluginEffect;
using tabs::PluginTab;
using tervane_plugin_api::analysis::GameFacts;
using tervane_plugin_api::view::Effect;
using tervane_plugin_api::view::InstanceTab;
using tervane_plugin_api::view::Update;
using tervane_plugin_api::view::View;

// A tab that appears for games of one loader; each action counts up its state, answers the
// effects it was given, and the action "fail" is refused.
class Tab final : public Plugin, public InstanceTab {
 public:
  Tab(std::string id, std::string loader, std::vector<Effect> effects = {})
      : id_(std::move(id)), loader_(std::move(loader)), effects_(std::move(effects)) {}
  Manifest manifest() const override {
    Manifest out;
    out.id = id_;
    out.enabled_by_default = true;
    // The only read grant is logs, which puts a file such as secret.txt at the top of the game
    // folder outside it.
    out.permissions.push_back(Permission{Permission::ReadFiles{"logs"}});
    return out;
  }
  const InstanceTab* instance_tab() const override { return this; }
  Words title() const override {
    ++titles;
    return Words{"标签", id_};
  }
  bool appears(const GameFacts& facts, HostContext&) const override {
    // The hook runs before the loader is compared, so a test can change the host in the middle of
    // a listing.
    if (on_appears) on_appears();
    return facts.loader == loader_;
  }
  PluginResult<View> view(HostContext&, const tervane_json::Value&) const override { return View{View::WorldMap{}}; }
  PluginResult<Update> update(HostContext&, const tervane_json::Value& state, std::string_view action) const override {
    // Recorded before the refusal below, so a failed action also shows which state it was given.
    seen_states.push_back(state.dump());
    if (action == "fail") return std::unexpected(PluginError::network_failure("offline"));
    // The null of a first action is no number and counts as 0, so the new state is 1; a state of 1
    // becomes 2.
    const auto count = state.ref().as_u64().value_or(0);
    return Update{tervane_json::Value(count + 1), effects_};
  }

  // These two are mutable because the interface methods that record into them are const.
  mutable std::atomic<int> titles = 0;
  mutable std::vector<std::string> seen_states;
  std::function<void()> on_appears;

 private:
  std::string id_, loader_;
  std::vector<Effect> effects_;
};

GameFacts fabric() {
  GameFacts facts;
  facts.loader = "Fabric";
  return facts;
}

class Tabs : public ::testing::Test {
 protected:
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  tervane_testkit::TempDir game;
};

TEST(SaveName, KeepsOnlyAPlainLastName) {
  struct Case {
    const char* given;
    std::optional<std::string> offered;
  };
  const Case cases[] = {
      {"c.csv", "c.csv"},
      {"a/b/c.csv", "c.csv"},
      {"a\\b\\c.csv", "c.csv"},
      {"世界.litematic", "世界.litematic"},
      // Names the game page could not save as a plain file of the folder the user picks.
      {"a/b/", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"x/..", std::nullopt},
      {"..", std::nullopt},
      {"a\nb.txt", std::nullopt},
      {"bell\x07", std::nullopt},
      {"tab\t.csv", std::nullopt},
  };
  // The given name is printed on failure, since the loop would otherwise not tell which case
  // broke.
  for (const auto& c : cases) EXPECT_EQ(tabs::save_name(c.given), c.offered) << c.given;
}

TEST_F(Tabs, ListsTheTabsThatAppearForTheGame) {
  auto map = std::make_shared<Tab>("test.map", "Fabric");
  auto forge = std::make_shared<Tab>("test.forge", "Forge");
  auto gone = std::make_shared<Tab>("test.gone", "Fabric");
  // Made before the hook is set, because the hook calls back into this host.
  auto host = PluginHost::make({map, forge, gone}, {}, pool);
  // Switched off while the listing runs: missing although it answered.
  map->on_appears = [&] { host->set_state("test.gone", PluginState{false, {}}); };
  gone->on_appears = [] {};
  host->set_state("test.gone", PluginState{true, {}});
  // test.gone is enabled and matches the loader at this point, so only the switch-off inside
  // test.map's hook can keep it out of the list.
  const auto listed = host->tabs(fabric(), game.path());
  EXPECT_EQ(listed, (std::vector<PluginTab>{{"test.map", Words{"标签", "test.map"}}}));
  EXPECT_EQ(forge->titles, 0);  // not offered: its title is never asked
}

TEST_F(Tabs, ActionsKeepTheStateOfTheLastSuccessAndCheckTheirEffects) {
  game.write("logs/latest.log", "log");
  game.write("secret.txt", "no");
  // Three of the six effects must be dropped: logs/missing.log does not exist, secret.txt is
  // outside the logs grant, and "../" has nothing after its last slash.
  auto tab = std::make_shared<Tab>(
      "test.tab", "Fabric",
      std::vector<Effect>{Effect{Effect::ShowPath{"logs/latest.log"}}, Effect{Effect::ShowPath{"logs/missing.log"}},
                          Effect{Effect::ShowPath{"secret.txt"}}, Effect{Effect::SaveFile{"out/report.csv", {1, 2}}},
                          Effect{Effect::SaveFile{"../", {3}}}, Effect{Effect::Notice{"done"}}});
  auto host = PluginHost::make({tab}, {}, pool);

  EXPECT_TRUE(host->tab_state("g1", "test.tab").is_null());
  auto effects = host->tab_action("test.tab", "g1", game.path(), "go");
  ASSERT_TRUE(effects);
  const std::vector<PluginEffect> expected{
      PluginEffect{PluginEffect::Reveal{game.path() / "logs/latest.log"}},
      PluginEffect{PluginEffect::Save{"report.csv", {1, 2}}},
      PluginEffect{PluginEffect::Notice{"done"}},
  };
  // The effects that pass keep the order in which the plug-in gave them.
  EXPECT_EQ(*effects, expected);

  EXPECT_FALSE(host->tab_action("test.tab", "g1", game.path(), "fail"));
  ASSERT_TRUE(host->tab_action("test.tab", "g1", game.path(), "again"));
  // "go" saw null and left 1, "fail" saw 1 and changed nothing, "again" saw 1 and left 2.
  EXPECT_EQ(tab->seen_states, (std::vector<std::string>{"null", "1", "1"}));
  EXPECT_EQ(host->tab_state("g1", "test.tab").dump(), "2");
  EXPECT_TRUE(host->tab_state("g2", "test.tab").is_null());  // per game
  EXPECT_EQ(host->tab_view("test.tab", "g1", game.path()), View{View::WorldMap{}});
}

TEST_F(Tabs, AViewOfAPluginWithoutATabStopsIt) {
  // Overrides nothing but the manifest, so instance_tab() keeps the answer of the base class.
  class Plain final : public Plugin {
    Manifest manifest() const override {
      Manifest out;
      out.id = "test.plain";
      out.enabled_by_default = true;
      return out;
    }
  };
  auto host = PluginHost::make({std::make_shared<Plain>()}, {}, pool);
  EXPECT_FALSE(host->tab_view("test.plain", "g", game.path()));
  // The refused call also marks the plug-in itself as failed, with the reason in its status.
  EXPECT_EQ(host->plugin_by_id("test.plain")->status,
            (PluginStatus{PluginStatus::Kind::Failed, "plugin has no instance tab"}));
}

}  // namespace
}  // namespace tervane_core::plugins
