// The studio's dialog factories for one window: each makes its form dialog and shows it in the
// window's dialog layer. The replace dialog comes with its own part; until then it opens nothing.
//
//   hooks.dialogs = dialogs::studio_dialogs(window);
//
// UI thread only.
#pragma once

#include <QWidget>

#include "tervane_ui/schematic_studio/dialog_ports.hpp"

namespace tervane_ui::schematic_studio::dialogs {

StudioDialogs studio_dialogs(QWidget* window);

}  // namespace tervane_ui::schematic_studio::dialogs
