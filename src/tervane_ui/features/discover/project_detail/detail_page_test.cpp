/*
 * Drives a real DetailPage inside a shown window and reads the result back from its child widgets,
 * looked up by object name. The fixture owns the one ProjectDetailView of a test: a test changes
 * the view, lets the event loop run so that the page draws again, and only then looks for widgets.
 * Clicks go in as mouse events, and addresses the page would open land in a list instead of a
 * browser.
 */
#include "tervane_ui/features/discover/project_detail/detail_page.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/features/discover/project_detail/detail_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/plain_text_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover::project_detail {
namespace page_widget_test {

class DetailPageWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::apply_language(i18n::Language::English);
    window_.resize(1280, 800);
    root_ = new kit::OverlayRoot(&window_);
    page_ = new DetailPage(&window_);
    page_->resize(window_.size());
    window_.show();
    // The opener is shared by the whole process, so the one in place before is kept for TearDown
    // to put back. The lambda holds `this` and must not stay set once the fixture is gone.
    previous_ = kit::set_address_opener([this](std::string_view address) { opened_.emplace_back(address); });
  }
  void TearDown() override {
    kit::set_address_opener(std::move(previous_));
    i18n::apply_language(i18n::Language::SimplifiedChinese);
  }

  // The state is set before the page gets the view, and the turn of the event loop at the end lets
  // a scheduled redraw happen before the test searches for widgets.
  void show(std::size_t versions, std::size_t pictures) {
    view_->set_state({DetailState::Loaded{testing::core_detail(versions, pictures)}});
    page_->show_view(view_);
    QCoreApplication::processEvents();
  }
  // Searches the whole tree below `in` and gives null when nothing has that name, which is how the
  // tests check that a part is not drawn.
  template <class T = QWidget>
  T* find(const QWidget* in, const char* name) {
    return in->findChild<T*>(QString::fromLatin1(name));
  }
  void click(QWidget* widget) {
    // This assertion leaves only the helper, not the test that called it; it is here so that a
    // null widget is not read on the next line.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
  }

  // Declared first because members are made in this order and a QWidget needs the application to
  // exist. The comma expression calls test_app for its effect and stores true.
  bool app_ = (tervane_ui::testing::test_app(), true);
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  DetailPage* page_ = nullptr;
  // The page keeps only a weak pointer, so this member is what keeps the view alive during a test.
  std::shared_ptr<ProjectDetailView> view_ = std::make_shared<ProjectDetailView>("sodium", "", nullptr);
  std::vector<std::string> opened_;
  kit::AddressOpener previous_;
};

// Walks one viewer from opening to closing. The counter counts from 1 and the view's index from 0:
// stepping back from picture 0 of 5 wraps to index 4, shown as "5 / 5".
TEST_F(DetailPageWidget, ViewerCountsWrapsAndClosesOnThePictureButNotOnOpenInBrowser) {
  show(3, 5);
  view_->select_tab(gallery_tab);
  QCoreApplication::processEvents();
  click(find(page_, "detail-gallery-0"));
  ASSERT_NE(page_->viewer(), nullptr);
  // Over the whole window, the navigation bar included, and taking every click.
  EXPECT_EQ(root_->cover(), page_->viewer());
  EXPECT_TRUE(root_->isVisible());
  EXPECT_EQ(page_->viewer()->geometry(), root_->rect());
  EXPECT_EQ(find<QLabel>(page_->viewer(), "detail-viewer-counter")->text(), QStringLiteral("1 / 5"));
  click(find(page_->viewer(), "detail-viewer-prev"));
  EXPECT_EQ(find<QLabel>(page_->viewer(), "detail-viewer-counter")->text(), QStringLiteral("5 / 5"));
  click(find(page_->viewer(), "detail-viewer-open"));
  // Index 4 has its plain address at p4.png and its raw one under full/, so this tells the two
  // apart.
  EXPECT_EQ(opened_, std::vector<std::string>{"https://cdn.invalid/full/p4.png"});  // the full-size picture
  EXPECT_EQ(view_->viewer(), 4u);
  click(find(page_->viewer(), "detail-viewer-picture"));
  EXPECT_FALSE(view_->viewer());
  EXPECT_EQ(page_->viewer(), nullptr);
  EXPECT_EQ(root_->cover(), nullptr);
}

