// The shell keeps the home page in step with the launches: each signal moves the presentation
// of its game, a failure away from Home is told as a toast, a running game's output reaches its
// page, and memory is given back while a game plays.
#include <QStackedLayout>

#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/home/recovery.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/shell/game_host.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/toast/outcome.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell {

using home::presentation::Failed;
using home::presentation::HomePresentation;

void LauncherShell::on_launch_event(const features::launch::LaunchEvent& event) {
  using features::launch::LaunchEvent;
  if (const auto* signal = std::get_if<LaunchEvent::Signal>(&event.value)) {
    apply_launch_signal(signal->id, signal->signal);
  } else if (const auto* output = std::get_if<LaunchEvent::Output>(&event.value)) {
    game_output(output->id, output->lines, output->started_at);
  } else {
    settle_quick_play(std::get<LaunchEvent::Ended>(event.value).id);
    reload_lists();
  }
}

void LauncherShell::apply_launch_signal(const std::string& game, const home::presentation::LaunchSignal& signal) {
  if (std::holds_alternative<home::presentation::LaunchSignal::Started>(signal.value)) give_memory_back();
  const HomePresentation shown = homes_.home();
  const bool on_home = shown.game() == game;
  auto ended = homes_.apply_signal(game, signal, instant());
  // The page's key stops the game while its launch or run has a slot.
  if (GamePage* page = game_page(game)) page->view().set_running(launch_->has_slot(game));
  using Signal = home::presentation::LaunchSignal;
  if (std::holds_alternative<Signal::Started>(signal.value) || std::holds_alternative<Signal::Failed>(signal.value) ||
      std::holds_alternative<Signal::Stopped>(signal.value)) {
    settle_quick_play(game);
  }
  if (on_home) {
    // The Home tab shows a failure itself; one already told is not told again.
    const bool was_failed = std::holds_alternative<Failed>(shown.state);
    if (!was_failed && !(location() == Location{Route::Home, {}})) tell_failure(homes_.home());
  } else if (ended) {
    tell_failure(*ended);
  }
  if (!(homes_.home() == shown)) {
    set_home(homes_.home());
  } else {
    redraw();
  }
}

void LauncherShell::give_memory_back() {
  navigation_.keep_tabs_only();
  const std::string shown = navigation_.location().game;
  for (auto it = game_pages_.begin(); it != game_pages_.end();) {
    if (it->first == shown) {
      ++it;
      continue;
    }
    pages_->removeWidget(it->second);
    it->second->deleteLater();
    it = game_pages_.erase(it);
  }
  pictures::release_unseen();
  cover::release();
  redraw();
}

void LauncherShell::tell_failure(const HomePresentation& home) {
  const auto* failed = std::get_if<Failed>(&home.state);
  if (failed == nullptr) return;
  auto told = toast::Toast::error(failed->subject.name + " \u00B7 " +
                                  home::recovery::recovery_sentence(failed->outcome, failed->phase));
  if (const auto* failure = std::get_if<tervane_core::launching::LaunchFailure>(&failed->outcome)) {
    if (auto detail = failure->technical_detail()) told = std::move(told).technical(*detail);
  }
  post_toast(std::move(told));
}

void LauncherShell::technical_details(QWidget* window) {
  const auto* failed = std::get_if<Failed>(&homes_.home().state);
  if (failed == nullptr) return;
  if (const auto* failure = std::get_if<tervane_core::launching::LaunchFailure>(&failed->outcome)) {
    if (auto detail = failure->technical_detail()) {
      toast::technical_dialog(*detail, window);
      return;
    }
  }
  // Nothing to show of its own: the game's diagnostics hold its logs and reports.
  if (failed->subject.game && open_game(*failed->subject.game, std::nullopt, window)) {
    if (GamePage* page = game_page(*failed->subject.game)) {
      page->view().open_tab(static_cast<std::size_t>(instance_detail::Tab::Diagnostics), window);
    }
  }
}

void LauncherShell::game_output(const std::string& game, const std::vector<std::string>& lines,
                                std::optional<std::int64_t> started_at) {
  if (navigation_.location().game != game) return;
  page_output_ = std::pair{game, lines};
  if (GamePage* page = game_page(game)) page->view().game_output(lines, started_at);
}

}  // namespace tervane_ui::shell
