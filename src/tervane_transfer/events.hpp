#pragma once
// The outlet through which an engine reports its transfers: a broadcast of 512 events that
// never waits for a listener, plus an optional watcher channel that the engine's owner attaches
// and that hears every event first. A listener subscribes before it starts the transfers it
// wants to follow.

#include <memory>

#include "tervane_runtime/broadcast.hpp"
#include "tervane_transfer/request.hpp"

namespace tervane_transfer {

using EventChannel = tervane_runtime::Broadcast<TransferEvent>;
using EventReceiver = EventChannel::Receiver;

inline constexpr std::size_t event_capacity = 512;

struct Events {
  std::shared_ptr<EventChannel> sender = std::make_shared<EventChannel>(event_capacity);
  std::shared_ptr<EventChannel> watcher;

  // Copies to the watcher first; a send without receivers is dropped silently.
  void send(TransferEvent event) const {
    if (watcher) watcher->send(event);
    sender->send(std::move(event));
  }

  EventReceiver subscribe() const { return sender->subscribe(); }
};

}  // namespace tervane_transfer
