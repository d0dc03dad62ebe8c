/*
 * Opens the launcher's data root and builds the parts of the launcher service on it. `open` takes
 * the root lock, opens the stores, settles what an earlier run left behind, and only then makes
 * the parts, later ones borrowing earlier ones; an error on the way returns early and drops what
 * exists. A part that needs one made later reaches it through a pointer to the service, followed
 * when the call comes. Blocking work of several parts goes through `run_blocking` onto the
 * service's worker pool, and the accessors at the end lend the parts out.
 */
#include "tervane_core/launcher_service/launcher_service.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/appearance/profiles.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/content/client.hpp"
#include "tervane_core/content/conversions.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/mod_metadata.hpp"
#include "tervane_core/content/translation/translation_service.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/current.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/run_blocking.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/launcher_service/startup_notes.hpp"
#include "tervane_core/launching/coordinator.hpp"
#include "tervane_core/launching/parts.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/random.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/root_lock.hpp"
#include "tervane_core/version.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_runtime/try.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/resume_note.hpp"

namespace tervane_core::launcher_service {
namespace {

// The content and translation caches, which their services hold open: emptied, never deleted.
std::vector<diagnostics::reports::DiagnosticsParts::CacheDatabase> cache_databases(
    const content::installed::Content& content,
    const std::shared_ptr<content::translation::TranslationService>& translations) {
  // The caches report SQLite errors while the diagnostics expect service errors. The closures
  // below capture this by value because they outlive the function.
  const auto sql_failure = [](const storage::SqliteError& error) { return ServiceError::io(error.message()); };
  return {
      {.file = content.cache().path(),
       .empty = [cache = content.cache(), sql_failure]() -> Result<void> {
         auto emptied = cache.clear();
         if (!emptied) return std::unexpected(sql_failure(emptied.error()));
         return {};
       }},
      {.file = translations->cache().path(),
       .empty = [translations, sql_failure]() -> Result<void> {
         auto emptied = translations->cache().clear();
         if (!emptied) return std::unexpected(sql_failure(emptied.error()));
         return {};
       }},
  };
}

// A game's mods with what each jar declares of itself, for the diagnostics' checks.
std::vector<diagnostics::problems::ModEntry> scan_mods(const std::filesystem::path& game) {
  namespace items = content::installed::items;
  // The scan gives file names and the folder gives the place to read them from, so both are
  // needed. If either fails the list is empty, and the checks see a game without mods instead of
  // an error.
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

// Fixes the root against the current working directory once, so a later change of directory cannot
// move the launcher's data. For example, "data" opened from /srv/app becomes /srv/app/data.
// Symbolic links are not resolved.
Result<storage::Layout> absolute_root(const std::filesystem::path& root) {
  if (root.empty()) return std::unexpected(ServiceError::io("cannot make an empty path absolute"));
  std::error_code ec;
  auto absolute = std::filesystem::absolute(root, ec);
  if (ec) return std::unexpected(ServiceError(ec));
  return storage::Layout(std::move(absolute));
}

// Makes the transport used when the caller of `open` supplies none. Its error type is not a
// service error, so the message is carried over into one.
Result<std::shared_ptr<const tervane_transfer::Transport>> launcher_transport() {
  auto transport = tervane_transfer::DefaultTransport::create({.user_agent = user_agent()});
  if (!transport) return std::unexpected(ServiceError::install_failed(transport.error().message));
  return std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
}

// The plan of a CurseForge pack: the manifest's (project, file) pairs resolved by the content
// source that reads CurseForge ids, each file placed by its project's kind, and files the source
// offers no download for looked up by SHA-1 elsewhere.
Result<instances::modpack::PackIndex> curseforge_plan(const plugins::PluginHost& host,
                                                      const content::installed::Content& content,
                                                      tervane_runtime::WorkerPool& workers,
                                                      const std::filesystem::path& archive) {
  namespace curseforge = instances::modpack::curseforge;
  const auto pack_failure = [](const instances::modpack::ModpackError& error) {
    // Keeps a cancelled step apart from a failed one, so that a cancellation is not shown as an
    // error of the pack.
    return ServiceError::from_install_step(error.kind() == instances::modpack::ModpackError::Kind::Cancelled,
                                           error.message());
  };
  // Two failures can happen here: the job did not run to its end, or it ran and the manifest was
  // bad. The optional is filled inside the job, so it may be read only after `run_blocking` has
  // reported success. Capturing by reference works because that call waits for the job.
  std::optional<std::expected<curseforge::Manifest, instances::modpack::ModpackError>> manifest;
  if (auto ran = run_blocking(workers, [&] { manifest.emplace(curseforge::read_manifest(archive)); }); !ran)
    return std::unexpected(ran.error());
  if (!*manifest) return std::unexpected(pack_failure(manifest->error()));
  const auto client = content::catalog_client(host, content::Catalog::CurseForge);
  // The client comes from the plug-in host. Without one for this catalogue the project and file
  // ids mean nothing, so the plan stops before any request.
  if (!client) return std::unexpected(ServiceError::unreadable_ids(Catalogue::CurseForge));

  std::vector<curseforge::ResolvedFile> resolved;
  // A pack may consist of overrides alone. It then needs no requests, and the index is built from
  // an empty list.
  if (!(*manifest)->files.empty()) {
    std::vector<std::pair<std::string, std::string>> refs;
    std::vector<std::string> projects;
    for (const auto& file : (*manifest)->files) {
      refs.emplace_back(file.project, file.file);
      // Several files can belong to one project, and each project is asked about once. Files (7,
      // 1), (7, 2) and (9, 3) give three refs but only the projects 7 and 9, in the order first
      // seen.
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
      // Matched by id and not by position, because the summaries have one entry per project while
      // the files may repeat a project. A file without a summary keeps the kind Other and gets no
      // title.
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
    // Only a file that has no address but does have a hash can be searched for elsewhere. One with
    // neither stays in `resolved` as it is, for the index to deal with.
    if (file.url.empty() && file.sha1) missing.push_back(*file.sha1);
  }
  // The search is skipped when each file has an address or lacks a hash.
  const curseforge::Alternatives alternatives =
      missing.empty() ? curseforge::Alternatives{} : content.elsewhere(missing);
  auto index = curseforge::index(**manifest, resolved, alternatives);
  if (!index) return std::unexpected(pack_failure(index.error()));
  return std::move(*index);
}

}  // namespace

// Runs `job` on the pool's blocking lane and waits for it. A failure is put into words on the
// thread that ran the job: the exception itself never crosses threads, so it is made, read and
// freed on one thread instead of being shared through the future with whichever side lets go of
// it last.
Result<void> run_blocking(tervane_runtime::WorkerPool& pool, const std::function<void()>& job) {
  // Holds three outcomes: no value for success, a text for an exception with a message, and an
  // empty text for a failure without one. A job that throws `std::runtime_error("disk full")` ends
  // as "blocking job failed: disk full".
  std::optional<std::string> failure;
  try {
    // The job is captured by reference, which holds because `get` keeps this frame alive until the
    // job has finished or been dropped.
    failure = pool.spawn_blocking([&job]() -> std::optional<std::string> {
                    try {
                      job();
                      return std::nullopt;
                    } catch (const std::exception& thrown) {
                      return std::string(thrown.what());
                    } catch (...) {
                      // Something other than a `std::exception` has no message to read. The empty
                      // string still marks a failure and must not become `nullopt`, which means
                      // success.
                      return std::string();
                    }
                  })
                  .get();
  } catch (const std::future_error& refused) {
    // The pool refused the job (it is shutting down) or dropped it unrun.
    return std::unexpected(ServiceError::io(fmt::format("blocking job failed: {}", refused.code().message())));
  }
  if (!failure) return {};
  // An exception whose `what()` is empty also ends here, which avoids a message that stops after
  // the colon.
  if (failure->empty()) return std::unexpected(ServiceError::io("blocking job failed"));
  return std::unexpected(ServiceError::io(fmt::format("blocking job failed: {}", *failure)));
}

// Leaves the parts unset; `open` fills them in.
LauncherService::LauncherService() = default;

// This also runs for a service that `open` gave up half-way, so the pool and the network may not
// exist yet. The pool goes first because its jobs may still be using the network.
LauncherService::~LauncherService() {
  // Queued jobs finish while every service they may use is still there.
  if (workers_) workers_->shutdown();
  // Then the download engine's own threads (extra connections, batch workers, abandoned reads),
  // which still use the settings and the transport. The parts go afterwards, last made first.
  if (network_) network_->shutdown();
}

Result<std::shared_ptr<LauncherService>> LauncherService::open(LauncherServiceOptions options) {
  // Made absolute before anything else, so that the lock, the stores and the parts all work from
  // the same path.
  TERVANE_TRY(const storage::Layout layout, absolute_root(options.root));
  // Taken before the stores are opened, since the recovery and clean-up below write to the root
  // and must not meet a second launcher doing the same.
  TERVANE_TRY(auto lock, storage::RootLock::acquire(layout));
  // From here on a failure drops what was built, the writer lock last.
  std::shared_ptr<LauncherService> service(new LauncherService());
  // Moved into the service, so the root stays locked until the service is gone. Opening the same
  // root again has to wait for that.
  service->writer_lock_ = std::make_unique<storage::RootLock>(std::move(lock));
  service->layout_ = std::make_unique<storage::Layout>(layout);
  // Null means the system clock. The pointer is borrowed, so a clock passed in the options must
  // outlive the service, and the same goes for the random source below.
  service->clock_ = options.clock ? options.clock : &Clock::system();
  service->random_ = options.random ? options.random : &RandomSource::system();
  // Copied here because the settings store takes the original by move a few lines down.
  service->endpoints_ = options.endpoints;

  // The stores start as locals, which lets the recovery and settling steps work on them directly;
  // they move into their shared, locked holders only afterwards.
  TERVANE_TRY(auto store, instances::InstanceStore::open(layout));
  TERVANE_TRY(auto settings_store, settings::SettingsStore::open(layout, std::move(options.endpoints)));
  auto log = activity::ActivityLog::open(layout);
  // Before anything is built on the stores: no operation may meet a half-finished one.
  service->recovery_notes_ = startup_notes(layout, store, settings_store, log);

  // Before the sweep, so that the notes of part files cleared here go with them.
  clear_leftover_downloads(layout);
  // Done before the Java part exists, so no new install can be under way while the interrupted
  // ones are settled.
  java::installations::settle_interrupted_installs(layout);
  (void)tervane_transfer::sweep_partials(layout.partial_downloads(), stale_partials);
  // A failed settlement is tried again by the next operation that changes the library.
  (void)settle_current_in(store.instances(), settings_store);

  // Copied out now, because the store is moved away below while the plug-in host that needs these
  // states is made much later.
  auto plugin_states = settings_store.settings().plugins;
  // Built after the settlement above, so the hub starts with the current instance as it was
  // settled and not as it was last saved.
  service->context_ = std::make_unique<context::ContextHub>(settings_store.settings().current_instance,
                                                            settings_store.settings().selected_account);
  // The closure holds its own copy of the hub, and is mutable because `bump` changes that copy.
  // Both stores are connected before they are moved, so no change made through the service goes
  // unannounced.
  store.publish_to([hub = *service->context_]() mutable { hub.bump(context::RevisionKind::Library); });
  settings_store.publish_to(*service->context_);
  service->settings_ = std::make_shared<settings::SharedSettings>(std::move(settings_store));

  // A caller may bring its own transport, as a test does to avoid the network. It is settled here
  // because the network part below is built on it.
  if (options.transport) {
    service->transport_ = std::move(options.transport);
  } else {
    TERVANE_TRY(service->transport_, launcher_transport());
  }
  // Needs the shared settings and the transport, and in turn comes before the parts that download,
  // since they keep a reference to it.
  service->network_ =
      std::make_unique<network::Network>(service->transport_, service->settings_, layout.partial_downloads());
  service->instances_ = std::make_unique<instances::Instances>(std::move(store));
  // Takes the log over from the local and runs on the network's executor, so the network has to
  // exist first.
  service->tasks_ =
      std::make_unique<activity::Tasks>(std::move(log), *service->clock_, service->network_->shared_executor());
  // The lock taken to read the endpoints is a temporary and lives to the end of the statement, so
  // the constructor runs with the settings locked. Take the endpoints into a local first if it
  // ever has to lock them itself.
  service->java_ = std::make_shared<java::installations::Java>(java::installations::Java::Handles{
      *service->network_, layout, service->settings_, *service->tasks_, *service->context_, *service->instances_,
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
                // Empty until the plug-in host is made further down; a change of sources before
                // that is dropped, and the host gets its first chain when it is configured. The
                // plain pointer is deliberate: a shared one held by the service's own part would
                // keep the service alive for ever.
                if (parts->plugins_) parts->plugins_->set_sources(std::move(chain));
              }});
  // Can fail, and at this point the pool does not exist yet, which is one of the cases the
  // destructor's null checks are for.
  TERVANE_TRY(auto game_settings, GameSettings::open(*service->instances_, layout));
  service->game_settings_ = std::make_unique<GameSettings>(std::move(game_settings));
  service->accounts_ = std::make_unique<accounts_service::Accounts>(
      service->settings_, *service->network_, layout,
      accounts_service::AccountsOptions{.endpoints = service->settings_->lock()->endpoints(),
                                        .credentials = options.credentials,
                                        .client_token = {},
                                        .now = {},
                                        .sleep = options.sign_in_sleep});
  service->appearance_ = std::make_shared<appearance::Appearance>(
      appearance::AppearanceParts{.network = *service->network_,
                                  .layout = layout,
                                  .settings = service->settings_,
                                  .instances = service->instances_.get(),
                                  .endpoints = service->settings_->lock()->endpoints(),
                                  .signer_bits = 2048,
                                  .now = {},
                                  .confirm_delay = options.confirm_delay});
  // Accounts are made first and get the appearance part afterwards, so neither constructor needs
  // the other.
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
            // Reads the host, the content and the pool when a pack is planned. All three are made
            // below, so nothing may ask the library for a plan before `open` has returned.
            return curseforge_plan(*parts->plugins_, *parts->content_, *parts->workers_, archive);
          }});
  // The launch parts get a connection of their own, held by the service; the worlds part is given
  // only the path of the same database file.
  auto launch_database = tervane_core::storage::Database::open(layout.database());
  if (!launch_database) return std::unexpected(ServiceError::io(launch_database.error().message()));
  service->launch_database_ = std::make_unique<tervane_core::storage::Database>(std::move(*launch_database));
  service->launching_ = std::make_unique<launching::Launching>();
  // From here on `run_blocking` has a pool. The closures handed out above already point to it
  // through the service, so they must not be called earlier.
  service->workers_ = std::make_unique<tervane_runtime::WorkerPool>(std::move(options.workers));
  // The pool is passed as a shared pointer that owns nothing: it has an empty owner and the plain
  // address. The service stays the sole owner, so a plug-in host that someone keeps cannot delay
  // the pool's end, but it must not use the pool after the service is gone.
  service->plugins_ = plugins::PluginHost::make_core(
      std::move(options.plugins), {plugin_states.begin(), plugin_states.end()},
      std::shared_ptr<tervane_runtime::WorkerPool>(std::shared_ptr<void>(), service->workers_.get()));
  // Mirror settings that yield no chain leave plug-in requests without sources until they change.
  auto chain = service->network_->chain();
  service->plugins_->with_network_config(service->transport_, chain ? std::optional(std::move(*chain)) : std::nullopt);
  // Gets the plug-in host as a shared pointer and the pool through the service, so it comes after
  // both.
  service->worlds_ = std::make_unique<worlds::Worlds>(worlds::WorldsParts{
      .layout = layout,
      .instances = *service->instances_,
      .blocking = [parts =
                       service.get()](const std::function<void()>& job) { return run_blocking(*parts->workers_, job); },
      .plugins = service->plugins_,
      .database = layout.database(),
      .network = service->network_.get(),
      .settings = service->settings_,
      .tasks = service->tasks_.get()});
  // Collects borrowed references and plain pointers to parts made above. They stay valid because
  // the service owns both sides, and parts made later are dropped earlier.
  service->launch_parts_ = std::make_unique<launching::LaunchParts>(launching::LaunchParts{
      .layout = layout,
      .instances = *service->instances_,
      .database = service->launch_database_.get(),
      .network = *service->network_,
      .java = *service->java_,
      .endpoints = service->settings_->lock()->endpoints(),
      .context = *service->context_,
      .session_for = [accounts = service->accounts_.get()](
                         const settings::AccountEntry& entry) { return accounts->session_for(entry); },
      .launching = service->launching_.get(),
      .plugins = service->plugins_.get()});
  // Made after the plug-in host, whose pointer it takes; the library's plan for CurseForge packs
  // reaches it only through the service.
  service->content_ = std::make_unique<content::installed::Content>(
      content::installed::ContentParts{.plugins = service->plugins_,
                                       .root = layout.root(),
                                       .network = *service->network_,
                                       .tasks = *service->tasks_,
                                       .instances = *service->instances_,
                                       .settings = service->settings_,
                                       .translations = service->translations_,
                                       .clock = *service->clock_});
  // Last to be made, because listing the cache databases reads the content part and the
  // translations at once and not through a closure.
  service->diagnostics_ = std::make_unique<diagnostics::reports::Diagnostics>(diagnostics::reports::DiagnosticsParts{
      .layout = layout,
      .instances = *service->instances_,
      .plugins = service->plugins_,
      .settings = service->settings_,
      .blocking = [parts =
                       service.get()](const std::function<void()>& job) { return run_blocking(*parts->workers_, job); },
      .mods = scan_mods,
      .java_installations = [java = service->java_] { return java->java_installations(); },
      .finished_tasks = [parts = service.get()](std::size_t limit) { return activity_view(*parts, limit).finished; },
      .cache_databases = cache_databases(*service->content_, service->translations_),
  });
  return service;
}

