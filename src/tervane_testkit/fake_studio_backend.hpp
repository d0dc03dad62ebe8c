// A scriptable stand-in for the schematic studio's back end, on the back end's ends of the two
// bounded channels. A script answers commands as they are taken (or holds them: no answer);
// held commands are answered later in any order, which is how tests reorder answers. Closing
// ends the back end as a real one ends: no more commands taken, no more events sent.
//
//   FakeStudioBackend<Command, Event> backend(std::move(ends.commands), std::move(ends.events));
//   backend.script([](const Command& c) -> std::optional<Event> { ... });
//   backend.pump();                            // answers what the script answers, holds the rest
//   backend.answer_held(1, Event{...});        // the second held command, out of order
//
// Not thread-safe: drive it from the test's thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tervane_runtime/bounded_channel.hpp"

namespace tervane_testkit {

template <class Command, class Event>
class FakeStudioBackend {
 public:
  using Script = std::function<std::optional<Event>(const Command&)>;

  FakeStudioBackend(std::shared_ptr<tervane_runtime::BoundedChannel<Command>> commands,
                    tervane_runtime::BoundedSender<Event> events)
      : commands_(std::move(commands)), events_(std::move(events)) {}

  // No script: every command is held.
  void script(Script script) { script_ = std::move(script); }

  // Takes every queued command, in order: answered at once when the script gives an event,
  // held otherwise. Returns how many were taken.
  std::size_t pump() {
    flush();
    std::size_t taken = 0;
    while (auto command = commands_->try_recv()) {
      ++taken;
      seen_.push_back(*command);
      std::optional<Event> answer = script_ ? script_(*command) : std::nullopt;
      if (answer) {
        send(std::move(*answer));
      } else {
        held_.push_back(std::move(*command));
      }
    }
    return taken;
  }

  // Answers the held command at `index` (counting the ones still held) and lets it go.
  bool answer_held(std::size_t index, Event event) {
    if (index >= held_.size()) return false;
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
    return send(std::move(event));
  }

  // An event nobody asked for (or an answer the test builds itself). False once closed. A
  // real back end waits for room; this one keeps what does not fit, in order, for the next pump.
  bool send(Event event) {
    if (!events_ || events_->channel()->is_closed()) return false;
    outbox_.push_back(std::move(event));
    flush();
    return true;
  }

  // Events still waiting for room.
  std::size_t waiting() const { return outbox_.size(); }

  // The back end goes: commands are refused and the event channel closes.
  void close() {
    commands_->close();
    outbox_.clear();
    events_.reset();
  }

  const std::vector<Command>& seen() const { return seen_; }
  const std::vector<Command>& held() const { return held_; }
  void forget_seen() { seen_.clear(); }
  const std::shared_ptr<tervane_runtime::BoundedChannel<Command>>& commands() const { return commands_; }

 private:
  void flush() {
    while (events_ && !outbox_.empty()) {
      auto sent = events_->try_send(outbox_.front());
      if (!sent && sent.error() == tervane_runtime::SendRefusal::Full) return;
      outbox_.pop_front();  // sent, or the channel closed and it goes nowhere
    }
  }

  std::shared_ptr<tervane_runtime::BoundedChannel<Command>> commands_;
  std::optional<tervane_runtime::BoundedSender<Event>> events_;
  Script script_;
  std::vector<Command> seen_;
  std::vector<Command> held_;
  std::deque<Event> outbox_;
};

}  // namespace tervane_testkit
