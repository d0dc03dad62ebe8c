#pragma once
// The event side of a view's connection to a back end that runs on a thread of its own. The back
// end wakes it from that thread; the wake-up only posts a drain to the UI thread, where events
// are applied one at a time. A listener the view has replaced, or whose view is gone, applies
// nothing, and letting it go closes the channel so a back end waiting for room stops waiting.
//
// The view holds it as `listener_`, applies events through `event(Event)` and befriends it:
//
//   using Listener = runtime::EventListener<MapView, Event>;
//   friend Listener;
//   std::shared_ptr<Listener> listener_;
//
// UI thread only, except the wake-up.

#include <QPointer>
#include <memory>
#include <utility>

#include "tervane_runtime/bounded_channel.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::runtime {

template <class View, class Event>
class EventListener : public std::enable_shared_from_this<EventListener<View, Event>> {
 public:
  using Channel = tervane_runtime::BoundedChannel<Event>;

  EventListener(std::shared_ptr<Channel> events, View* view) : events_(std::move(events)), view_(view) {}
  ~EventListener() {
    events_->on_ready(nullptr);
    events_->close();
  }
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  void start() {
    events_->on_ready([weak = this->weak_from_this()] { drain_later(weak); });
  }

 private:
  // A bounded batch per turn keeps the UI thread responsive under a burst; the rest follows on
  // the next turn.
  static constexpr int batch = 32;

  static void drain_later(std::weak_ptr<EventListener> weak) {
    post_to_ui([weak = std::move(weak)] {
      if (auto self = weak.lock()) self->drain();
    });
  }

  void drain() {
    auto keep = this->shared_from_this();  // an event may reconnect the view and let this go
    for (int i = 0; i < batch; ++i) {
      if (view_.isNull() || view_->listener_.get() != this) return;
      auto next = events_->try_recv();
      if (!next) return;
      view_->event(std::move(*next));
    }
    if (events_->size() > 0) drain_later(this->weak_from_this());
  }

  std::shared_ptr<Channel> events_;
  QPointer<View> view_;
};

}  // namespace tervane_ui::runtime