// The accessors below follow their pointers unchecked, which holds because `open` hands out a
// service only after all parts are made. A returned reference is good for as long as the service
// lives.
const storage::Layout& LauncherService::layout() const noexcept { return *layout_; }
const Endpoints& LauncherService::endpoints() const noexcept { return endpoints_; }
const Clock& LauncherService::clock() const noexcept { return *clock_; }
RandomSource& LauncherService::random() const noexcept { return *random_; }
tervane_runtime::WorkerPool& LauncherService::workers() noexcept { return *workers_; }
const tervane_transfer::Transport& LauncherService::transport() const noexcept { return *transport_; }
// Handed out as a shared pointer, like Java, the plug-ins and the translations, so a caller can
// keep the part beyond a single call.
const std::shared_ptr<settings::SharedSettings>& LauncherService::settings() const noexcept { return settings_; }
instances::Instances& LauncherService::instances() noexcept { return *instances_; }
const context::ContextHub& LauncherService::context() const noexcept { return *context_; }
activity::Tasks& LauncherService::tasks() noexcept { return *tasks_; }
const network::Network& LauncherService::network() const noexcept { return *network_; }
Settings& LauncherService::settings_operations() noexcept { return *settings_operations_; }
GameSettings& LauncherService::game_settings() noexcept { return *game_settings_; }
accounts_service::Accounts& LauncherService::accounts() noexcept { return *accounts_; }
appearance::Appearance& LauncherService::appearance() noexcept { return *appearance_; }
const std::shared_ptr<java::installations::Java>& LauncherService::java() const noexcept { return java_; }
const std::shared_ptr<plugins::PluginHost>& LauncherService::plugins() const noexcept { return plugins_; }
const std::shared_ptr<content::translation::TranslationService>& LauncherService::translations() const noexcept {
  return translations_;
}
content::installed::Content& LauncherService::content() noexcept { return *content_; }
library::InstanceLibrary& LauncherService::instance_library() noexcept { return *library_; }
worlds::Worlds& LauncherService::world_operations() noexcept { return *worlds_; }
const launching::LaunchParts& LauncherService::launch_parts() const noexcept { return *launch_parts_; }
launching::Launching& LauncherService::launching() noexcept { return *launching_; }
const diagnostics::reports::Diagnostics& LauncherService::diagnostics() const noexcept { return *diagnostics_; }
const std::vector<storage::RecoveryNote>& LauncherService::recovery_notes() const noexcept { return recovery_notes_; }

}  // namespace tervane_core::launcher_service
