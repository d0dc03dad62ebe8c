/*
 * Runs a real sign-in dialog in a shown window and checks the intents it sends, the phase it
 * reports and what its keys, labels and the clipboard hold. The fixture opens a dialog for each
 * test and collects its intents in sent_, while the tests play the service by calling code_arrived
 * and failed. They let the event queue run through settle() before asking whether the overlay
 * still holds the dialog. The last test needs no dialog and covers the rule for opening the
 * verification address.
 */
#include "tervane_ui/microsoft_login/sign_in_dialog.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::microsoft_login {
namespace {

const std::string code = "ABCD-EFGH";
const std::string address = "https://www.microsoft.com/link";

// Several passes, because handling one event can post another. Qt's processEvents leaves deferred
// deletions waiting, so a test that needs them done sends them itself.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class SignInDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(1000, 700);
    root_ = new kit::OverlayRoot(&window_);
    window_.show();
    dialog_ = new SignInDialog([this](SignInIntent intent) { sent_.push_back(intent); });
    // A fatal failure here keeps the test body from running, so the bodies can use dialog_ without
    // a check.
    ASSERT_TRUE(SignInDialog::open(dialog_, &window_));
    settle();
  }

  key::KeyButton* key(const char* id) const { return dialog_->findChild<key::KeyButton*>(QString::fromLatin1(id)); }
  std::string label(const char* id) const { return key(id)->spec().label_text.value_or(""); }
  // The null test matters: dialog_ turns null when the dialog is destroyed and an overlay with
  // nothing open reports null too, so comparing alone would take two nulls for an open dialog.
  bool open() const { return root_->dialog() == dialog_ && dialog_ != nullptr; }

  QApplication& app_ = testing::test_app();  // before the window
  std::vector<SignInIntent> sent_;            // outlives the dialog, which may still send
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  QPointer<SignInDialog> dialog_;
};

TEST_F(SignInDialogTest, StartPressedTwiceSendsOneAndTheCodeGoesToTheClipboard) {
  EXPECT_EQ(label("signin-start"), i18n::text("account-microsoft-sign-in"));
  key("signin-start")->click();
  // The second click and the direct start() both meet a dialog already in Requesting, so neither
  // adds another Start.
  key("signin-start")->click();
  dialog_->start();
  EXPECT_EQ(sent_, std::vector{SignInIntent::Start});
  EXPECT_EQ(dialog_->phase(), Phase(phase::Requesting{}));
  EXPECT_TRUE(key("signin-start")->spec().is_disabled);
  EXPECT_TRUE(key("signin-start")->spec().is_busy);
  EXPECT_EQ(label("signin-cancel"), i18n::text("account-microsoft-cancel-sign-in"));

  // Foreign text first, so that finding the code afterwards proves the dialog put it there.
  QGuiApplication::clipboard()->setText("something else");
  ASSERT_TRUE(dialog_->code_arrived(code, address));
  EXPECT_EQ(dialog_->phase(), Phase(phase::Waiting{.code = code, .address = address}));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), code);
  EXPECT_EQ(dialog_->findChild<QLabel*>("signin-code")->text().toStdString(), code);
  EXPECT_FALSE(key("signin-start")->spec().is_busy);
  // A second code is refused while one is shown; "Copy code" copies the shown one again.
  EXPECT_FALSE(dialog_->code_arrived("ZZZZ-ZZZZ", address));
  QGuiApplication::clipboard()->setText("changed meanwhile");
  key("signin-copy")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), code);

  std::vector<std::string> opened;
  // The opener is shared beyond this test and the lambda refers to the local list, so the earlier
  // one has to be put back before the test returns.
  auto earlier = kit::set_address_opener([&](std::string_view at) { opened.emplace_back(at); });
  key("signin-open")->click();
  EXPECT_EQ(opened, std::vector{address});
  kit::set_address_opener(std::move(earlier));
}

