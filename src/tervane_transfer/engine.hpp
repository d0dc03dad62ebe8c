#pragma once
// The download engine's entry point. `transfer` turns one request into a verified file at its
// destination: it locks the destination, holds one budget connection, keeps a file already in
// place or copies a matching cache candidate, else tries the sources in order (each up to the
// request's retry policy) streaming into the part file, and publishes the verified part file
// over the destination by one rename. It blocks the calling worker thread; the token given
// with the request cancels or pauses it from any other thread, taking effect within
// milliseconds even while a server stalls.
//
//   auto engine = TransferEngine::create(std::make_shared<DefaultTransport>(*transport), 16,
//                                        {.partials = Partials{layout.partial_downloads()},   // resume across
//                                        transfers
//                                         .executor = executor});
//   auto events = engine->subscribe();
//   CancellationToken token;
//   auto outcome = engine->transfer(request, token);
//
// With a `partials` store, a transfer that is cancelled or whose sources all fail keeps its part
// file and note, and the next transfer of the same destination resumes from them. Without one
// no note reaches the disk and a failed transfer leaves no part file behind; a pause and resume
// within one call still continues from the bytes on disk. A fresh download without one streams
// into a file with no name yet, which takes the destination's name once verified (or the
// part's, when an attempt ends with bytes worth resuming).
//
// Copies of an engine share the transport, the budget, the event channel and the executor.
// Engines built with `with_budget` over one budget never hold more connections together than
// its size. The options are fixed when the engine is made.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/events.hpp"
#include "tervane_transfer/executor.hpp"
#include "tervane_transfer/limits.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/resume_note.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

struct EngineOptions {
  // The store of resume notes; without one, no note reaches the disk.
  std::optional<Partials> partials{};
  // Missing bytes from which a source that serves ranges is worth a second connection.
  std::uint64_t parallel_threshold = 8 * 1024 * 1024;
  std::uint64_t piece_size = 1024 * 1024;
  std::uint64_t max_connections_per_file = 8;
  // A download checked against a digest is handed out front first in pieces of this size, so
  // its hash follows the bytes as they arrive; 0 hands out whole ranges and splits them.
  std::uint64_t ordered_piece_size = 4 * 1024 * 1024;
  // How often a download looks for a free connection to add; zero looks at every chunk.
  std::chrono::milliseconds connection_period{250};
  // Runs extra connections and batch workers. Without one the engine makes its own, shared by
  // its copies and joined when the last copy goes (which must not be one of its own jobs).
  std::shared_ptr<Executor> executor{};
  // Only the document deadline (of `fetch`) and the unchecked ceiling apply here.
  TransferLimits limits{};
};

class TransferEngine {
 public:
  // Builds its own budget of `concurrency` connections; 0 is refused.
  [[nodiscard]] static std::expected<TransferEngine, TransferError> create(std::shared_ptr<const Transport> transport,
                                                                           std::size_t concurrency,
                                                                           EngineOptions options = {});
  static TransferEngine with_budget(std::shared_ptr<const Transport> transport, ConnectionBudget budget,
                                    EngineOptions options = {});

  // Every later event also goes to `watcher`, before the engine's own channel; replaces an
  // earlier watcher.
  TransferEngine watched_by(std::shared_ptr<EventChannel> watcher) &&;
  EventReceiver subscribe() const { return events.subscribe(); }

  [[nodiscard]] std::expected<TransferOutcome, TransferError> transfer(TransferRequest request,
                                                                       CancellationToken token) const;

  const EngineOptions& options() const { return *options_; }
  const std::optional<Partials>& partials() const { return options_->partials; }
  Executor& executor() const { return *options_->executor; }

  std::shared_ptr<const Transport> transport;
  ConnectionBudget budget;
  Events events;

 private:
  TransferEngine(std::shared_ptr<const Transport> t, ConnectionBudget b, EngineOptions options);

  std::shared_ptr<const EngineOptions> options_;
};

}  // namespace tervane_transfer
