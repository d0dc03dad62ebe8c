/*
 * Sends live intents through a shell's own handler and straight into on_live_intent, then reads
 * the clipboard and the shared list of posted toasts to see what each one did.
 */
#include "tervane_app/dispatch.hpp"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_app::dispatch {
namespace {

using tervane_ui::live::LiveIntent;
using tervane_ui::live::intent::CopyText;

TEST(Dispatch, CopyTextFillsTheClipboardAndConfirmsInTheShell) {
  tervane_ui::testing::test_app();
  // Toasts left by earlier tests are dropped, so the count of one below is this test's own.
  tervane_ui::toast::posted().take_all();
  QWidget window;
  auto* shell = new tervane_ui::shell::LauncherShell(&window);
  // The handler is kept by the shell it points to; a QPointer turns null once that shell is
  // deleted.
  shell->with_live([weak = QPointer(shell)](LiveIntent intent, QWidget*) { on_live_intent(weak, std::move(intent)); });
  shell->live()(LiveIntent(CopyText{.text = "1.21.4 fabric", .toast = "Copied"}), &window);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1.21.4 fabric");
  const auto toasts = tervane_ui::toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], tervane_ui::toast::Toast::success("Copied"));
  EXPECT_FALSE(toasts[0].is_sticky);

  // Without the shell the clipboard is still written; no toast. Other kinds do nothing.
  QPointer<tervane_ui::shell::LauncherShell> gone;
  on_live_intent(gone, LiveIntent(CopyText{.text = "second", .toast = "Copied"}));
  // No callback is given here, so the intent ends without effect and "second" stays on the
  // clipboard.
  on_live_intent(gone, LiveIntent(tervane_ui::live::intent::ApplyUpdate{}));
  on_live_intent(QPointer(shell), LiveIntent(tervane_ui::live::intent::Refresh{}));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "second");
  EXPECT_TRUE(tervane_ui::toast::posted().toasts().empty());
}

}  // namespace
}  // namespace tervane_app::dispatch
