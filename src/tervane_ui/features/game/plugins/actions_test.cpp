/*
 * Runs plug-in tab actions from the request to what the user would see: panels asked, files on
 * disk and toasts in a list. Actions end asynchronously, so a test starts one, pumps events until
 * a condition holds and then checks. The action string picks what the test plug-in answers, such
 * as "save:list.csv" for a file to save. A save stays open until the test answers its panel, with
 * a path or with nothing to cancel. Posted toasts gather in one shared list, which several tests
 * empty between steps to tell one step's toasts from the next.
 */
#include "tervane_ui/features/game/plugins/actions.hpp"

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_ui/features/game/plugins/plugin_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"

namespace tervane_ui::features::game::plugins::actions_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::PluginGame;

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, so a
// missing file and an empty one look alike here.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Adds a detail page with one plug-in tab to the game fixture. The page is built after the base
// has set up, since it needs the game's id, and is deleted before the base is torn down.
class PluginTabActions : public PluginGame {
 protected:
  void SetUp() override {
    PluginGame::SetUp();
    page = new instance_detail::InstanceDetailView(id, [](const instance_detail::InstanceIntent&, QWidget*) {});
    page->plugin_tabs_arrived({{"test.tab", {}}}, nullptr);
  }
  void TearDown() override {
    // A test may have deleted the page already; the QPointer is then null and the delete does
    // nothing.
    delete page.data();
    PluginGame::TearDown();
  }

  // Runs a page action; true once its view was read again.
  bool act(const std::string& action) {
    // Taken before the action starts: the count keeps growing within a test, so only a rise above
    // this value shows a new reading.
    const int before = tab->views;
    plugin_action(work, id, page, "test.tab", action, nullptr);
    // A higher count shows that the plug-in was asked, not that its answer has reached the page,
    // so the page's entry is awaited as well.
    return testing::pump_until([&] { return tab->views > before && page->plugin_page("test.tab") != nullptr; });
  }

  QPointer<instance_detail::InstanceDetailView> page;
};

TEST_F(PluginTabActions, AnActionWithoutEffectsShowsNothingAndReadsTheViewAgain) {
  ASSERT_TRUE(act("none"));
  EXPECT_TRUE(toast::posted().toasts().empty());
  const auto* ready = page->plugin_page("test.tab")->ready();
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->view, tervane_plugin_api::view::View{tervane_plugin_api::view::View::Text{"1"}});
}

TEST_F(PluginTabActions, AnUnavailablePluginOrAFailedCallIsToldAndTheViewStillReadAgain) {
  ASSERT_TRUE(act("fail"));
  EXPECT_EQ(posted_messages(), std::vector<std::string>{i18n::said("instance-plugin-unavailable")});
  // Emptied so that the next exact comparison sees only the toasts of the plug-in that is switched
  // off.
  toast::posted().take_all();

  service->plugins()->set_state("test.tab", tervane_plugin_api::plugin::PluginState{false, {}});
  plugin_action(work, id, page, "test.tab", "none", nullptr);
  // Waits on the page's state instead of calling act: the tab of a plug-in that is off has to end
  // as Empty, whatever the view count does.
  ASSERT_TRUE(testing::pump_until([&] {
    const auto* shown = page->plugin_page("test.tab");
    return shown != nullptr && std::holds_alternative<instance_detail::plugin_tabs::PluginPage::Empty>(shown->state);
  }));
  EXPECT_EQ(posted_messages(), std::vector<std::string>{i18n::said("instance-plugin-unavailable")});
  toast::posted().take_all();

  // An id with no instance behind it fails in the service, not in the plug-in. The toast therefore
  // has the general message, with the service's own text as its details.
  plugin_action(work, "gone", page, "test.tab", "none", nullptr);
  ASSERT_TRUE(testing::pump_until([] { return !toast::posted().toasts().empty(); }));
  EXPECT_EQ(toast::posted().toasts().front().message, i18n::said("instance-plugin-action-failed"));
  EXPECT_EQ(toast::posted().toasts().front().technical_details,
            tervane_core::ServiceError::no_instance("gone").message());
}

TEST_F(PluginTabActions, ASaveOffersTheLastNameInTheHomeFolderElseTheDataFolder) {
  struct Case {
    std::string name;
    std::optional<std::string> home, profile;
    std::string offered;
    fs::path folder;
  };
  const fs::path data = dir.path() / "data";
  // The first two rows show that both kinds of slash split the name, so "a/b/c.csv" and
  // "a\\b\\c.csv" are each offered as "c.csv". The folders step down from HOME to the profile and,
  // in the last row, to the data folder.
  const std::vector<Case> cases{
      {"a/b/c.csv", "/home/u", "/profile", "c.csv", "/home/u"},
      {"a\\b\\c.csv", std::nullopt, "/profile", "c.csv", "/profile"},
      {"plain.csv", "", std::nullopt, "plain.csv", data},
  };
  for (const auto& c : cases) {
    // Captures the row by value because the function stays in the fixture's work after the loop
    // has moved on. Any name other than HOME is answered with the profile.
    work.env = [c](const char* name) { return std::string_view(name) == "HOME" ? c.home : c.profile; };
    const auto asked = panels.asked.size();
    run_plugin_action(work, id, "test.tab", "save:" + c.name, ToastSink{ToastSink::Game{page}});
    ASSERT_TRUE(testing::pump_until([&] { return panels.asked.size() > asked; })) << c.name;
    EXPECT_EQ(panels.asked.back().name, c.offered) << c.name;
    EXPECT_EQ(panels.asked.back().folder, c.folder) << c.name;
    // Cancels the panel, which lets this action end without writing anything.
    panels.answer(std::nullopt);
  }
  // A name that is only folders is no file: no panel, no toast.
  const auto run = run_plugin_action(work, id, "test.tab", "save:a/b/", ToastSink{ToastSink::Game{page}});
  ASSERT_TRUE(testing::pump_until([&] { return run.finished(); }));
  // Three rows asked for three panels; a fourth entry would mean that the folder-only name had
  // opened one.
  EXPECT_EQ(panels.asked.size(), cases.size());
  EXPECT_TRUE(toast::posted().toasts().empty());
}

