/*
 * Drives the form dialog through mouse clicks on its footer keys inside a live overlay root. The
 * fixture opens a stub form whose `commit` only counts, so a submission stays open until the test
 * ends it, playing the opener's part. The tests then look at the stub's counter and `Sending`, at
 * the specs applied to the keys, and at the toasts the root holds. The last test runs `Sending`
 * alone in a window without a root.
 */
#include "tervane_ui/game_settings/form.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::game_settings::form {
namespace {

// A form that records its commits and lets the test say whether it is ready.
class StubForm final : public QWidget, public Form {
 public:
  bool is_ready = true;
  int commits = 0;
  Sending state;
  QVBoxLayout* column = new QVBoxLayout(this);

  bool ready() const override { return is_ready; }
  void commit(QWidget*) override { ++commits; }
  Sending& sending() override { return state; }
  std::string commit_label() const override { return "Save"; }
};

class FormFrame : public ::testing::Test {
 protected:
  // The application must exist before the first widget, and the language is fixed because the
  // tests compare English words. The dialog is opened last, once the window has its root.
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 700);
    root_ = new kit::OverlayRoot(window_.get());
    window_->show();
    dialog_ = new StubForm;
    open(dialog_.data(), "Render distance", window_.get(), 440);
  }

  // Searches the open dialog anew on each call, so it needs one: after a close `dialog()` is null.
  key::KeyButton* key(const char* id) const { return root_->dialog()->findChild<key::KeyButton*>(id); }
  static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (auto* note : root_->notifications()) out.push_back(note->toast().message);
    return out;
  }

  std::unique_ptr<QWidget> window_;
  kit::OverlayRoot* root_ = nullptr;
  // A QPointer, so a test can see the dialog's deletion as null instead of holding a stale
  // address.
  QPointer<StubForm> dialog_;
};

TEST_F(FormFrame, OpensWithTitleWidthAndFooter) {
  ASSERT_NE(root_->dialog(), nullptr);
  EXPECT_EQ(root_->dialog()->width(), 440);
  EXPECT_EQ(root_->dialog()->findChild<QLabel*>("form-title")->text(), "Render distance");
  EXPECT_EQ(key("form-cancel")->spec().label_text, "Cancel");
  EXPECT_EQ(key("form-commit")->spec().label_text, "Save");
  EXPECT_EQ(key("form-commit")->spec().face_kind, key::KeyFace::Orange);
}

TEST_F(FormFrame, ABodyThatGrowsGetsRoomForItsWrappedText) {
  const int before = root_->dialog()->height();
  auto* words = new QLabel(QString("word ").repeated(150));
  words->setWordWrap(true);
  dialog_->column->addWidget(words);
  redraw(*dialog_);
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();  // shown, then laid out
  EXPECT_GT(root_->dialog()->height(), before + 60);
  // The label is at least as tall as its text needs at the width it was given, so no wrapped line
  // is cut off.
  EXPECT_GE(words->height(), words->heightForWidth(words->width()));
}

TEST_F(FormFrame, NotReadyDisablesCommitAndIgnoresItsClick) {
  dialog_->is_ready = false;
  redraw(*dialog_);
  EXPECT_TRUE(key("form-commit")->spec().is_disabled);
  EXPECT_FALSE(key("form-cancel")->spec().is_disabled);
  click(key("form-commit"));
  // Calling `submit` directly gets past the disabled key and reaches the `ready()` check behind
  // it.
  submit(*dialog_, window_.get());
  EXPECT_EQ(dialog_->commits, 0);
  EXPECT_FALSE(dialog_->state.busy);
}

// No `finished` follows the first click, so the submission is still running when the second one
// lands.
TEST_F(FormFrame, TwoQuickClicksCommitOnce) {
  click(key("form-commit"));
  click(key("form-commit"));
  EXPECT_EQ(dialog_->commits, 1);
  EXPECT_TRUE(dialog_->state.busy);
  EXPECT_TRUE(key("form-commit")->spec().is_busy);
  EXPECT_TRUE(key("form-cancel")->spec().is_disabled);
}

TEST_F(FormFrame, AFailureKeepsTheDialogWithOneErrorToastAndASecondTryWorks) {
  click(key("form-commit"));
  finished(*dialog_, Outcome::failure("Couldn’t save the options."), window_.get());
  ASSERT_TRUE(dialog_);
  ASSERT_NE(root_->dialog(), nullptr);
  EXPECT_TRUE(root_->dialog()->isAncestorOf(dialog_));
  EXPECT_FALSE(dialog_->state.busy);
  EXPECT_EQ(shown(), std::vector<std::string>{"Couldn’t save the options."});
  EXPECT_TRUE(root_->notifications().front()->stays());
  EXPECT_FALSE(key("form-commit")->spec().is_busy);

  click(key("form-commit"));
  EXPECT_EQ(dialog_->commits, 2);
  finished(*dialog_, Outcome::success("Saved."), window_.get());
  EXPECT_EQ(root_->dialog(), nullptr);
  // The error from the first try is still listed: a later success adds its toast and removes none.
  EXPECT_EQ(shown(), (std::vector<std::string>{"Couldn’t save the options.", "Saved."}));
}

TEST_F(FormFrame, ToastsQueuedEarlierShowBeforeItClosesOnSuccess) {
  click(key("form-commit"));
  // A failed `finish` only queues its toast; showing it takes a refresh of the frame or a later
  // success, both of which flush the queue.
  dialog_->sending().finish(Outcome::failure("first"), window_.get());  // no redraw in between
  click(key("form-commit"));
  finished(*dialog_, Outcome::success(), window_.get());
  EXPECT_EQ(shown(), std::vector<std::string>{"first"});  // an empty notice adds nothing
  EXPECT_EQ(root_->dialog(), nullptr);
  // The root forgets its dialog at once, but the widgets go with a deferred delete, which has to
  // be delivered before the pointer reads null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dialog_);  // the dialog ends with its frame
}

TEST_F(FormFrame, CancelClosesUnlessBusy) {
  click(key("form-commit"));
  click(key("form-cancel"));
  EXPECT_NE(root_->dialog(), nullptr);
  // The failure clears `busy` and `finished` redraws, which enables Cancel again.
  finished(*dialog_, Outcome::failure("no"), window_.get());
  click(key("form-cancel"));
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST(FormSending, AWindowWithoutRootShowsAndClosesNothing) {
  testing::test_app();
  QWidget bare;
  Sending sending{.toasts = {}, .busy = true};
  sending.finish(Outcome::success("Saved."), &bare);
  EXPECT_FALSE(sending.busy);
  // The notice stays queued because there was no root to take it, while `busy` is cleared all the
  // same.
  ASSERT_EQ(sending.toasts.size(), 1u);
  EXPECT_EQ(sending.toasts[0].kind, toast::ToastKind::Success);
  EXPECT_TRUE(sending.toasts[0].is_sticky);
}

}  // namespace
}  // namespace tervane_ui::game_settings::form
