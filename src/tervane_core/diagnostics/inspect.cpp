/*
 * Gathers what is known about one game from disk, settings and the history log, and hands it on in
 * two forms: a fact record for analyzers and a list of diagnosed problems. Both start alike: the
 * launch folders are derived from the record, the release document is read from the versions
 * folder, and the Java needs come from that document or, without one, from the record alone. A
 * step that fails leaves an empty value which the later steps accept, so they go on with less
 * knowledge instead of stopping.
 */
#include "tervane_core/diagnostics/inspect.hpp"

#include <fstream>
#include <iterator>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/java/choice.hpp"
#include "tervane_core/minecraft/install/plan.hpp"
#include "tervane_core/minecraft/repair.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::diagnostics::inspect {

namespace fs = std::filesystem;
using instances::InstanceRecord;
using instances::Loader;
using tervane_minecraft::release::ReleaseManifest;

std::vector<problems::ModEntry> mods_with_metadata(const fs::path& game, const ModScan& scan) {
  // Calling an empty std::function throws, so a caller without a scanner gets its answer here.
  if (!scan) return {};
  return scan(game);
}

bool account_usable(const settings::LauncherSettings& settings) {
  if (!settings.selected_account || settings.accounts.empty()) return false;
  for (const auto& account : settings.accounts) {
    if (account.key() != *settings.selected_account) continue;
    // An account without a stored id has nothing to parse and counts as usable at once.
    if (!account.uuid) return true;
    // A stored id that does not parse leaves the walk to the accounts that follow.
    if (accounts::ProfileId::parse(*account.uuid)) return true;
  }
  return false;
}

tervane_minecraft::LaunchDirectories launch_directories(const storage::Layout& layout, const InstanceRecord& record) {
  std::optional<std::string_view> loader_version;
  // An empty version string is treated like a missing one. The view points into `record`, which
  // outlives the call below.
  if (record.loader_version && !record.loader_version->empty()) loader_version = *record.loader_version;
  const auto folders =
      layout.launch_folders(record.id, record.game_version, instances::release_word(record.loader), loader_version);
  // The values are matched by position, so their order must follow the fields of
  // `LaunchDirectories`.
  return {folders.libraries, folders.versions, folders.assets, folders.natives, folders.game};
}

std::optional<ReleaseManifest> release_manifest(const tervane_minecraft::LaunchDirectories& directories,
                                                const InstanceRecord& record) {
  const auto id = record.release_id();
  if (!id) return std::nullopt;
  // A release id of "1.20.1" is looked up as 1.20.1/1.20.1.json below the versions folder.
  std::ifstream in(directories.versions / *id / (*id + ".json"), std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = ReleaseManifest::decode_json(text);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::optional<std::uint64_t> damaged_count(const tervane_minecraft::LaunchDirectories& directories,
                                           const ReleaseManifest& release) {
  // The launch context needs a player session. A fixed offline profile supplies one, so the count
  // does not depend on the selected account.
  auto player = accounts::OfflineProfile::create("Player");
  if (!player) return std::nullopt;
  const auto context =
      player->session().apply(tervane_minecraft::LaunchContext(tervane_minecraft::HostProfile::current(), directories)
                                  .with_value("version_type", "Tervanex"));
  // Each stage feeds the next: context, launch plan, installation plan, scan. A failure gives no
  // value rather than 0, which keeps "could not check" apart from "nothing damaged".
  auto plan = release.build_launch_plan(context);
  if (!plan) return std::nullopt;
  // Only local files are checked: the sources never get asked.
  auto sources = tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()});
  if (!sources) return std::nullopt;
  auto installation = minecraft::install::InstallationPlan::build(release, *plan, directories, *sources, std::nullopt);
  if (!installation) return std::nullopt;
  auto repair = minecraft::repair::InstallationVerifier::scan(*installation);
  if (!repair) return std::nullopt;
  return repair->findings.size();
}

namespace {

java::JavaNeeds needs_of(const InstanceRecord& record, const std::optional<ReleaseManifest>& release) {
  if (release) return java::JavaNeeds::of_release(record, *release);
  return java::JavaNeeds::create(record.game_version, record.loader, std::nullopt);
}

std::string loader_name(Loader loader) {
  // Vanilla is named here; the other loaders go by their release word, such as "fabric".
  return loader == Loader::Vanilla ? "vanilla" : std::string(instances::release_word(loader));
}

}  // namespace

tervane_plugin_api::analysis::GameFacts game_facts(const storage::Layout& layout, const InstanceRecord& record,
                                                   std::span<const java::JavaRuntime> runtimes, const ModScan& scan) {
  const auto directories = launch_directories(layout, record);
  const auto release = release_manifest(directories, record);
  const auto needs = needs_of(record, release);
  tervane_plugin_api::analysis::GameFacts facts;
  facts.game_version = record.game_version;
  facts.loader = loader_name(record.loader);
  facts.loader_version = record.loader_version;
  if (auto choice =
          java::choose(runtimes, needs, record.settings.java_path, tervane_minecraft::HostProfile::current())) {
    // When no runtime can be chosen, `java_major` keeps its initial value.
    facts.java_major = choice->runtime.major;
  }
  for (auto& mod : mods_with_metadata(directories.game, scan)) {
    // Disabled mods, folders and files without readable metadata are left out, so the facts may
    // list fewer mods than the folder holds.
    if (!mod.item.enabled || mod.item.is_dir || !mod.metadata) continue;
    // A mod without a name goes by its id.
    facts.mods.push_back(
        {mod.metadata->id, mod.metadata->name.value_or(mod.metadata->id), mod.metadata->version.value_or(""), mod.item.file_name});
  }
  return facts;
}

std::vector<problems::Problem> inspect(const storage::Layout& layout, const InstanceRecord& record,
                                       const settings::LauncherSettings& settings,
                                       std::span<const java::JavaRuntime> runtimes, bool check_files,
                                       const ModScan& scan) {
  const auto directories = launch_directories(layout, record);
  const auto release = release_manifest(directories, record);
  const auto needs = needs_of(record, release);
  std::optional<std::uint64_t> damaged;
  // The check needs the release document, because the expected files are worked out from it.
  if (check_files && release) damaged = damaged_count(directories, *release);

  std::error_code ec;
  const bool folder_exists = fs::is_directory(directories.game, ec);
  const auto mods = mods_with_metadata(directories.game, scan);
  std::optional<instances::SessionOutcome> last;
  // Sessions come newest first, so only the front one counts: a crash followed by a clean run
  // leaves `last` empty.
  if (auto sessions = instances::HistoryLog::for_instance(layout.root(), record.id).sessions();
      sessions && !sessions->empty() && sessions->front().outcome != instances::SessionOutcome::Clean) {
    last = sessions->front().outcome;
  }

  problems::DiagnosisFacts facts;
  facts.damaged = damaged;
  // The facts hold the addresses of a local and of a parameter, so they must not be kept beyond
  // this call.
  facts.needs = &needs;
  facts.record = &record;
  facts.loaders = problems::supported_loaders();
  facts.runtimes = runtimes;
  facts.mods = mods;
  facts.host = tervane_minecraft::HostProfile::current();
  // The game's own limit wins over the launcher's default: 2048 in the record hides a default of
  // 512.
  facts.max_memory_mb = record.settings.max_memory_mb ? record.settings.max_memory_mb : settings.default_max_memory_mb;
  facts.folder_exists = folder_exists;
  facts.auto_install_java = settings.auto_install_java;
  facts.account_usable = account_usable(settings);
  facts.last_outcome = last;
  return problems::diagnose(facts);
}

}  // namespace tervane_core::diagnostics::inspect
