/*
 * Runs game launches and brings their reports to the UI thread. `start` takes a slot in `games_`,
 * reads the after-launch choice on the worker pool and runs the launch as a long job, whose
 * updates pass from a blocking channel through a forwarding thread into a UI channel. A `Follower`
 * receives them there: lines gather in the slot and are flushed after a pause, while signals are
 * logged and emitted at once. When the channel has closed and the job has finished, the slot is
 * erased and `Ended` is emitted.
 */
#include "tervane_ui/features/launch/launch_actions.hpp"

#include <QPointer>
#include <QWidget>
#include <limits>
#include <memory>
#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launching/coordinator.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/app_windows.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/runtime/channel.hpp"
#include "tervane_ui/runtime/long_jobs.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::launch {
namespace {

using tervane_core::Result;
using tervane_core::ServiceError;
using tervane_core::launching::GameExit;
using tervane_core::launching::LaunchFailure;

constexpr std::string_view log_target = "tervane_ui::features::launch::launch_actions";

std::string code_text(const std::optional<std::int32_t>& code) { return code ? std::to_string(*code) : "none"; }

// The launcher log's logger of this module, sharing the default logger's sinks.
std::shared_ptr<spdlog::logger> launch_log() {
  // The registry is asked first because registering a second logger under the same name throws.
  auto logger = spdlog::get(std::string(log_target));
  if (logger) return logger;
  auto fallback = spdlog::default_logger();
  // Sinks and level are copied once, when the logger is made; later changes to the default
  // logger's own list or level do not reach it.
  logger = std::make_shared<spdlog::logger>(std::string(log_target), fallback->sinks().begin(),
                                            fallback->sinks().end());
  logger->set_level(fallback->level());
  spdlog::register_logger(logger);
  return logger;
}

void write_log(std::string_view id, const LaunchSignal& signal) {
  auto line = log_line(id, signal);
  if (!line) return;
  if (line->warning) {
    // The text goes in as an argument, not as the format string, because it can hold the game's
    // output, where braces would be read as placeholders.
    launch_log()->warn("{}", line->text);
  } else {
    launch_log()->info("{}", line->text);
  }
}

bool ends_the_game(const LaunchSignal& signal) {
  return std::holds_alternative<LaunchSignal::Exited>(signal.value) ||
         std::holds_alternative<LaunchSignal::Failed>(signal.value) ||
         std::holds_alternative<LaunchSignal::Stopped>(signal.value);
}

}  // namespace

// A failure and any exit other than code 0 become warnings; starting, quitting normally and being
// stopped are plain information. Signals of other kinds have no log line.
std::optional<LogLine> log_line(std::string_view id, const LaunchSignal& signal) {
  return std::visit(
      [&](const auto& kind) -> std::optional<LogLine> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, LaunchSignal::Started>) {
          return LogLine{false, fmt::format("{}: the game is running", id)};
        } else if constexpr (std::is_same_v<K, LaunchSignal::Exited>) {
          // An exit without a code does not equal 0, so it takes the warning below and is printed
          // as "exit code none".
          if (kind.code == 0) return LogLine{false, fmt::format("{}: the game quit", id)};
          return LogLine{true, fmt::format("{}: the game ended unexpectedly (exit code {})", id, code_text(kind.code))};
        } else if constexpr (std::is_same_v<K, LaunchSignal::Failed>) {
          if (const auto* early = std::get_if<LaunchFailure::ExitedEarly>(&kind.failure.value)) {
            if (auto detail = kind.failure.technical_detail()) {
              return LogLine{true, fmt::format("{}: the game quit while starting (exit code {}), printing:\n{}", id,
                                               code_text(early->code), *detail)};
            }
            return LogLine{true,
                           fmt::format("{}: the game quit while starting (exit code {})", id, code_text(early->code))};
          }
          // `std::get` throws for any alternative but `Reported`, so a further kind of launch
          // failure would need its own branch before this line.
          const auto& reported = std::get<LaunchFailure::Reported>(kind.failure.value);
          return LogLine{true, fmt::format("{}: the launch failed: {}", id, reported.detail)};
        } else if constexpr (std::is_same_v<K, LaunchSignal::Stopped>) {
          return LogLine{false, fmt::format("{}: the launch or game was stopped", id)};
        } else {
          return std::nullopt;
        }
      },
      signal.value);
}

