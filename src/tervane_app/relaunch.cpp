/*
 * Keeps one requested bundle for the whole process and starts it once the object watched through a
 * weak pointer is gone. A mutex guards the slot, so asking and reading may happen on different
 * threads. Starting reads the request without clearing it; only forget() empties the slot.
 */
#include "tervane_app/relaunch.hpp"

#include <spdlog/spdlog.h>

#include <mutex>
#include <thread>

#include "tervane_app/logging.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"

namespace tervane_app::relaunch {
namespace {

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::filesystem::path>& slot() {
  static std::optional<std::filesystem::path> bundle;
  return bundle;
}

}  // namespace

// A second request replaces the first.
void request(std::filesystem::path bundle) {
  std::lock_guard guard(lock());
  slot() = std::move(bundle);
}

std::optional<std::filesystem::path> requested() {
  std::lock_guard guard(lock());
  return slot();
}

void forget() {
  std::lock_guard guard(lock());
  slot().reset();
}

std::expected<void, std::string> open_bundle(const std::filesystem::path& bundle) {
  tervane_core::process::Command command{.program = "/usr/bin/open",
                                         .arguments = {"-n", bundle.string()},
                                         .environment = tervane_core::platform::current_environment()};
  // Only the last 16 KiB of the error output are kept, for the failure text below.
  command.err = tervane_core::process::Output::tail(16 * 1024);
  auto finished = tervane_core::process::run(std::move(command), {.limit = std::chrono::seconds(30)});
  // A command that could not be run reports the runner's message; one that ran and failed reports
  // its own error output.
  if (!finished) return std::unexpected(finished.error().message());
  if (!finished->status.success()) return std::unexpected("open: " + finished->err_tail);
  return {};
}

// Polls every 10 ms, since a weak pointer cannot signal its expiry. Expiry is tested before the
// deadline, so a patience of zero still succeeds when the object is already gone.
bool released_within(const std::weak_ptr<const void>& held, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!held.expired()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void give_up_requested() {
  if (!requested()) return;
  logging::logger("tervanex::live::update")
      ->warn("the update is installed but the launcher was not restarted: the data folder is still in use");
}

bool start_requested(const std::weak_ptr<const void>& held, std::chrono::milliseconds patience, const Starter& start) {
  auto bundle = requested();
  if (!bundle) return false;
  if (!released_within(held, patience)) {
    give_up_requested();
    return false;
  }
  if (auto started = start(*bundle); !started) {
    logging::logger("tervanex::live::update")->warn("could not restart into the update: {}", started.error());
    return false;
  }
  return true;
}

}  // namespace tervane_app::relaunch
