// The Settings page as the user sees it: the header, the port tabs and the chosen tab's rows,
// drawn from the settings controller's state. It redraws once per `Settings::changed` and keeps
// the chosen tab, each tab's scroll offset and the focused control (by its name) across redraws.
//
//   auto* page = new SettingsPage(settings, [live, window](LiveIntent intent, QWidget* where) { ... });
//
// Every change leaves as a `LiveIntent` through the sender (the shell's router, which hands the
// settings kinds to `Settings::answer`). UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tervane_ui/features/settings/edit_dialogs.hpp"
#include "tervane_ui/features/settings/page.hpp"
#include "tervane_ui/features/settings/tabs.hpp"

class QVBoxLayout;

namespace tervane_ui::controls {
class PortTabs;
}

namespace tervane_ui::features::settings {

class SettingsPage : public QWidget {
 public:
  SettingsPage(Settings& settings, Send send, QWidget* parent = nullptr);
  // Draws the controller's state now.
  void refresh();
  void choose_tab(SettingsTab tab);
  SettingsTab tab() const { return tab_; }
  // Redraws since the page was made.
  std::uint64_t draws() const { return draws_; }

 private:
  QPointer<Settings> settings_;
  Send send_;
  QVBoxLayout* slot_ = nullptr;
  QWidget* shown_ = nullptr;
  SettingsTab tab_ = SettingsTab::General;
  std::uint64_t draws_ = 0;
};

}  // namespace tervane_ui::features::settings
