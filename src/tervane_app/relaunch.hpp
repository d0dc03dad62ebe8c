// The restart into an installed update. The UI asks for it and quits; the program's entry
// starts the new application only once the core service is gone, so the new process never
// finds the data folder's writer lock still held.
//
//   relaunch::request(bundle);                  // UI thread, then quit
//   ... app.exec() returns, the window and the backend are destroyed ...
//   relaunch::start_requested(weak_service);
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tervane_app::relaunch {

void request(std::filesystem::path bundle);
std::optional<std::filesystem::path> requested();
void forget();

// Starts an application bundle; the failure's text.
using Starter = std::function<std::expected<void, std::string>(const std::filesystem::path& bundle)>;
// macOS: `open -n` on the bundle.
std::expected<void, std::string> open_bundle(const std::filesystem::path& bundle);

// Whether `held` expires within `patience`; waits for it until then.
bool released_within(const std::weak_ptr<const void>& held, std::chrono::milliseconds patience);

// Logs that a requested bundle is not started, the data folder being still in use.
void give_up_requested();

// Starts the requested bundle once `held` has expired, waiting at most `patience` for it. False
// (and nothing started) when nothing was requested, the holder outlived the wait, or the start
// failed; a failure is logged.
bool start_requested(const std::weak_ptr<const void>& held,
                     std::chrono::milliseconds patience = std::chrono::seconds(10),
                     const Starter& start = open_bundle);

}  // namespace tervane_app::relaunch