// Whole milliseconds since the epoch, with 0 for a time before it or too large for the result.
// 1.2345 s splits into 1 s and 234,500,000 ns, which gives 1000 + 234 = 1234.
std::int64_t epoch_ms(std::chrono::system_clock::time_point now) {
  const auto since = now.time_since_epoch();
  if (since.count() < 0) return 0;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
  const auto whole = static_cast<unsigned long long>(seconds.count());
  constexpr auto most = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  // Checked before multiplying, so the product cannot wrap. The largest seconds value let through
  // gives 9223372036854775000, and up to 999 ms more can still pass the signed limit of ...775807,
  // hence the second check on the sum.
  if (whole > most / 1000) return 0;
  const unsigned long long ms = whole * 1000 + static_cast<unsigned long long>(nanos / 1'000'000);
  return ms > most ? 0 : static_cast<std::int64_t>(ms);
}

// One launch followed on the UI thread, from `start` until its slot is gone.
struct Launch::Follower : std::enable_shared_from_this<Follower> {
  // Becomes null when the `Launch` is destroyed, so every callback tests it before use.
  QPointer<Launch> launch;
  std::string id;
  QPointer<QWidget> window;
  std::shared_ptr<runtime::Channel<LaunchUpdate>> updates;
  runtime::Task<AfterLaunchWindow> after;
  runtime::Task<Result<GameExit>> run;
  runtime::Timers* timers = nullptr;
  AfterLaunchWindow chosen;
  // Set by an output line and cleared by a flush: the slot holds lines that have not been emitted
  // yet.
  bool flush_due = false;
  std::uint64_t seen = 0;  // updates so far: a pause timer set before the last one is stale

  Follower(Launch* l, std::string i, QWidget* w, std::shared_ptr<runtime::Channel<LaunchUpdate>> u,
           runtime::Task<AfterLaunchWindow> a, runtime::Task<Result<GameExit>> r, runtime::Timers* t)
      : launch(l), id(std::move(i)), window(w), updates(std::move(u)), after(std::move(a)), run(std::move(r)),
        timers(t) {}

  // Needs a `shared_ptr` owner: the closures registered from here on hold `self`, and they alone
  // keep the follower alive once `start` returns.
  void begin() {
    // Updates wait in the channel until the after-launch choice is known.
    after.when_finished([self = shared_from_this()] {
      auto outcome = self->after.take();
      if (outcome) {
        self->chosen = *outcome;
      } else {
        // Without an answer the windows stay visible, and the launcher still comes to the front
        // when the game ends.
        self->chosen = AfterLaunchWindow{.hide = false, .foreground_on_exit = true};
        if (auto stopped = runtime::stopped_toast(outcome.error())) toast::post(std::move(*stopped));
      }
      // The first output goes out before any update is taken, so listeners learn the start time
      // even if the game prints nothing.
      if (self->launch) self->launch->flush(self->id, true);
      self->updates->receive([self](LaunchUpdate update) { self->take(std::move(update)); },
                             [self] { self->closed(); });
    });
  }

  void take(LaunchUpdate update) {
    if (!launch) return;  // nothing more is emitted; the launch itself goes on
    ++seen;
    if (auto* line = std::get_if<LaunchUpdate::Line>(&update.value)) {
      launch->append_line(id, std::move(line->text));
      flush_due = true;
    } else {
      const auto& signal = std::get<LaunchSignal>(update.value);
      write_log(id, signal);
      // This launch's own slot is still in `games_` here, as it is erased only in `closed`; a size
      // of 1 therefore means that no other game is running.
      launch->around_the_game(signal, chosen, launch->games_.size() == 1, window);
      launch->emit_event({LaunchEvent::Signal{signal, id}});
    }
    // A signal must set a new timer too when lines are waiting: it has raised `seen`, so the timer
    // set by the last line will do nothing.
    if (flush_due) wait_for_pause();
  }

  // Every update restarts the wait: the flush runs once 150 ms pass without one.
  void wait_for_pause() {
    // With lines at 0 and 100 ms, the first timer fires at 150 ms, finds `seen` at 2 instead of 1
    // and leaves; the second flushes at 250 ms. The weak pointer keeps a pending timer from
    // holding the follower.
    timers->after(output_pause, [weak = weak_from_this(), at = seen] {
      auto self = weak.lock();
      if (!self || self->seen != at || !self->flush_due || !self->launch) return;
      self->flush_due = false;
      self->launch->flush(self->id, true);
    });
  }

