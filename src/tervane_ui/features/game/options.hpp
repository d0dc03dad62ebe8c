// The host side of a game's options: the option dialog and the "Choose preset" dialog opened
// from a game's page, and the direct writes of its options group (a switch, the decision on
// undecided changes, the recovery). Core work runs on the worker; answers come back on the UI
// thread inside the request's window. After every write, failed or not, the page reads its
// options again and the shell reloads its lists.
//
//   options::edit_option(work, "pack", "fov", page, window);
//   options::write_option(work, "pack", page, intent::WriteOption{...});
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <string_view>

#include "tervane_core/error.hpp"
#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::features::game::options {

// "options-stale" when the options changed since they were read, else "options-save-failed".
std::string options_failure(const tervane_core::ServiceError& error);

void edit_option(const GameWork& work, const std::string& id, const std::string& key,
                 const QPointer<InstanceDetailView>& page, QWidget* window);
void choose_preset(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                   QWidget* window);
// `request` is a `WriteOption`, `ResolveOptions` or `RecoverOptions`; any other is ignored.
void write_option(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  const instance_detail::InstanceIntent& request);
// Reads the page's options again and tells the shell that the game's data changed.
void options_changed(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page);

}  // namespace tervane_ui::features::game::options
