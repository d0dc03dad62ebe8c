/*
 * Opens projects through the Discover page over a test content source and checks the views that
 * come back: their loading, first tab, release and installs. `start()` builds the source, a
 * service over a temporary folder and the worker. `open()` then asks for a detail, and `settled()`
 * pumps events until the view leaves Loading. Tests that need an answer to be late put `hold()`
 * and `release()` around the steps they check. Toasts are kept outside the page, so tests that
 * count them empty the list first.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/discover/project_detail/detail_page.hpp"
#include "tervane_ui/features/discover/project_detail/detail_test_support.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/discover/view/card.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/toast/toast.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover {
namespace open_test {

using project_detail::DetailState;
using tervane_ui::testing::pump_until;

// Sets the start switch for one test and takes it away after.
class TabSwitch {
 public:
  // Null sets nothing, which gives the table below its "unset" case.
  explicit TabSwitch(const char* value) {
    if (value != nullptr) setenv("TERVANE_DETAIL_TAB", value, 1);
  }
  // Runs when a test stops at a failed assertion too, so the value doesn't reach the next one.
  ~TabSwitch() { unsetenv("TERVANE_DETAIL_TAB"); }
  TabSwitch(const TabSwitch&) = delete;
  TabSwitch& operator=(const TabSwitch&) = delete;
};

// Members are destroyed in reverse order: the page goes first and the folder last, so the data
// folder outlives the page that works on it.
class OpenProject : public ::testing::Test {
 protected:
  // A failed assertion in here ends only this method, not the test that called it.
  void start(std::size_t versions, std::size_t pictures) {
    tervane_ui::testing::test_app();
    source_ = std::make_shared<project_detail::testing::DetailSource>(versions, pictures);
    source_->serve_every_kind();
    source_->set_filters(tervane_plugin_api::content::FilterChoices{});
    auto options = tervane_ui::testing::offline_options(dir_.path() / "data");
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    options.plugins = {source_};
    auto service = tervane_ui::testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    page_.set_worker(tervane_ui::testing::worker_over(std::move(service)));
  }

  OpenedProject open() { return page_.open_project(model::ProjectKind::mod, "tervane.modrinth", "sodium"); }
  // A failed load counts as settled too, so callers still check which state they got.
  static bool settled(const OpenedProject& opened) {
    return pump_until([&] { return !opened.view->state().is<DetailState::Loading>(); });
  }

  tervane_testkit::TempDir dir_;
  std::shared_ptr<project_detail::testing::DetailSource> source_;
  Discover page_;
};

TEST_F(OpenProject, EachOpeningMakesItsOwnViewAndReleasedOnesLeaveThePageList) {
  start(45, 5);
  auto first = open();
  auto second = open();
  EXPECT_NE(first.view, second.view);
  EXPECT_EQ(first.view->title(), "sodium");  // the id until the detail arrives
  EXPECT_EQ(page_.details().size(), 2u);
  ASSERT_TRUE(settled(first));
  ASSERT_TRUE(settled(second));
  const auto* detail = first.view->state().loaded();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->versions.size(), 45u);
  EXPECT_EQ(detail->project.gallery.size(), 5u);
  EXPECT_EQ(first.view->title(), "Sodium");
  // Drops the last strong handle. The entry in the page's list stays until the next redraw prunes
  // it, hence the `redraw()` before counting.
  first = {};
  page_.redraw();
  ASSERT_EQ(page_.details().size(), 1u);
  EXPECT_EQ(page_.details()[0].first.lock(), second.view);
}

TEST_F(OpenProject, TheStartSwitchPicksATabClampedToTheOfferedOnes) {
  struct Case {
    const char* value;
    std::size_t pictures;
    std::size_t tab;
  };
  // "7" is clamped to the last tab: 2 with five pictures, 1 with none. "+2" without pictures ends
  // at 1 as well. A negative number, a word, no value and a number too large to hold all give tab
  // 0.
  const std::vector<Case> cases{{"1", 5, 1}, {"+2", 0, 1}, {"-1", 5, 0}, {"two", 5, 0},
                                {nullptr, 5, 0}, {"7", 5, 2}, {"7", 0, 1}, {"99999999999999999999999", 5, 0}};
  for (const auto& c : cases) {
    // Source and worker of the previous case are let go first, because `start()` opens another
    // service over the same folder.
    source_.reset();
    page_.set_worker({});
    start(3, c.pictures);
    // Set before opening and kept until the end of the pass, so it covers the whole load.
    TabSwitch set(c.value);
    auto opened = open();
    ASSERT_TRUE(settled(opened));
    EXPECT_EQ(opened.view->tab(), c.tab) << (c.value ? c.value : "unset") << " with " << c.pictures;
  }
}

TEST_F(OpenProject, AFailedVersionsReadShowsItsText) {
  start(45, 5);
  // Only the versions read is made to fail, yet the whole detail ends as Failed and the title
  // stays the id.
  source_->fail_versions();
  auto opened = open();
  ASSERT_TRUE(settled(opened));
  const auto* failed = std::get_if<DetailState::Failed>(&opened.view->state().value);
  ASSERT_NE(failed, nullptr);
  EXPECT_NE(failed->text.find("versions are down"), std::string::npos) << failed->text;
  EXPECT_EQ(opened.view->title(), "sodium");
}

TEST_F(OpenProject, AViewReleasedBeforeTheAnswerLeavesNoTrace) {
  start(45, 5);
  // Clears what earlier tests posted; the last check expects an empty list.
  toast::posted().take_all();
  // Keeps the answer back, so the view is certain to be gone before it arrives.
  source_->hold();
  std::weak_ptr<project_detail::ProjectDetailView> weak;
  {
    auto opened = open();
    weak = opened.view;
  }
  EXPECT_TRUE(weak.expired());  // the load holds no strong handle
  source_->release();
  auto later = open();
  ASSERT_TRUE(settled(later));  // the earlier answer has landed too by now, or is dropped
  page_.redraw();
  EXPECT_EQ(page_.details().size(), 1u);
  EXPECT_TRUE(toast::posted().toasts().empty());
}

// Skips `start()`, so the page has no worker. The application object is still needed, since a
// widget can't be made without one.
TEST_F(OpenProject, WithoutAWorkerTheViewStaysLoadingAndTheWidgetSaysSo) {
  tervane_ui::testing::test_app();
  auto opened = open();
  project_detail::DetailPage widget;
  widget.show_view(opened.view);
  QCoreApplication::processEvents();
  EXPECT_TRUE(opened.view->state().is<DetailState::Loading>());
  EXPECT_NE(widget.findChild<QWidget*>(QStringLiteral("live-detail")), nullptr);
  EXPECT_EQ(widget.findChild<QWidget*>(QStringLiteral("detail-header")), nullptr);
}

TEST_F(OpenProject, DetailInstallsUseTheKindTheProjectWasOpenedWith) {
  start(3, 0);
  // The page now shows shaders, a kind neither install below uses, so a mix-up of page kind and
  // opened kind would show.
  page_.change_query({DiscoverChange::Kind{model::ProjectKind::shader}});
  toast::posted().take_all();
  // Without a current game a resource pack is refused while a modpack goes ahead as a new game,
  // whatever kind the page shows.
  auto pack = page_.open_project(model::ProjectKind::resource_pack, "tervane.modrinth", "pack");
  pack.view->send({project_detail::DetailIntent::Install{"Pack", std::nullopt}}, nullptr);
  // Checked without pumping events: the refusal comes during `send()` itself, before any
  // background work.
  ASSERT_EQ(toast::posted().toasts().size(), 1u);
  EXPECT_EQ(toast::posted().toasts()[0].message, i18n::said("discover-needs-game"));
  auto modpack = page_.open_project(model::ProjectKind::modpack, "tervane.modrinth", "modpack");
  modpack.view->send({project_detail::DetailIntent::Install{"Modpack", std::nullopt}}, nullptr);
  EXPECT_TRUE(page_.state().installing.contains("modpack"));
  EXPECT_TRUE(modpack.view->installing());
  // The install runs on: it ends before the service and its folder go.
  EXPECT_TRUE(pump_until([&] { return !page_.state().installing.contains("modpack"); }));
  toast::posted().take_all();
}

TEST_F(OpenProject, ADetailOpenedBySlugAndItsCardShareTheInstallingMark) {
  start(3, 0);
  toast::posted().take_all();
  // Opened by its slug, the loaded project is "sodium": its install marks "sodium", which its
  // card reads by the row's project id.
  auto opened = page_.open_project(model::ProjectKind::modpack, "tervane.modrinth", "sodium-slug");
  // The project's real id is known only from the loaded detail, so the install has to wait for it.
  ASSERT_TRUE(settled(opened));
  // Holds the install open; otherwise it could end before the marks are checked.
  source_->hold();
  opened.view->send({project_detail::DetailIntent::Install{"Sodium", std::nullopt}}, nullptr);
  EXPECT_TRUE(page_.state().installing.contains("sodium"));
  EXPECT_TRUE(opened.view->installing());
  SearchRow row;
  row.project_id = "sodium";
  row.slug = "sodium-slug";
  EXPECT_EQ(view::card_action(0, row, page_.state()).kind, view::CardAction::Kind::Installing);
  source_->release();
  EXPECT_TRUE(pump_until([&] { return page_.state().installing.empty(); }));
  // The view gets its mark from the page, so it clears together with the page's list.
  EXPECT_FALSE(opened.view->installing());
  toast::posted().take_all();
}

}  // namespace open_test
}  // namespace tervane_ui::features::discover
