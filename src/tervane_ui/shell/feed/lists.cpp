/*
 * Reads the live lists on a worker and stores the answer in the shell's live model on the UI
 * thread. Each reload takes a number from two counters in the shared feed state. When its answer
 * arrives, the first counter decides whether apply runs at all, the second whether the game cards
 * may be replaced. The discover page's installed marks go a separate way, straight through the
 * shell.
 */
#include "tervane_ui/shell/feed/lists.hpp"

#include <utility>

#include "tervane_ui/live/activity.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_ui::shell::feed::lists {

void reload(const Feed& feed) {
  if (!feed.worker.pool || !feed.reads.lists || !feed.shell) return;
  // Both numbers are taken before the read starts. With reloads 4 and 5 under way, answer 4 finds
  // 5 in the state and is dropped, whichever arrives first.
  const std::uint64_t generation = ++feed.state->reload_generation;
  const std::uint64_t library = ++feed.state->library_generation;
  auto task = feed.worker.spawn(feed.reads.lists);
  runtime::answer<ListsRead>(std::move(task), feed.shell.data(),
                             [feed, generation, library](std::optional<ListsRead> read) {
                               // A broken read has posted its toast; a cancelled one says nothing.
                               if (!read || !feed.shell) return;
                               if (feed.state->reload_generation != generation) return;  // overtaken
                               const std::uint64_t now = feed.reads.now_ms ? feed.reads.now_ms() : 0;
                               apply(*feed.shell, feed, std::move(*read), now,
                                     feed.state->library_generation == library);
                             });
}

void installed_changed(const Feed& feed) {
  if (!feed.shell) return;
  feed.shell->discover().forget_installed();
  feed.shell->discover().refresh_installed();
}

void refresh_installed(const Feed& feed) {
  if (feed.shell) feed.shell->discover().refresh_installed();
}

void apply(LauncherShell& shell, const Feed& feed, ListsRead read, std::uint64_t now_ms, bool newest_library) {
  live::LiveModel& model = shell.live_model();
  if (read.presets) {
    model.presets = std::move(read.presets->presets);
    model.game_settings = std::move(read.presets->game_settings);
    model.presets_error.reset();
  } else {
    model.presets_error = read.presets.error().message();  // the lists before stay
  }
  // Replaced whole; the names and members are moved out of `read`, which apply owns.
  model.collections.clear();
  for (auto& collection : read.collections) {
    model.collections.push_back(live::CollectionRow{std::move(collection.name), std::move(collection.members)});
  }
  // Cards and rows count in seconds, the model's activity and speed in milliseconds:
  // 1,700,200,001,000 ms becomes 1,700,200,001.
  const std::uint64_t now = now_ms / 1000;
  // A home refresh that read the records later has applied newer cards already.
  if (newest_library) {
    model.set_library(live::library_cards(read.records, now));
    model.keep_attention_of(model.library);
  }
  model.set_activity(live::activity_rows(read.activity, now), now_ms);
  model.set_speed(read.activity.traffic, now_ms);
  model.set_accounts(live::account_rows(read.settings, feed.built_in));
  shell.refresh_home(read.records, now);
  // Comes last, once this reload's lists are all in the model.
  shell.live_changed();
}

}  // namespace tervane_ui::shell::feed::lists
