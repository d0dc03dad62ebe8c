#include "tervane_core/launcher_service/launcher_service.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "tervane_core/content/client.hpp"
#include "tervane_core/content/conversions.hpp"
#include "tervane_core/content/installed/mod_metadata.hpp"
#include "tervane_core/launcher_service/current.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_core/version.hpp"
#include "tervane_runtime/try.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/resume_note.hpp"

namespace tervane_core::launcher_service {
namespace {

// A game's mods with what each jar declares of itself, for the diagnostics' checks.
std::vector<diagnostics::problems::ModEntry> scan_mods(const std::filesystem::path& game) {
  namespace items = content::installed::items;
  auto listed = items::scan(game, content::ProjectKind::mod);
  auto folder = items::folder(game, content::ProjectKind::mod);
  if (!listed || !folder) return {};
  std::vector<diagnostics::problems::ModEntry> out;
  for (const auto& item : *listed) {
    diagnostics::problems::ModEntry entry{.item = item, .metadata = items::read_mod_metadata(*folder / item.file_name)};
    out.push_back(std::move(entry));
  }
  return out;
}

// Partial downloads untouched for this long are deleted at start-up.
constexpr std::chrono::seconds stale_partials = std::chrono::days(7);

Result<storage::Layout> absolute_root(const std::filesystem::path& root) {
  if (root.empty()) return std::unexpected(ServiceError::io("cannot make an empty path absolute"));
  std::error_code ec;
  auto absolute = std::filesystem::absolute(root, ec);
  if (ec) return std::unexpected(ServiceError(ec));
  return storage::Layout(std::move(absolute));
}

Result<std::shared_ptr<const tervane_transfer::Transport>> launcher_transport() {
  auto transport = tervane_transfer::DefaultTransport::create({.user_agent = user_agent()});
  if (!transport) return std::unexpected(ServiceError::install_failed(transport.error().message));
  return std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
}

// Runs `job` on the pool's blocking lane and waits for it.
Result<void> run_blocking(tervane_runtime::WorkerPool& pool, const std::function<void()>& job) {
  try {
    pool.spawn_blocking([&job] { job(); }).get();
    return {};
  } catch (const std::future_error& failure) {
    // The pool refused the job (it is shutting down) or dropped it unrun.
    return std::unexpected(ServiceError::io(fmt::format("blocking job failed: {}", failure.code().message())));
  } catch (const std::exception& failure) {
    return std::unexpected(ServiceError::io(fmt::format("blocking job failed: {}", failure.what())));
  } catch (...) {
    return std::unexpected(ServiceError::io("blocking job failed"));
  }
}

// The plan of a CurseForge pack: the manifest's (project, file) pairs resolved by the content
// source that reads CurseForge ids, each file placed by its project's kind, and files the source
// offers no download for looked up by SHA-1 elsewhere.
Result<instances::modpack::PackIndex> curseforge_plan(const plugins::plugin_host::PluginHost& host,
                                                      const content::installed::Content& content,
                                                      tervane_runtime::WorkerPool& workers,
                                                      const std::filesystem::path& archive) {
  namespace curseforge = instances::modpack::curseforge;
  const auto pack_failure = [](const instances::modpack::ModpackError& error) {
    return ServiceError::from_install_step(error.kind() == instances::modpack::ModpackError::Kind::Cancelled,
                                           error.message());
  };
  std::optional<std::expected<curseforge::Manifest, instances::modpack::ModpackError>> manifest;
  if (auto ran = run_blocking(workers, [&] { manifest.emplace(curseforge::read_manifest(archive)); }); !ran)
    return std::unexpected(ran.error());
  if (!*manifest) return std::unexpected(pack_failure(manifest->error()));
  const auto client = content::catalog_client(host, content::Catalog::CurseForge);
  if (!client) return std::unexpected(ServiceError::unreadable_ids(Catalogue::CurseForge));

  std::vector<curseforge::ResolvedFile> resolved;
  if (!(*manifest)->files.empty()) {
    std::vector<std::pair<std::string, std::string>> refs;
    std::vector<std::string> projects;
    for (const auto& file : (*manifest)->files) {
      refs.emplace_back(file.project, file.file);
      if (std::find(projects.begin(), projects.end(), file.project) == projects.end()) projects.push_back(file.project);
    }
    auto files = client->resolve_files(refs);
    if (!files) return std::unexpected(ServiceError(files.error()));
    auto summaries = client->project_summaries(projects);
    if (!summaries) return std::unexpected(ServiceError(summaries.error()));
    for (const auto& file : *files) {
      curseforge::ResolvedFile out{.project_id = file.project_id,
                                   .file_id = file.version_id,
                                   .url = file.url,
                                   .file_name = file.filename,
                                   .sha1 = file.sha1,
                                   .page = file.download_page,
                                   .size = file.size,
                                   .kind = curseforge::FileKind::Other};
      const auto summary = std::find_if(summaries->begin(), summaries->end(),
                                        [&](const content::ProjectSummary& s) { return s.id == file.project_id; });
      if (summary != summaries->end()) {
        out.title = summary->title;
        if (summary->kind == content::ProjectKind::mod) out.kind = curseforge::FileKind::Mod;
        if (summary->kind == content::ProjectKind::resource_pack) out.kind = curseforge::FileKind::ResourcePack;
        if (summary->kind == content::ProjectKind::shader) out.kind = curseforge::FileKind::ShaderPack;
      }
      resolved.push_back(std::move(out));
    }
  }
  std::vector<std::string> missing;
  for (const auto& file : resolved) {
    if (file.url.empty() && file.sha1) missing.push_back(*file.sha1);
  }
  const curseforge::Alternatives alternatives =
      missing.empty() ? curseforge::Alternatives{} : content.elsewhere(missing);
  auto index = curseforge::index(**manifest, resolved, alternatives);
  if (!index) return std::unexpected(pack_failure(index.error()));
  return std::move(*index);
}

}  // namespace

LauncherService::LauncherService(storage::Layout layout, storage::RootLock lock)
    : writer_lock_(std::move(lock)), layout_(std::move(layout)) {}

LauncherService::~LauncherService() {
  // Queued jobs finish while every service they may use is still there.
  if (workers_) workers_->shutdown();
  content_.reset();
  plugins_.reset();
  workers_.reset();
  // Then the download engine's own threads (extra connections, batch workers, abandoned reads),
  // which still use the settings and the transport.
  if (network_) network_->shutdown();
  accounts_.reset();
  library_.reset();
  game_settings_.reset();
  settings_operations_.reset();
  java_.reset();
  network_.reset();
  tasks_.reset();
  context_.reset();
  instances_.reset();
  settings_.reset();
  transport_.reset();
}

Result<std::shared_ptr<LauncherService>> LauncherService::open(LauncherServiceOptions options) {
  TERVANE_TRY(const storage::Layout layout, absolute_root(options.root));
  TERVANE_TRY(auto lock, storage::RootLock::acquire(layout));
  // From here on a failure drops what was built, the writer lock last.
  std::shared_ptr<LauncherService> service(new LauncherService(layout, std::move(lock)));
  service->clock_ = options.clock ? options.clock : &Clock::system();
  service->random_ = options.random ? options.random : &RandomSource::system();
  service->endpoints_ = options.endpoints;

  TERVANE_TRY(auto store, instances::InstanceStore::open(layout));
  TERVANE_TRY(auto settings_store, settings::SettingsStore::open(layout, std::move(options.endpoints)));
  auto log = activity::ActivityLog::open(layout);
  // Before anything is built on the stores: no operation may meet a half-finished one.
  service->recovery_notes_ = startup_notes(layout, store, settings_store, log);

  (void)tervane_transfer::sweep_partials(layout.partial_downloads(), stale_partials);
  // A failed settlement is tried again by the next operation that changes the library.
  (void)settle_current_in(store.instances(), settings_store);

  auto plugin_states = settings_store.settings().plugins;
  service->context_.emplace(settings_store.settings().current_instance, settings_store.settings().selected_account);
  store.publish_to([hub = *service->context_]() mutable { hub.bump(context::RevisionKind::Library); });
  settings_store.publish_to(*service->context_);
  service->settings_ = std::make_shared<settings::SharedSettings>(std::move(settings_store));

  if (options.transport) {
    service->transport_ = std::move(options.transport);
  } else {
    TERVANE_TRY(service->transport_, launcher_transport());
  }
  service->network_.emplace(service->transport_, service->settings_, layout.partial_downloads());
  service->instances_ = std::make_unique<instances::Instances>(std::move(store));
  service->tasks_ =
      std::make_unique<activity::Tasks>(std::move(log), *service->clock_, service->network_->shared_executor());
  service->java_ = std::make_shared<java::installations::Java>(java::installations::Java::Handles{
      *service->network_, layout, service->settings_, *service->tasks_, *service->context_, service->instances_.get(),
      service->settings_->lock()->endpoints()});

  service->translations_ = std::make_shared<content::translation::TranslationService>(
      layout.root(),
      content::translation::TranslationOptions{
          .endpoints = content::translation::TranslationEndpoints::of(service->settings_->lock()->endpoints())},
      *service->clock_);
  // The plug-in host is made below; the service outlives its settings operations.
  service->settings_operations_ = std::make_unique<Settings>(
      service->settings_, *service->instances_, *service->network_,
      Settings::Reach{
          .invalidate_translations = [translations = service->translations_] { translations->invalidate(); },
          .sources_changed =
              [parts = service.get()](tervane_transfer::SourceChain chain) {
                if (parts->plugins_) parts->plugins_->set_sources(std::move(chain));
              }});
  TERVANE_TRY(auto game_settings, GameSettings::open(*service->instances_, layout));
  service->game_settings_ = std::make_unique<GameSettings>(std::move(game_settings));
  service->accounts_ = std::make_unique<accounts::Accounts>(
      service->settings_, *service->network_, layout,
      accounts::AccountsOptions{.endpoints = service->settings_->lock()->endpoints()});
  service->appearance_ = std::make_shared<appearance::Appearance>(
      appearance::AppearanceParts{.network = *service->network_,
                                  .layout = layout,
                                  .settings = service->settings_,
                                  .instances = service->instances_.get(),
                                  .endpoints = service->settings_->lock()->endpoints()});
  service->accounts_->set_appearance(service->appearance_);
  // The service owns the library, so the settlement may reach the service's parts.
  service->library_ = std::make_unique<library::InstanceLibrary>(library::LibraryParts{
      .layout = layout,
      .network = *service->network_,
      .endpoints = service->settings_->lock()->endpoints(),
      .instances = *service->instances_,
      .tasks = *service->tasks_,
      .context = *service->context_,
      .settle = [parts = service.get()] { settle_current(*parts->instances_, *parts->settings_, *parts->context_); },
      .clock = service->clock_,
      // The pool is made below and outlives the library.
      .blocking = [parts =
                       service.get()](const std::function<void()>& job) { return run_blocking(*parts->workers_, job); },
      .curseforge_index =
          [parts = service.get()](const std::filesystem::path& archive, const tervane_transfer::CancellationToken&) {
            return curseforge_plan(*parts->plugins_, *parts->content_, *parts->workers_, archive);
          }});
  service->worlds_ = std::make_unique<worlds::Worlds>(
      worlds::WorldsParts{.layout = layout,
                          .instances = *service->instances_,
                          .blocking = [parts = service.get()](const std::function<void()>& job) {
                            return run_blocking(*parts->workers_, job);
                          }});
  auto launch_database = tervane_core::storage::Database::open(layout.database());
  if (!launch_database) return std::unexpected(ServiceError::io(launch_database.error().message()));
  service->launch_database_ = std::make_unique<tervane_core::storage::Database>(std::move(*launch_database));
  service->launch_parts_ = std::make_unique<launching::LaunchParts>(launching::LaunchParts{
      .layout = layout,
      .instances = service->instances_.get(),
      .database = service->launch_database_.get(),
      .network = *service->network_,
      .java = service->java_.get(),
      .endpoints = service->settings_->lock()->endpoints(),
      .context = &*service->context_,
      .session_for = [accounts = service->accounts_.get()](
                         const settings::AccountEntry& entry) { return accounts->session_for(entry); },
      .launching = &service->launching_});
  service->workers_ = std::make_unique<tervane_runtime::WorkerPool>(std::move(options.workers));
  service->plugins_ = plugins::plugin_host::PluginHost::make_core(
      std::move(options.plugins), {plugin_states.begin(), plugin_states.end()},
      std::shared_ptr<tervane_runtime::WorkerPool>(std::shared_ptr<void>(), service->workers_.get()));
  // Mirror settings that yield no chain leave plug-in requests without sources until they change.
  auto chain = service->network_->chain();
  service->plugins_->with_network_config(service->transport_, chain ? std::optional(std::move(*chain)) : std::nullopt);
  service->launch_parts_->plugins = service->plugins_.get();
  service->content_ = std::make_unique<content::installed::Content>(
      content::installed::ContentParts{.plugins = service->plugins_,
                                       .root = layout.root(),
                                       .network = &*service->network_,
                                       .tasks = service->tasks_.get(),
                                       .instances = service->instances_.get(),
                                       .settings = service->settings_,
                                       .translations = service->translations_,
                                       .clock = service->clock_});
  service->diagnostics_ = std::make_unique<diagnostics::reports::Diagnostics>(diagnostics::reports::DiagnosticsParts{
      .layout = layout,
      .instances = service->instances_.get(),
      .plugins = service->plugins_,
      .settings = service->settings_,
      .blocking = [parts =
                       service.get()](const std::function<void()>& job) { return run_blocking(*parts->workers_, job); },
      .mods = scan_mods,
      .java_installations = [java = service->java_] { return java->java_installations(); },
      .finished_tasks = [parts = service.get()](std::size_t limit) { return parts->activity(limit).finished; },
  });
  return service;
}

Result<std::map<std::string, content::installed::InstalledProject>> LauncherService::installed_projects(
    std::string_view id, std::string_view source, content::ProjectKind kind) {
  return content_->installed_projects(id, source, kind);
}

Result<std::string> LauncherService::install_version(std::string_view id, std::string_view source,
                                                     std::string_view project, std::string version,
                                                     content::ProjectKind kind,
                                                     const tervane_transfer::CancellationToken& token) {
  return content_->install_version(id, source, project, std::move(version), kind, token);
}

Result<std::vector<content::installed::ContentItem>> LauncherService::content(std::string_view id,
                                                                              content::ProjectKind kind) {
  return content_->content(id, kind);
}

Result<content::installed::ContentList> LauncherService::content_details(std::string_view id, content::ProjectKind kind,
                                                                         content::installed::CachePolicy policy) {
  return content_->content_details(id, kind, policy);
}

Result<std::vector<content::installed::ContentChange>> LauncherService::delete_content(
    std::string_view id, content::ProjectKind kind, const std::vector<std::string>& files) {
  return content_->delete_content(id, kind, files);
}

Result<std::vector<content::installed::ContentChange>> LauncherService::set_content_state(
    std::string_view id, content::ProjectKind kind, const std::vector<std::string>& files, bool enabled) {
  return content_->set_content_state(id, kind, files, enabled);
}

Result<std::vector<std::pair<std::string, content::installed::items::ContentResult<std::string>>>>
LauncherService::import_content(std::string_view id, content::ProjectKind kind,
                                const std::vector<std::filesystem::path>& paths) {
  return content_->import_content(id, kind, paths);
}

Result<content::installed::DiscoverFilters> LauncherService::discover_filters(std::string_view source) {
  return content_->discover_filters(source);
}

Result<std::vector<instances::modpack::PendingDownload>> LauncherService::pending_downloads(std::string_view id) {
  return content_->pending_downloads(id);
}

Result<std::vector<std::pair<std::string, content::installed::AddedFile>>> LauncherService::add_pending_files(
    std::string_view id, const std::vector<std::filesystem::path>& paths) {
  return content_->add_pending_files(id, paths);
}

Result<content::installed::DependencyReport> LauncherService::dependency_report(std::string_view id,
                                                                                std::string_view source,
                                                                                std::string_view project,
                                                                                std::optional<std::string> version,
                                                                                content::ProjectKind kind) {
  return content_->dependency_report(id, source, project, std::move(version), kind);
}

Result<std::string> LauncherService::switch_content_version(std::string_view id, content::ProjectKind kind,
                                                            std::string_view file_name, std::string_view source,
                                                            std::string_view project, std::string_view version_id,
                                                            const tervane_transfer::CancellationToken& token) {
  return content_->switch_content_version(id, kind, file_name, source, project, version_id, token);
}

Result<std::string> LauncherService::install_content(std::string_view id, std::string_view source,
                                                     std::string_view project, content::ProjectKind kind,
                                                     const tervane_transfer::CancellationToken& token) {
  return content_->install_content(id, source, project, kind, token);
}

Result<std::string> LauncherService::save_version_as(std::string_view source, std::string_view project,
                                                     std::string_view version_id,
                                                     const std::filesystem::path& destination,
                                                     const tervane_transfer::CancellationToken& token) {
  return content_->save_version_as(source, project, version_id, destination, token);
}

std::vector<content::installed::ContentSourceInfo> LauncherService::content_sources() {
  return content_->content_sources();
}

std::map<std::string, std::string> LauncherService::translate_summaries(
    std::string_view source, const std::vector<std::pair<std::string, std::string>>& items) {
  return content_->translate_summaries(source, items);
}

std::vector<accounts::yggdrasil::AuthServer> LauncherService::auth_servers() { return accounts_->auth_servers(); }

Result<accounts::yggdrasil::AuthServer> LauncherService::locate_auth_server(std::string_view typed) {
  auto server = accounts::yggdrasil::locate_server(*transport_, typed);
  if (!server) return std::unexpected(ServiceError(std::move(server.error())));
  return std::move(*server);
}

Result<std::pair<std::string, std::string>> LauncherService::microsoft_sign_in(
    const tervane_transfer::CancellationToken& cancel, const std::function<void(std::string, std::string)>& show_code) {
  return accounts_->microsoft_sign_in(cancel, show_code);
}

activity::ActivityView LauncherService::activity(std::size_t limit) const {
  return tasks_->view(limit, network_->traffic());
}

Result<instances::InstanceRecord> LauncherService::copy_instance(std::string_view source, std::string name,
                                                                 bool include_worlds,
                                                                 const tervane_transfer::CancellationToken& token) {
  return library_->copy_instance(source, std::move(name), include_worlds, token);
}

Result<instances::InstanceRecord> LauncherService::import_modpack_file(
    const std::filesystem::path& file, const tervane_transfer::CancellationToken& token) {
  return library_->import_file(file, token);
}

Result<void> LauncherService::backup_instance(std::string_view id, const std::filesystem::path& destination,
                                              const tervane_transfer::CancellationToken& token) {
  return library_->backup_instance(id, destination, token);
}

Result<std::string> LauncherService::create_snapshot(const instances::snapshot_files::SnapshotScope& scope,
                                                     std::string_view id, std::string_view label) {
  return library_->create_snapshot(id, label, scope.world);
}

Result<void> LauncherService::install_instance(std::string_view id, const tervane_transfer::CancellationToken& token,
                                               tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates) {
  return launching::install_instance(*launch_parts_, *tasks_, id, token, updates);
}

Result<void> LauncherService::repair_instance(std::string_view id, const tervane_transfer::CancellationToken& token,
                                              tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates) {
  return launching::repair_instance(*launch_parts_, *tasks_, id, token, updates);
}

Result<instances::InstanceRecord> LauncherService::change_runtime(
    std::string_view id, std::string_view game_version, instances::Loader loader,
    const std::optional<std::string>& loader_version, const tervane_transfer::CancellationToken& token,
    tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates) {
  return launching::change_runtime(*launch_parts_, *tasks_, id, game_version, loader, loader_version, token, updates);
}

Result<void> LauncherService::retry_task(const activity::RetryAction& action) {
  // The operation registers the token with its task, so the retry can be paused and cancelled.
  tervane_transfer::CancellationToken token;
  using activity::RetryAction;
  if (std::holds_alternative<RetryAction::InstallInstance>(action.value) ||
      std::holds_alternative<RetryAction::RepairInstance>(action.value) ||
      std::holds_alternative<RetryAction::ChangeRuntime>(action.value)) {
    // Nobody shows a retry's launch messages; the drain ends once the channel is closed.
    tervane_runtime::Channel<launching::launcher::LaunchUpdate> updates;
    std::jthread drain([&updates] {
      while (updates.recv()) {
      }
    });
    struct Closer {
      tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates;
      ~Closer() { updates.close(); }
    } closer{updates};
    if (const auto* install = std::get_if<RetryAction::InstallInstance>(&action.value)) {
      return install_instance(install->instance, token, updates);
    }
    if (const auto* repair = std::get_if<RetryAction::RepairInstance>(&action.value)) {
      return repair_instance(repair->instance, token, updates);
    }
    const auto& change = std::get<RetryAction::ChangeRuntime>(action.value);
    auto changed =
        change_runtime(change.instance, change.game_version, change.loader, change.loader_version, token, updates);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return {};
  }
  if (const auto* java = std::get_if<activity::RetryAction::InstallJava>(&action.value)) {
    auto installed = java_->install_java_from(java->source, java->major, java->build, std::move(token));
    if (!installed) return std::unexpected(std::move(installed.error()));
    return {};
  }
  if (const auto* install = std::get_if<activity::RetryAction::InstallContent>(&action.value)) {
    auto installed = content_->install_from(install->instance, install->source, install->project, install->version,
                                            content::kind_from_api(install->kind), token);
    if (!installed) return std::unexpected(std::move(installed.error()));
    return {};
  }
  if (const auto* change = std::get_if<activity::RetryAction::SwitchContent>(&action.value)) {
    auto switched =
        content_->switch_content_version(change->instance, content::kind_from_api(change->kind), change->file_name,
                                         change->source, change->project, change->version_id, token);
    if (!switched) return std::unexpected(std::move(switched.error()));
    return {};
  }
  if (const auto* save = std::get_if<activity::RetryAction::SaveVersion>(&action.value)) {
    auto saved = content_->save_version_as(save->source, save->project, save->version_id,
                                           std::filesystem::path(save->path), token);
    if (!saved) return std::unexpected(std::move(saved.error()));
    return {};
  }
  if (const auto* copy = std::get_if<activity::RetryAction::CopyInstance>(&action.value)) {
    auto copied = copy_instance(copy->source, copy->name, copy->include_worlds, token);
    if (!copied) return std::unexpected(std::move(copied.error()));
    return {};
  }
  if (const auto* backup = std::get_if<activity::RetryAction::BackupInstance>(&action.value)) {
    return backup_instance(backup->instance, std::filesystem::path(backup->path), token);
  }
  // The services of the other actions are not part of this build; each one's retry arrives
  // with its operation.
  return std::unexpected(ServiceError::unexpected(fmt::format("retrying {} is not available yet", action.action())));
}

Result<std::vector<worlds::WorldInfo>> LauncherService::worlds(std::string_view id) { return worlds_->worlds(id); }

Result<std::vector<worlds::ServerEntry>> LauncherService::servers(std::string_view id) { return worlds_->servers(id); }

Result<worlds::ServerStatus> LauncherService::server_status(std::string_view id, std::string_view address) {
  return worlds_->server_status(id, address);
}

Result<void> LauncherService::add_server(std::string_view id, const worlds::ServerEntry& entry) {
  return worlds_->add_server(id, entry);
}

Result<void> LauncherService::update_server(std::string_view id, std::size_t position,
                                            const worlds::ServerEntry& expected, const worlds::ServerEntry& entry) {
  return worlds_->update_server(id, position, expected, entry);
}

Result<void> LauncherService::remove_server(std::string_view id, std::size_t position,
                                            const worlds::ServerEntry& expected) {
  return worlds_->remove_server(id, position, expected);
}

Result<void> LauncherService::move_server(std::string_view id, std::size_t position,
                                          const worlds::ServerEntry& expected, std::size_t new_position) {
  return worlds_->move_server(id, position, expected, new_position);
}

}  // namespace tervane_core::launcher_service
