/*
 * Finds the data folder from the environment and opens the launcher service on it with the
 * built-in plug-ins. The path from data_root goes to Backend::open, which wraps open_service and
 * keeps only the error's sentence. open_service gathers root, transport, worker settings, plug-ins
 * and endpoints into one options object and hands it to the service. The resulting Backend shares
 * ownership of that service with the workers it gives out.
 */
#include "tervane_app/backend.hpp"

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/platform/data_folder.hpp"
#include "tervane_core/version.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_crash_analyzer/crash_analyzer.hpp"
#include "tervane_plugin_curseforge/curseforge.hpp"
#include "tervane_plugin_discord/discord.hpp"
#include "tervane_plugin_litematica/litematica.hpp"
#include "tervane_plugin_modrinth/modrinth.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_app::backend {

using tervane_core::launcher_service::LauncherService;
using tervane_core::launcher_service::LauncherServiceOptions;

std::optional<std::string> read(const tervane_core::platform::Environment& environment, std::string_view name) {
  auto value = tervane_core::platform::variable(environment, name);
  if (!value || !tervane_text::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

std::optional<std::filesystem::path> data_root(const tervane_core::platform::Environment& environment) {
  if (auto home = read(environment, "TERVANE_HOME"); home && !home->empty()) return std::filesystem::path(*home);
  // Only variables that read as text take part in the host's rule.
  tervane_core::platform::Environment readable;
  // A value that is not valid UTF-8 is left out as if unset. With HOME=/home/u and an unreadable
  // XDG_DATA_HOME, the host's rule sees HOME alone and gives /home/u/.local/share/Tervanex.
  for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
    if (auto value = read(environment, name)) readable.emplace(name, std::move(*value));
  }
  return tervane_core::platform::default_data_folder(readable);
}

std::vector<std::shared_ptr<const tervane_plugin_api::plugin::Plugin>> builtin_plugins(
    const tervane_core::Endpoints& endpoints) {
  const std::string version(tervane_core::launcher_version);
  tervane_plugin_modrinth::modrinth::Origins modrinth;
  modrinth.api = endpoints.modrinth_api;
  // The order is the registration order, and backend_test compares the ids against it one by one,
  // so a plug-in added or moved here has to be changed there too.
  return {
      std::make_shared<tervane_plugin_crash_analyzer::crash_analyzer::CrashAnalyzer>(version),
      std::make_shared<tervane_plugin_litematica::litematica::Litematica>(),
      std::make_shared<tervane_plugin_modrinth::modrinth::Modrinth>(std::move(modrinth)),
      tervane_plugin_curseforge::CurseForge::built_in(),
      std::make_shared<tervane_plugin_discord::discord::Discord>(version),
      std::make_shared<tervane_plugin_world_explorer::world_explorer::WorldExplorer>(),
  };
}

std::expected<Backend, std::string> Backend::open(const std::filesystem::path& root, BackendOptions options) {
  auto opened = open_service(root, std::move(options));
  if (!opened) return std::unexpected(opened.error().message());
  return std::move(*opened);
}

std::expected<Backend, tervane_core::ServiceError> Backend::open_service(const std::filesystem::path& root,
                                                                         BackendOptions options) {
  LauncherServiceOptions service_options;
  service_options.root = root;
  service_options.transport = std::move(options.transport);
  service_options.workers.workers = worker_threads;
  service_options.workers.worker_name = "tervane-worker";
  // The plug-ins are built before the next line moves the endpoints away; swapped, Modrinth would
  // get its API address from a moved-from object.
  service_options.plugins = builtin_plugins(options.endpoints);
  service_options.endpoints = std::move(options.endpoints);
  auto service = LauncherService::open(std::move(service_options));
  if (!service) return std::unexpected(std::move(service.error()));
  return Backend(std::move(*service));
}

tervane_ui::runtime::Worker Backend::worker() const {
  // The pool pointer uses shared_ptr's aliasing constructor: it points at the pool inside the
  // service but counts as an owner of the service. A page that keeps only the pool therefore still
  // keeps the service alive.
  return tervane_ui::runtime::Worker{
      .pool = std::shared_ptr<tervane_runtime::WorkerPool>(service_, &service_->workers()),
      .service = service_,
      .timers = nullptr,
  };
}

}  // namespace tervane_app::backend
