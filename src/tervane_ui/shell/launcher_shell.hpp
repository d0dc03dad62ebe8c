// The main window's root view: the eight feature controllers, what the window shows now with
// its back/forward history, the page area, the bottom veil and the shell's shortcuts.
//
//   auto* shell = new LauncherShell(window);
//   shell->with_worker(worker);                 // every controller gets its copy, in order
//   shell->navigation().select_route(Route::Library);
//
// A route whose page does not exist yet shows its placeholder. Posted toasts are shown in the
// shell's window after the event that posted them. UI thread only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "tervane_ui/features/accounts/page.hpp"
#include "tervane_ui/features/activity/activity.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/launch.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/new_game/create.hpp"
#include "tervane_ui/features/settings/page.hpp"
#include "tervane_ui/runtime/worker.hpp"
#include "tervane_ui/shell/navigation.hpp"

class QStackedLayout;

namespace tervane_ui::navigation {
class Bar;
}

namespace tervane_ui::shell {

namespace render {
class Veil;
}

class LauncherShell : public QWidget {
  Q_OBJECT

 public:
  explicit LauncherShell(QWidget* parent = nullptr);
  ~LauncherShell() override;

  // Hands a copy of the worker to discover, new game, library, activity, settings, accounts,
  // game and launch, in that order, and keeps it.
  LauncherShell& with_worker(runtime::Worker worker);
  const runtime::Worker& worker() const { return worker_; }

  Navigation& navigation() { return navigation_; }
  const Navigation& navigation() const { return navigation_; }
  Location location() const { return navigation_.location(); }

  features::discover::Discover& discover() { return *discover_; }
  features::new_game::NewGame& new_game() { return *new_game_; }
  features::library::Library& library() { return *library_; }
  features::activity::Activity& activity() { return *activity_; }
  features::settings::Settings& settings() { return *settings_; }
  features::accounts::Accounts& accounts() { return *accounts_; }
  features::game::Game& game() { return *game_; }
  features::game::Launch& launch() { return *launch_; }

  // The widget that fills the page area now.
  QWidget* page() const;
  // The navigation bar over the page's lower edge.
  navigation::Bar& bar() const { return *bar_; }
  // Reloads of the live lists asked for so far (the live feed answers them once it exists).
  std::uint64_t list_reloads() const { return list_reloads_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void redraw();
  void refresh_bar();
  void place_bar();
  QWidget* page_for(Route route);
  void flush_toasts_later();

  // Released last: the pages and tasks below may still refer to the controllers.
  std::unique_ptr<features::discover::Discover> discover_;
  std::unique_ptr<features::new_game::NewGame> new_game_;
  std::unique_ptr<features::library::Library> library_;
  std::unique_ptr<features::activity::Activity> activity_;
  std::unique_ptr<features::settings::Settings> settings_;
  std::unique_ptr<features::accounts::Accounts> accounts_;
  std::unique_ptr<features::game::Game> game_;
  std::unique_ptr<features::game::Launch> launch_;
  runtime::Worker worker_;
  Navigation navigation_;
  std::uint64_t list_reloads_ = 0;
  std::uint64_t toast_watch_ = 0;
  bool flush_queued_ = false;

  QStackedLayout* pages_ = nullptr;
  std::array<QWidget*, 6> route_pages_{};
  render::Veil* veil_ = nullptr;
  navigation::Bar* bar_ = nullptr;
  std::uint32_t bar_texts_ = 0;  // the text generation the bar was last described in
};

}  // namespace tervane_ui::shell
