/*
 * Drives the account form inside a shown window with key presses, clicks and direct calls, and
 * checks what it displays, which keys are enabled and what it sends. The fixture opens each form
 * with a callback that appends the request to a list, so a test plays the worker's part itself by
 * calling finish() or fail(). An open form is the overlay root's dialog, which is how the tests
 * learn whether it was closed. Where input may close the form, events are processed before that
 * check.
 */
#include "tervane_ui/accounts/account_form.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::accounts {
namespace {

class AccountFormTest : public ::testing::Test {
 protected:
  // The window is shown before a form opens, because a widget in a hidden window cannot take the
  // focus the first test asserts. Its size leaves room around the form, so that a click at (5, 5)
  // lands beside it.
  void SetUp() override {
    testing::test_app();
    window_.resize(1000, 700);
    root_ = new kit::OverlayRoot(&window_);
    window_.show();
  }

  // The callback captures the fixture, so a form must not send after its test has ended.
  // Processing events once lets posted work, such as showing and focusing, run before the test
  // looks at the form.
  AccountForm* open(bool first = false, bool ready = true) {
    auto* form = new AccountForm([this](AccountRequest request) { sent_.push_back(std::move(request)); }, first, ready);
    EXPECT_TRUE(AccountForm::open(form, &window_));
    QCoreApplication::processEvents();
    return form;
  }

  // The id must be the object name of an existing key: findChild gives null for an unknown one,
  // and the callers dereference the result at once.
  key::KeyButton* key(AccountForm* form, const char* id) const {
    return form->findChild<key::KeyButton*>(QString::fromLatin1(id));
  }