  // The job closes the channel just before it returns, so its result may not be there yet and has
  // to be waited for separately.
  void closed() {
    run.when_finished([self = shared_from_this()] {
      auto outcome = self->run.take();
      // There are two layers of failure: the job may not have completed, or the core may have
      // answered with an error. Both become one `Result`.
      Result<GameExit> result =
          outcome ? std::move(*outcome) : Result<GameExit>(std::unexpect, runtime::from_join(outcome.error()));
      if (!self->launch) return;
      // The pipeline's own failures came as signals already.
      if (!result && !result.error().is(ServiceError::Kind::Launch)) {
        const LaunchSignal failed = LaunchSignal::Failed{tervane_core::launching::launcher::launch_failure(result.error())};
        write_log(self->id, failed);
        self->launch->emit_event({LaunchEvent::Signal{failed, self->id}});
      }
      self->flush_due = false;
      // The order matters: the flush reads its lines from the slot, so it precedes the erase, and
      // `Ended` follows the erase so that a listener can start the same game again at once.
      self->launch->flush(self->id, false);
      self->launch->games_.erase(self->id);
      self->launch->emit_event({LaunchEvent::Ended{self->id}});
    });
  }
};

Launch::~Launch() = default;

// A core that was set explicitly wins over the service. Each function holds its own copy of the
// service pointer, so jobs can call it on other threads without touching this object.
LaunchCore Launch::core() const {
  if (core_) return *core_;
  auto service = worker().service;
  return LaunchCore{
      .readiness = [service](const std::string& id,
                             bool java_check) { return tervane_core::launcher_service::readiness(*service, id, java_check); },
      .new_game_folder = [service](const std::string& id) { return tervane_core::launcher_service::new_game_folder(*service, id); },
      .after_launch = [service](const std::string& id) { return tervane_core::launcher_service::after_launch(*service, id); },
      .run = [service](const std::string& id, std::optional<QuickPlay> target,
                       tervane_runtime::Channel<LaunchUpdate>& updates, const tervane_transfer::CancellationToken& token) {
        return tervane_core::launcher_service::launch(*service, id, std::move(target), updates, token);
      },
  };
}

runtime::LongJobs& Launch::long_jobs() const {
  return long_jobs_ != nullptr ? *long_jobs_ : runtime::default_long_jobs();
}

platform::AppWindows& Launch::windows() const { return windows_ != nullptr ? *windows_ : platform::app_windows(); }

// With no worker, `done` is called before this returns; otherwise it is called later with the
// task's answer. A check that brings no answer counts as ready, so it does not hold up the launch.
void Launch::readiness(const std::string& id, std::function<void(Readiness)> done) {
  if (!has_worker()) {
    done(Readiness{Readiness::Ready{}});
    return;
  }
  // The Java answer is used up by the next call, whichever game that is for. After an answer for
  // "pack", `readiness("pack")` skips the Java check once, and the call after it checks again.
  const auto answered = std::exchange(java_answered_, std::nullopt);
  const bool java_check = answered != id;
  auto task = worker().spawn([core = core(), id, java_check] { return core.readiness(id, java_check); });
  runtime::answer<Readiness>(std::move(task), this, [done = std::move(done)](const std::optional<Readiness>& ready) {
    done(ready.value_or(Readiness{Readiness::Ready{}}));
  });
}

// Leaves the player's answer for the next `readiness` and the target for the launch that follows.
// Launching anyway only skips the check; taking the offer also asks the service for automatic Java
// once. On false nothing has been stored.
bool Launch::answer_java(const std::string& id, bool use_advised, std::optional<QuickPlay> target) {
  if (!has_worker() || !worker().service) return false;
  // The game that asked, not the current one: another play may have moved the current game on
  // while the question was open.
  if (use_advised) worker().service->launching().automatic_java_once(id);
  java_answered_ = id;
  target_ = std::move(target);
  return true;
}

void Launch::new_game_folder(const std::string& id, std::function<void(std::expected<void, std::string>)> done) {
  if (!has_worker()) {
    done(std::unexpected(std::string(i18n::text("common-work-stopped"))));
    return;
  }
  auto task = worker().spawn([core = core(), id] { return core.new_game_folder(id); });
  runtime::answer<Result<void>>(std::move(task), this, [done = std::move(done)](std::optional<Result<void>> made) {
    // An empty optional means the task brought no answer, which is worded differently from the
    // core's own error. It must be tested first, as the next branch dereferences it.
    if (!made) {
      done(std::unexpected(std::string(i18n::text("common-work-stopped"))));
    } else if (!*made) {
      done(std::unexpected(made->error().message()));
    } else {
      done({});
    }
  });
}

