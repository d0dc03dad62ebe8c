// The host of a game's page: the page sends its requests here, and the host answers the few
// that concern the shell (going to the accounts, making the game current) after the current
// event, keeps the page's own requests (copy, delete, a problem's action) as the page's one
// pending request, and hands everything else to the game controller.
//
//   Page host{game_controller.worker(), "my-game", shell};
//   host.answer(page, PageRequest{PageRequest::Kind::AskDeleteGame}, window);
//
// The page itself (tabs, sections) belongs to the game page; here it is the frame the shell
// shows, holds in its history and hands requests to. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "tervane_ui/instance_detail/host.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::shell {

class LauncherShell;

// A request of a game's page that the shell makes or answers, by its number in the page's own
// request list.
struct PageRequest {
  enum class Kind : std::uint8_t {
    OpenExport = 19,
    OpenAccounts = 46,
    OpenCopy = 47,
    AskDeleteGame = 48,
    RunProblem = 49,
    MakeCurrent = 52,
  };
  Kind kind = Kind::OpenExport;
  live::ProblemAction action;  // for RunProblem

  bool is_the_pages_own() const { return kind == Kind::OpenCopy || kind == Kind::AskDeleteGame || kind == Kind::RunProblem; }
};

// The game's page as the shell holds it: the page's state and its widgets; every request of
// the page goes to `host`.
class GamePage final : public QWidget {
  Q_OBJECT

 public:
  explicit GamePage(std::string game, instance_detail::Host host = {}, QWidget* parent = nullptr);

  const std::string& game() const { return game_; }
  instance_detail::InstanceDetailView& view() const { return *view_; }
  // The request the page carries out the next time it draws; a newer one replaces it.
  const std::optional<PageRequest>& pending() const { return pending_; }
  void set_pending(PageRequest request);
  std::optional<PageRequest> take_pending();

 private:
  std::string game_;
  std::optional<PageRequest> pending_;
  instance_detail::InstanceDetailView* view_ = nullptr;
};

// The page's own form of a request the shell keeps for it.
instance_detail::InstanceIntent intent_of(const PageRequest& request);
// The shell's form of a page request it answers or keeps; none for every other kind.
std::optional<PageRequest> request_of(const instance_detail::InstanceIntent& intent);

struct Page {
  std::optional<runtime::Worker> worker;  // the game controller's, when it had one
  std::string game;
  QPointer<LauncherShell> shell;

  void answer(const QPointer<GamePage>& page, PageRequest request, QWidget* window) const;
};

}  // namespace tervane_ui::shell
