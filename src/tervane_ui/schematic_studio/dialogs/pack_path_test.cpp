/*
 * Checks the path cleaning on its own, then drives the real dialog in an overlay window with key
 * clicks. The fixture shares one submission with the dialog and plays the back end: its `add`
 * callback records the path and starts the submission, and a test may then refuse it.
 */
#include "tervane_ui/schematic_studio/dialogs/pack_path.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::dialogs::pack_path {
namespace {

TEST(PackPathCleaning, DropsSpaceAndTheQuotesAtTheEndsOnly) {
  struct Case {
    const char* typed;
    const char* path;
  };
  const Case cases[] = {
      {R"(  "C:\My Packs\Faithful 32x.zip"  )", R"(C:\My Packs\Faithful 32x.zip)"},
      {R"(/home/ana/packs/it's "best")", R"(/home/ana/packs/it's "best)"},
      {R"("/a/b" )", "/a/b"},
      {R"(""/a"")", "/a"},
      {R"( "   " )", ""},
      {R"(" " ")", R"(")"},  // the quotes are apart: the middle one stays
      {"\t/a b/c\n", "/a b/c"},
      {"", ""},
  };
  // The typed text is streamed as the failure message, which tells the cases of the table apart.
  for (const Case& c : cases) EXPECT_EQ(cleaned(c.typed), c.path) << c.typed;
}

class PackPathDialogTest : public ::testing::Test {
 protected:
  // The overlay root has to exist before show, since the frame is read back from it and the input
  // is then looked up by object name.
  PackPathDialogTest() {
    window_.resize(900, 700);
    root_ = new kit::OverlayRoot(&window_);
    PackPathSetup setup;
    setup.submission = submission_;
    // As the studio does: the request goes out and the submission waits for the answer.
    setup.add = [this](std::string path) {
      sent_.push_back(std::move(path));
      submission_->start();
    };
    handle_ = show(&window_, std::move(setup));
    frame_ = dynamic_cast<form::FormFrame*>(root_->dialog());
    input_ = frame_->findChild<QLineEdit*>("studio-sources-path-input");
  }

  // Members are initialised in the order of declaration: the application must exist before
  // window_, the first widget, is constructed.
  bool app_ = (testing::test_app(), true);
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  std::shared_ptr<Submission> submission_ = std::make_shared<Submission>();
  std::vector<std::string> sent_;
  std::weak_ptr<void> handle_;
  form::FormFrame* frame_ = nullptr;
  QLineEdit* input_ = nullptr;
};

TEST_F(PackPathDialogTest, EnterAndTheCommitKeySendTheCleanedPathOnce) {
  ASSERT_NE(input_, nullptr);
  EXPECT_FALSE(frame_->commit_key()->spec().interactive());
  // Two quotes around a space clean to an empty path, so Enter has nothing to send.
  QTest::keyClicks(input_, R"( " " )");
  QTest::keyClick(input_, Qt::Key_Return);
  EXPECT_FALSE(frame_->commit_key()->spec().interactive());
  EXPECT_TRUE(sent_.empty());

  // clear emits textChanged but not textEdited, so the dialog keeps its old text until the first
  // key click below.
  input_->clear();
  QTest::keyClicks(input_, R"( "/packs/My Pack.zip" )");
  EXPECT_TRUE(frame_->commit_key()->spec().interactive());
  QTest::keyClick(input_, Qt::Key_Return);
  EXPECT_EQ(sent_, std::vector<std::string>{"/packs/My Pack.zip"});
  EXPECT_FALSE(input_->isEnabled());
  // Both ways to commit are tried while the submission is busy; the count must stay at one.
  QTest::keyClick(input_, Qt::Key_Return);  // while the request is out
  frame_->try_commit();
  EXPECT_EQ(sent_.size(), 1U);
}

TEST_F(PackPathDialogTest, ARefusalStaysUntilThePathIsEdited) {
  QTest::keyClicks(input_, "/nope");
  frame_->try_commit();
  submission_->refuse(i18n::said("studio-sources-path-failed"), "not a resource pack: /nope");
  EXPECT_TRUE(frame_->failure()->isVisibleTo(frame_));
  EXPECT_TRUE(frame_->technical_key()->isVisibleTo(frame_));
  EXPECT_EQ(input_->text(), "/nope");
  EXPECT_TRUE(input_->isEnabled());
  // The extra letter goes through textEdited to set_text, which clears the refusal.
  QTest::keyClicks(input_, "s");
  EXPECT_FALSE(submission_->error);
  EXPECT_FALSE(frame_->failure()->isVisibleTo(frame_));
}

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs::pack_path