// While a code is asked for or shown only "Cancel sign-in" ends the dialog.
TEST_F(SignInDialogTest, WhileBusyOnlyCancelEndsItAndACodeArrivingAfterwardsIsRefused) {
  dialog_->start();
  // The first round runs in Requesting, the second in Waiting, since the code arrives only when
  // shown is true.
  for (bool shown : {false, true}) {
    if (shown) {
      ASSERT_TRUE(dialog_->code_arrived(code, address));
    }
    QTest::keyClick(dialog_, Qt::Key_Escape);
    key("signin-close")->click();
    QTest::mouseClick(root_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    settle();
    EXPECT_TRUE(open()) << shown;
  }
  key("signin-cancel")->click();
  EXPECT_EQ(sent_, (std::vector{SignInIntent::Start, SignInIntent::Cancel}));
  EXPECT_EQ(dialog_->phase(), Phase(phase::Cancelled{}));
  EXPECT_FALSE(dialog_->code_arrived(code, address));
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
}

// A dialog that goes another way while a code is asked for or shown takes its sign-in with it;
// one that closed after the sign-in succeeded cancels nothing.
TEST_F(SignInDialogTest, GoingAnyOtherWayWhileBusyCancelsTheSignIn) {
  dialog_->start();
  ASSERT_TRUE(dialog_->code_arrived(code, address));
  ASSERT_NE(kit::OverlayRoot::open_on(&window_, new QWidget), nullptr);  // another dialog takes its place
  // The replaced dialog is deleted through a deferred deletion, which has to be sent by hand
  // before the QPointer can read null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialog_, nullptr);
  EXPECT_EQ(sent_, (std::vector{SignInIntent::Start, SignInIntent::Cancel}));

  sent_.clear();
  auto* requesting = new SignInDialog([this](SignInIntent intent) { sent_.push_back(intent); });
  ASSERT_TRUE(SignInDialog::open(requesting, &window_));
  requesting->start();
  // Nothing runs between start() and the deletion, so the Cancel must come from the destruction
  // itself.
  delete requesting;  // the window going
  EXPECT_EQ(sent_, (std::vector{SignInIntent::Start, SignInIntent::Cancel}));

  sent_.clear();
  auto* succeeded = new SignInDialog([this](SignInIntent intent) { sent_.push_back(intent); });
  ASSERT_TRUE(SignInDialog::open(succeeded, &window_));
  succeeded->start();
  // The phase is still Requesting here, yet no Cancel follows: request_close is the one way out in
  // this test that keeps the sign-in.
  succeeded->request_close();
  settle();
  EXPECT_EQ(sent_, std::vector{SignInIntent::Start});
}

// A dialog in Requesting normally accepts a code. The phase does not change on the close request,
// so the refusal has to come from the request and not from the phase.
TEST_F(SignInDialogTest, ACodeArrivingAfterTheCloseRequestIsRefused) {
  dialog_->start();
  dialog_->request_close();
  EXPECT_FALSE(dialog_->code_arrived(code, address));
  EXPECT_EQ(dialog_->phase(), Phase(phase::Requesting{}));
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST_F(SignInDialogTest, AFailureOffersTryAgainWhichAsksForANewCodeAndIdleWaysOutSendNothing) {
  dialog_->start();
  ASSERT_TRUE(dialog_->code_arrived(code, address));
  const live::AccountFailure failure{std::string(i18n::text("account-auth-expired")), "the sign-in code expired"};
  dialog_->failed(failure);
  EXPECT_EQ(dialog_->phase(), Phase(phase::Failed{.failure = failure}));
  EXPECT_EQ(dialog_->findChild<QLabel*>("signin-failure")->text().toStdString(), failure.message);
  EXPECT_EQ(label("signin-start"), i18n::text("account-microsoft-retry"));
  EXPECT_EQ(label("signin-cancel"), i18n::text("common-close"));
  // The failure ended the attempt the code belonged to; another code is accepted only after a new
  // start, as the end of this test shows.
  EXPECT_FALSE(dialog_->code_arrived(code, address));
  // The technical detail opens inside the dialog, which stays.
  key("signin-technical")->click();
  EXPECT_TRUE(dialog_->findChild<QLabel*>("signin-technical-detail")->isVisibleTo(dialog_));
  EXPECT_TRUE(open());

  // The start key doubles as the retry key, so trying again sends a second Start with no Cancel
  // between them.
  key("signin-start")->click();
  EXPECT_EQ(sent_, (std::vector{SignInIntent::Start, SignInIntent::Start}));
  EXPECT_EQ(dialog_->phase(), Phase(phase::Requesting{}));
  EXPECT_TRUE(dialog_->findChild<QLabel*>("signin-requesting")->isVisibleTo(dialog_));
  EXPECT_FALSE(dialog_->findChild<QLabel*>("signin-failure")->isVisibleTo(dialog_));
  ASSERT_TRUE(dialog_->code_arrived("WXYZ-1234", address));

  dialog_->failed(failure);
  // Failed is not a busy phase, so Escape closes the dialog, and the count stays at the two
  // Starts.
  QTest::keyClick(dialog_, Qt::Key_Escape);
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_EQ(sent_.size(), 2u);
}

TEST(VerificationPage, OnlyAnHttpsAddressIsOpened) {
  testing::test_app();
  std::vector<std::string> opened;
  auto earlier = kit::set_address_opener([&](std::string_view at) { opened.emplace_back(at); });
  // The first address differs from the accepted one in its scheme alone, which shows that the host
  // does not decide.
  for (const char* refused : {"http://www.microsoft.com/link", "file:///etc/passwd", "javascript:alert(1)", ""}) {
    EXPECT_FALSE(open_verification_page(refused)) << refused;
  }
  EXPECT_TRUE(open_verification_page(address));
  EXPECT_EQ(opened, std::vector{address});
  kit::set_address_opener(std::move(earlier));
}

}  // namespace
}  // namespace tervane_ui::microsoft_login
