/*
 * Opens the disclaimer and the photosensitivity warning in an offscreen window and leaves them in
 * each way a user can. Keys are found by object name in the dialog that the overlay root currently
 * shows, and are clicked through their spec. Each test then compares callback counters and checks
 * whether the root still has a dialog. Web addresses go to a recording opener, so no browser
 * starts.
 */
#include "tervane_ui/terms.hpp"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/photosensitivity.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui {
namespace {

class ReadingDialogs : public ::testing::Test {
 protected:
  ReadingDialogs() {
    window_.resize(1000, 800);
    root_ = new kit::OverlayRoot(&window_);
    // The opener is shared beyond this fixture and the new one captures `this`, so the destructor
    // has to put the previous one back before `opened_` goes away.
    previous_ = kit::set_address_opener([this](std::string_view address) { opened_.emplace_back(address); });
  }
  ~ReadingDialogs() override { kit::set_address_opener(std::move(previous_)); }

  // Null means either that no dialog is open or that the open one has no such key, so tests
  // expecting an absent key first make sure a dialog is there.
  key::KeyButton* key(const char* id) const {
    return root_->dialog() ? root_->dialog()->findChild<key::KeyButton*>(id) : nullptr;
  }
  // Escape, a click on the backdrop and the close key, in turn, on a dialog opened by `open`.
  void leave_every_usual_way(const std::function<void()>& open, bool closes, const char* close_key) {
    open();
    QTest::keyClick(root_->dialog(), Qt::Key_Escape);
    EXPECT_EQ(root_->dialog() == nullptr, closes) << "Escape";
    // Reopens only if the last step closed the dialog; with `closes` false the same dialog goes
    // through all the steps.
    if (!root_->dialog()) open();
    // The click is sent to the overlay root itself, near its top left corner, to hit the backdrop
    // and not the panel.
    QTest::mouseClick(root_, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(root_->dialog() == nullptr, closes) << "backdrop";
    if (!root_->dialog()) open();
    // A dialog that refuses the usual ways must not show a close key at all.
    EXPECT_EQ(key(close_key) != nullptr, closes) << "close key";
    if (auto* close = key(close_key)) {
      close->spec().click();
      EXPECT_EQ(root_->dialog(), nullptr);
    }
  }

  // First: the window needs the application.
  QApplication& app_ = tervane_ui::testing::test_app();
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  kit::AddressOpener previous_;
  std::vector<std::string> opened_;
};

TEST_F(ReadingDialogs, TheFirstRunDisclaimerEndsOnlyThroughItsAnswers) {
  int agreed = 0;
  int quit = 0;
  auto open = [&] {
    terms::show(terms::Answers{.agree = [&] { ++agreed; }, .quit = [&] { ++quit; }}, &window_, "https://game.test");
  };
  leave_every_usual_way(open, false, "terms-dialog-close");
  // With `closes` false the helper leaves its dialog open, so the checks go on with that one.
  QWidget* panel = root_->dialog();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->width(), terms::width_px);
  for (std::size_t i = 0; i < terms::point_ids.size(); ++i) {
    auto* point = panel->findChild<QLabel*>(QString::fromStdString("terms-point-" + std::to_string(i)));
    ASSERT_NE(point, nullptr) << i;
    EXPECT_EQ(point->textFormat(), Qt::MarkdownText);  // the bold headings are drawn bold
  }
  EXPECT_NE(panel->findChild<QLabel*>("terms-agree-note"), nullptr);
  EXPECT_EQ(key("terms-done"), nullptr);

  // The EULA opens in the browser and the question stays.
  key("terms-eula")->spec().click();
  // Comparing the whole list also proves that the address was opened exactly once.
  EXPECT_EQ(opened_, std::vector<std::string>{"https://game.test/eula"});
  EXPECT_EQ(root_->dialog(), panel);
  // The sum covers Escape, the backdrop and the EULA key: none of them may count as an answer.
  EXPECT_EQ(agreed + quit, 0);

  EXPECT_EQ(key("terms-agree")->spec().face_kind, key::KeyFace::Orange);
  key("terms-agree")->spec().click();
  EXPECT_EQ(agreed, 1);
  EXPECT_EQ(root_->dialog(), nullptr);

  // Agreeing closed the dialog, so quitting needs a new one; `agreed` staying at 1 shows that quit
  // runs its own answer alone.
  open();
  key("terms-quit")->spec().click();
  EXPECT_EQ(quit, 1);
  EXPECT_EQ(agreed, 1);
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST_F(ReadingDialogs, TheReadOnlyDisclaimerHasOneKeyAndClosesTheUsualWays) {
  auto open = [&] { terms::show(std::nullopt, &window_, "https://game.test"); };
  leave_every_usual_way(open, true, "terms-dialog-close");
  // Here the helper ends with the dialog closed, so it is opened afresh for the look at its keys.
  open();
  QWidget* panel = root_->dialog();
  EXPECT_EQ(panel->findChild<QLabel*>("terms-agree-note"), nullptr);
  EXPECT_EQ(key("terms-agree"), nullptr);
  EXPECT_EQ(key("terms-quit"), nullptr);
  ASSERT_NE(key("terms-done"), nullptr);
  EXPECT_EQ(key("terms-done")->spec().label_text, i18n::text("release-notes-done"));
  EXPECT_EQ(key("terms-done")->spec().face_kind, key::KeyFace::Orange);
  key("terms-done")->spec().click();
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST_F(ReadingDialogs, OnlyDontShowAgainCallsThePhotosensitivityCallbackOnce) {
  int dismissed = 0;
  auto open = [&] { photosensitivity::warn([&] { ++dismissed; }, &window_); };
  leave_every_usual_way(open, true, "photosensitivity-dialog-close");
  open();
  EXPECT_EQ(root_->dialog()->width(), photosensitivity::width_px);
  key("photosensitivity-ok")->spec().click();
  EXPECT_EQ(root_->dialog(), nullptr);
  // Zero also covers Escape, the backdrop and the close key tried above.
  EXPECT_EQ(dismissed, 0);

  open();
  key("photosensitivity-forever")->spec().click();
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(root_->dialog(), nullptr);

  // A callback whose page has gone does nothing; the dialog still closes.
  photosensitivity::warn({}, &window_);
  key("photosensitivity-forever")->spec().click();
  EXPECT_EQ(root_->dialog(), nullptr);
}

}  // namespace
}  // namespace tervane_ui