TEST_F(PluginTabActions, EffectsRunInOrderEachWaitingForItsPanel) {
  const auto run = run_plugin_action(work, id, "test.tab", "notice-save", ToastSink{ToastSink::Game{page}});
  ASSERT_TRUE(testing::pump_until([&] { return panels.waiting(); }));
  // The first notice is out before the panel; the last waits for it.
  EXPECT_EQ(posted_messages(), std::vector<std::string>{"first"});
  EXPECT_EQ(panels.asked.back().name, "list.csv");
  // The condition cannot hold, so this just keeps events running for 200 ms. A run that did not
  // wait for its panel would have time to finish and fail the next check.
  testing::pump_until([] { return false; }, 200ms);
  EXPECT_FALSE(run.finished());
  panels.answer(std::nullopt);  // cancelled: nothing told, the next effect runs
  ASSERT_TRUE(testing::pump_until([&] { return run.finished(); }));
  EXPECT_EQ(posted_messages(), (std::vector<std::string>{"first", "last"}));
}

TEST_F(PluginTabActions, ASaveReplacesTheWholeFileAndAFailedWriteIsTold) {
  const fs::path target = dir.path() / "out" / "list.csv";
  fs::create_directories(target.parent_path());
  // Longer than the new content on purpose: written over in place without truncation, the file
  // would read "newuch longer old content". The temporary stream closes at the end of the
  // statement, so the old text is on disk before the action starts.
  std::ofstream(target) << "a much longer old content";
  auto run = run_plugin_action(work, id, "test.tab", "save:list.csv", ToastSink{ToastSink::Game{page}});
  ASSERT_TRUE(testing::pump_until([&] { return panels.waiting(); }));
  panels.answer(target);
  ASSERT_TRUE(testing::pump_until([&] { return run.finished(); }));
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(posted_messages(), std::vector<std::string>{i18n::current_loader().format(
                                   "instance-saved-to", {{"path", target.string()}})});
  // No temporary is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
  toast::posted().take_all();

  // Under a file, where no folder can be made.
  run = run_plugin_action(work, id, "test.tab", "save:list.csv", ToastSink{ToastSink::Game{page}});
  ASSERT_TRUE(testing::pump_until([&] { return panels.waiting(); }));
  panels.answer(target / "inside.csv");
  ASSERT_TRUE(testing::pump_until([&] { return run.finished(); }));
  ASSERT_EQ(toast::posted().toasts().size(), 1U);
  EXPECT_EQ(toast::posted().toasts().front().message, i18n::said("instance-save-failed"));
  EXPECT_TRUE(toast::posted().toasts().front().technical_details.has_value());
  // The failed save was aimed below this file, which must come through unchanged.
  EXPECT_EQ(contents(target), "new");
}

TEST_F(PluginTabActions, AClosedPageStillSavesButHearsNothing) {
  plugin_action(work, id, page, "test.tab", "notice-save", nullptr);
  ASSERT_TRUE(testing::pump_until([&] { return panels.waiting(); }));
  toast::posted().take_all();
  // Deleted while the panel is still open, so the sink's QPointer is null by the time the save has
  // something to tell.
  delete page.data();
  const fs::path target = dir.path() / "kept.csv";
  panels.answer(target);
  ASSERT_TRUE(testing::pump_until([&] { return fs::exists(target); }));
  // The file can appear before the effects after it have run. The extra 300 ms gives a late toast
  // time to show up before the list is checked.
  testing::pump_until([] { return false; }, 300ms);
  EXPECT_EQ(contents(target), "a,");
  EXPECT_TRUE(toast::posted().toasts().empty());
}

TEST_F(PluginTabActions, AStudiosToastsGoToItsOwnList) {
  schematic_studio::StudioView view(work.worker, id, "schematics", false, {});
  // The sink names the studio through a QPointer to a local object, so the run is awaited before
  // the test reads the studio's list. The shared list must stay empty.
  const auto run = run_plugin_action(work, id, "test.tab", "fail",
                                     ToastSink{ToastSink::Studio{QPointer<schematic_studio::StudioView>(&view)}});
  ASSERT_TRUE(testing::pump_until([&] { return run.finished(); }));
  ASSERT_EQ(view.toasts().size(), 1U);
  EXPECT_EQ(view.toasts().front().message, i18n::said("instance-plugin-unavailable"));
  EXPECT_TRUE(toast::posted().toasts().empty());
}

}  // namespace
}  // namespace tervane_ui::features::game::plugins::actions_test
