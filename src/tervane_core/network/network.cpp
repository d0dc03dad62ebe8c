/*
 * Hands out transfer engines that share one transport, one connection budget and one executor. The
 * budget starts at its initial size and takes the stored concurrency only when connections() runs,
 * which transfer_engine() does and fetcher() does not. A changed setting therefore reaches the
 * budget with the next download engine, not when it is saved.
 */
#include "tervane_core/network/network.hpp"

namespace tervane_core::network {

namespace tt = tervane_transfer;

namespace {
tt::ConnectionBudget initial_budget() {
  // 16 is never refused.
  return *tt::ConnectionBudget::create(Network::initial_connections);
}
}  // namespace

Network::Network(std::shared_ptr<const tt::Transport> transport, std::shared_ptr<settings::SharedSettings> settings,
                 std::filesystem::path partial_downloads)
    : partial_downloads_(std::move(partial_downloads)),
      transport_(std::move(transport)),
      budget_(initial_budget()),
      settings_(std::move(settings)),
      executor_(std::make_shared<tt::ThreadExecutor>()) {}

void Network::shutdown() const { executor_->shutdown(); }

tt::ConnectionBudget Network::connections() const {
  // The guard from lock() is a temporary that ends with this statement, so the settings are
  // already unlocked at the resize below.
  const std::uint32_t wanted =
      settings_->lock()->settings().download_concurrency.value_or(static_cast<std::uint32_t>(initial_connections));
  // The stored value is used as it stands; only 0 is refused, and then the size stays.
  (void)budget_.resize(wanted);
  return budget_;
}

tt::TransferEngine Network::transfer_engine() const {
  // Engines handed out earlier see the new size too, since they share this budget: after a change
  // from 5 to 3, an older engine also reports 3.
  return tt::TransferEngine::with_budget(transport_, connections(),
                                         {.partials = tt::Partials{partial_downloads_}, .executor = executor_});
}

tt::TransferEngine Network::fetcher() const {
  return tt::TransferEngine::with_budget(transport_, budget_, {.executor = executor_});
}

Result<tt::SourceChain> Network::chain() const {
  auto chain = settings_->lock()->source_chain();
  if (!chain) return std::unexpected(ServiceError(std::move(chain.error())));
  return std::move(*chain);
}

Traffic Network::traffic() const { return Traffic{budget_.open(), budget_.size(), budget_.received()}; }

}  // namespace tervane_core::network
