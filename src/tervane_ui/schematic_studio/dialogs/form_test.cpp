/*
 * Tests the form frame with a small dialog whose readiness and submission the tests steer by hand.
 * The fixture owns a window with an overlay root, and open() puts a new dialog into it through
 * show(). The tests then press keys, click or change the submission, and read the result from the
 * frame's keys and from whether the root still has a dialog. Since on_change calls refresh()
 * directly, the effects can be checked right after each step, without waiting for the event loop.
 */
#include "tervane_ui/schematic_studio/dialogs/form.hpp"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::dialogs::form {
namespace {

// A dialog that only counts its commits.
class CountingDialog final : public DialogForm {
 public:
  // submission_ has its initialiser at its declaration, so it already exists when the body passes
  // it to follow(). Without follow() the frame would not hear of start(), refuse() or finish().
  explicit CountingDialog(int wide = default_width) : width_(wide) { follow(*submission_); }
  std::shared_ptr<Submission> submission() const override { return submission_; }
  bool ready() const override { return is_ready; }
  std::string commit_label() const override { return "Go"; }
  int width() const override { return width_; }
  void commit(QWidget* /*window*/) override {
    ++commits;
    // Leaves the submission working, so the dialog stays busy until a test calls finish() or
    // refuse().
    submission_->start();
  }
  QWidget* make_view(QWidget* /*window*/) override { return new QLabel("body"); }
  void set_ready(bool ready) {
    // is_ready is a plain field, so the frame sees a new value only once changed() is emitted.
    is_ready = ready;
    emit changed();
  }

  bool is_ready = true;
  int commits = 0;

 private:
  std::shared_ptr<Submission> submission_ = std::make_shared<Submission>();
  int width_;
};

class FormFrameTest : public ::testing::Test {
 protected:
  FormFrameTest() {
    window_.resize(1000, 800);
    root_ = new kit::OverlayRoot(&window_);
  }

  // The shared_ptr is moved into the frame, which then keeps the dialog alive. The returned
  // pointer is therefore good only while that frame is open.
  CountingDialog* open(int width = default_width) {
    auto dialog = std::make_shared<CountingDialog>(width);
    CountingDialog* raw = dialog.get();
    frame_ = show(std::move(dialog), "Title", &window_);
    return raw;
  }
  bool open_now() const { return root_->dialog() != nullptr; }
  Submission& submission() const { return *frame_->dialog()->submission(); }
  void escape() { QTest::keyClick(root_->dialog(), Qt::Key_Escape); }
  void click_outside() { QTest::mouseClick(root_, Qt::LeftButton, {}, QPoint(3, 3)); }

