/*
 * Turns environment values into page requests and carries them out on the shell. `read` parses the
 * values into a PageSwitches, and `open_requested_page` acts on it: some steps at once, the game
 * page's tab and group after the current event, the pause of task 1 by timer. Each late step holds
 * a guard that raises a shared count until the step has run or been dropped, and `settled` reports
 * when that count is back at zero. The count is a plain number without a lock, so guards must be
 * made and released on the UI thread.
 */
#include "tervane_app/live/switches.hpp"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

#include "tervane_app/backend.hpp"
#include "tervane_app/live/open_game.hpp"
#include "tervane_app/live/recovery_review.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/numbers.hpp"
#include "tervane_ui/features/activity/activity_actions.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/shell/deferred.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::live::switches {
namespace {

using tervane_core::content::ProjectKind;
using tervane_ui::route::Route;

// Steps still waiting, UI thread only: the switches act once per start.
std::size_t waiting_steps = 0;

// Counts itself from construction to destruction. A copy would lower the count without having
// raised it: with one step waiting, the second destructor would wrap the unsigned count past zero
// and `settled` would stay false.
struct Waiting {
  Waiting() { ++waiting_steps; }
  ~Waiting() { --waiting_steps; }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

// The worlds tab, whose group number picks its sub-view rather than a settings group.
constexpr std::uint64_t worlds_tab = 2;
// The download's first task may not be on the board yet when the pause falls due: look again
// this often, for at most this long.
constexpr std::chrono::milliseconds task_look = std::chrono::milliseconds(50);
// 1200 looks at 50 ms apart make about 60 seconds.
constexpr int task_looks = 1200;
// A single timer covers about 24 days; longer waits go in such pieces.
constexpr std::uint64_t longest_wait_seconds = 86400;

// Matches the exact lower-case words, so "Mod" and "resource_pack" give none and the whole project
// switch then counts as not set.
std::optional<ProjectKind> project_kind(std::string_view kind) {
  if (kind == "modpack") return ProjectKind::modpack;
  if (kind == "mod") return ProjectKind::mod;
  if (kind == "resourcepack") return ProjectKind::resource_pack;
  if (kind == "shader") return ProjectKind::shader;
  return std::nullopt;
}

// Parses into a wider number first and checks the range before the cast, so 2147483648 is refused
// instead of wrapping to a negative value.
std::optional<std::int32_t> signed_32(std::string_view piece) {
  auto value = tervane_text::signed_decimal(tervane_text::trim(piece));
  if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

// The page's tab, group and plug-in tab, once the page has opened.
void open_on_page(tervane_ui::shell::LauncherShell& shell, const InstanceRequest& asked, QWidget* window) {
  // Asked at the time the step runs, not when it was queued; if no game page is showing by then,
  // the request is dropped.
  const auto location = shell.location();
  auto* page = location.is_game_page() ? shell.game_page(location.game) : nullptr;
  if (page == nullptr) return;
  auto& view = page->view();
  if (asked.tab) view.open_tab(static_cast<std::size_t>(*asked.tab), window);
  if (asked.group) {
    // An unset tab compares unequal to 2, so a group without a tab goes to the settings groups.
    // Tab 2 with group 1 opens worlds sub-view 1; tab 4 with group 1 picks settings group 1.
    if (asked.tab == worlds_tab) {
      view.open_worlds_sub(static_cast<std::size_t>(*asked.group), window);
    } else {
      view.select_settings_group(static_cast<std::size_t>(*asked.group), window);
    }
  }
  // Last, so a plug-in tab is opened over a numbered tab asked for in the same start.
  if (asked.plugin) view.open_plugin(*asked.plugin, window);
}

// Pauses task 1 once the board has begun it.
void pause_first_task(QPointer<tervane_ui::features::activity::Activity> activity,
                      std::shared_ptr<tervane_ui::runtime::Timers> timers, int looks_left,
                      std::shared_ptr<const void> guard) {
  // The activity object may be gone by the time a timer fires; the QPointer is then null.
  // Returning here also releases the guard, so `settled` does not wait for a pause that cannot
  // happen.
  if (!activity || !activity->has_worker() || !activity->worker().service) return;
  const bool begun = activity->worker().service->tasks().board()->next_id >= 1;
  if (!begun) {
    if (looks_left <= 0) return;
    // The callback holds the timers, which may have no other owner, and hands its guard on to the
    // next look, so the chain counts as one waiting step throughout.
    timers->after(task_look, [activity, timers, looks_left, guard = std::move(guard)]() mutable {
      pause_first_task(activity, timers, looks_left - 1, std::move(guard));
    });
    return;
  }
  activity->pause(1);
}

// Waits in pieces of at most a day and passes the rest on: 200000 seconds become 86400, 86400 and
// 27200. Zero seconds still goes through the timer, so the pause is not made inside the caller's
// step.
void wait_then_pause(QPointer<tervane_ui::features::activity::Activity> activity,
                     std::shared_ptr<tervane_ui::runtime::Timers> timers, std::uint64_t seconds,
                     std::shared_ptr<const void> guard) {
  const std::uint64_t now = std::min(seconds, longest_wait_seconds);
  timers->after(std::chrono::seconds(now), [activity, timers, rest = seconds - now, guard = std::move(guard)]() mutable {
    if (rest > 0) {
      wait_then_pause(activity, timers, rest, std::move(guard));
    } else {
      pause_first_task(activity, timers, task_looks, std::move(guard));
    }
  });
}

}  // namespace

// Splits at the first slash only, so "modpack/a/b" has the id "a/b" and "shader/" an empty one. A
// source that is set but empty is kept; the default stands in only for an unset one.
std::optional<ProjectRequest> project_switch(std::string_view value, std::optional<std::string> source) {
  const auto slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto kind = project_kind(value.substr(0, slash));
  if (!kind) return std::nullopt;
  return ProjectRequest{.kind = *kind,
                        .source = source ? std::move(*source) : std::string(default_project_source),
                        .id = std::string(value.substr(slash + 1))};
}

std::optional<Position> position_switch(std::string_view value) {
  std::vector<std::int32_t> numbers;
  for (;;) {
    const auto comma = value.find(',');
    // Without a further comma, `comma` is npos and the piece runs to the end, so the last number
    // is read before the loop breaks. "1,a,2,3" leaves 1, 2, 3 and is a position; "1,2,3,4" leaves
    // four and is not.
    if (auto number = signed_32(value.substr(0, comma))) numbers.push_back(*number);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  if (numbers.size() != 3) return std::nullopt;
  return Position{numbers[0], numbers[1], numbers[2]};
}

// Unset and unreadable both give none. Unlike the position pieces the text is not trimmed, so " 4"
// is refused.
std::optional<std::uint64_t> unsigned_switch(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return tervane_text::unsigned_decimal(*value);
}

std::optional<Route> page_switch(std::string_view value) {
  if (value == "library") return Route::Library;
  if (value == "discover") return Route::Discover;
  if (value == "activity") return Route::Activity;
  if (value == "accounts") return Route::Accounts;
  if (value == "settings") return Route::Settings;
  return std::nullopt;
}

PageSwitches read(const tervane_core::platform::Environment& environment) {
  auto value = [&](std::string_view name) { return backend::read(environment, name); };
  PageSwitches asked;
  // Stores the value and tests that it is set, not what it holds: an empty recovery value also
  // ends the reading here.
  if ((asked.recovery = value("TERVANE_HOME_RECOVERY"))) return asked;
  if (auto project = value("TERVANE_PROJECT")) {
    asked.project = project_switch(*project, value("TERVANE_PROJECT_SOURCE"));
  }
  if (auto game = value("TERVANE_INSTANCE")) {
    InstanceRequest instance{.id = *game};
    if (auto file = value("TERVANE_STUDIO")) {
      // The studio request carries the game's id itself, because its opener is given the request
      // and the shell but not the instance.
      StudioRequest studio{.game = *game, .file = std::move(*file)};
      studio.block = value("TERVANE_STUDIO_BLOCK");
      if (auto inspect = value("TERVANE_STUDIO_INSPECT")) studio.inspect = position_switch(*inspect);
      studio.dialog = value("TERVANE_STUDIO_DIALOG");
      instance.studio = std::move(studio);
    }
    instance.tab = unsigned_switch(value("TERVANE_INSTANCE_TAB"));
    instance.group = unsigned_switch(value("TERVANE_INSTANCE_GROUP"));
    instance.plugin = value("TERVANE_INSTANCE_PLUGIN");
    asked.instance = std::move(instance);
    return asked;
  }
  if (auto activity = value("TERVANE_ACTIVITY")) {
    // The detail switch counts by being set, whatever its text, while a pause that does not parse
    // simply leaves the download running.
    asked.activity = ActivityRequest{.graalvm = *activity == "graalvm",
                                     .detail = value("TERVANE_ACTIVITY_DETAIL").has_value(),
                                     .pause_after = unsigned_switch(value("TERVANE_ACTIVITY_PAUSE"))};
  }
  if (auto page = value("TERVANE_PAGE")) asked.page = page_switch(*page);
  return asked;
}

void open_requested_page(const wiring::Wiring& wiring, const PageSwitches& asked, QWidget* window) {
  if (asked.recovery) {
    recovery_review::review_recovery(wiring, window, *asked.recovery);
    return;
  }
  // Before the game's page, so when both are asked for the game ends up in front.
  if (asked.project && wiring.shell) {
    wiring.shell->open_project(asked.project->kind, asked.project->source, asked.project->id);
  }
  if (asked.instance) {
    const auto& instance = *asked.instance;
    if (instance.studio && wiring.shell && wiring.studio) wiring.studio(*wiring.shell, *instance.studio);
    open_game::open_instance(wiring, instance.id, std::nullopt, window);
    if (wiring.shell) {
      // Queued after open_instance, since the page is not there yet when that call returns. The
      // lambda owns a copy of the request, as `asked` may be gone when it runs, and the guard goes
      // with the lambda whether it runs or is dropped.
      tervane_ui::shell::defer(window, wiring.shell.data(),
                               [instance, guard = step_guard()](tervane_ui::shell::LauncherShell& shell, QWidget* at) {
                                 open_on_page(shell, instance, at);
                               });
    }
    return;
  }
  if (asked.activity) review_download(wiring, *asked.activity);
  if (asked.page && wiring.shell) wiring.shell->navigation().select_route(*asked.page);
}

// Starts the download through the same retry path that a failed Java install uses. The detail and
// the pause go to the fixed id 1, which is this download only when no task was begun before it.
void review_download(const wiring::Wiring& wiring, const ActivityRequest& asked) {
  if (!wiring.shell) return;
  using tervane_core::activity::RetryAction;
  auto& activity = wiring.shell->activity();
  activity.retry(RetryAction{RetryAction::InstallJava{
      .major = review_java_major,
      .source = asked.graalvm ? tervane_core::settings::JavaSource::OracleGraalVm
                              : tervane_core::settings::JavaSource::Mojang,
      .build = tervane_core::java::JavaBuild::Any}});
  if (asked.detail) activity.apply_view_intent({.kind = 2, .value = 1});
  if (!asked.pause_after) return;
  // Timers made here belong to nobody else once this function returns; the waiting callbacks keep
  // them alive.
  auto timers = wiring.timers ? wiring.timers : std::make_shared<tervane_ui::runtime::QtTimers>();
  wait_then_pause(QPointer(&activity), std::move(timers), *asked.pause_after, step_guard());
}

bool settled() { return waiting_steps == 0; }

// Copies of the pointer share one Waiting and count once. The shared pointer remembers the real
// type, so releasing the last `const void` copy still runs the destructor that lowers the count.
std::shared_ptr<const void> step_guard() { return std::make_shared<const Waiting>(); }

}  // namespace tervane_app::live::switches
