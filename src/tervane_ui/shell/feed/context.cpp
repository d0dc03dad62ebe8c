/*
 * Keeps the shell's live model in step with the core's context. A change in the context queues one
 * notice on the UI thread, where follow_step compares the new context with the last one seen and
 * starts only the reads that the difference calls for. Those reads run on the worker pool and
 * their answers come back to the UI thread, where the shell is checked again because the window
 * may have closed meanwhile. Generation counters, revisions and the current game's id keep late
 * answers from overwriting newer state. A finished check is kept in the feed's state so that its
 * summary can be made again without checking anew.
 */
#include "tervane_ui/shell/feed/context.hpp"

#include <algorithm>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/live/attention.hpp"
#include "tervane_ui/live/home.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/shell/feed/lists.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell::feed::context {

using tervane_core::context::Context;
using tervane_core::context::SessionState;
using tervane_core::instances::InstanceRecord;

namespace {

// The current game as the core's context has it (the shell's when the feed reads no service).
std::optional<std::string> current_game(const Feed& feed) {
  if (feed.worker.service) return feed.worker.service->context().get().current_instance;
  if (feed.shell) return feed.shell->current_game();
  return std::nullopt;
}

Context hub_context(const Feed& feed) {
  // Without a service each call gives the same empty context, so two of them compare as unchanged.
  return feed.worker.service ? feed.worker.service->context().get() : Context{};
}

bool cancelled(const tervane_core::ServiceError& error) {
  return error.is(tervane_core::ServiceError::Kind::Cancelled);
}

}  // namespace

// Turns the difference between two contexts into the work to do, without doing any of it. A null
// `before` means the first look.
Decisions decide(const Context* before, const Context& now) {
  Decisions d;
  d.started = tervane_core::context::started_between(before, now);
  d.ended = tervane_core::context::stopped_between(before, now);
  if (before == nullptr) {
    // On the first look `summarize` is not asked for, since a recheck that succeeds ends in a
    // summary anyway.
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
    // A session counts as ended when it was not yet Ended in the old context and its game is no
    // longer active in the new one.
    if (session.state != SessionState::Ended && !now.is_active(session.instance_id)) session_ended = true;
  }
  d.refresh_home = current;
  d.recheck = session_ended || java || plugins;
  // A change of accounts alone needs no new check, only a new summary of the stored one. If the
  // Java revision moves in the same step, the recheck covers both.
  d.summarize = !d.recheck && accounts;
  d.refresh_accounts = accounts;
  d.reload_plugins = plugins;
  d.reload_lists = before->library_revision != now.library_revision;
  return d;
}

// Subscribes the feed to the context hub and triggers the first look. Without a service there is
// nothing to follow.
void follow(const std::shared_ptr<const Feed>& feed) {
  if (!feed->worker.service) return;
  // Weak, because the subscription is kept in the feed's own state: a strong pointer in the
  // callback would let the feed keep itself alive.
  std::weak_ptr<const Feed> weak = feed;
  // Shared by itself, so that the callback can use the flag from the publishing thread without
  // touching the feed.
  std::shared_ptr<std::atomic<bool>> queued = feed->state->notice_queued;
  // The hub calls back on the publishing thread, which only queues a notice; the UI thread reads
  // the hub itself, so a burst of changes costs one notice.
  auto notice = [weak, queued] {
    // If a notice is already waiting, it will read the newest context when it runs, so this change
    // needs none of its own.
    if (queued->exchange(true)) return;
    runtime::post_to_ui([weak, queued] {
      // Cleared before the hub is read. A change published during the step then queues a new
      // notice; clearing afterwards could lose it.
      queued->store(false);
      auto alive = weak.lock();
      if (!alive || !alive->shell || !alive->worker.service) return;
      follow_step(*alive, alive->worker.service->context().get());
    });
  };
  // Subscribed before the first notice, so a change published between the two is not missed.
  feed->state->watch = feed->worker.service->context().on_change([notice](const Context&) { notice(); });
  // The context at the start counts as a change: everything is looked at once.
  notice();
}

