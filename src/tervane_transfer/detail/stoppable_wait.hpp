#pragma once
// Waiting for an answer or a body chunk while something else (a token) may end the wait. The
// stop condition is checked before every look at the answer, so a stop always wins over data
// that arrived at the same moment.

#include <optional>

#include "tervane_transfer/detail/signal.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer::detail {

// The answer, or nothing when `stop()` held first. The signal must be woken by whatever
// `stop` reads.
template <class Stop>
std::optional<TransportResult> await_answer(PendingResponse& pending, Signal& signal, Stop stop) {
  pending.set_waker(signal.waker());
  for (;;) {
    const auto seen = signal.generation();
    if (stop()) return std::nullopt;
    if (auto result = pending.poll()) {
      pending.set_waker(nullptr);
      return result;
    }
    signal.wait(seen);
  }
}

// The next chunk, failure or end of the body, or nothing when `stop()` held first. The body's
// waker must already point at the signal.
template <class Stop>
std::optional<BodyPoll> await_chunk(Body& body, Signal& signal, Stop stop) {
  for (;;) {
    const auto seen = signal.generation();
    if (stop()) return std::nullopt;
    auto item = body.poll();
    if (item.state != BodyPoll::State::Pending) return item;
    signal.wait(seen);
  }
}

}  // namespace tervane_transfer::detail
