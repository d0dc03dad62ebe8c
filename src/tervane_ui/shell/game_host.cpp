#include "tervane_ui/shell/game_host.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/shell/deferred.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_ui::shell {

GamePage::GamePage(std::string game, QWidget* parent) : QWidget(parent), game_(std::move(game)) {
  setObjectName(QStringLiteral("tervane-game-page"));
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addWidget(new QLabel(QString::fromStdString(game_), this), 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

void GamePage::set_pending(PageRequest request) {
  pending_ = std::move(request);
  update();
}

std::optional<PageRequest> GamePage::take_pending() { return std::exchange(pending_, std::nullopt); }

void Page::answer(const QPointer<GamePage>& page, PageRequest request, QWidget* window) const {
  using Kind = PageRequest::Kind;
  if (request.is_the_pages_own()) {
    if (page) page->set_pending(std::move(request));
    return;
  }
  if (request.kind == Kind::OpenAccounts) {
    defer(window, shell.data(), [](LauncherShell& s, QWidget*) { s.navigation().select_route(Route::Accounts); });
    return;
  }
  if (request.kind == Kind::MakeCurrent) {
    defer(window, shell.data(), [game = game](LauncherShell& s, QWidget*) { s.choose_current(game); });
    return;
  }
  if (!worker || !shell) return;  // the game controller had no worker when the page opened
  shell->game().answer(game, static_cast<std::uint8_t>(request.kind));
}

}  // namespace tervane_ui::shell
