/*
 * Opens the dialog in a window with an overlay root and checks what save, a refused save, reset
 * and cancel send, and whether the dialog stays open. The fixture makes a new window and root for
 * each test. Its `spec()` has four fields of different kinds and a reader that joins their texts,
 * so one string shows each value and its position. The sender given by `open()` records each
 * request with the window it was handed.
 */
#include "tervane_ui/settings_dialog/settings_dialog.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::settings_dialog {
namespace {

struct Sent {
  std::string what;
};

class SettingsDialogPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    // Owned by the window as its child, so the raw pointer is valid as long as `window` is.
    root = new kit::OverlayRoot(window.get());
  }

  SettingsDialog* open(const DialogSpec<Sent>& spec) {
    // `Sent` is spelled out because the compiler can't deduce the request type of a
    // `std::function` from a lambda.
    return SettingsDialog::open<Sent>(
        spec,
        [this](const Sent& sent, QWidget* where) {
          // `this->` is needed: the parameter hides the field of the same name.
          this->sent.push_back({sent.what, where});
        },
        window.get());
  }

  static DialogSpec<Sent> spec(bool with_reset) {
    DialogSpec<Sent> out;
    out.title = "Title";
    // Untouched, these fields read "12", an empty text, "x\ny" and "2", as nothing is preselected
    // in the select field and the choice field gives its index.
    out.fields = {FieldSpec::line("12", "Count", "Not set"),
                  FieldSpec{FieldSpec::Select{{"a", "b"}, std::nullopt}, {}, "Pick", {}, std::nullopt},
                  FieldSpec::area("x\ny", "Lines", ""),
                  FieldSpec{FieldSpec::Choice{{"Off", "On", "Not set"}, 2}, {}, "Mode", {}, std::nullopt}};
    out.reader = [](const Texts& texts) -> Read<Sent> {
      if (texts[0] == "bad") return std::unexpected(std::string("That is not a count"));
      return Sent{texts[0] + "|" + texts[1] + "|" + texts[2] + "|" + texts[3]};
    };
    if (with_reset) out.restore_defaults = Sent{"defaults"};
    return out;
  }

  std::unique_ptr<QWidget> window;
  kit::OverlayRoot* root = nullptr;
  std::vector<std::pair<std::string, QWidget*>> sent;
};

TEST_F(SettingsDialogPanel, SaveReadsOneTextPerFieldSendsAndCloses) {
  auto* dialog = open(spec(false));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(root->dialog(), dialog);
  EXPECT_EQ(dialog->findChild<QWidget*>("settings-reset"), nullptr);
  EXPECT_EQ(dialog->texts(), (Texts{"12", "", "x\ny", "2"}));
  static_cast<QComboBox*>(dialog->input(1))->setCurrentIndex(1);
  dialog->choose_option(3, 0);
  dialog->save();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "12|b|x\ny|0");
  EXPECT_EQ(sent[0].second, window.get());
  EXPECT_EQ(root->dialog(), nullptr);
}

TEST_F(SettingsDialogPanel, AReadersErrorStaysInTheOpenDialog) {
  auto* dialog = open(spec(true));
  static_cast<QLineEdit*>(dialog->input(0))->setText("bad");
  dialog->save();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(root->dialog(), dialog);
  EXPECT_FALSE(dialog->problem()->isHidden());
  EXPECT_EQ(dialog->problem()->text(), "That is not a count");
  // The same dialog is used again, which shows that a refused save leaves it fully working.
  static_cast<QLineEdit*>(dialog->input(0))->setText("3");
  dialog->save();
  ASSERT_EQ(sent.size(), 1u);
}

TEST_F(SettingsDialogPanel, RestoreDefaultsSendsItsRequestAndCancelSendsNothing) {
  auto* dialog = open(spec(true));
  EXPECT_NE(dialog->findChild<QWidget*>("settings-reset"), nullptr);
  dialog->reset();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "defaults");
  EXPECT_EQ(root->dialog(), nullptr);
  // The count stays at the one request the reset above sent.
  open(spec(true))->cancel();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(root->dialog(), nullptr);
}

TEST_F(SettingsDialogPanel, ATextAreaGrowsWithItsLinesUpToEight) {
  auto* dialog = open(spec(false));
  auto* area = static_cast<QPlainTextEdit*>(dialog->input(2));
  const int four = area->height();
  // `setPlainText` emits `textChanged` at once, so the new height can be read without running the
  // event loop.
  area->setPlainText("1\n2\n3\n4\n5\n6");
  const int six = area->height();
  area->setPlainText(QString("x\n").repeated(30));
  EXPECT_GT(six, four);
  EXPECT_GT(area->height(), six);
  const int most = area->height();
  // Ten lines, counting the empty one after the last break, against 31 above. Both exceed eight,
  // so the heights must match.
  area->setPlainText(QString("x\n").repeated(9));
  EXPECT_EQ(area->height(), most);
}

}  // namespace
}  // namespace tervane_ui::settings_dialog
