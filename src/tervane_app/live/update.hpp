// The update loop: checks the latest release when asked and, while automatic updates are on,
// at start and every hour; downloads a newer package, installs it at once and reports that the
// new version is ready. The restart waits for the user (the bar's restart key sends
// `ApplyUpdate`). Every step is published as an event; the UI side stores the status in the
// shell's live model.
//
//   auto loop = std::make_shared<Loop>(LoopOptions{.client = client, .auto_update = true,
//                                                  .publish = [](UpdateEvent event) { ... }});
//   loop->send(UpdateCommand::CheckNow);
//
// The loop runs on a thread of its own (never a pool worker: it waits an hour at a time) and
// handles one thing at a time; destroying the `Loop` closes its commands, cancels a running
// download and joins the thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "tervane_runtime/channel.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_ui/live/update.hpp"
#include "tervane_updater/client.hpp"
#include "tervane_updater/manifest.hpp"

namespace tervane_app::live::wiring {
struct Wiring;
}

namespace tervane_app::live::update {

enum class UpdateCommand : std::uint8_t { AutomaticOff = 0, AutomaticOn = 1, CheckNow = 2, Install = 4 };

// A status for the pages, or the restart into an installed update.
using UpdateEvent = std::variant<tervane_ui::live::UpdateStatus, tervane_updater::Relaunch>;

// The status a restriction shows.
tervane_ui::live::UpdateStatus restricted(tervane_updater::UpdateRestriction restriction);

struct LoopOptions {
  std::shared_ptr<const tervane_updater::UpdateClient> client{};
  // The saved choice, read before the loop starts.
  bool auto_update = true;
  // Called on the loop's thread, in order.
  std::function<void(UpdateEvent)> publish{};
  // Where packages are published for this build; none where there are none.
  std::optional<tervane_updater::AssetTarget> target = tervane_updater::AssetTarget::current();
  // The installation of a downloaded package; the client's own when empty.
  std::function<std::expected<tervane_updater::Relaunch, tervane_updater::UpdateError>(const std::filesystem::path&)>
      install{};
  // The clock of the hourly checks, and the longest single wait before it is read again.
  std::function<std::chrono::steady_clock::time_point()> now{};
  std::chrono::milliseconds slice = std::chrono::hours(1);
  std::chrono::milliseconds period = std::chrono::hours(1);
};

class Loop {
 public:
  explicit Loop(LoopOptions options);
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // False once the loop has ended.
  bool send(UpdateCommand command);

 private:
  struct Ready {
    std::string version;
    std::filesystem::path package;
    tervane_updater::Relaunch relaunch;
  };

  void run();
  void handle(UpdateCommand command);
  std::optional<Ready> refresh(std::optional<Ready> held, bool visible);
  std::expected<std::optional<tervane_updater::UpdateRelease>, tervane_updater::UpdateError> check() const;
  std::expected<std::filesystem::path, tervane_updater::UpdateError> fetch(
      const tervane_updater::UpdateRelease& release) const;
  void publish(UpdateEvent event);
  void report_failure(const tervane_updater::UpdateError& error, bool visible);

  LoopOptions options_;
  tervane_runtime::Channel<UpdateCommand> commands_;
  tervane_transfer::CancellationToken stopping_;
  bool automatic_ = false;
  std::chrono::steady_clock::time_point next_{};  // the next hourly tick
  std::optional<Ready> ready_;
  tervane_ui::live::UpdateStatus shown_;  // the last status published
  std::jthread thread_;
};

// Starts the loop for the wiring's shell: the saved automatic-update choice is read now, events
// reach the UI thread as queued calls that store the status in the shell (a restart asks the
// program to start the installed bundle and quits). Replaces the wiring's earlier loop.
void start(const wiring::Wiring& wiring, LoopOptions options);

// The `ApplyUpdate` request: refused while any game is being launched or runs; otherwise the
// loop is told to restart into its ready update.
void apply(const wiring::Wiring& wiring);

}  // namespace tervane_app::live::update