// Applies one context to the shell on the UI thread: the current game and account first, then the
// reads, then the games that stopped or started.
void follow_step(const Feed& feed, const Context& now) {
  if (!feed.shell) return;
  // Points into the stored context, which is why `previous` is replaced only at the very end.
  const auto* before = feed.state->previous ? &*feed.state->previous : nullptr;
  const Decisions d = decide(before, now);
  feed.shell->follow_context(now.current_instance, now.selected_account);
  if (d.refresh_home) {
    lists::installed_changed(feed);
    refresh_home(feed);
  }
  if (d.recheck) {
    recheck(feed);
  } else if (d.summarize) {
    summarize(feed);
  }
  if (d.refresh_accounts) refresh_accounts(feed);
  if (d.reload_plugins) {
    feed.shell->game().reload_plugin_tabs();
    feed.shell->discover().reload_filters();
  }
  if (d.reload_lists) lists::reload(feed);
  if (!feed.shell) return;  // a hand-over above may have closed the window
  // Ended games go first, so a game named in both lists is left marked as running.
  for (const auto& game : d.ended) feed.shell->game().game_changed(game, false);
  for (const auto& game : d.started) feed.shell->game().game_changed(game, true);
  feed.state->previous = now;
}

// Reads the game records on the pool and rebuilds the library cards from them, then the current
// game's places and the installed list.
void refresh_home(const Feed& feed) {
  if (!feed.worker.pool || !feed.reads.records || !feed.shell) return;
  // Numbers this read. If two overlap, say 4 and 5, the answer of 4 finds the counter at 5 and
  // leaves the library cards alone.
  const std::uint64_t library = ++feed.state->library_generation;
  auto task = feed.worker.spawn(feed.reads.records);
  runtime::answer<std::vector<InstanceRecord>>(
      std::move(task), feed.shell.data(), [feed, library](std::optional<std::vector<InstanceRecord>> records) {
        if (!records || !feed.shell) return;
        live::LiveModel& model = feed.shell->live_model();
        // Milliseconds to whole seconds; a feed without a clock counts as time 0.
        const std::uint64_t now = (feed.reads.now_ms ? feed.reads.now_ms() : 0) / 1000;
        auto cards = live::library_cards(*records, now);
        model.keep_attention_of(cards);
        // A later read brings newer cards.
        if (feed.state->library_generation == library) model.set_library(std::move(cards));
        // The old places are cleared at once and return only if the current game is among the
        // records, so a deleted game leaves none behind.
        model.places.reset();
        feed.shell->live_changed();
        const auto current = current_game(feed);
        if (current && std::ranges::any_of(*records, [&](const InstanceRecord& r) { return r.id == *current; })) {
          refresh_places(feed, *current);
        }
        lists::refresh_installed(feed);
      });
}

void refresh_places(const Feed& feed, const std::string& game) {
  if (!feed.worker.pool || !feed.reads.places || !feed.reads.records || !feed.shell) return;
  auto read = feed.reads.places;
  auto records = feed.reads.records;
  using Read = std::pair<tervane_core::Result<PlacesRead>, std::optional<InstanceRecord>>;
  // Both reads share one pool job, the records last, so a game deleted while its places were being
  // read has no record and the answer is dropped.
  auto task = feed.worker.spawn([read, records, game]() -> Read {
    auto places = read(game);
    std::optional<InstanceRecord> record;
    for (auto& candidate : records()) {
      if (candidate.id == game) record = std::move(candidate);
    }
    return {std::move(places), std::move(record)};
  });
  runtime::answer<Read>(std::move(task), feed.shell.data(), [feed, game](std::optional<Read> answer) {
    if (!answer || !feed.shell) return;
    if (current_game(feed) != game) return;  // the player moved on to another game
    if (!answer->first || !answer->second) return;  // the game went, or its folders cannot be read
    live::HomePlaces places = live::home_places(*answer->second, answer->first->worlds, answer->first->servers);
    // Collected before `places` is moved into the model.
    const auto addresses = places.server_addresses();
    feed.shell->live_model().places = std::move(places);
    feed.shell->live_changed();
    // The places are shown first; each server is then asked in its own job and fills in its status
    // when it answers.
    for (const auto& address : addresses) ask_place(feed, game, address);
  });
}

