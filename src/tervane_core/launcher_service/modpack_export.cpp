/*
 * Exports a game as a pack archive under the game's exclusive lease and an activity task.
 * Collecting, hashing and archive writing run on the blocking pool, while the question to the
 * content source goes through the network executor. A Modrinth export splits the files into linked
 * ones, listed in the index, and packed ones; the other format packs them all and asks no source.
 * Errors travel up as `Result` values, and the task is ended from the same result the caller gets.
 */
#include "tervane_core/launcher_service/modpack_export.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/content/client.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/modpack/export_hashing.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/run_blocking.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::launcher_service {

namespace {

namespace pack_export = instances::modpack::pack_export;
namespace export_hashing = instances::modpack::export_hashing;
using export_hashing::ExportError;

// A cancelled export ends as `Cancelled`, so the board records the task as cancelled.
ServiceError failure_of(const ExportError& error) {
  // Other kinds are wrapped, and the header's `WrappedErrorKind` gives them the service kind
  // `Export`.
  if (error.kind() == ExportError::Kind::Cancelled) return ServiceError::cancelled();
  return ServiceError(error);
}

// Runs `step` on the blocking pool: its export error, or the lost job's `Io`.
template <class T, class Step>
Result<T> blocking(LauncherService& service, Step step) {
  // The optional keeps three outcomes apart: empty when the job stored nothing, an export error,
  // or a value.
  std::optional<std::expected<T, ExportError>> out;
  if (auto ran = run_blocking(service.workers(), [&] { out.emplace(step()); }); !ran) {
    return std::unexpected(std::move(ran.error()));
  }
  if (!out) return std::unexpected(ServiceError::io("the blocking job gave no result"));
  if (!*out) return std::unexpected(failure_of(out->error()));
  return std::move(**out);
}

// The versions a source recognised, as the files of each version keyed by the SHA-1 asked.
pack_export::Identified known_files(const std::map<std::string, content::Version>& answers) {
  pack_export::Identified out;
  for (const auto& [sha1, version] : answers) {
    // The entry is made before the files are looked at, so a recognised hash stays in the map even
    // if its version lists no files.
    auto& files = out[sha1];
    for (const auto& file : version.files) files.push_back({.sha1 = file.sha1, .url = file.url});
  }
  return out;
}

// `linked` is empty whenever `offline` is set, so the caller can treat both cases alike and pack
// what is not linked.
struct Linking {
  std::vector<pack_export::LinkedFile> linked;
  bool offline = false;
};

// Asks the Modrinth catalogue's source which content files it knows. A source that is off or
// fails is no failure: the files are packed instead and the export says it was offline.
Result<Linking> link(LauncherService& service, const std::vector<export_hashing::LinkCandidate>& candidates,
                     const tervane_transfer::CancellationToken& token) {
  Linking out;
  // With nothing to ask, `offline` stays false: a pack of config files alone is not reported as
  // offline even when the source is off.
  if (candidates.empty()) return out;
  // An error from this read, such as a cancel, ends the export. A null plug-in host gives an empty
  // optional instead, which only sets `offline` below.
  auto client = network::read_unless_cancelled(
      token, service.network().executor(), [host = service.plugins()]() -> Result<std::optional<content::ContentClient>> {
        if (!host) return std::optional<content::ContentClient>();
        return content::catalog_client(*host, content::Catalog::Modrinth);
      });
  if (!client) return std::unexpected(std::move(client.error()));
  const std::optional<content::ContentClient>& found = *client;
  if (!found.has_value()) {
    out.offline = true;
    return out;
  }
  std::vector<content::FileHashes> hashes;
  hashes.reserve(candidates.size());
  // The answers come back keyed by this SHA-1, which is how they are matched to the candidates
  // again.
  for (const auto& candidate : candidates) hashes.push_back({.sha1 = candidate.sha1, .murmur2 = std::nullopt});
  auto identified = found->identify(hashes);
  if (!identified) {
    out.offline = true;
    return out;
  }
  out.linked = pack_export::link_identified(candidates, known_files(*identified));
  return out;
}

// The caller must hold the game's lease: the folder is read in separate jobs, and the file list
// made by the first must still hold when the archive is written by the last.
Result<ExportOutcome> run_export(LauncherService& service, const instances::InstanceRecord& record,
                                 const pack_export::ExportSpec& spec, const std::filesystem::path& target,
                                 const tervane_transfer::CancellationToken& token) {
  const auto game = service.layout().game(record.id);
  const bool modrinth = spec.format == pack_export::ExportFormat::Modrinth;
  // For a format other than Modrinth the linkable list is empty, as no file will be looked up.
  auto prepared = blocking<export_hashing::Prepared>(service, [&]() -> std::expected<export_hashing::Prepared, ExportError> {
    auto files = pack_export::collect_files(game, spec.paths);
    if (!files) return std::unexpected(files.error());
    const auto linkable = modrinth ? pack_export::linkable(*files) : std::vector<std::string>{};
    return export_hashing::prepare(game, std::move(*files), linkable, modrinth, token);
  });
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  const auto cancelled = [&token] { return token.is_cancelled(); };

  if (!modrinth) {
    auto pack_json = pack_export::prism_pack_json(record.game_version, record.loader, record.loader_version);
    if (!pack_json) return std::unexpected(failure_of(pack_json.error()));
    auto written = blocking<std::uint64_t>(service, [&] {
      return pack_export::write_prism(target, game, spec.name, std::move(*pack_json), prepared->files, cancelled);
    });
    if (!written) return std::unexpected(std::move(written.error()));
    // This branch returns before `link`, so the source is not asked and `offline` has nothing to
    // report.
    return ExportOutcome{.linked = 0, .bundled = prepared->files.size(), .offline = false};
  }

  auto linking = link(service, prepared->candidates, token);
  if (!linking) return std::unexpected(std::move(linking.error()));
  // The set holds views of the paths in `linking->linked`, so that vector must not change while
  // the set is searched.
  std::set<std::string_view> linked_paths;
  for (const auto& file : linking->linked) linked_paths.insert(file.path);
  std::vector<std::string> packed;
  // With mods/a.jar, mods/b.jar and config/a.toml prepared and only mods/a.jar linked, two files
  // are packed and the outcome is 1 linked, 2 bundled.
  std::ranges::copy_if(prepared->files, std::back_inserter(packed),
                       [&](const std::string& file) { return !linked_paths.contains(file); });
  // Built before the archive is written, so a failed index returns without touching the target.
  auto index = pack_export::index_json(spec, record.game_version, record.loader, record.loader_version, linking->linked);
  if (!index) return std::unexpected(failure_of(index.error()));
  auto written = blocking<std::uint64_t>(
      service, [&] { return pack_export::write_pack(target, game, std::move(*index), packed, cancelled); });
  if (!written) return std::unexpected(std::move(written.error()));
  return ExportOutcome{.linked = linking->linked.size(), .bundled = packed.size(), .offline = linking->offline};
}

}  // namespace

// The lease and the record come before the task, so a busy or unknown game is refused without an
// entry on the board. The lease is a local and is held until the function returns, after the task
// has ended.
Result<ExportOutcome> export_modpack(LauncherService& service, std::string_view id, const pack_export::ExportSpec& spec,
                                     const std::filesystem::path& target,
                                     const tervane_transfer::CancellationToken& token) {
  auto lease = service.instances().reserve(id);
  if (!lease) return std::unexpected(std::move(lease.error()));
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  // Only the label is trimmed; the spec goes on to the writers as it was given.
  auto task = service.tasks().begin(
      activity::TaskCategory::Install,
      activity::TaskLabel::typed(activity::TaskAction::ExportWorld, std::string(tervane_text::trim(spec.name))),
      record->id, token);
  auto result = run_export(service, *record, spec, target, token);
  // Both success and failure pass through here, so no early return inside `run_export` leaves the
  // task open.
  service.tasks().end(std::move(task), result);
  return result;
}

}  // namespace tervane_core::launcher_service
