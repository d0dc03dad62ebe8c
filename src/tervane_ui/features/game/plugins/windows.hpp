// The studio and the map in windows of their own. A studio window is kept per game and folder:
// asking again brings the open one to the front (selecting the file asked for) instead of
// opening a second. Map windows are not kept: every pop-out opens one. Each window has its own
// back end, which ends with its view when the window closes. A window that cannot be made is
// logged; the user sees nothing.
//
//   open_studio_window(work, "pack", "tervane.litematica", "schematics", "a.litematic");
//   pop_out_map(work, "pack", view.handoff());
//
// UI thread only. Nothing here keeps a window or a view alive.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/window.hpp"
#include "tervane_ui/world_explorer/handoff.hpp"
#include "tervane_ui/world_explorer/window.hpp"

namespace tervane_ui::features::game::plugins {

inline constexpr std::string_view log_target = "tervane_ui::features::game::plugins";

inline constexpr QSize studio_size{1120, 760};
inline constexpr QSize studio_minimum{720, 480};
inline constexpr QSize map_size{1080, 720};
inline constexpr QSize map_minimum{480, 320};

// What the application gives the tool windows at start.
struct GameWindows {
  // The identifier the main window carries.
  std::optional<std::string> app_id;
  // A studio window's first size (a review switch); map windows keep theirs.
  std::optional<QSize> size;
  // Makes the platform window of a new tool window; none: Qt's. Tests give one that fails.
  std::function<std::expected<void, std::string>(QWidget& window)> create;
  // The studio's 3D viewers and the parts it is built with; none: the program's.
  std::function<schematic_studio::StudioWindowHooks()> studio_hooks;
};

// One open studio window.
struct StudioWindowEntry {
  std::string game;
  std::string folder;
  QPointer<QWidget> window;
  QPointer<schematic_studio::StudioView> view;
};

// The open studio windows in the order they opened; entries whose view has gone leave at the
// next request.
struct StudioWindows {
  std::vector<StudioWindowEntry> entries;

  // The live views of one game, in opening order.
  std::vector<StudioWindowEntry*> of_game(std::string_view game);
};

struct WindowSettings {
  std::string title;
  QSize size;
  QSize minimum;
};

// Shows `window` as a tool window with the settings: centred, focused, titled, with the main
// window's identifier and look. The window is deleted when it cannot be made.
std::expected<void, std::string> open_window(const GameWork& work, QWidget* window, const WindowSettings& settings);

void open_studio_window(const GameWork& work, const std::string& id, const std::string& plugin,
                        const std::string& folder, const std::optional<std::string>& file);

void pop_out_map(const GameWork& work, const std::string& id, const world_explorer::MapHandoff& handoff);

}  // namespace tervane_ui::features::game::plugins
