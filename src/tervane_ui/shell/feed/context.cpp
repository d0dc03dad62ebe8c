#include "tervane_ui/shell/feed/context.hpp"

#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_ui::shell::feed::context {

using tervane_core::context::Context;
using tervane_core::context::SessionState;

Decisions decide(const Context* before, const Context& now) {
  Decisions d;
  d.started = tervane_core::context::started_between(before, now);
  d.ended = tervane_core::context::stopped_between(before, now);
  if (before == nullptr) {
    d.refresh_home = d.recheck = d.refresh_accounts = d.reload_plugins = true;
    return d;
  }
  const bool current = before->current_instance != now.current_instance;
  const bool accounts =
      before->accounts_revision != now.accounts_revision || before->selected_account != now.selected_account;
  const bool java = before->java_revision != now.java_revision;
  const bool plugins = before->plugins_revision != now.plugins_revision;
  bool session_ended = false;
  for (const auto& session : before->sessions) {
    if (session.state != SessionState::Ended && !now.is_active(session.instance_id)) session_ended = true;
  }
  d.refresh_home = current;
  d.recheck = session_ended || java || plugins;
  d.summarize = !d.recheck && accounts;
  d.refresh_accounts = accounts;
  d.reload_plugins = plugins;
  return d;
}

void follow(const std::shared_ptr<const Feed>& feed) {
  if (!feed->worker.service) return;
  std::weak_ptr<const Feed> weak = feed;
  std::shared_ptr<std::atomic<bool>> queued = feed->state->notice_queued;
  // The hub calls back on the publishing thread, which only queues a notice; the UI thread reads
  // the hub itself, so a burst of changes costs one notice.
  auto notice = [weak, queued] {
    if (queued->exchange(true)) return;
    runtime::post_to_ui([weak, queued] {
      queued->store(false);
      auto alive = weak.lock();
      if (!alive || !alive->shell || !alive->worker.service) return;
      follow_step(*alive, alive->worker.service->context().get());
    });
  };
  feed->state->watch = feed->worker.service->context().on_change([notice](const Context&) { notice(); });
  // The context at the start counts as a change: everything is looked at once.
  notice();
}

void follow_step(const Feed& feed, const Context& now) {
  if (!feed.shell) return;
  const auto* before = feed.state->previous ? &*feed.state->previous : nullptr;
  const Decisions d = decide(before, now);
  feed.shell->follow_context(now.current_instance, now.selected_account);
  if (d.refresh_accounts) refresh_accounts(feed);
  for (const auto& game : d.ended) feed.shell->game().game_changed(game, false);
  for (const auto& game : d.started) feed.shell->game().game_changed(game, true);
  feed.state->previous = now;
}

void refresh_accounts(const Feed& feed) {
  if (!feed.worker.pool || !feed.reads.settings || !feed.shell) return;
  auto task = feed.worker.spawn(feed.reads.settings);
  runtime::answer<tervane_core::settings::LauncherSettings>(
      std::move(task), feed.shell.data(), [feed](std::optional<tervane_core::settings::LauncherSettings> settings) {
        if (!settings || !feed.shell) return;
        feed.shell->live_model().set_accounts(live::account_rows(*settings, feed.built_in));
        feed.shell->live_changed();
      });
}

}  // namespace tervane_ui::shell::feed::context