// The catalogue's words (the project's, its pictures') are shown as written, on the page and in
// the picture viewer: a label that guesses markup would draw "<b>" and load "<img src=...>".
TEST_F(DetailPageWidget, TheCataloguesWordsReadAsWrittenOnThePageAndInTheViewer) {
  const std::string bold = "<b>Fast</b>";
  // core_detail hands out a const project, so the test edits its own copy.
  auto detail = std::make_shared<tervane_core::content::installed::ProjectDetail>(*testing::core_detail(3, 2));
  detail->project.title = bold + " Sodium";
  detail->project.summary = bold + " rendering";
  detail->project.author = bold + " author";
  detail->project.gallery[0].title = bold + " picture";
  detail->project.gallery[0].description = bold + " <img src=\"file:///etc/hosts\"> view";
  view_->set_state({DetailState::Loaded{detail}});
  page_->show_view(view_);
  QCoreApplication::processEvents();
  view_->select_tab(gallery_tab);
  QCoreApplication::processEvents();
  click(find(page_, "detail-gallery-0"));
  ASSERT_NE(page_->viewer(), nullptr);
  // Counts the labels really compared, since a loop that matched none would pass without checking
  // anything.
  std::size_t checked = 0;
  // The viewer sits on the overlay root and not below the page, so both trees are searched.
  for (const QWidget* in : {static_cast<const QWidget*>(page_), static_cast<const QWidget*>(page_->viewer())}) {
    for (const QLabel* label : in->findChildren<QLabel*>()) {
      if (!label->text().contains(QString::fromStdString(bold))) continue;
      ++checked;
      EXPECT_EQ(tervane_ui::testing::read_in_label(*label).toStdString(), label->text().toStdString());
    }
  }
  EXPECT_GE(checked, 3u);  // at least the page's title and the picture's title and description
}

// A game's name may hold "&", which a menu reads as a shortcut mark: the header's menu names the
// game as written.
TEST_F(DetailPageWidget, TheHeaderMenuNamesTheGameAsWritten) {
  const std::string name = "Create & Chill";
  view_->set_target(InstallTarget{.name = name, .game_version = "1.20.1"});
  show(3, 0);
  auto* header = find(page_, "detail-header");
  ASSERT_NE(header, nullptr);
  std::vector<std::string> shown;
  // Queued before the event is sent, because `shown` is read as soon as sendEvent returns: the
  // shot has to run while the menu is still open, and it closes the menu so that the call can
  // return.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      // With no icon text set, Qt derives it from the action's text with the shortcut marks taken
      // out, so a "&" that was not doubled would be lost here.
      if (!action->isSeparator()) shown.push_back(action->iconText().toStdString());  // as the menu draws it
    }
    menu->close();
  });
  const QPoint at = header->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->mapToGlobal(at));
  QApplication::sendEvent(header, &event);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), i18n::current_loader().format("project-install-into", {{"name", name}}));
}

TEST_F(DetailPageWidget, ANoMatchFilterKeepsTheBarAndDropsThePager) {
  show(45, 0);
  view_->select_tab(versions_tab);
  QCoreApplication::processEvents();
  EXPECT_NE(find(page_, "detail-page-0"), nullptr);  // 45 versions: a pager
  // Each version of core_detail carries only 1.20.1, so this filter matches none of the 45.
  view_->pick_game_version("b1.7.3");
  QCoreApplication::processEvents();
  EXPECT_NE(find(page_, "detail-clear-filters"), nullptr);
  EXPECT_NE(find(page_, "detail-chip-version-b1.7.3"), nullptr);
  EXPECT_EQ(find(page_, "detail-page-0"), nullptr);
  EXPECT_EQ(find(page_, "detail-version-install-0"), nullptr);
}

TEST_F(DetailPageWidget, AFailureShowsTheOfflineStateWithItsTechnicalDetails) {
  // Set directly, as the fixture's `show` would put a loaded project in the view.
  view_->set_state({DetailState::Failed{"could not reach the service"}});
  page_->show_view(view_);
  QCoreApplication::processEvents();
  EXPECT_NE(find(page_, "detail-technical"), nullptr);
  EXPECT_EQ(find(page_, "detail-header"), nullptr);
}

}  // namespace page_widget_test
}  // namespace tervane_ui::features::discover::project_detail
