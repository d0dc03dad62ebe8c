#include "tervane_ui/features/discover/project_detail/detail_page.hpp"

#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/features/discover/project_detail/detail_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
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
    previous_ = kit::set_address_opener([this](std::string_view address) { opened_.emplace_back(address); });
  }
  void TearDown() override {
    kit::set_address_opener(std::move(previous_));
    i18n::apply_language(i18n::Language::SimplifiedChinese);
  }

  void show(std::size_t versions, std::size_t pictures) {
    view_->set_state({DetailState::Loaded{testing::core_detail(versions, pictures)}});
    page_->show_view(view_);
    QCoreApplication::processEvents();
  }
  template <class T = QWidget>
  T* find(const QWidget* in, const char* name) {
    return in->findChild<T*>(QString::fromLatin1(name));
  }
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
  }

  bool app_ = (tervane_ui::testing::test_app(), true);
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  DetailPage* page_ = nullptr;
  std::shared_ptr<ProjectDetailView> view_ = std::make_shared<ProjectDetailView>("sodium", "", nullptr);
  std::vector<std::string> opened_;
  kit::AddressOpener previous_;
};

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
  EXPECT_EQ(opened_, std::vector<std::string>{"https://cdn.invalid/full/p4.png"});  // the full-size picture
  EXPECT_EQ(view_->viewer(), 4u);
  click(find(page_->viewer(), "detail-viewer-picture"));
  EXPECT_FALSE(view_->viewer());
  EXPECT_EQ(page_->viewer(), nullptr);
  EXPECT_EQ(root_->cover(), nullptr);
}

TEST_F(DetailPageWidget, ANoMatchFilterKeepsTheBarAndDropsThePager) {
  show(45, 0);
  view_->select_tab(versions_tab);
  QCoreApplication::processEvents();
  EXPECT_NE(find(page_, "detail-page-0"), nullptr);  // 45 versions: a pager
  view_->pick_game_version("b1.7.3");
  QCoreApplication::processEvents();
  EXPECT_NE(find(page_, "detail-clear-filters"), nullptr);
  EXPECT_NE(find(page_, "detail-chip-version-b1.7.3"), nullptr);
  EXPECT_EQ(find(page_, "detail-page-0"), nullptr);
  EXPECT_EQ(find(page_, "detail-version-install-0"), nullptr);
}

TEST_F(DetailPageWidget, AFailureShowsTheOfflineStateWithItsTechnicalDetails) {
  view_->set_state({DetailState::Failed{"could not reach the service"}});
  page_->show_view(view_);
  QCoreApplication::processEvents();
  EXPECT_NE(find(page_, "detail-technical"), nullptr);
  EXPECT_EQ(find(page_, "detail-header"), nullptr);
}

}  // namespace page_widget_test
}  // namespace tervane_ui::features::discover::project_detail