  // Members are constructed in declaration order, and Qt aborts when a QWidget is made without a
  // QApplication, so this reference has to stay above window_.
  QApplication& app_ = testing::test_app();  // before the window
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  std::vector<AccountRequest> sent_;
};

TEST_F(AccountFormTest, ChecksAsTypedAndEnablesAddOnlyForAValidRequest) {
  AccountForm* form = open(/*first=*/true);
  EXPECT_EQ(root_->dialog(), form);
  EXPECT_TRUE(form->name_input()->hasFocus());
  // Empty: the first-account help and no problem, but nothing to add.
  EXPECT_EQ(form->name_line()->text().toStdString(),
            i18n::current_loader().format("account-name-help-first", {{"count", std::int64_t{16}}}));
  EXPECT_TRUE(key(form, "account-add")->spec().is_disabled);

  // The fourth character, the space, is the refused one; the problem then takes the place of the
  // help on the same line.
  QTest::keyClicks(form->name_input(), "Ste ve");
  EXPECT_EQ(form->name_line()->text().toStdString(), name_problem("Ste ve"));
  EXPECT_TRUE(key(form, "account-add")->spec().is_disabled);

  // setText sends no key events, so this also shows that the form follows the text itself and not
  // just typing.
  form->name_input()->setText("Steve");
  EXPECT_FALSE(key(form, "account-add")->spec().is_disabled);

  // A UUID typed behind closed options plays no part until they open.
  form->toggle_advanced();
  // With the options open, a refused UUID blocks the request although the name is valid.
  form->uuid_input()->setText("not a uuid");
  auto* problem = form->findChild<QLabel*>(QStringLiteral("account-uuid-problem"));
  ASSERT_NE(problem, nullptr);
  EXPECT_FALSE(problem->isHidden());
  EXPECT_EQ(problem->text().toStdString(), i18n::text("account-uuid-problem"));
  EXPECT_TRUE(key(form, "account-add")->spec().is_disabled);
  // Closing the options takes the same UUID text out of the request again, as request_from does
  // when `advanced` is false.
  form->toggle_advanced();
  EXPECT_EQ(form->request(), (AccountRequest{"Steve", std::nullopt}));
  EXPECT_FALSE(key(form, "account-add")->spec().is_disabled);
}

TEST_F(AccountFormTest, ReturnTwiceSendsOnceAndTheWaitingFormCannotBeDismissed) {
  AccountForm* form = open();
  QTest::keyClicks(form->name_input(), "Steve");
  QTest::keyClick(form->name_input(), Qt::Key_Return);
  QTest::keyClick(form->name_input(), Qt::Key_Return);
  // Calling submit() directly goes round the disabled input, so the guard against a second request
  // has to hold in submit() too.
  form->submit();
  // An ASSERT, because the next line indexes the list and must not run when it is empty.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], (AccountRequest{"Steve", std::nullopt}));
  EXPECT_TRUE(form->submitting());
  EXPECT_TRUE(key(form, "account-add")->spec().is_busy);
  EXPECT_TRUE(key(form, "account-cancel")->spec().is_disabled);
  EXPECT_FALSE(form->name_input()->isEnabled());

  // Escape, the close key, cancel and a click beside the form all do nothing now.
  QTest::keyClick(form, Qt::Key_Escape);
  key(form, "account-close")->click();
  key(form, "account-cancel")->click();
  QTest::mouseClick(root_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_EQ(root_->dialog(), form);

  // The answer closes the form that the four gestures above left open.
  form->finish();
  QCoreApplication::processEvents();
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST_F(AccountFormTest, AFailureShowsInTheFormUntilTheNextChange) {
  AccountForm* form = open();
  form->name_input()->setText("steve");
  form->submit();
  // The first text is the message for the user, the second the technical detail that stays folded
  // until its key is clicked.
  form->fail(live::AccountFailure{"An account named \"Steve\" already exists", "account \"steve\" already exists"});
  EXPECT_FALSE(form->submitting());
  EXPECT_TRUE(form->name_input()->isEnabled());
  auto* row = form->findChild<QWidget*>(QStringLiteral("account-failure"));
  auto* detail = form->findChild<QLabel*>(QStringLiteral("account-technical-detail"));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(detail, nullptr);
  EXPECT_FALSE(row->isHidden());
  EXPECT_TRUE(detail->isHidden());
  // The technical detail opens inside the form, which stays the window's dialog.
  key(form, "account-technical")->click();
  EXPECT_FALSE(detail->isHidden());
  EXPECT_EQ(detail->text().toStdString(), "account \"steve\" already exists");
  EXPECT_EQ(root_->dialog(), form);

  // The typed "2" is appended to "steve"; that one change is enough to drop the failure and hide
  // its row.
  QTest::keyClicks(form->name_input(), "2");
  EXPECT_FALSE(form->failure());
  EXPECT_TRUE(row->isHidden());
  EXPECT_EQ(form->typed().first, "steve2");
}

TEST_F(AccountFormTest, EscapeCancelAndAClickBesideCloseAnEditingFormWithoutSending) {
  for (int way = 0; way < 4; ++way) {
    AccountForm* form = open();
    // A valid name is filled in so that a stray submission would reach sent_; with an empty name
    // the final check would prove nothing.
    form->name_input()->setText("Steve");
    switch (way) {
      case 0: QTest::keyClick(form->name_input(), Qt::Key_Escape); break;
      case 1: key(form, "account-cancel")->click(); break;
      case 2: key(form, "account-close")->click(); break;
      case 3: QTest::mouseClick(root_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(root_->dialog(), nullptr) << way;
  }
  EXPECT_TRUE(sent_.empty());
}

// The answer closes the form only: a dialog that took the form's place stays open.
TEST_F(AccountFormTest, AnAnswerClosesTheFormAndNoOtherDialog) {
  AccountForm* form = open();
  form->name_input()->setText("Steve");
  form->submit();
  auto* other = new QWidget;
  root_->open_dialog(other);  // the form is released on a later turn
  // No events are processed since open_dialog, because that could release the form and leave this
  // pointer dangling.
  form->finish();
  EXPECT_EQ(root_->dialog(), other);
  root_->close_dialog();
}

TEST_F(AccountFormTest, WithoutAWorkerTheAddKeyStaysDisabled) {
  AccountForm* form = open(false, /*ready=*/false);
  // The name is valid, so the missing worker is the one reason left for the disabled key; Return
  // is tried as well, since it submits without the key.
  QTest::keyClicks(form->name_input(), "Steve");
  QTest::keyClick(form->name_input(), Qt::Key_Return);
  EXPECT_TRUE(key(form, "account-add")->spec().is_disabled);
  EXPECT_TRUE(sent_.empty());
  EXPECT_FALSE(form->submitting());
}

}  // namespace
}  // namespace tervane_ui::accounts
