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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/features/activity/activity_actions.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/launch/launch_actions.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/new_game/create.hpp"
#include "tervane_ui/features/settings/page.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/live/attention.hpp"
#include "tervane_ui/live/live_model.hpp"
#include "tervane_ui/runtime/worker.hpp"
#include "tervane_ui/shell/current.hpp"
#include "tervane_ui/shell/game_host.hpp"
#include "tervane_ui/shell/home_page.hpp"
#include "tervane_ui/shell/navigation.hpp"
#include "tervane_ui/shell/router.hpp"

class QStackedLayout;

namespace tervane_ui::features::discover::project_detail {
class DetailPage;
}

namespace tervane_ui::shell::feed {
struct Feed;
}

namespace tervane_ui::navigation {
class Bar;
struct BarSpec;
struct ReadyUpdate;
struct CurrentInstance;
struct CurrentAccount;
}
namespace tervane_ui::toast {
struct Toast;
}
namespace tervane_ui::runtime {
class Timers;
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
  // game and launch, in that order, and keeps it (also for the current-game writes).
  LauncherShell& with_worker(runtime::Worker worker);
  const runtime::Worker& worker() const { return worker_; }
  // Installs the live intent router; the kinds that belong to the application reach
  // `application`. Replaces an earlier router.
  LauncherShell& with_live(LiveCallback application);
  // What the live pages send their requests to (the router; empty before `with_live`).
  const LiveCallback& live() const { return live_; }
  // The settings events that belong to the application (saved preferences, the automatic-update
  // switch, an update check) reach `application`; the shell answers the others itself.
  LauncherShell& with_settings_events(std::function<void(const features::settings::SettingsEvent&)> application);

  // Makes the game the current game in the settings; a failure posts
  // "library-current-save-failed". Nothing happens without a worker.
  void choose_current(const std::string& game);
  // Makes the account the selected account; a failure posts "account-switch-failed".
  void choose_account(const std::string& key);
  // Starts the live feed: it follows the core's context and reloads the lists now. Needs the
  // worker.
  void follow_launcher();
  // How the home page's attention rows word a problem (by default as the game page's overview
  // does); taken by the next `follow_launcher`.
  void set_problem_words(live::WordProblem word) { word_problem_ = std::move(word); }
  // Reloads the live lists, then rechecks the games' problems.
  void refresh();
  void reload_lists();
  // Installed content may have changed: the discover page refreshes its marks.
  void installed_changed();
  // Hands the ids of the enabled plug-ins to every game page the shell holds.
  void plugins_changed(const std::vector<std::string>& enabled);
  // The live lists as the feed last applied them.
  live::LiveModel& live_model() { return live_model_; }
  const live::LiveModel& live_model() const { return live_model_; }
  // The feed changed the live model: the shell redraws.
  void live_changed();
  // The update loop's latest status: the settings page words it, and while an update is ready
  // the bar shows its restart key, which sends `ApplyUpdate`.
  void set_update_status(live::UpdateStatus status);
  const std::optional<std::string>& current_game() const { return current_game_; }
  // Takes over the current game and the selected account of the core's context.
  void follow_context(std::optional<std::string> current_game, std::optional<std::string> selected_account);
  // The navigation bar's two switchers, from the live lists; none before they arrived.
  std::optional<navigation::CurrentInstance> current_instance();
  std::optional<navigation::CurrentAccount> current_account();
  // Shows the game's page (reusing an open one) after recording the place being left, and
  // hands it `request` when given; false when no game id was given.
  bool open_game(const std::string& game, std::optional<PageRequest> request, QWidget* window);
  // A request of the game's page: the shell takes starting, stopping and its own few kinds, and
  // hands every other one to the game controller.
  void page_intent(const std::string& game, instance_detail::InstanceIntent intent, QWidget* window);
  // Drops the game's page from the history; leaves it when shown (without a list reload).
  void forget_instance(const std::string& game);
  // --- Starting a game (shell/launch.cpp, shell/mirror.cpp) ---
  // A play request: the target is kept for the launch, the game saved as the current game, then
  // shown ready and continued in `window`; "launch-already-running" when it may not start now.
  void play(const std::string& game, std::optional<tervane_core::settings::QuickPlay> target, QWidget* window);
  // False while the game is launching or playing here, or the core reports it active.
  bool can_start(const std::string& game) const;
  void play_saved(const std::string& game, QWidget* window);
  // The home page's continue: the shown game turns launching and its readiness is checked.
  void continue_launch(QWidget* window);
  // Starts the launch, or asks what readiness requires first.
  void launch_when(const std::string& game, const features::launch::Readiness& ready, QWidget* window);
  void forget_target() { launch_->set_target(std::nullopt); }
  // The launch of the game started, failed or waits for the player: its page's quick-play
  // start is no longer in flight.
  void settle_quick_play(const std::string& game);
  // Posts the failure toast of a recovery presentation; nothing for any other.
  void tell_failure(const home::presentation::HomePresentation& home);
  // The recovery's technical details, or the game's page when the failure has none.
  void technical_details(QWidget* window);
  // Lines of a running game for its page, when that page is shown.
  void game_output(const std::string& game, const std::vector<std::string>& lines,
                   std::optional<std::int64_t> started_at);
  // The last lines handed to the shown game page: its game and the lines.
  const std::optional<std::pair<std::string, std::vector<std::string>>>& page_output() const { return page_output_; }
  // The page of the game when it is open.
  GamePage* game_page(const std::string& game) const;
  // Posts a toast to the application's list; this window shows it on its next turn.
  void post_toast(toast::Toast toast);

