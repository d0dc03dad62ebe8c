// The live intent router: every `LiveIntent` a live page sends reaches exactly one place. Most
// kinds go to a feature controller (library, new game, activity, accounts, settings); opening
// or starting a game runs on the shell after the current event, as do the current game, the
// chosen account and a refresh; copying a text and applying an update go to the application.
//
//   shell.with_live(application);                 // installs the router
//   shell.live()(LiveIntent(intent::Play{.game = id}), window);
//
// The router holds the shell weakly: a request that arrives after the shell has gone is
// dropped without a word. UI thread only.
#pragma once

#include <QPointer>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <optional>
#include <string>

#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/shell/game_host.hpp"

class QWidget;

namespace tervane_ui::shell {

class LauncherShell;

using LiveCallback = std::function<void(live::LiveIntent intent, QWidget* window)>;

enum class Destination : std::uint8_t {
  Library,
  NewGame,
  Activity,
  Accounts,
  Settings,
  GameEffect,     // opens or starts a game after the current event
  ShellDeferred,  // changes the shell after the current event
  Application,
};

// Where each kind goes, by its index.
Destination destination(std::size_t kind);

struct Router {
  QPointer<LauncherShell> shell;
  LiveCallback application;

  void operator()(live::LiveIntent intent, QWidget* window) const;
};

// Opens the game's page after the current event and hands it the first request, when given,
// in the same step.
void open_game_later(LauncherShell* shell, std::string game, std::optional<PageRequest> request, QWidget* window);
// Starts the game after the current event, straight into the target when given.
void play_later(LauncherShell* shell, std::string game, std::optional<tervane_core::settings::QuickPlay> target,
                QWidget* window);

}  // namespace tervane_ui::shell
