// What the application holds of the core: the one `LauncherService`, opened on the data
// folder with its worker pool of two "tervane-worker" threads and the built-in plug-ins, and
// where that data folder lies.
//
//   auto root = backend::data_root(environment);          // TERVANE_HOME, else the host's default
//   auto backend = backend::Backend::open(*root);          // the refusal sentence on failure
//   runtime::Worker worker = backend->worker();            // what the shell hands its pages
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_plugin_api::plugin {
class Plugin;
}
namespace tervane_transfer {
class Transport;
}

namespace tervane_app::backend {

inline constexpr std::size_t worker_threads = 2;

// An environment variable as the program reads it: unset and not valid UTF-8 count alike as
// not set.
std::optional<std::string> read(const tervane_core::platform::Environment& environment, std::string_view name);

// TERVANE_HOME when it is set and not empty (as given, not checked), else the host's default
// data folder; none when there is no home to put it in.
std::optional<std::filesystem::path> data_root(const tervane_core::platform::Environment& environment);

// The built-in plug-ins in registration order: crash analyzer, Modrinth, CurseForge, Discord.
std::vector<std::shared_ptr<const tervane_plugin_api::plugin::Plugin>> builtin_plugins(
    const tervane_core::Endpoints& endpoints);

struct BackendOptions {
  tervane_core::Endpoints endpoints = {};
  // The launcher's own HTTP transport when none is given (tests give one).
  std::shared_ptr<const tervane_transfer::Transport> transport = nullptr;
};

class Backend {
 public:
  // Opens the service; the failure's sentence (the data folder in use by another launcher, a
  // store that cannot open) otherwise. Nothing is left running after a failure.
  static std::expected<Backend, std::string> open(const std::filesystem::path& root, BackendOptions options = {});
  // The same with the core's error whole: the start-up words a refusal by its kind.
  static std::expected<Backend, tervane_core::ServiceError> open_service(const std::filesystem::path& root,
                                                                         BackendOptions options = {});

  const std::shared_ptr<tervane_core::launcher_service::LauncherService>& service() const { return service_; }
  // The pool shares the service's life: the pool is the service's own.
  tervane_ui::runtime::Worker worker() const;

 private:
  explicit Backend(std::shared_ptr<tervane_core::launcher_service::LauncherService> service)
      : service_(std::move(service)) {}

  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
};

}  // namespace tervane_app::backend
