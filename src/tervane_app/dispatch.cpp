/*
 * Tests which alternative the intent holds, then runs the update callback or fills the clipboard
 * and posts a toast.
 */
#include "tervane_app/dispatch.hpp"

#include <utility>
#include <variant>

#include "tervane_ui/toast/toast.hpp"

namespace tervane_app::dispatch {

void on_live_intent(const QPointer<tervane_ui::shell::LauncherShell>& shell, tervane_ui::live::LiveIntent intent,
                    const std::function<void()>& apply_update) {
  if (std::holds_alternative<tervane_ui::live::intent::ApplyUpdate>(intent)) {
    // The default argument is an empty std::function, and calling one throws.
    if (apply_update) apply_update();
    return;
  }
  auto* copy = std::get_if<tervane_ui::live::intent::CopyText>(&intent);
  if (copy == nullptr) return;
  tervane_ui::toast::copy_text(copy->text);
  if (shell) shell->post_toast(tervane_ui::toast::Toast::success(std::move(copy->toast)));
}

}  // namespace tervane_app::dispatch
