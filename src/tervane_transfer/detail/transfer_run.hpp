#pragma once
// The state of one running `TransferEngine::transfer` and its steps. The engine's thread waits
// on one `Signal` that the token, the budget waiter, the pending response and the body all
// wake, and re-checks them in a fixed order each time: cancelled, paused, then the thing it is
// waiting for. That is what makes cancel and pause take effect at once, even while a server
// stalls.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/checks.hpp"
#include "tervane_transfer/detail/signal.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/partials.hpp"

namespace tervane_transfer::detail {

class TransferRun {
 public:
  TransferRun(const TransferEngine& engine, TransferRequest request, CancellationToken token);

  // The pipeline under the destination lock; the budget connection is held throughout.
  std::expected<TransferOutcome, TransferError> transfer_locked();
  // Gives the budget connection back (before the result is announced).
  void release_connection() { connection_.reset(); }

 private:
  // What one wait for a pending answer, a body chunk or a clock gave.
  enum class Interrupt { None, Cancelled, Paused };

  std::expected<void, TransferError> connect();
  std::expected<TransferOutcome, TransferError> download_from_sources();
  std::expected<std::uint64_t, AttemptFailure> download_once(const std::string& source);
  std::expected<std::uint64_t, AttemptFailure> download_sequentially(const std::string& source, TransportResponse response,
                                                                     std::uint64_t offset,
                                                                     std::optional<std::string> validator);
  Kept kept_bytes(const std::string& source) const;
  // Waits for the answer while watching the token.
  std::expected<TransportResult, Interrupt> await_response(PendingResponse& pending);
  // Sleeps until `deadline` unless the token is cancelled (given) or paused (ends the wait).
  Interrupt sleep_until(Signal::Clock::time_point deadline);
  Interrupt interrupted() const;
  void send(TransferEvent event) const { engine_.events.send(std::move(event)); }

  const TransferEngine& engine_;
  TransferRequest request_;
  CancellationToken token_;
  std::shared_ptr<Signal> signal_;
  tervane_core::runtime::Subscription token_subscription_;

  std::optional<Connection> connection_;
  std::filesystem::path part_;
  std::optional<Note> note_;
};

}  // namespace tervane_transfer::detail
