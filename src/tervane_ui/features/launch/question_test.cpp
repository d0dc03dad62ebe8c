/*
 * Checks that text given to a launch question is read back exactly as written even when it looks
 * like markup: a title through the missing-folder question, then a body through question::open.
 * Both dialogs open in turn on one overlay root.
 */
#include "tervane_ui/features/launch/question.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <string>

#include <gtest/gtest.h>

#include "tervane_ui/features/launch/missing_folder.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/plain_text_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::launch {
namespace {

// A game's name may come from a modpack and look like markup; the question names it as written.
TEST(LaunchQuestion, AGameNamedLikeMarkupReadsAsWritten) {
  tervane_ui::testing::test_app();
  QWidget window;
  window.resize(1000, 700);
  // Must exist before a question is opened, since question::open gives null for a window without
  // one; the window owns it as its child.
  auto* root = new kit::OverlayRoot(&window);
  window.show();
  const std::string name = "<b>Sky</b> <img src=\"file:///etc/hosts\">";
  missing_folder::ask(
      name, [](missing_folder::MissingFolderAnswer, QWidget*) {}, &window);
  QCoreApplication::processEvents();
  ASSERT_NE(root->dialog(), nullptr);
  const auto* title = root->dialog()->findChild<QLabel*>("question-title");
  ASSERT_NE(title, nullptr);
  // The title may hold more words than the name, so this searches for the name inside it.
  EXPECT_NE(tervane_ui::testing::read_in_label(*title).toStdString().find(name), std::string::npos);

  root->close_dialog();
  // Covers the body, which the first question leaves unchecked.
  question::open(&window,
                 {.id = "q", .title = "<i>title</i>", .body = "<u>body</u>", .cancel_id = "q-cancel", .keys = {}});
  QCoreApplication::processEvents();
  ASSERT_NE(root->dialog(), nullptr);
  EXPECT_EQ(tervane_ui::testing::read_in_label(*root->dialog()->findChild<QLabel*>("question-body")).toStdString(),
            "<u>body</u>");
}

}  // namespace
}  // namespace tervane_ui::features::launch
