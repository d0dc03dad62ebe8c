// The launch controller: the one UI-side owner of every game start. It checks readiness, runs
// the core launch on the long-job executor (a launch lasts as long as its game), follows the
// launch's updates on the UI thread, keeps the last 2,000 output lines of each running game,
// logs how each launch ends, hides the launcher while a game plays when asked and brings it
// back when the last game ends, and tells the shell everything through `event`.
//
//   launch.set_worker(worker);
//   launch.readiness(id, [&](Readiness ready) { if (is_ready(ready)) launch.start(id, window); });
//   connect(&launch, &Launch::event, shell, [](const LaunchEvent& e) { ... });
//
// Several games may launch or run at once, each in its own slot keyed by the game's id. Output
// reaches the shell debounced: one `Output` after each pause of 150 ms in the updates, never one
// per line. The clock, the timers, the window layer and the core steps are injectable.
// UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/launcher_service/launch_operations.hpp"  // with the cancellation token
#include "tervane_core/launching/session.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::platform {
class AppWindows;
}
namespace tervane_ui::runtime {
class LongJobs;
}

namespace tervane_ui::features::launch {

using tervane_core::launcher_service::AfterLaunchWindow;
using tervane_core::launcher_service::Readiness;
using tervane_core::launching::LaunchSignal;
using tervane_core::launching::launcher::LaunchUpdate;
using tervane_core::settings::QuickPlay;

inline constexpr std::size_t kept_lines = 2000;
inline constexpr std::chrono::milliseconds output_pause{150};

struct LaunchEvent {
  // One signal of the launch, in arrival order; at most one more made here at the end.
  struct Signal {
    LaunchSignal signal;
    std::string id;
  };
  // The kept lines, oldest first; `started_at` while the launch is in progress, none in the last.
  struct Output {
    std::string id;
    std::vector<std::string> lines;
    std::optional<std::int64_t> started_at;
  };
  // The launch is over and its slot is gone.
  struct Ended {
    std::string id;
  };
  std::variant<Signal, Output, Ended> value;
};

// A game being launched or running.
struct Slot {
  std::deque<std::string> lines;  // at most `kept_lines`, the oldest dropped first
  tervane_transfer::CancellationToken cancel;
  std::int64_t started_at = 0;  // ms since the Unix epoch
};

// The core steps, replaceable in tests; by default the launcher service's launch operations.
struct LaunchCore {
  std::function<Readiness(const std::string& id, bool java_check)> readiness;
  std::function<tervane_core::Result<void>(const std::string& id)> new_game_folder;
  std::function<AfterLaunchWindow(const std::string& id)> after_launch;
  // Runs the launch to its end, sending into the channel; the caller closes it afterwards.
  std::function<tervane_core::Result<tervane_core::launching::GameExit>(
      const std::string& id, std::optional<QuickPlay> target, tervane_runtime::Channel<LaunchUpdate>& updates,
      const tervane_transfer::CancellationToken& token)>
      run;
};

// The launcher-log line of a signal; none for progress.
struct LogLine {
  bool warning = false;
  std::string text;
  bool operator==(const LogLine&) const = default;
};
std::optional<LogLine> log_line(std::string_view id, const LaunchSignal& signal);

// Milliseconds since the Unix epoch; 0 before it (or beyond 2^63).
std::int64_t epoch_ms(std::chrono::system_clock::time_point now);

class Launch final : public Feature {
  Q_OBJECT

 public:
  using Feature::Feature;
  ~Launch() override;

  // Tests: the core steps, the window layer and the wall clock.
  void use_core(LaunchCore core) { core_ = std::move(core); }
  void use_windows(platform::AppWindows& windows) { windows_ = &windows; }
  void use_clock(std::function<std::chrono::system_clock::time_point()> now) { now_ = std::move(now); }
  void use_long_jobs(runtime::LongJobs& jobs) { long_jobs_ = &jobs; }

  // The world or server the next launch enters; `start` takes it.
  void set_target(std::optional<QuickPlay> target) { target_ = std::move(target); }
  std::optional<QuickPlay> take_target() { return std::exchange(target_, std::nullopt); }
  const std::optional<QuickPlay>& target() const { return target_; }

  // Checks what stands before a start; `done` runs later on the UI thread (not at all when this
  // controller has gone). Ready at once without a worker. The Java step is skipped once for the
  // game whose Java question was just answered.
  void readiness(const std::string& id, std::function<void(Readiness)> done);
  // The Java question's answer for the game `id` it was asked for: with `use_advised` its next
  // launch takes the automatic Java choice. Puts `target` back as the pending target; false (and
  // the target dropped) without a worker.
  bool answer_java(const std::string& id, bool use_advised, std::optional<QuickPlay> target);
  // Makes the game's empty folder; `done` gets nothing or the failure's text.
  void new_game_folder(const std::string& id, std::function<void(std::expected<void, std::string>)> done);
  // Starts the game's launch from `window` (the window brought back when it ends). Nothing
  // without a worker; a game that has a slot already only loses the pending target.
  void start(const std::string& id, QWidget* window);
  // Emits `Output` with the slot's lines; nothing without a slot.
  void flush(const std::string& id, bool with_start);
  // The kept lines and the start, while the core reports the game's session active.
  std::optional<std::pair<std::vector<std::string>, std::int64_t>> output_of(const std::string& id) const;
  // Stops the launch or the running game (the home page's Cancel and Stop); false without a slot.
  bool stop(const std::string& id);

  const std::map<std::string, Slot, std::less<>>& games() const { return games_; }
  bool has_slot(std::string_view id) const { return games_.contains(id); }

 signals:
  void event(const tervane_ui::features::launch::LaunchEvent& event);

 private:
  struct Follower;

  LaunchCore core() const;
  void emit_event(LaunchEvent launch_event) { emit event(launch_event); }
  void append_line(const std::string& id, std::string&& line);
  void around_the_game(const LaunchSignal& signal, const AfterLaunchWindow& after, bool only, QWidget* window);
  platform::AppWindows& windows() const;
  runtime::LongJobs& long_jobs() const;

  std::optional<LaunchCore> core_;
  platform::AppWindows* windows_ = nullptr;
  runtime::LongJobs* long_jobs_ = nullptr;
  std::function<std::chrono::system_clock::time_point()> now_;
  std::optional<QuickPlay> target_;
  std::optional<std::string> java_answered_;
  std::map<std::string, Slot, std::less<>> games_;
};

}  // namespace tervane_ui::features::launch
