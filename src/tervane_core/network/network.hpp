// Network: the core's one handle to the network. It holds the shared HTTP transport, the one
// connection budget that limits the download connections of the whole launcher (document
// fetches included), the data folder's partial-download folder, and the settings from which
// the download concurrency and the current source chain are read. Every core service that
// downloads asks it for an engine or a chain; copies share everything.
//
//   Network network(transport, shared_settings, layout.partial_downloads());
//   auto engine = network.transfer_engine();              // applies the concurrency setting
//   auto chain = read_unless_cancelled(token, network.executor(), [network] { return network.chain(); });
//   auto bytes = fetch_document(network.fetcher(), chain->candidates(url), token, chain->local_candidates(url));
//
// The handle owns the threads the engines run their extra connections and batch workers on (and
// `read_unless_cancelled` its reads); they are joined when the last copy goes, or by
// `shutdown`, which the owner calls before anything those threads use goes away. A job on them
// must never hold the last copy of the handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "tervane_core/error.hpp"
#include "tervane_core/network/traffic.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/executor.hpp"
#include "tervane_transfer/sources.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::network {

class Network {
 public:
  // Connections of the budget before any setting is applied.
  static constexpr std::size_t initial_connections = 16;

  Network(std::shared_ptr<const tervane_transfer::Transport> transport,
          std::shared_ptr<settings::SharedSettings> settings, std::filesystem::path partial_downloads);

  // The shared budget, first resized to the stored "download_concurrency" (16 when unset), used
  // as it stands. A size the budget refuses (0) leaves it as it was; nothing is reported. The
  // settings lock is released before the resize, so a resize never waits for the settings.
  tervane_transfer::ConnectionBudget connections() const;

  // An engine for file downloads: the shared transport, the budget after `connections`, and the
  // partial-download folder.
  tervane_transfer::TransferEngine transfer_engine() const;

  // An engine for in-memory fetches: the same transport and budget, no resize, no partial folder.
  tervane_transfer::TransferEngine fetcher() const;

  // The current download source chain, read under the settings lock; a settings failure is
  // `ServiceError::Settings`. Inside a task, wait for it through `read_unless_cancelled`.
  [[nodiscard]] Result<tervane_transfer::SourceChain> chain() const;

  // Refuses new work to the shared executor and waits for what runs on it.
  void shutdown() const;
  tervane_transfer::Executor& executor() const noexcept { return *executor_; }
  // The same executor, for an owner that must keep it (the task board's followers).
  std::shared_ptr<tervane_transfer::Executor> shared_executor() const noexcept { return executor_; }
  std::size_t executor_threads() const { return executor_->threads(); }
  // The budget's counters for the activity view.
  Traffic traffic() const;

  const std::filesystem::path& partial_downloads() const noexcept { return partial_downloads_; }
  const std::shared_ptr<const tervane_transfer::Transport>& transport() const noexcept { return transport_; }

 private:
  std::filesystem::path partial_downloads_;
  std::shared_ptr<const tervane_transfer::Transport> transport_;
  tervane_transfer::ConnectionBudget budget_;
  std::shared_ptr<settings::SharedSettings> settings_;
  std::shared_ptr<tervane_transfer::ThreadExecutor> executor_;
};

}  // namespace tervane_core::network
