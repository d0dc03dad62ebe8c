// Carries out one installation plan: downloads the planned files, decodes the asset catalogue,
// downloads its objects, publishes the legacy asset views, unpacks the natives and publishes the
// release manifest, announcing each stage on a broadcast of `InstallEvent`.
//
//   Installer installer(engine);                 // engine over the shared connection budget
//   auto events = installer.subscribe();         // before execute
//   auto report = installer.execute(plan, token);
//   if (!report && report.error().kind() == InstallError::Kind::Cancelled) ...
//
// A run holds the download engine's resource lock on the natives folder and the manifest path
// from before its first download until it returns, so two runs that share a release never
// publish over each other. Files already in place with the right checksum are kept, so a run
// over an installed release downloads only the catalogue and what is missing or damaged.
// `execute` blocks; run it on a worker thread.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "tervane_core/minecraft/install/errors.hpp"
#include "tervane_core/minecraft/install/native.hpp"
#include "tervane_core/minecraft/install/plan.hpp"
#include "tervane_runtime/broadcast.hpp"
#include "tervane_transfer/batch.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"

namespace tervane_core::minecraft::install {

struct InstallEvent {
  struct StageStarted {
    InstallStage stage;
    friend bool operator==(const StageStarted&, const StageStarted&) = default;
  };
  struct StageCompleted {
    InstallStage stage;
    std::uint64_t count = 0;
    friend bool operator==(const StageCompleted&, const StageCompleted&) = default;
  };
  struct StageFailed {
    std::string message;
    InstallStage stage;
    friend bool operator==(const StageFailed&, const StageFailed&) = default;
  };
  struct Finished {
    std::string manifest;
    friend bool operator==(const Finished&, const Finished&) = default;
  };

  std::variant<StageStarted, StageCompleted, StageFailed, Finished> value;
  friend bool operator==(const InstallEvent&, const InstallEvent&) = default;
};

inline constexpr std::size_t install_event_capacity = 128;

struct InstallReport {
  std::string manifest;
  tervane_transfer::TransferBatchReport initial;
  tervane_transfer::TransferBatchReport assets;
  std::uint64_t asset_objects = 0;
  std::uint64_t asset_views = 0;
  std::uint64_t native_files = 0;
};

class Installer {
 public:
  explicit Installer(tervane_transfer::TransferEngine engine);

  tervane_runtime::Broadcast<InstallEvent>::Receiver subscribe() const { return events_->subscribe(); }

  void begin(InstallStage stage) const;
  // Sends `StageFailed` with the error's text and gives the error back.
  InstallError record_failure(InstallStage stage, InstallError error) const;
  std::expected<void, InstallError> require_batch(InstallStage stage,
                                                  const tervane_transfer::TransferBatchReport& report) const;

  std::expected<InstallReport, InstallError> execute(const InstallationPlan& plan,
                                                     const tervane_transfer::CancellationToken& cancel) const;

  const tervane_transfer::TransferEngine& engine() const { return engine_; }

 private:
  std::expected<std::uint64_t, InstallError> publish_asset_views(
      const InstallationPlan& plan, const AssetIndex* catalog, const tervane_transfer::CancellationToken& cancel) const;
  void send(InstallEvent event) const { events_->send(std::move(event)); }

  tervane_transfer::TransferEngine engine_;
  std::shared_ptr<tervane_runtime::Broadcast<InstallEvent>> events_;
  NativePublisher natives_;
};

// Writes `text` to a staged sibling, flushes it to disk and publishes it over `path`.
std::expected<void, InstallError> atomic_write(const std::filesystem::path& path, std::string_view text);

}  // namespace tervane_core::minecraft::install
