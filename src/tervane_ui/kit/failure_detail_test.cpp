/*
 * Drives the failure row through hiding, showing, opening by its key, a repeated failure and a
 * different one, checking visibility and texts after each step.
 */
#include "tervane_ui/kit/failure_detail.hpp"

#include <QLabel>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::kit {
namespace {

TEST(FailureDetail, OpensOnItsKeyAndShowsANewFailureClosed) {
  testing::test_app();
  // `isVisible` is true only when the ancestors are shown too, so the row needs a shown window
  // around it.
  QWidget window;
  auto* detail = new FailureDetail({.row = "f", .text = "f-text", .key = "f-technical", .detail = "f-detail"}, &window);
  window.show();
  const auto* text = detail->findChild<QLabel*>("f-text");
  const auto* technical = detail->findChild<QLabel*>("f-detail");
  ASSERT_TRUE(text != nullptr && technical != nullptr);

  detail->show(std::nullopt);
  EXPECT_FALSE(detail->isVisible());

  const FailureDetail::Failure timed_out{"Could not sign in", "timed out after 30 s"};
  detail->show(timed_out);
  // Looked up after `show`, since the row hands the key its id in `apply` and not in the
  // constructor.
  auto* key = detail->findChild<key::KeyButton*>("f-technical");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(detail->isVisible());
  EXPECT_EQ(text->text().toStdString(), "Could not sign in");
  EXPECT_EQ(key->spec().label_text, i18n::text("common-technical-details"));
  EXPECT_FALSE(technical->isVisible());

  key->spec().click();
  EXPECT_TRUE(detail->is_open());
  EXPECT_TRUE(technical->isVisible());
  EXPECT_EQ(technical->text().toStdString(), "timed out after 30 s");
  detail->show(timed_out);  // shown again, as a dialog's refresh does: still open
  EXPECT_TRUE(technical->isVisible());

  // Same message, other technical text: equality covers both fields, so this counts as a new
  // failure and closes the detail.
  detail->show(FailureDetail::Failure{"Could not sign in", "refused"});
  EXPECT_FALSE(detail->is_open());
  EXPECT_FALSE(technical->isVisible());
  key->spec().click();
  key->spec().click();
  EXPECT_FALSE(technical->isVisible());
}

}  // namespace
}  // namespace tervane_ui::kit
