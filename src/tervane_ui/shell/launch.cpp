// The shell's half of starting a game: when a launch may start, the current-game save before it,
// the readiness check and the two questions it may raise, and the account form for a launch.
#include <QPointer>
#include <QWidget>

#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/features/launch/java_conflict.hpp"
#include "tervane_ui/features/launch/missing_folder.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/live/home.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell {
namespace {

using features::launch::Readiness;
using home::presentation::HomePresentation;
namespace java_conflict = features::launch::java_conflict;
namespace missing_folder = features::launch::missing_folder;

// Translates the readiness check's offer into the one the question shows. The major version goes
// along only for a switch or a download.
java_conflict::JavaConflictOffer offer_of(const Readiness::JavaConflict& conflict) {
  using Offer = Readiness::JavaConflict::Offer;
  switch (conflict.offer) {
    case Offer::Switch: return java_conflict::JavaConflictOffer::switch_to(conflict.offer_major);
    case Offer::Download: return java_conflict::JavaConflictOffer::download(conflict.offer_major);
    case Offer::None: break;
  }
  return java_conflict::JavaConflictOffer::none();
}

}  // namespace

// A game already on the home continues from there; another one is first put on the home from its
// library card. Neither way saves the current game here, unlike play().
void LauncherShell::continue_asked(const std::string& game, QWidget* window) {
  if (homes_.home().game() == game) {
    request_continue(window);
  } else {
    play_saved(game, window);
  }
}

// A launch leaves traces in several places, and one of them is enough to refuse. A shown game
// blocks only while it runs, so a ready or failed one can start again. Without a service the last
// check is skipped.
bool LauncherShell::can_start(const std::string& game) const {
  const auto& shown = homes_.home();
  if (shown.game() == game && shown.running()) return false;
  if (homes_.background().contains(game)) return false;
  if (launch_->has_slot(game)) return false;
  if (worker_.service && worker_.service->context().get().is_active(game)) return false;
  return true;
}

// Starts a game in steps: remember the world or server to enter, save the game as current, then go
// on in play_saved. Where a start is refused or the save fails, the target is dropped and the
// game's page is released, or the target could slip into a later launch and the page would stay
// busy.
void LauncherShell::play(const std::string& game, std::optional<tervane_core::settings::QuickPlay> target,
                         QWidget* window) {
  launch_->set_target(std::move(target));
  if (!can_start(game)) {
    forget_target();
    settle_quick_play(game);
    post_toast(toast::Toast::info(std::string(i18n::text("launch-already-running"))));
    return;
  }
  // The save answers later, when the shell or the window may be gone; the guarded pointers turn
  // null then.
  QPointer<LauncherShell> weak(this);
  QPointer<QWidget> from(window != nullptr ? window : this->window());
  current_.save(game, [weak, from, game](CurrentChoices::Written written) {
    // Two layers: the outer one is empty when the work stopped without an answer, the inner one
    // holds the save's own error. Only both together mean success.
    if (written && *written) {
      if (weak && from) weak->play_saved(game, from);
      return;
    }
    if (!weak) return;
    weak->forget_target();
    weak->settle_quick_play(game);
    auto failure = toast::Toast::error(std::string(i18n::text("library-current-save-failed")));
    toast::post(written ? std::move(failure).technical(written->error().message())
                        : std::move(failure).technical(i18n::text("common-work-stopped")));
  });
}

void LauncherShell::play_saved(const std::string& game, QWidget* window) {
  const live::LibraryCard* card = nullptr;
  if (live_model_.library_loaded) {
    for (const auto& each : live_model_.library) {
      if (each.id == game) card = &each;
    }
  }
  // Asked again because another launch may have begun while the save ran, and continue_asked comes
  // here without having checked. The card is null while the library is not loaded or when it does
  // not list the game.
  if (!can_start(game) || card == nullptr) {
    forget_target();
    settle_quick_play(game);
    return;
  }
  set_home({home::presentation::Continue{{
      .name = card->name,
      .meta = card->meta + " \u00B7 " + card->played,
      .game = card->id,
      .scene = live::scene_index(card->id),
  }}});
  request_continue(window);
}

// Shows the launch at once and checks readiness afterwards, so the home already reads as launching
// while the check runs. A home without a game falls back to the current one, and with neither
// nothing happens.
void LauncherShell::continue_launch(QWidget* window) {
  auto shown = homes_.home();
  auto game = shown.game();
  if (!game) game = current_game_;
  if (!game) return;
  set_home(HomePresentation::begin_launch(std::move(shown)));
  QPointer<LauncherShell> weak(this);
  QPointer<QWidget> from(window);
  launch_->readiness(*game, [weak, from, id = *game](const Readiness& ready) {
    // A window closed while the check ran starts nothing.
    if (weak && from) weak->launch_when(id, ready, from);
  });
}

// Acts on the result of the readiness check: starts the game, or raises the question that stands
// in the way.
void LauncherShell::launch_when(const std::string& game, const Readiness& ready, QWidget* window) {
  if (std::holds_alternative<Readiness::Ready>(ready.value)) {
    launch_->start(game, window);
    return;
  }
  // Waiting for an answer: a launching home goes back to ready, and a page that entered a world
  // or server is free again (the answer starts a launch of its own).
  settle_quick_play(game);
  if (homes_.home().game() == game) {
    if (const auto* launching = std::get_if<home::presentation::Launching>(&homes_.home().state)) {
      set_home({home::presentation::Continue{launching->subject}});
    }
  }
  QPointer<LauncherShell> weak(this);
  if (const auto* missing = std::get_if<Readiness::MissingFolder>(&ready.value)) {
    // Whichever answer comes, the target is gone, so a launch after the folder is made enters no
    // world or server.
    forget_target();
    missing_folder::ask(
        missing->name,
        [weak, id = missing->id](missing_folder::MissingFolderAnswer answer, QWidget* from) {
          if (!weak) return;
          if (answer == missing_folder::MissingFolderAnswer::View) {
            weak->open_game(id, std::nullopt, from);
            return;
          }
          QPointer<QWidget> window(from);
          weak->launch_->new_game_folder(id, [weak, window, id](std::expected<void, std::string> made) {
            // The error is posted before the shell is looked at, so it is told even if the shell
            // has closed meanwhile.
            if (!made) {
              toast::post(
                  toast::Toast::error(std::string(i18n::text("missing-folder-failed"))).technical(made.error()));
              return;
            }
            if (weak && window) weak->continue_asked(id, window);
          });
        },
        window);
    return;
  }
  if (std::holds_alternative<Readiness::NoAccount>(ready.value)) {
    accounts_->add_offline(game, window);
    return;
  }
  // The other results have returned by now. std::get throws on a different alternative, so a new
  // kind of readiness must be handled above this line.
  const auto& conflict = std::get<Readiness::JavaConflict>(ready.value);
  // The target is taken out of the launch and travels with the question, to be handed back
  // together with the answer.
  auto kept = launch_->take_target();
  java_conflict::ask(
      {.offer = offer_of(conflict), .chosen = conflict.chosen, .needed = conflict.needed},
      [weak, kept, game](java_conflict::JavaConflictAnswer answer, QWidget* from) {
        if (!weak) return;
        const bool go = weak->launch_->answer_java(game, answer == java_conflict::JavaConflictAnswer::UseOffer, kept);
        if (go && from) weak->continue_asked(game, from);
      },
      window);
}

// Does nothing when the game has no open page, so callers need not check first.
void LauncherShell::settle_quick_play(const std::string& game) {
  if (GamePage* page = game_page(game)) page->view().launch_settled();
}

}  // namespace tervane_ui::shell