  // Declared before window_ because members are initialised in this order and a QWidget needs the
  // application to exist. The comma expression makes the call and stores true.
  bool app_ = (testing::test_app(), true);
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  FormFrame* frame_ = nullptr;
};

TEST_F(FormFrameTest, AnIdleFrameClosesEveryUsualWayAndCommitsOnlyWhenReady) {
  // Each round closes its frame, so each one opens a new dialog and tries one way out: Escape, a
  // click outside, the close key, then Cancel.
  for (int way = 0; way < 4; ++way) {
    CountingDialog* dialog = open();
    // Not being ready must stop only the commit; the frame still closes in all four ways.
    dialog->set_ready(false);
    EXPECT_FALSE(frame_->commit_key()->spec().interactive());
    EXPECT_TRUE(frame_->cancel_key()->spec().interactive());
    EXPECT_FALSE(frame_->close_key()->isHidden());
    EXPECT_EQ(frame_->commit_key()->spec().label_text, "Go");
    EXPECT_EQ(frame_->cancel_key()->spec().label_text, i18n::text("common-cancel"));
    EXPECT_FALSE(frame_->failure()->isVisibleTo(frame_));
    frame_->try_commit();
    EXPECT_EQ(dialog->commits, 0);
    switch (way) {
      case 0: escape(); break;
      case 1: click_outside(); break;
      case 2: frame_->close_key()->spec().click(); break;
      default: frame_->cancel_key()->spec().click(); break;
    }
    EXPECT_FALSE(open_now()) << way;
  }
  CountingDialog* dialog = open();
  frame_->commit_key()->spec().click();
  EXPECT_EQ(dialog->commits, 1);
}

TEST_F(FormFrameTest, WhileBusyNothingClosesTheFrameOrCommitsAgain) {
  CountingDialog* dialog = open();
  frame_->try_commit();
  ASSERT_TRUE(submission().working);
  EXPECT_FALSE(frame_->commit_key()->spec().interactive());
  EXPECT_TRUE(frame_->commit_key()->spec().is_busy);
  EXPECT_FALSE(frame_->cancel_key()->spec().interactive());
  EXPECT_TRUE(frame_->close_key()->isHidden());
  // Three routes that must all end at the busy check: the key press, the outside click and a
  // direct dismiss().
  escape();
  click_outside();
  frame_->dismiss();
  EXPECT_TRUE(open_now());
  frame_->try_commit();  // a click that arrives before the next render
  EXPECT_EQ(dialog->commits, 1);
  clear(submission());  // editing the form while busy changes nothing
  EXPECT_TRUE(submission().working);
  // finish() reaches refresh() through on_change, which enables Cancel again, and the same Escape
  // that was ignored above now closes the frame.
  submission().finish();
  EXPECT_TRUE(frame_->cancel_key()->spec().interactive());
  escape();
  EXPECT_FALSE(open_now());
}

TEST_F(FormFrameTest, AFailureShowsItsTextItsDetailsKeyAndLetsTheUserRetry) {
  CountingDialog* dialog = open();
  // Refused without a commit before it, so the count is still 0 here. No detail is given, and so
  // the details key stays hidden.
  submission().refuse("Plain refusal");
  EXPECT_TRUE(frame_->failure()->isVisibleTo(frame_));
  EXPECT_EQ(frame_->failure()->text(), "Plain refusal");
  EXPECT_TRUE(frame_->technical_key()->isHidden());
  EXPECT_EQ(frame_->failure()->textFormat(), Qt::PlainText);

  frame_->try_commit();
  // The second argument becomes the detail behind the key; only the first is shown as the
  // failure's text.
  submission().refuse("Couldn't", "disk <b>full</b>");
  EXPECT_EQ(frame_->failure()->text(), "Couldn't");
  EXPECT_FALSE(frame_->technical_key()->isHidden());
  EXPECT_EQ(frame_->technical_key()->objectName(), "studio-dialog-technical");
  EXPECT_EQ(frame_->technical_key()->spec().label_text, i18n::text("common-technical-details"));
  EXPECT_TRUE(frame_->commit_key()->spec().interactive());  // a failure never blocks a retry
  EXPECT_FALSE(frame_->close_key()->isHidden());

  clear(submission());
  EXPECT_FALSE(submission().error);
  EXPECT_FALSE(frame_->failure()->isVisibleTo(frame_));
  frame_->try_commit();
  // One commit before the second refusal and one after clear() make 2, which shows that neither
  // the failure nor its removal blocked a commit.
  EXPECT_EQ(dialog->commits, 2);
}

TEST_F(FormFrameTest, TheDialogSaysHowWideTheFrameIs) {
  open(wide_width);
  EXPECT_EQ(frame_->width(), 640);
  // frame_ now points to the new frame; the old one must not be used after this.
  open();  // replaces the open one
  EXPECT_EQ(frame_->width(), 480);
  EXPECT_EQ(root_->dialog(), frame_);
}

TEST_F(FormFrameTest, AWindowWithoutAnOverlayRootShowsNothing) {
  QWidget bare;
  EXPECT_EQ(show(std::make_shared<CountingDialog>(), "Title", &bare), nullptr);
}

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs::form
