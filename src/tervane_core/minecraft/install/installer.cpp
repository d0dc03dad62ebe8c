/*
 * Runs an installation plan from first download to published manifest, stage by stage on the
 * calling thread. Each stage sends a start event, does its work and sends a completion with a
 * count; a stage that fails sends its failure through `record_failure`, and the run returns that
 * error at once. Later stages use what earlier ones left on disk: the catalogue is read from the
 * first batch, and the views are made from the objects of the second. The manifest comes last,
 * written by `atomic_write` through a staged file.
 */
#include "tervane_core/minecraft/install/installer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "tervane_core/minecraft/install/files.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_transfer/resource_lock.hpp"

namespace tervane_core::minecraft::install {
namespace fs = std::filesystem;
using tervane_transfer::TransferBatchReport;
using tervane_transfer::TransferError;
using tervane_transfer::TransferRequest;

namespace {

// Copies the requests in plan order, so the plan stays unchanged and can be run again.
std::vector<TransferRequest> requests_of(const std::vector<PlannedArtifact>& artifacts) {
  std::vector<TransferRequest> requests;
  requests.reserve(artifacts.size());
  for (const auto& artifact : artifacts) requests.push_back(artifact.request);
  return requests;
}

std::expected<std::string, std::error_code> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A code of 0 would read as success, so ENOENT is used when the failed open left no errno.
  if (!in) return std::unexpected(std::error_code(errno ? errno : ENOENT, std::generic_category()));
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
  return text;
}

}  // namespace

Installer::Installer(tervane_transfer::TransferEngine engine)
    : engine_(std::move(engine)),
      events_(std::make_shared<tervane_runtime::Broadcast<InstallEvent>>(install_event_capacity)) {}

void Installer::begin(InstallStage stage) const { send({InstallEvent::StageStarted{stage}}); }

InstallError Installer::record_failure(InstallStage stage, InstallError error) const {
  send({InstallEvent::StageFailed{error.message(), stage}});
  return error;
}

std::expected<void, InstallError> Installer::require_batch(InstallStage stage,
                                                           const TransferBatchReport& report) const {
  std::map<std::string, TransferError> failures;
  bool cancelled = false;
  for (const auto& [id, result] : report.results) {
    if (result) continue;
    // One cancelled transfer turns the whole batch into a cancellation. With two checksum failures
    // and one cancelled download the caller sees only "cancelled", not a list of failures.
    cancelled = cancelled || result.error().kind() == TransferError::Kind::Cancelled;
    failures.emplace(id, result.error());
  }
  if (failures.empty()) return {};
  if (cancelled) return std::unexpected(record_failure(stage, InstallError::cancelled()));
  return std::unexpected(record_failure(stage, InstallError::transfers_failed(stage, std::move(failures))));
}

std::expected<std::uint64_t, InstallError> Installer::publish_asset_views(
    const InstallationPlan& plan, const AssetIndex* catalog, const tervane_transfer::CancellationToken& cancel) const {
  if (!catalog || !plan.asset_index_id) return 0;
  // Only catalogues that ask for one of the two legacy layouts get views; for others the count is
  // 0.
  if (!catalog->virtual_ && !catalog->map_to_resources) return 0;
  const fs::path& assets = plan.directories.assets;
  std::uint64_t count = 0;
  for (const auto& [name, object] : catalog->objects) {
    // Checked before each object, so a large catalogue stops early. Views published up to then
    // stay.
    if (cancel.is_cancelled()) return std::unexpected(InstallError::cancelled());
    // The name comes from the downloaded catalogue and is joined to folders below, so an absolute
    // one or one with ".." must be stopped before it can point outside them.
    auto safe = validate_protocol_path(name);
    if (!safe) return std::unexpected(InstallError::invalid_plan(safe.error()));
    // The object must already be in the store, which is why this runs after the asset transfers.
    const fs::path source = assets / "objects" / object.relative_path();
    if (auto published = publish_file_view(source, assets / "virtual" / *plan.asset_index_id / *safe); !published)
      return std::unexpected(published.error());
    ++count;
    if (catalog->map_to_resources) {
      if (auto published = publish_file_view(source, plan.directories.game / "resources" / *safe); !published)
        return std::unexpected(published.error());
      // The second view counts as well: 10 objects mapped to resources give 20.
      ++count;
    }
  }
  return count;
}

