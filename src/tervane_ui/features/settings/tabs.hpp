// The tabs of the settings page, each built from the controller's state as it is now: general,
// appearance, game defaults, Java, downloads, storage, plug-ins and about. A tab is rebuilt
// whole on every redraw; each key sends its request through `send` (with the page's window)
// and every Edit key opens the dialog of the settings controller's dialog builders.
//
//   QWidget* body = java_tab(TabContext{.settings = settings, .send = send, .page = this});
//
// Also the pieces the tabs share: a switch row, a choice row and the Java removal question.
// UI thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/features/settings/edit_dialogs.hpp"
#include "tervane_ui/features/settings/page.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/live/settings.hpp"

namespace tervane_ui::features::settings {

struct TabContext {
  const Settings& settings;
  Send send;             // a request of a key or dialog, with the window that hosts its dialogs
  QWidget* page = nullptr;  // whose window hosts the dialogs
  // The theme names of the light and of the dark tone.
  std::vector<std::string> light_themes;
  std::vector<std::string> dark_themes;

  const live::SettingsView& view() const { return settings.view(); }
  // What the next change starts from: the controller's copy, which takes every change when it
  // is sent (so two quick changes both land). It lives as long as the controller; keys and
  // builders read it when they are used.
  const SettingsData* latest() const { return &settings.data(); }
  // Sends `intent` with the page's window.
  std::function<void()> sending(live::LiveIntent intent) const;
};

enum class SettingsTab : std::uint8_t { General, Appearance, GameDefaults, Java, Downloads, Storage, Plugins, About };
inline constexpr std::size_t settings_tab_count = 8;
// "settings-tab-general", ...
std::string_view tab_label_id(SettingsTab tab);

QWidget* general_tab(const TabContext& context);
QWidget* appearance_tab(const TabContext& context);
QWidget* game_defaults_tab(const TabContext& context);
QWidget* java_tab(const TabContext& context);
QWidget* downloads_tab(const TabContext& context);
QWidget* storage_tab(const TabContext& context);
QWidget* plugins_tab(const TabContext& context);
QWidget* about_tab(const TabContext& context);

// --- shared rows ---
// Label, help, and a check box at the right whose click calls `toggled` with the new value; a
// disabled box takes no click.
QWidget* switch_row(std::string_view id, std::string_view label, std::optional<std::string_view> help, bool on,
                    std::function<void(bool)> toggled, bool disabled = false);
// Label, help, and segments at the right; a click on another segment calls `chosen`.
QWidget* choice_row(std::string_view id, std::string_view label, std::optional<std::string_view> help,
                    std::vector<std::string> labels, std::size_t selected, std::function<void(std::size_t)> chosen);
// A row with the value text and the Edit key `key_id` whose dialog comes from `builder`.
QWidget* edit_row(const TabContext& context, std::string_view id, std::string_view label,
                  std::optional<std::string_view> help, std::string_view value, const std::string& key_id,
                  EditBuilder builder);
// A column of sections, 1.5 rem apart, padded for the page.
QWidget* tab_column(std::string_view id, const std::vector<QWidget*>& sections);

// Asks "settings-java-remove-title" before the runtime is deleted; confirming sends its removal.
void confirm_remove(const live::JavaRow& row, const Send& send, QWidget* window);

}  // namespace tervane_ui::features::settings
