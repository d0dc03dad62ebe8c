// A stand-in for the map view's back end, on the back end's ends of the two bounded channels:
// it records every command the view sends, injects whatever events a test builds, and can
// be made full (every non-blocking send is refused as full) or closed (refused as closed).
//
//   FakeMapBackend<Command, Event> backend(std::move(ends.commands), std::move(ends.events));
//   view.connect(std::move(connection));
//   backend.pump();                             // records Open
//   backend.send(event::Catalog{...});          // the view applies it on the UI thread
//   backend.make_full();                        // the next sends fail with "full"
//
// Not thread-safe: drive it from the test's thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_runtime/bounded_channel.hpp"

namespace tervane_testkit {

template <class Command, class Event>
class FakeMapBackend {
 public:
  FakeMapBackend(std::shared_ptr<tervane_runtime::BoundedChannel<Command>> commands,
                 tervane_runtime::BoundedSender<Event> events)
      : commands_(std::move(commands)), events_(std::move(events)) {}

  // Records every queued command, in order; returns how many were taken. Fillers put there by
  // `make_full` are taken but not recorded.
  std::size_t pump() {
    std::size_t taken = 0;
    while (auto command = commands_->try_recv()) {
      if (fillers_ > 0) {
        --fillers_;
        continue;
      }
      ++taken;
      seen_.push_back(std::move(*command));
    }
    return taken;
  }

  // Injects an event; false once the event channel is closed or full.
  bool send(Event event) { return events_ && events_->try_send(std::move(event)).has_value(); }

  // Fills the command channel with default commands, so the view's next send is refused as full.
  void make_full() {
    while (commands_->try_send(Command{})) ++fillers_;
  }

  // Takes the fillers out again, leaving the channel as it was.
  void make_room() {
    std::vector<Command> kept;
    while (auto command = commands_->try_recv()) {
      if (fillers_ > 0) {
        --fillers_;
      } else {
        kept.push_back(std::move(*command));
      }
    }
    for (auto& command : kept) (void)commands_->try_send(std::move(command));
  }

  // The back end goes: commands are refused as closed and the event channel closes.
  void close() {
    commands_->close();
    events_.reset();
  }

  // Whether the view let go of its connection (or `close` ran).
  bool closed() const { return commands_->is_closed(); }
  const std::vector<Command>& seen() const { return seen_; }
  void forget_seen() { seen_.clear(); }

  // The recorded commands of one kind.
  template <class Kind>
  std::vector<Kind> seen_of() const {
    std::vector<Kind> out;
    for (const auto& command : seen_) {
      if (const auto* kind = std::get_if<Kind>(&command)) out.push_back(*kind);
    }
    return out;
  }

 private:
  std::shared_ptr<tervane_runtime::BoundedChannel<Command>> commands_;
  std::optional<tervane_runtime::BoundedSender<Event>> events_;
  std::vector<Command> seen_;
  std::size_t fillers_ = 0;
};

}  // namespace tervane_testkit