std::expected<InstallReport, InstallError> Installer::execute(const InstallationPlan& plan,
                                                              const tervane_transfer::CancellationToken& cancel) const {
  // Returns before any lock is taken or event sent.
  if (cancel.is_cancelled()) return std::unexpected(InstallError::cancelled());
  // The guards live until the function returns, on every path out of it. The token is passed along
  // so that waiting for another run can be cancelled.
  auto guards = tervane_transfer::resource_lock::acquire({plan.directories.natives, plan.manifest_path}, &cancel);
  if (!guards) {
    // The token is asked too, so a cancellation that shows up as another kind of lock error is
    // still reported as one.
    if (guards.error().kind == tervane_transfer::resource_lock::Error::Kind::Cancelled || cancel.is_cancelled())
      return std::unexpected(InstallError::cancelled());
    return std::unexpected(
        InstallError::filesystem("lock installation publication", plan.manifest_path, guards.error().message));
  }

  InstallReport report;
  begin(InstallStage::InitialTransfers);
  report.initial = tervane_transfer::transfer_batch(engine_, requests_of(plan.artifacts), cancel);
  // `require_batch` has already sent the failure event, so the error is only passed on here;
  // recording it again would announce it twice.
  if (auto ok = require_batch(InstallStage::InitialTransfers, report.initial); !ok) return std::unexpected(ok.error());
  send({InstallEvent::StageCompleted{InstallStage::InitialTransfers, report.initial.succeeded()}});
  // A cancellation noticed between stages ends the run without a failure event, since the stage
  // before it has completed.
  if (auto ok = ensure_not_cancelled(cancel); !ok) return std::unexpected(ok.error());

  begin(InstallStage::AssetCatalogDecode);
  // Stays empty when the plan has no asset catalogue. The asset stages are then still announced,
  // each with a count of 0, so listeners see the same sequence for every plan that succeeds.
  std::optional<AssetIndex> catalog;
  if (const PlannedArtifact* artifact = plan.asset_catalog_artifact()) {
    // Reads the file that the first batch put in place, so this cannot move ahead of that batch.
    auto text = read_text(artifact->request.destination);
    if (!text)
      return std::unexpected(
          record_failure(InstallStage::AssetCatalogDecode,
                         install_fs_error("read asset catalog", artifact->request.destination, text.error())));
    auto decoded = AssetIndex::decode_json(*text);
    if (!decoded)
      return std::unexpected(
          record_failure(InstallStage::AssetCatalogDecode, InstallError::asset_catalog(decoded.error())));
    catalog = std::move(*decoded);
  }
  send({InstallEvent::StageCompleted{InstallStage::AssetCatalogDecode, catalog ? 1u : 0u}});

  begin(InstallStage::AssetTransfers);
  std::vector<PlannedArtifact> objects;
  if (catalog) {
    auto planned = plan.asset_artifacts(*catalog);
    if (!planned) return std::unexpected(record_failure(InstallStage::AssetTransfers, planned.error()));
    objects = std::move(*planned);
  }
  // Counts the planned objects, whereas the completion event below gives the number of successful
  // transfers.
  report.asset_objects = objects.size();
  // With nothing to fetch the report keeps no results, and `require_batch` accepts an empty one.
  if (!objects.empty()) report.assets = tervane_transfer::transfer_batch(engine_, requests_of(objects), cancel);
  if (auto ok = require_batch(InstallStage::AssetTransfers, report.assets); !ok) return std::unexpected(ok.error());
  send({InstallEvent::StageCompleted{InstallStage::AssetTransfers, report.assets.succeeded()}});
  if (auto ok = ensure_not_cancelled(cancel); !ok) return std::unexpected(ok.error());

  begin(InstallStage::AssetViews);
  auto views = publish_asset_views(plan, catalog ? &*catalog : nullptr, cancel);
  // `publish_asset_views` sends no events itself, so its errors, cancellation included, are
  // announced here.
  if (!views) return std::unexpected(record_failure(InstallStage::AssetViews, views.error()));
  report.asset_views = *views;
  send({InstallEvent::StageCompleted{InstallStage::AssetViews, *views}});

  begin(InstallStage::NativePublication);
  // Without bundles the publisher is not called and the count stays 0.
  if (!plan.native_bundles.empty()) {
    auto published = natives_.publish(plan.native_bundles, plan.directories.natives, cancel);
    if (!published)
      return std::unexpected(record_failure(InstallStage::NativePublication, InstallError::native(published.error())));
    report.native_files = published->files;
  }
  send({InstallEvent::StageCompleted{InstallStage::NativePublication, report.native_files}});

  begin(InstallStage::ManifestPublication);
  // Written only after all other stages have succeeded, so a run that fails earlier does not put a
  // new manifest in place.
  if (auto written = atomic_write(plan.manifest_path, plan.manifest_json); !written)
    return std::unexpected(record_failure(InstallStage::ManifestPublication, written.error()));
  send({InstallEvent::StageCompleted{InstallStage::ManifestPublication, 1}});

  report.manifest = plan.manifest_path.string();
  send({InstallEvent::Finished{report.manifest}});
  return report;
}

std::expected<void, InstallError> atomic_write(const fs::path& path, std::string_view text) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(install_fs_error("create manifest directory", folder, error));
  const fs::path staged = unique_sibling(path, "manifest");
  // O_EXCL makes the open fail if the staged name already exists, instead of writing into a file
  // that something else made. The mode is narrowed by the process's umask.
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return std::unexpected(
        install_fs_error("create manifest staging file", staged, std::error_code(errno, std::generic_category())));
  tervane_io::OutputFile file(fd);
  // Shared clean-up for the steps below: closes the file, removes the staged entry and reports the
  // step's own error, not one from the clean-up.
  auto fail = [&](std::string operation, std::error_code failure) {
    (void)file.close();
    std::error_code ignored;
    fs::remove(staged, ignored);
    return std::unexpected(install_fs_error(std::move(operation), staged, failure));
  };
  if (auto failed = file.write_all(text)) return fail("write manifest staging file", failed);
  // The data must reach the disk before the rename; otherwise a power loss could leave the final
  // name on an empty or partial file.
  if (auto failed = file.sync()) return fail("sync manifest staging file", failed);
  // Closed explicitly because a close can report a late write error, which must stop the
  // publication.
  if (auto failed = file.close()) return fail("flush manifest staging file", failed);
  // From here `replace_path` deals with the staged file and with any earlier manifest.
  return replace_path(staged, path);
}

}  // namespace tervane_core::minecraft::install