void Launch::start(const std::string& id, QWidget* window) {
  if (!has_worker()) return;
  // One launch per game: a second start is ignored while the slot exists. Its target is dropped
  // too, or it would be picked up by a later launch.
  if (games_.contains(id)) {
    target_.reset();
    return;
  }
  tervane_transfer::CancellationToken token;
  const auto now = now_ ? now_() : std::chrono::system_clock::now();
  // The slot is made before any work is spawned, so `stop`, `flush` and `append_line` find it from
  // the first update on. Its token is the one `stop` cancels; the job hands its copy to the core.
  games_.emplace(id, Slot{.lines = {}, .cancel = token, .started_at = epoch_ms(now)});
  auto updates = runtime::Channel<LaunchUpdate>::make();
  const LaunchCore steps = core();
  auto after = worker().spawn([steps, id] { return steps.after_launch(id); });
  // `take_target` runs here on the UI thread while the captures are built, not inside the job.
  auto run = long_jobs().spawn([steps, id, target = take_target(), updates, token]() mutable {
    // The core sends into a blocking channel; a thread of this job hands the updates on, all
    // that are queued at once.
    tervane_runtime::Channel<LaunchUpdate> core_updates;
    // An empty batch ends the loop, so this thread finishes only after the core's channel has been
    // closed.
    std::jthread forward([&core_updates, &updates] {
      for (auto taken = core_updates.recv_all(); !taken.empty(); taken = core_updates.recv_all())
        updates->send_all(taken);
    });
    // Shuts the relay down on every way out of the job, exceptions included. Closing the core's
    // channel lets the thread end, joining it makes sure the last batch is passed on, and only
    // then may the UI channel close. It is declared after `forward` so that it is destroyed first;
    // otherwise the thread's own destructor would wait on a channel still open.
    struct Closer {
      Closer(tervane_runtime::Channel<LaunchUpdate>& c, std::jthread& f, runtime::Channel<LaunchUpdate>& u)
          : core(c), forward(f), ui(u) {}
      tervane_runtime::Channel<LaunchUpdate>& core;
      std::jthread& forward;
      runtime::Channel<LaunchUpdate>& ui;
      Closer(const Closer&) = delete;
      Closer& operator=(const Closer&) = delete;
      ~Closer() {
        core.close();
        if (forward.joinable()) forward.join();
        ui.close();
      }
    } closer{core_updates, forward, *updates};
    return steps.run(id, std::move(target), core_updates, token);
  });
  auto follower = std::make_shared<Follower>(this, id, window, std::move(updates), std::move(after), std::move(run),
                                             &worker().timer());
  follower->begin();
}

void Launch::append_line(const std::string& id, std::string&& line) {
  auto found = games_.find(id);
  if (found == games_.end()) return;
  auto& lines = found->second.lines;
  // At `kept_lines` the oldest line makes room, so the slot holds the latest output and does not
  // grow further.
  if (lines.size() >= kept_lines) lines.pop_front();
  lines.push_back(std::move(line));
}

// Emits all the kept lines each time, not just the new ones, so a listener replaces what it shows.
// The start time is left out of the last flush, when the launch is over.
void Launch::flush(const std::string& id, bool with_start) {
  auto found = games_.find(id);
  if (found == games_.end()) return;
  const Slot& slot = found->second;
  emit_event({LaunchEvent::Output{
      .id = id,
      .lines = {slot.lines.begin(), slot.lines.end()},
      .started_at = with_start ? std::optional<std::int64_t>(slot.started_at) : std::nullopt,
  }});
}

std::optional<std::pair<std::vector<std::string>, std::int64_t>> Launch::output_of(const std::string& id) const {
  auto found = games_.find(id);
  if (found == games_.end() || !has_worker() || !worker().service) return std::nullopt;
  // A slot alone is not enough: it can exist while the service's context does not count the game
  // as active, and then there is no output to give.
  if (!worker().service->context().get().is_active(id)) return std::nullopt;
  return std::pair{std::vector<std::string>(found->second.lines.begin(), found->second.lines.end()),
                   found->second.started_at};
}

// Only asks the launch to cancel. True means that a slot was found, not that the game has ended;
// the slot stays until the follower has closed.
bool Launch::stop(const std::string& id) {
  auto found = games_.find(id);
  if (found == games_.end()) return false;
  found->second.cancel.cancel();
  return true;
}

void Launch::around_the_game(const LaunchSignal& signal, const AfterLaunchWindow& after, bool only, QWidget* window) {
  if (std::holds_alternative<LaunchSignal::Started>(signal.value)) {
    if (after.hide) windows().hide();
    return;
  }
  // With two games running, the first to end leaves the windows alone and the last brings the
  // launcher forward. The window is null if it was destroyed in the meantime.
  if (ends_the_game(signal) && after.foreground_on_exit && only && window != nullptr) {
    windows().bring_to_front(window);
  }
}

}  // namespace tervane_ui::features::launch
