// Launch events to observers: one launch opens one event stream (`PluginHost::launch_events`);
// a distributor fans each event out to every plug-in that asks for launch events, and each
// plug-in receives the events of that launch one at a time, in order, through isolated calls
// carrying the launch's number.
//
//   auto events = host->launch_events();        // before the launcher is built
//   events.send({LaunchEvent::Start{...}});      // when the game process is spawned
//   events.send({LaunchEvent::End{seconds, 0}}); // when it ends
//   // dropping `events` closes the stream; a start without an end gets a made-up end (outcome 3)
//
// Sending never blocks and never fails from the launch's side; nothing a plug-in does can delay
// or break the launch.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "tervane_plugin_api/launch.hpp"
#include "tervane_runtime/channel.hpp"

namespace tervane_core::plugins::launch {

using tervane_plugin_api::launch::LaunchEvent;

// Launch numbers of this run, starting at 1; never reused.
inline std::atomic<std::uint64_t> NEXT_LAUNCH{1};

// The end event the distributor makes up for a launch that ended without one: the launcher
// stopped the game.
inline constexpr tervane_plugin_api::launch::LaunchOutcome stopped_outcome = 3;

// The sending end of one launch's event stream. Move-only; destroying it closes the stream.
class LaunchEventSender {
 public:
  LaunchEventSender(std::shared_ptr<tervane_runtime::Channel<LaunchEvent>> stream, std::uint64_t launch_id)
      : stream_(std::move(stream)), launch_id_(launch_id) {}
  LaunchEventSender(LaunchEventSender&&) noexcept = default;
  LaunchEventSender& operator=(LaunchEventSender&& other) noexcept {
    if (this != &other) {
      close();
      stream_ = std::move(other.stream_);
      launch_id_ = other.launch_id_;
    }
    return *this;
  }
  ~LaunchEventSender() { close(); }

  // Queued for the observers; an event that can no longer be delivered is dropped.
  void send(LaunchEvent event) const {
    if (stream_) stream_->send(std::move(event));
  }
  std::uint64_t launch_id() const noexcept { return launch_id_; }
  void close() {
    if (stream_) stream_->close();
    stream_.reset();
  }

 private:
  std::shared_ptr<tervane_runtime::Channel<LaunchEvent>> stream_;
  std::uint64_t launch_id_ = 0;
};

}  // namespace tervane_core::plugins::launch
