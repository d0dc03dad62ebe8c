/*
 * Translates between the page's intents and the shell's smaller PageRequest, and routes each
 * request by kind. Page::answer first gives the page its own requests, then defers navigation and
 * the change of current game to the shell; these need no worker. An export goes to the game
 * controller and is ignored without a worker or a shell.
 */
#include "tervane_ui/shell/game_host.hpp"

#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/instance_detail/page_widget.hpp"

#include "tervane_ui/shell/deferred.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_ui::shell {

GamePage::GamePage(std::string game, instance_detail::Host host, QWidget* parent)
    : QWidget(parent), game_(std::move(game)) {
  setObjectName(QStringLiteral("tervane-game-page"));
  view_ = new instance_detail::InstanceDetailView(game_, std::move(host), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new instance_detail::InstanceDetailPage(*view_));
}

// The view gets the request as an intent to carry out, while `pending_` keeps the shell's form for
// callers to inspect or take. Both are overwritten, so an earlier request is lost.
void GamePage::set_pending(PageRequest request) {
  view_->set_pending(intent_of(request));
  pending_ = request;
  update();
}

instance_detail::InstanceIntent intent_of(const PageRequest& request) {
  namespace intent = instance_detail::intent;
  switch (request.kind) {
    case PageRequest::Kind::OpenExport: return intent::OpenExport{};
    case PageRequest::Kind::OpenAccounts: return intent::OpenAccounts{};
    case PageRequest::Kind::OpenCopy: return intent::OpenCopy{};
    case PageRequest::Kind::AskDeleteGame: return intent::AskDeleteGame{};
    case PageRequest::Kind::RunProblem: return intent::RunProblem{.action = request.action};
    case PageRequest::Kind::MakeCurrent: return intent::MakeCurrent{};
  }
  // Reached only by a `kind` outside the enum's named values.
  return intent::OpenExport{};
}

// The reverse of intent_of, except for OpenExport: that one is only made from a request, and here
// falls to none.
std::optional<PageRequest> request_of(const instance_detail::InstanceIntent& intent) {
  using Kind = PageRequest::Kind;
  namespace kinds = instance_detail::intent;
  // Handled before the switch because it carries an action, which the index alone would lose.
  if (const auto* problem = std::get_if<kinds::RunProblem>(&intent)) return PageRequest{Kind::RunProblem, problem->action};
  switch (intent.index()) {
    case instance_detail::intent_index<kinds::OpenAccounts>: return PageRequest{Kind::OpenAccounts, {}};
    case instance_detail::intent_index<kinds::OpenCopy>: return PageRequest{Kind::OpenCopy, {}};
    case instance_detail::intent_index<kinds::AskDeleteGame>: return PageRequest{Kind::AskDeleteGame, {}};
    case instance_detail::intent_index<kinds::MakeCurrent>: return PageRequest{Kind::MakeCurrent, {}};
    default: return std::nullopt;
  }
}

// The exchange empties the optional; moving out of it would leave it holding a value.
std::optional<PageRequest> GamePage::take_pending() { return std::exchange(pending_, std::nullopt); }

void Page::answer(const QPointer<GamePage>& page, PageRequest request, QWidget* window) const {
  using Kind = PageRequest::Kind;
  if (request.is_the_pages_own()) {
    // The page may be gone by now, and the request then ends here.
    if (page) page->set_pending(request);
    return;
  }
  if (request.kind == Kind::OpenAccounts) {
    defer(window, shell.data(), [](LauncherShell& s, QWidget*) { s.navigation().select_route(Route::Accounts); });
    return;
  }
  if (request.kind == Kind::MakeCurrent) {
    // The game's name is captured by copy, since this Page may no longer exist when the deferred
    // call runs.
    defer(window, shell.data(), [game = game](LauncherShell& s, QWidget*) { s.choose_current(game); });
    return;
  }
  if (!worker || !shell) return;  // the game controller had no worker when the page opened
  if (request.kind == Kind::OpenExport) {
    // The form needs the game's files: the game controller reads them and opens it.
    shell->game().dispatch(game, page ? &page->view() : nullptr, intent_of(request), window);
    return;
  }
  shell->game().answer(game, static_cast<std::uint8_t>(request.kind));
}

}  // namespace tervane_ui::shell
