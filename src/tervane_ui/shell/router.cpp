/*
 * Sends a live intent to the part of the program that answers it. The kind's index looks up a
 * Destination in a table, and the call operator then passes the intent to the application
 * callback, to one of the shell's pages, or as a closure to defer. Game intents split further: the
 * play kinds go to play_later, while the others open the game's page, some with a request for what
 * to do there. Values are moved out of the intent on the way, so an intent is used up by its one
 * delivery.
 */
#include "tervane_ui/shell/router.hpp"

#include <type_traits>
#include <utility>

#include "tervane_ui/shell/deferred.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_ui::shell {
namespace {

namespace intent = live::intent;

template <class Kind>
constexpr std::size_t k = live::kind_of<Kind>;

// Indexed by intent kind and built at compile time, so an index outside the array fails the build.
constexpr std::array<Destination, live::live_intent_kinds> table = [] {
  std::array<Destination, live::live_intent_kinds> t{};
  // Settings is the default: a kind left out of the lists below goes to the settings page, with no
  // error to point it out.
  t.fill(Destination::Settings);
  for (std::size_t kind :
       {k<intent::Preset>, k<intent::ToggleFavorite>, k<intent::NewCollection>, k<intent::RenameCollection>,
        k<intent::DeleteCollection>, k<intent::ChooseCollections>, k<intent::RevealGame>, k<intent::ImportGame>,
        k<intent::RestoreBackup>, k<intent::OpenGamesFolder>}) {
    t[kind] = Destination::Library;
  }
  for (std::size_t kind : {k<intent::OpenNewGame>, k<intent::ImportPack>, k<intent::ImportFiles>})
    t[kind] = Destination::NewGame;
  for (std::size_t kind : {k<intent::CancelTask>, k<intent::PauseTask>, k<intent::ResumeTask>, k<intent::ClearFinished>,
                           k<intent::RetryTask>}) {
    t[kind] = Destination::Activity;
  }
  for (std::size_t kind :
       {k<intent::AddOfflineAccount>, k<intent::SignInMicrosoft>, k<intent::SignInThirdParty>, k<intent::ManageServers>,
        k<intent::OpenSkinSite>, k<intent::RefreshAccount>, k<intent::RemoveAccount>}) {
    t[kind] = Destination::Accounts;
  }
  for (std::size_t kind : {k<intent::OpenGame>, k<intent::Play>, k<intent::PlayAt>, k<intent::ExportGame>,
                           k<intent::CopyGame>, k<intent::DeleteGame>, k<intent::OpenProblem>}) {
    t[kind] = Destination::GameEffect;
  }
  for (std::size_t kind : {k<intent::MakeCurrent>, k<intent::ChooseAccount>, k<intent::Refresh>})
    t[kind] = Destination::ShellDeferred;
  for (std::size_t kind : {k<intent::CopyText>, k<intent::ApplyUpdate>}) t[kind] = Destination::Application;
  return t;
}();

// The game page's request a kind opens the page with.
std::optional<PageRequest> page_request(live::LiveIntent& intent) {
  using K = PageRequest::Kind;
  if (std::holds_alternative<intent::ExportGame>(intent)) return PageRequest{K::OpenExport, {}};
  if (std::holds_alternative<intent::CopyGame>(intent)) return PageRequest{K::OpenCopy, {}};
  if (std::holds_alternative<intent::DeleteGame>(intent)) return PageRequest{K::AskDeleteGame, {}};
  // Only the action is moved out here; the intent's game must stay in place for game_of, which
  // runs afterwards.
  if (auto* problem = std::get_if<intent::OpenProblem>(&intent))
    return PageRequest{K::RunProblem, std::move(problem->action)};
  return std::nullopt;
}

std::string game_of(live::LiveIntent& intent) {
  return std::visit(
      [](auto& payload) -> std::string {
        // Checked for each payload type at compile time, so a payload without a game member still
        // compiles and gives an empty id.
        if constexpr (requires { payload.game; }) {
          return std::move(payload.game);
        } else {
          return {};
        }
      },
      static_cast<live::LiveIntentValue&>(intent));
}

}  // namespace

// An index beyond the table throws std::out_of_range.
Destination destination(std::size_t kind) { return table.at(kind); }

void Router::operator()(live::LiveIntent intent, QWidget* window) const {
  const Destination to = destination(intent.index());
  // Comes before the shell check, so these kinds are delivered even when there is no shell. With
  // no callback set they are dropped.
  if (to == Destination::Application) {
    if (application) application(std::move(intent), window);
    return;
  }
  // Without a shell the other kinds are dropped silently.
  if (!shell) return;
  switch (to) {
    case Destination::Library:
      shell->library().answer(std::move(intent), window);
      return;
    case Destination::NewGame:
      shell->new_game().answer(std::move(intent), window);
      return;
    case Destination::Activity:
      shell->activity().answer(std::move(intent), window);
      return;
    case Destination::Accounts:
      shell->accounts().answer(std::move(intent), window);
      return;
    case Destination::Settings:
      shell->settings().answer(std::move(intent), window);
      return;
    case Destination::GameEffect: {
      if (auto* play = std::get_if<intent::Play>(&intent)) {
        play_later(shell.data(), std::move(play->game), std::nullopt, window);
      } else if (auto* at = std::get_if<intent::PlayAt>(&intent)) {
        play_later(shell.data(), std::move(at->game), std::move(at->target), window);
      } else {
        // OpenGame yields no request, so its page opens with nothing further asked. The request is
        // built first because game_of moves the id out of the intent.
        auto request = page_request(intent);
        open_game_later(shell.data(), game_of(intent), std::move(request), window);
      }
      return;
    }
    case Destination::ShellDeferred:
      if (auto* current = std::get_if<intent::MakeCurrent>(&intent)) {
        // The closures own their strings, since intent is a parameter of this call and ends with
        // it.
        defer(window, shell.data(),
              [game = std::move(current->game)](LauncherShell& s, QWidget*) { s.choose_current(game); });
      } else if (auto* account = std::get_if<intent::ChooseAccount>(&intent)) {
        defer(window, shell.data(),
              [key = std::move(account->account)](LauncherShell& s, QWidget*) { s.choose_account(key); });
      } else {
        defer(window, shell.data(), [](LauncherShell& s, QWidget*) { s.refresh(); });
      }
      return;
    // Application has already returned above, so this case is not reached.
    case Destination::Application:
      return;
  }
}

// The closure owns the id and the request, so the caller's values may end before it runs.
void open_game_later(LauncherShell* shell, std::string game, std::optional<PageRequest> request, QWidget* window) {
  defer(window, shell, [game = std::move(game), request = std::move(request)](LauncherShell& s, QWidget* w) {
    s.open_game(game, request, w);
  });
}

// Play passes no target and PlayAt passes its own; the shell's play receives either one unchanged.
void play_later(LauncherShell* shell, std::string game, std::optional<tervane_core::settings::QuickPlay> target,
                QWidget* window) {
  defer(window, shell, [game = std::move(game), target = std::move(target)](LauncherShell& s, QWidget* w) {
    s.play(game, target, w);
  });
}

}  // namespace tervane_ui::shell
