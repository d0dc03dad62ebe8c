// For the plug-in tab tests: a plug-in with an instance tab whose actions answer the effects a
// test asks for, save panels the test answers, and a game on a real launcher service.
#pragma once

#include <QPointer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/features/game/plugins/windows.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::game::plugins::testing_support {

namespace api = tervane_plugin_api;

// A tab offered to every game. Its view is the state as text (slow while `slow_view` is set);
// the action "none" answers no effects, "fail" fails, "notice-save" a notice, a file and a
// notice, "save:NAME" one file of that name; any other is kept and answered with a notice.
class TabPlugin final : public api::plugin::Plugin, public api::view::InstanceTab {
 public:
  explicit TabPlugin(std::string id = "test.tab") : id_(std::move(id)) {}
  api::plugin::Manifest manifest() const override {
    api::plugin::Manifest out;
    out.id = id_;
    out.enabled_by_default = true;
    return out;
  }
  const InstanceTab* instance_tab() const override { return this; }
  api::plugin::Words title() const override { return api::plugin::Words{"标签", "Tab"}; }
  bool appears(const api::analysis::GameFacts&, api::plugin::HostContext&) const override { return true; }
  api::plugin::PluginResult<api::view::View> view(api::plugin::HostContext&,
                                                  const tervane_json::Value& state) const override {
    ++views;
    if (slow_view) std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return api::view::View{api::view::View::Text{state.dump()}};
  }
  api::plugin::PluginResult<api::view::Update> update(api::plugin::HostContext&, const tervane_json::Value& state,
                                                      std::string_view action) const override {
    using api::view::Effect;
    const tervane_json::Value next(state.ref().as_u64().value_or(0) + 1);
    if (action == "fail") return std::unexpected(api::plugin::PluginError::network_failure("offline"));
    if (action == "none") return api::view::Update{next, {}};
    if (action == "notice-save") {
      return api::view::Update{next,
                               {Effect{Effect::Notice{"first"}}, Effect{Effect::SaveFile{"out/list.csv", {'a', ','}}},
                                Effect{Effect::Notice{"last"}}}};
    }
    if (action.starts_with("save:")) {
      return api::view::Update{next, {Effect{Effect::SaveFile{std::string(action.substr(5)), {'n', 'e', 'w'}}}}};
    }
    {
      std::lock_guard guard(lock);
      actions.emplace_back(action);
    }
    return api::view::Update{next, {Effect{Effect::Notice{"done"}}}};
  }

  mutable std::atomic<int> views = 0;
  std::atomic<bool> slow_view = false;
  mutable std::mutex lock;
  mutable std::vector<std::string> actions;

 private:
  std::string id_;
};

// Save panels the test answers: each ask waits in `asked` until `answer` is called.
class HeldPanels final : public platform::FilePanels {
 public:
  struct Ask {
    std::filesystem::path folder;
    std::string name;
    std::function<void(std::optional<std::filesystem::path>)> done;
  };
  void open(const platform::OpenOptions&, std::function<void(std::vector<std::filesystem::path>)> done) override {
    done({});
  }
  void save(const std::filesystem::path& folder, const std::string& name,
            std::function<void(std::optional<std::filesystem::path>)> done) override {
    asked.push_back(Ask{folder, name, std::move(done)});
  }
  // Answers the oldest panel still open.
  void answer(std::optional<std::filesystem::path> path) {
    auto done = std::move(asked.at(answered++).done);
    done(std::move(path));
  }
  bool waiting() const { return answered < asked.size(); }

  std::vector<Ask> asked;
  std::size_t answered = 0;
};

// A game "Game" on a real service with the tab plug-in; the work the game controller would give.
class PluginGame : public ::testing::Test {
 protected:
  bool app_ = (testing::test_app(), true);

  void SetUp() override {
    toast::posted().take_all();
    auto options = testing::offline_options(dir.path() / "data");
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    options.plugins = {tab};
    service = testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    id = created->id;
    work.worker = testing::worker_over(service);
    work.loads = std::make_shared<SectionLoads>();
    work.reads = std::make_shared<const CoreCalls>(CoreCalls::of(service));
    work.reveal = [this](const std::filesystem::path& path) { revealed.push_back(path); };
    work.panels = &panels;
    work.data_root = dir.path() / "data";
    work.studios = std::make_shared<StudioWindows>();
    work.windows = std::make_shared<GameWindows>();
    work.env = [](const char*) { return std::optional<std::string>(); };
  }

  void TearDown() override { toast::posted().take_all(); }

  // The messages of the toasts posted to the main window so far.
  static std::vector<std::string> posted_messages() {
    std::vector<std::string> out;
    for (const auto& toast : toast::posted().toasts()) out.push_back(toast.message);
    return out;
  }

  tervane_testkit::TempDir dir;
  std::shared_ptr<TabPlugin> tab = std::make_shared<TabPlugin>();
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::string id;
  GameWork work;
  HeldPanels panels;
  std::vector<std::filesystem::path> revealed;
};

}  // namespace tervane_ui::features::game::plugins::testing_support
