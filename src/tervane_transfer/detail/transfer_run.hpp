#pragma once
// The state of one running `TransferEngine::transfer` and its steps. The engine's thread waits
// on one `Signal` that the token and the budget waiter wake, and re-checks them in a fixed
// order each time: cancelled, paused, then the thing it is waiting for. That is what makes
// cancel and pause take effect at once. The attempts themselves are `download_once`'s.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/detail/signal.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/partials.hpp"
#include "tervane_transfer/resource_lock.hpp"

namespace tervane_transfer::detail {

// `TransferEngine::transfer`, with the destination's lock key found through `folders` when given
// (a batch's folders, canonicalised once for all their files). A `signal` the token already
// wakes serves the transfer's waits, so a worker running one transfer after another subscribes
// to its token once; without one the transfer makes its own.
[[nodiscard]] std::expected<TransferOutcome, TransferError> transfer(const TransferEngine& engine,
                                                                     TransferRequest request, CancellationToken token,
                                                                     resource_lock::FolderKeys* folders,
                                                                     std::shared_ptr<Signal> signal = nullptr);

class TransferRun {
 public:
  TransferRun(const TransferEngine& engine, TransferRequest request, CancellationToken token,
              std::shared_ptr<Signal> signal = nullptr);

  // The pipeline under the destination lock; the budget connection is held throughout.
  [[nodiscard]] std::expected<TransferOutcome, TransferError> transfer_locked();
  // Gives the budget connection back (before the result is announced).
  void release_connection() { connection_.reset(); }

 private:
  // What a wait for a clock gave.
  enum class Interrupt { None, Cancelled, Paused };

  [[nodiscard]] std::expected<void, TransferError> connect();
  [[nodiscard]] std::expected<TransferOutcome, TransferError> download_from_sources();
  // Part file and note after `download_from_sources`: kept when a later transfer can resume them.
  void settle(const std::expected<TransferOutcome, TransferError>& result);
  // Sleeps until `deadline` unless the token is cancelled (given) or paused (ends the wait).
  Interrupt sleep_until(Signal::Clock::time_point deadline);
  Interrupt interrupted() const;
  void send(TransferEvent event) const { engine_.events.send(std::move(event)); }

  const TransferEngine& engine_;
  TransferRequest request_;
  CancellationToken token_;
  std::shared_ptr<Signal> signal_;
  tervane_runtime::Subscription token_subscription_;

  std::optional<Connection> connection_;
  std::filesystem::path part_;
  // Lives for the whole call, store or not, so a pause and resume continue from the part file.
  std::optional<Note> note_;
  std::vector<std::string> sequential_sources_;
  bool part_named_ = false;
};

}  // namespace tervane_transfer::detail
