/*
 * Turns the events of a running game into launch updates and, when there is a record file, into
 * lines and notes in it. Both entry points pass events through `handle`, which appends updates to
 * a batch that is then sent in one go. `started_` and `recent_` carry over between events and
 * decide how an exit is reported.
 */
#include "tervane_core/launching/launcher/progress.hpp"

#include <chrono>
#include <vector>

#include <fmt/format.h>

namespace tervane_core::launching::launcher {

void GameForwarder::forward(GameEvent event, tervane_runtime::Channel<LaunchUpdate>& updates) {
  std::vector<LaunchUpdate> out;
  handle(event, out);
  updates.send_all(out);
  if (file_) file_->flush();
}

// Blocks until the game exits, returning true, or until the event channel finishes without an
// exit, returning false.
bool GameForwarder::forward_all(tervane_runtime::Channel<GameEvent>& events,
                                tervane_runtime::Channel<LaunchUpdate>& updates,
                                const std::function<void()>& on_spawned) {
  // A wake-up takes everything queued and passes the updates on together, so a burst of lines
  // costs each side of the two channels one hand-off.
  std::vector<LaunchUpdate> out;
  for (;;) {
    // The wait is limited only while the file holds unwritten lines; otherwise there is nothing to
    // flush and it can last until the next event.
    const bool waiting_lines = file_ && file_->buffered() > 0;
    auto taken = waiting_lines ? events.recv_all_for(flush_pause) : events.recv_all();
    if (taken.empty()) {
      if (events.is_finished()) break;
      file_->flush();  // the game paused: what it printed reaches the file
      continue;
    }
    bool exited = false;
    out.reserve(taken.size());
    // `handle` stands first so that it runs for each event of the batch; the other way round, an
    // exit would short-circuit the events behind it.
    for (auto& event : taken) exited = handle(event, out, on_spawned) || exited;
    updates.send_all(out);
    if (exited) {
      if (file_) file_->flush();
      return true;
    }
  }
  if (file_) file_->flush();
  return false;
}

// Returns true only for the exit event.
bool GameForwarder::handle(GameEvent& event, std::vector<LaunchUpdate>& updates,
                           const std::function<void()>& on_spawned) {
  if (std::holds_alternative<GameEvent::Spawned>(event.value)) {
    if (on_spawned) on_spawned();
    return false;
  }
  if (std::holds_alternative<GameEvent::Started>(event.value)) {
    started_ = true;
    recent_.clear();
    updates.push_back(LaunchUpdate::signal(LaunchSignal::Started{}));
    return false;
  }
  if (auto* output = std::get_if<GameEvent::Output>(&event.value)) {
    // Lines are kept only until the game has started, for the report of an early exit. At
    // `recent_line_count` the oldest makes room.
    if (!started_) {
      if (recent_.size() == recent_line_count) recent_.pop_front();
      recent_.push_back(output->line);
    }
    if (file_) file_->line(output->line);
    // Moves the text away, so it comes after the copy into `recent_` and the write to the file.
    updates.push_back(LaunchUpdate::line(output->stream, std::move(output->line)));
    return false;
  }
  const auto& exited = std::get<GameEvent::Exited>(event.value);
  if (file_) {
    const double seconds = std::chrono::duration<double>(exited.running).count();
    if (exited.stopped)
      file_->note(fmt::format("The launcher stopped the game after {:.1f} s.", seconds));
    else if (exited.code)
      file_->note(fmt::format("The game ended with exit code {} after {:.1f} s.", *exited.code, seconds));
    else
      file_->note(fmt::format("The game ended without an exit code after {:.1f} s.", seconds));
  }
  // Tested first, so a game stopped before it had started counts as stopped and not as failed.
  if (exited.stopped) {
    updates.push_back(LaunchUpdate::signal(LaunchSignal::Stopped{}));
  } else if (started_) {
    updates.push_back(LaunchUpdate::signal(LaunchSignal::Exited{exited.code}));
  } else {
    std::vector<std::string> lines(std::make_move_iterator(recent_.begin()), std::make_move_iterator(recent_.end()));
    recent_.clear();
    updates.push_back(
        LaunchUpdate::signal(LaunchSignal::Failed{LaunchFailure::ExitedEarly{std::move(lines), exited.code}}));
  }
  return true;
}

}  // namespace tervane_core::launching::launcher
