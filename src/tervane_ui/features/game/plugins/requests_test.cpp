/*
 * Checks the page requests against a real page, from the call to what the page or the user ends up
 * seeing. The answers arrive while pump_until runs, so each test first sets a state the answer
 * must change, makes the request and then pumps until the change shows. Deleting the page between
 * request and pump is how a closed page is played.
 */
#include "tervane_ui/features/game/plugins/requests.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include "tervane_ui/features/game/plugins/plugin_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"

namespace tervane_ui::features::game::plugins::requests_test {
namespace {

using namespace std::chrono_literals;
using instance_detail::plugin_tabs::PluginPage;
using testing_support::PluginGame;
using tervane_core::plugins::tabs::PluginTab;

class PluginRequests : public PluginGame {
 protected:
  void SetUp() override {
    PluginGame::SetUp();
    page = new instance_detail::InstanceDetailView(id, [](const instance_detail::InstanceIntent&, QWidget*) {});
  }
  // A test may have deleted the page already; the QPointer is then null, and deleting null does
  // nothing.
  void TearDown() override {
    delete page.data();
    PluginGame::TearDown();
  }

  // Lists the tabs for the page (over a list no answer gives) and waits for the answer.
  std::vector<PluginTab> listed(const std::string& game) {
    // Success and failure both replace this list, a failure with an empty one, so the wait ends in
    // either case.
    const std::vector<PluginTab> stale{{"stale", {}}};
    page->plugin_tabs_arrived(stale, nullptr);
    plugin_tabs(work, game, page, nullptr);
    EXPECT_TRUE(testing::pump_until([&] { return page->plugin_tabs() != stale; }));
    return page->plugin_tabs();
  }

  QPointer<instance_detail::InstanceDetailView> page;
};

TEST_F(PluginRequests, TheTabsOfAGameReachThePageAndFailuresGiveNoneQuietly) {
  EXPECT_EQ(listed(id), (std::vector<PluginTab>{{"test.tab", {"标签", "Tab"}}}));

  EXPECT_TRUE(listed("gone").empty());  // a game that does not exist

  service->plugins()->set_state("test.tab", tervane_plugin_api::plugin::PluginState{false, {}});
  EXPECT_TRUE(listed(id).empty());  // every plug-in off
  EXPECT_TRUE(toast::posted().toasts().empty());
}

TEST_F(PluginRequests, AListingThatStopsTellsTheUserOnceAndStillEmptiesTheTabs) {
  // The calls are copied, one is replaced, and work gets a new shared set, because the shared one
  // is const.
  auto reads = *work.reads;
  reads.plugin_tabs = [](const std::string&) -> tervane_core::Result<std::vector<PluginTab>> {
    throw std::runtime_error("listing broke");
  };
  work.reads = std::make_shared<const CoreCalls>(std::move(reads));
  // One tab is put in first, so that an empty list later proves an answer came.
  page->plugin_tabs_arrived({{"test.tab", {}}}, nullptr);
  plugin_tabs(work, id, page, nullptr);
  ASSERT_TRUE(testing::pump_until([&] { return page->plugin_tabs().empty(); }));
  ASSERT_EQ(toast::posted().toasts().size(), 1U);
  const auto& told = toast::posted().toasts().front();
  EXPECT_EQ(told.message, i18n::text("common-work-stopped"));
  EXPECT_EQ(told.technical_details, "the work stopped unexpectedly: listing broke");

  // With the page closed the toast still comes; nothing else happens.
  toast::posted().take_all();
  plugin_tabs(work, id, page, nullptr);
  // Nothing has been pumped since the request, so its answer can only arrive after the page is
  // gone.
  delete page.data();
  ASSERT_TRUE(testing::pump_until([] { return toast::posted().toasts().size() == 1; }));
}

TEST_F(PluginRequests, AViewPastTheDeadlineGivesNoViewAndPausesThePluginForTheRun) {
  service->plugins()->set_call_timeout(200ms);
  page->plugin_tabs_arrived({{"test.tab", {}}}, nullptr);
  plugin_view(work, id, page, "test.tab", nullptr);
  ASSERT_TRUE(testing::pump_until([&] { return page->plugin_page("test.tab") != nullptr; }));
  EXPECT_NE(page->plugin_page("test.tab")->ready(), nullptr);

  // The first view had to beat the 200 ms limit; this one is made to miss it.
  tab->slow_view = true;
  plugin_view(work, id, page, "test.tab", nullptr);
  ASSERT_TRUE(testing::pump_until(
      [&] { return std::holds_alternative<PluginPage::Empty>(page->plugin_page("test.tab")->state); }));
  // Slowness is off again before the listing, so the empty list comes from the earlier missed
  // deadline, not from a new one.
  tab->slow_view = false;
  EXPECT_TRUE(listed(id).empty());
}

TEST_F(PluginRequests, AViewOfAGameThatIsGoneIsTheErrorsSentence) {
  page->plugin_tabs_arrived({{"test.tab", {}}}, nullptr);
  plugin_view(work, "gone", page, "test.tab", nullptr);
  ASSERT_TRUE(testing::pump_until([&] { return page->plugin_page("test.tab") != nullptr; }));
  const auto* failed = std::get_if<PluginPage::Failed>(&page->plugin_page("test.tab")->state);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text, tervane_core::ServiceError::no_instance("gone").message());
}

TEST_F(PluginRequests, RequestsOfAClosedPageChangeNothing) {
  plugin_tabs(work, id, page, nullptr);
  plugin_view(work, id, page, "test.tab", nullptr);
  plugin_model(work, id, page, "test.tab", "a.litematic", 7);
  delete page.data();
  // The answers arrive to no page; and back ends asked for by no page stop at once.
  plugin_map(work, id, page, 1);
  plugin_studio(work, id, page, "test.tab", "schematics", 2);
  // The condition is never true, so this pumps for the full 500 ms and gives late answers time to
  // show up as a toast or a crash.
  testing::pump_until([] { return false; }, 500ms);
  EXPECT_TRUE(toast::posted().toasts().empty());
}

}  // namespace
}  // namespace tervane_ui::features::game::plugins::requests_test
