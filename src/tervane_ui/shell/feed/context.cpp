#include "tervane_ui/shell/feed/context.hpp"

#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/shell/feed/lists.hpp"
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
  d.reload_lists = before->library_revision != now.library_revision;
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
  if (d.refresh_home) {
    lists::installed_changed(feed);
    refresh_home(feed);
  }
  if (d.refresh_accounts) refresh_accounts(feed);
  if (d.reload_plugins) {
    feed.shell->game().reload_plugin_tabs();
    feed.shell->discover().load_filters();
  }
  if (d.reload_lists) lists::reload(feed);
  if (!feed.shell) return;  // a hand-over above may have closed the window
  for (const auto& game : d.ended) feed.shell->game().game_changed(game, false);
  for (const auto& game : d.started) feed.shell->game().game_changed(game, true);
  feed.state->previous = now;
}

void refresh_home(const Feed& feed) {
  if (!feed.worker.pool || !feed.reads.records || !feed.shell) return;
  const std::uint64_t library = ++feed.state->library_generation;
  auto task = feed.worker.spawn(feed.reads.records);
  runtime::answer<std::vector<tervane_core::instances::InstanceRecord>>(
      std::move(task), feed.shell.data(),
      [feed, library](std::optional<std::vector<tervane_core::instances::InstanceRecord>> records) {
        if (!records || !feed.shell) return;
        if (feed.state->library_generation != library) return;  // a later read brings newer cards
        const std::uint64_t now = (feed.reads.now_ms ? feed.reads.now_ms() : 0) / 1000;
        feed.shell->live_model().set_library(live::library_cards(*records, now));
        feed.shell->live_changed();
        lists::refresh_installed(feed);
      });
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