  // The home page's presentation: a game still launching or playing in the background comes
  // back with its live state; the hero follows; a playing game redraws every 20 s.
  void set_home(home::presentation::HomePresentation home);
  const home::presentation::HomePresentation& home() const { return homes_.home(); }
  const home_page::HomeSlots& homes() const { return homes_; }
  // One signal of a game's launch, seen now.
  void apply_launch_signal(const std::string& game, const home::presentation::LaunchSignal& signal);
  // The live lists arrived: a home page without a game of its own presents the requested, the
  // current or the newest game.
  void refresh_home(std::span<const tervane_core::instances::InstanceRecord> records, std::uint64_t now_seconds);
  // What a home key asked for.
  void home_intent(home::presentation::HomeIntent intent);
  // Shows Home (leaving any game page) and carries out its continue in `window`; nothing when
  // the window has gone.
  void request_continue(QWidget* window);
  home_page::HomePage& home_page() const { return *home_page_; }
  // The timers of the home page's animations and ticks, and the clock of the playing caption.
  void use_timers(runtime::Timers& timers, std::function<home::presentation::Instant()> now = {});
  // Redraws of the playing caption so far.
  std::uint64_t playing_ticks() const { return playing_ticks_; }

  Navigation& navigation() { return navigation_; }
  const Navigation& navigation() const { return navigation_; }
  Location location() const { return navigation_.location(); }

  features::discover::Discover& discover() { return *discover_; }
  // The saved translation switch, which Discover and its open projects follow.
  void set_translate(bool on);
  // Opens the project through Discover and shows it; a game page asks this, and so does the
  // start-page switch.
  void open_project(features::discover::ProjectKind kind, const std::string& source, const std::string& project);
  // Records the place being left and shows the opened project under the Discover tab.
  void show_project(features::discover::OpenedProject project);
  // The page of the shown opened project; none before one was shown.
  features::discover::project_detail::DetailPage* detail_page() const { return detail_page_; }
  features::new_game::NewGame& new_game() { return *new_game_; }
  features::library::Library& library() { return *library_; }
  features::activity::Activity& activity() { return *activity_; }
  features::settings::Settings& settings() { return *settings_; }
  features::accounts::Accounts& accounts() { return *accounts_; }
  features::game::Game& game() { return *game_; }
  features::launch::Launch& launch() { return *launch_; }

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
  // Hands Discover the library cards and the current game.
  void sync_discover();
  void refresh_bar();
  navigation::BarSpec bar_spec();
  std::optional<navigation::ReadyUpdate> ready_update();
  void place_bar();
  QWidget* page_for(Route route);
  void flush_toasts_later();
  Page host_of(const std::string& game);
  void show_home();
  void tick_playing(std::uint64_t run);
  home::presentation::Instant instant() const;
  void on_launch_event(const features::launch::LaunchEvent& event);
  // After a question's answer or the account form a launch opened: the launch of the game it was
  // asked for, presented again when the Home tab has moved on to another game meanwhile (a list
  // reload, a new current game).
  void continue_asked(const std::string& game, QWidget* window);
  // While a game plays: game pages leave the history, unseen pictures and covers are released.
  void give_memory_back();

  // Released last: the pages and tasks below may still refer to the controllers.
  std::unique_ptr<features::discover::Discover> discover_;
  std::unique_ptr<features::new_game::NewGame> new_game_;
  std::unique_ptr<features::library::Library> library_;
  std::unique_ptr<features::activity::Activity> activity_;
  std::unique_ptr<features::settings::Settings> settings_;
  std::unique_ptr<features::accounts::Accounts> accounts_;
  std::unique_ptr<features::game::Game> game_;
  std::unique_ptr<features::launch::Launch> launch_;
  runtime::Worker worker_;
  live::LiveModel live_model_;
  std::optional<std::string> current_game_;
  std::optional<std::string> selected_account_;
  std::shared_ptr<const feed::Feed> feed_;
  live::WordProblem word_problem_;
  CurrentChoices current_;
  LiveCallback live_;
  std::function<void(const features::settings::SettingsEvent&)> settings_events_;
  Navigation navigation_;
  std::uint64_t list_reloads_ = 0;
  std::uint64_t toast_watch_ = 0;
  bool flush_queued_ = false;
  home_page::HomeSlots homes_;
  home_page::HomePage* home_page_ = nullptr;
  runtime::Timers* timers_ = nullptr;
  std::function<home::presentation::Instant()> clock_;
  std::uint64_t playing_run_ = 0;  // a newer playing state ends the older one's ticks
  bool playing_ticking_ = false;
  std::optional<std::pair<std::string, std::vector<std::string>>> page_output_;
  std::uint64_t playing_ticks_ = 0;

  QStackedLayout* pages_ = nullptr;
  std::array<QWidget*, 6> route_pages_{};
  std::map<std::string, GamePage*, std::less<>> game_pages_;
  features::discover::project_detail::DetailPage* detail_page_ = nullptr;
  bool translate_ = false;
  render::Veil* veil_ = nullptr;
  navigation::Bar* bar_ = nullptr;
  std::uint32_t bar_texts_ = 0;  // the text generation the bar was last described in
  struct BarShown;
  std::unique_ptr<BarShown> bar_shown_;  // what the bar was last given to show
};

}  // namespace tervane_ui::shell
