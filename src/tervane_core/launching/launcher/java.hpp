// The Java a launch runs with: picked among the runtimes the launch knows, else asked of the
// launch's Java installer (whoever runs the launch serves `JavaRequest`s) and waited for.
//
//   LaunchJava java(installer_requests);               // or LaunchJava() without an installer
//   auto choice = java.java_for(JavaNeeds::of_plan(record, plan), record.settings.java_path,
//                               request.runtimes, updates, token);
//
// Runtimes installed through one `LaunchJava` are kept, so the processors of a loader and then
// the game ask for a download at most once. An Intel runtime is refused on an Arm Mac without
// Rosetta 2. `java_for` blocks while it waits for an installation; a cancelled token ends the
// wait with "launch cancelled" (the request already sent is not withdrawn).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/java/choice.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_core/launching/launcher/types.hpp"
#include "tervane_minecraft/environment.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_runtime/oneshot.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launching::launcher {

// One Java installation a launch asks for. The reply is the installed runtime or why it failed.
struct JavaRequest {
  std::optional<std::uint32_t> major{};
  bool intel = false;
  tervane_runtime::OneShotSender<std::expected<java::JavaRuntime, std::string>> reply{};
};

using JavaRequests = tervane_runtime::Channel<JavaRequest>;

class LaunchJava {
 public:
  // Without `installer` a launch whose Java is missing fails with the no-Java error.
  explicit LaunchJava(std::shared_ptr<JavaRequests> installer = nullptr,
                      tervane_minecraft::HostProfile host = tervane_minecraft::HostProfile::current());
  // `rosetta_missing` in place of looking at this machine.
  LaunchJava(std::shared_ptr<JavaRequests> installer, tervane_minecraft::HostProfile host, bool rosetta_missing);

  std::expected<java::JavaChoice, LaunchServiceError> java_for(
      const java::JavaNeeds& needs, const std::optional<std::filesystem::path>& game_java_path,
      std::span<const java::JavaRuntime> known, tervane_runtime::Channel<LaunchUpdate>& updates,
      const tervane_transfer::CancellationToken& token) const;

  // The runtimes installed through this launcher so far.
  std::vector<java::JavaRuntime> installed() const;

 private:
  std::optional<java::JavaChoice> pick(const java::JavaNeeds& needs,
                                       const std::optional<std::filesystem::path>& game_java_path,
                                       std::span<const java::JavaRuntime> known,
                                       std::span<const java::JavaRuntime> cached) const;
  std::expected<java::JavaChoice, LaunchServiceError> checked(java::JavaChoice choice) const;

  std::shared_ptr<JavaRequests> installer_;
  tervane_minecraft::HostProfile host_;
  bool rosetta_missing_ = false;
  mutable std::mutex mutex_;
  mutable std::vector<java::JavaRuntime> cache_;
};

}  // namespace tervane_core::launching::launcher
