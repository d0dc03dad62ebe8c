// For the UI tests: the real launcher service on a temporary folder, and the worker a page runs
// its jobs on. A helper that cannot build what it was asked fails the test with the reason and
// returns nothing, so the caller stops with one ASSERT.
//
//   service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
//   ASSERT_TRUE(service_);
//   page_.set_worker(testing::worker_over(service_));
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tervane_core/accounts/credentials.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_runtime/worker_pool.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_transfer/http_transport.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::testing {

// A service that never reaches a network: every address is read as a local file.
inline tervane_core::launcher_service::LauncherServiceOptions offline_options(const std::filesystem::path& root) {
  tervane_core::launcher_service::LauncherServiceOptions options;
  options.root = root;
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  options.workers = {.workers = 1, .max_blocking_threads = 2};
  return options;
}

// A service whose game-maker addresses are the mirror's on loopback, over HTTPS that trusts the
// test authority alone.
inline std::optional<tervane_core::launcher_service::LauncherServiceOptions> mirror_options(
    const std::filesystem::path& root, const tervane_testkit::GameMirrorServer& mirror,
    const tervane_testkit::TestAuthority& authority) {
  tervane_core::launcher_service::LauncherServiceOptions options;
  options.root = root;
  mirror.point(options.endpoints);
  tervane_transfer::HttpTransportOptions transport;
  transport.ca_file = authority.ca_file();
  auto made = tervane_transfer::HttpTransport::create(transport);
  if (!made) {
    ADD_FAILURE() << "the test transport could not be made";
    return std::nullopt;
  }
  options.transport = std::make_shared<tervane_transfer::HttpTransport>(std::move(*made));
  options.workers = {.workers = 2, .max_blocking_threads = 4};
  return options;
}

// A service whose sign-in, profile and texture addresses are one loopback server (the test kit's
// Microsoft and profile fakes); sign-in waits are skipped and credentials stay in memory.
inline tervane_core::launcher_service::LauncherServiceOptions identity_options(const std::filesystem::path& root,
                                                                              const std::string& server) {
  tervane_core::launcher_service::LauncherServiceOptions options;
  options.root = root;
  for (auto* field : {&options.endpoints.microsoft_login, &options.endpoints.xbox_user_auth,
                      &options.endpoints.xbox_xsts, &options.endpoints.minecraft_services,
                      &options.endpoints.textures}) {
    *field = server;
  }
  options.workers = {.workers = 2, .max_blocking_threads = 4};
  options.credentials = std::make_shared<tervane_core::accounts::MemoryCredentials>();
  options.sign_in_sleep = [](std::chrono::seconds, const tervane_transfer::CancellationToken&) { return true; };
  return options;
}

inline std::shared_ptr<tervane_core::launcher_service::LauncherService> open_service(
    tervane_core::launcher_service::LauncherServiceOptions options) {
  auto opened = tervane_core::launcher_service::LauncherService::open(std::move(options));
  if (!opened) {
    ADD_FAILURE() << opened.error().message();
    return nullptr;
  }
  return std::move(*opened);
}

// A pool of its own, apart from the service's, as the shell gives its pages.
inline runtime::Worker worker_over(std::shared_ptr<tervane_core::launcher_service::LauncherService> service,
                                   std::shared_ptr<runtime::Timers> timers = nullptr) {
  return runtime::Worker{
      .pool = std::make_shared<tervane_runtime::WorkerPool>(
          tervane_runtime::WorkerPoolOptions{.workers = 2, .max_blocking_threads = 4}),
      .service = std::move(service),
      .timers = std::move(timers),
  };
}

}  // namespace tervane_ui::testing