void ask_place(const Feed& feed, const std::string& game, const std::string& address) {
  if (!feed.worker.pool || !feed.reads.server_status || !feed.shell) return;
  auto status = feed.reads.server_status;
  using Status = tervane_core::Result<tervane_core::worlds::multiplayer::ServerStatus>;
  auto task = feed.worker.spawn([status, game, address] { return status(game, address); });
  runtime::answer<Status>(std::move(task), feed.shell.data(), [feed, game, address](std::optional<Status> answer) {
    if (!answer || !feed.shell) return;
    // Redraws only when the model reports that it took the status.
    if (feed.shell->live_model().apply_status(game, address, *answer)) feed.shell->live_changed();
  });
}

// Starts a fresh check and cancels the one still running. The model shows the check as begun
// before the pool job is spawned.
void recheck(const Feed& feed) {
  if (!feed.worker.pool || !feed.reads.check || !feed.shell) return;
  if (auto running = std::exchange(feed.state->running_check, std::nullopt)) running->cancel();
  feed.shell->live_model().begin_check();
  feed.shell->live_changed();
  // The revisions as they stood before the check; the answer is measured against them.
  const Context started = hub_context(feed);
  tervane_transfer::CancellationToken token;
  // This copy is what the next recheck cancels.
  feed.state->running_check = token;
  const std::uint64_t generation = ++feed.state->check_generation;
  auto check = feed.reads.check;
  using Read = tervane_core::Result<CheckRead>;
  auto task = feed.worker.spawn([check, token] { return check(token); });
  runtime::answer<Read>(std::move(task), feed.shell.data(), [feed, started, generation](std::optional<Read> read) {
    if (!read || !feed.shell) return;
    if (!*read) {
      // An aborted check is silent; any other failure is said once.
      if (!cancelled(read->error())) {
        toast::post(toast::Toast::error(std::string(i18n::text("common-work-stopped")))
                        .technical(read->error().message()));
      }
      return;
    }
    const Context now = hub_context(feed);
    // The check looked at an outdated state, for example when it started at Java revision 4 and
    // the hub is now at 5. Its result is dropped, as the change of revision itself makes
    // follow_step ask for a new check.
    if (now.java_revision != started.java_revision || now.plugins_revision != started.plugins_revision) return;
    // Only the newest check may clear the token. An older one finishing late would otherwise take
    // away the means to cancel its successor.
    if (feed.state->check_generation == generation) feed.state->running_check.reset();
    feed.state->checked = Checked{std::move(**read), started.java_revision, started.plugins_revision};
    summarize(feed);
  });
}

// Makes the attention rows from the last stored check. Until a check has succeeded there is
// nothing to summarise and the call does nothing.
void summarize(const Feed& feed) {
  if (!feed.state->checked || !feed.worker.pool || !feed.reads.summary || !feed.shell) return;
  auto summary = feed.reads.summary;
  // A copy for the job and its answer, since a later check may replace the stored one on the UI
  // thread meanwhile.
  CheckRead checked = feed.state->checked->read;
  auto task = feed.worker.spawn([summary, checked] { return summary(checked); });
  using tervane_core::diagnostics::attention::HomeSummary;
  runtime::answer<HomeSummary>(std::move(task), feed.shell.data(), [feed, checked](std::optional<HomeSummary> done) {
    if (!done || !feed.shell) return;
    live::LiveModel& model = feed.shell->live_model();
    // Stays empty when the feed has no way to word a problem, and the model's rows are then
    // replaced by none.
    std::vector<home::presentation::AttentionRow> rows;
    if (feed.word_problem) {
      const std::uint64_t now = (feed.reads.now_ms ? feed.reads.now_ms() : 0) / 1000;
      // The rows name the games as the library shows them now; a game deleted since the check has none.
      const auto cards = model.library_loaded ? model.library : live::library_cards(checked.records, now);
      rows = live::attention_rows(done->items, cards, feed.word_problem);
    }
    model.set_attention(std::move(rows));
    feed.shell->live_changed();
  });
}

// Reads the settings on the pool and rebuilds the account rows from them; an answer that never
// comes leaves the rows as they were.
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
