/*
 * Drives the factories against a real overlay root: a form opened through them must appear there
 * and go again on close, while an alert in the same layer must stay.
 */
#include "tervane_ui/schematic_studio/dialogs/factories.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::dialogs {
namespace {

TEST(StudioDialogFactories, OpenTheirDialogAndCloseOnlyAStudioForm) {
  testing::test_app();
  QWidget window;
  window.resize(900, 700);
  auto* root = new kit::OverlayRoot(&window);
  StudioDialogs made = studio_dialogs(&window);
  EXPECT_FALSE(made.replace);
  // The second member is left empty, since the dialog only has to open here.
  auto open = made.pack_path(PackPathSetup{std::make_shared<Submission>(), {}});
  EXPECT_FALSE(open.expired());
  ASSERT_NE(dynamic_cast<form::FormFrame*>(root->dialog()), nullptr);
  made.close();
  EXPECT_EQ(root->dialog(), nullptr);

  // The layer is empty again by now, so the alert is what the second close() finds; it is no
  // FormFrame.
  ASSERT_TRUE(kit::open_alert(&window, {.id = "alert", .title = "t", .body = "b", .confirm = "ok", .confirmed = {}}));
  made.close();
  EXPECT_NE(root->dialog(), nullptr);
}

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs
