// The application's own live requests: the shell's router hands over the kinds that belong to
// the application rather than to a page. Copying a text puts it on the clipboard and confirms
// with a toast in the shell; restarting into a ready update goes to the updater; every other
// kind is dropped here.
//
//   shell->with_live([weak](LiveIntent intent, QWidget*) { dispatch::on_live_intent(weak, std::move(intent)); });
//
// UI thread only.
#pragma once

#include <QPointer>
#include <functional>

#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::dispatch {

// The clipboard is written even when the shell has gone; the toast then is not shown.
// `ApplyUpdate` calls `apply_update`.
void on_live_intent(const QPointer<tervane_ui::shell::LauncherShell>& shell, tervane_ui::live::LiveIntent intent,
                    const std::function<void()>& apply_update = {});

}  // namespace tervane_app::dispatch
