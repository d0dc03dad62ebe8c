/*
 * Finds a Java for a launch, first among the runtimes at hand and then by asking the installer for
 * one. `java_for` runs `pick` over the known and cached runtimes, and when nothing fits it sends a
 * request and waits for the reply in short steps. A delivered runtime goes through `pick` again
 * before it is kept, and a choice leaves through `checked`. The mutex guards only the cache and is
 * not held during the wait, so `installed` stays responsive meanwhile.
 */
#include "tervane_core/launching/launcher/java.hpp"

#include <chrono>

#include <fmt/format.h>

namespace tervane_core::launching::launcher {

namespace {
// How often a wait for an installation looks at the cancellation token.
constexpr std::chrono::milliseconds cancel_poll{25};
}  // namespace

// `host` is copied rather than moved, because the third argument reads it too and the order in
// which arguments are evaluated is not fixed.
LaunchJava::LaunchJava(std::shared_ptr<JavaRequests> installer, tervane_minecraft::HostProfile host)
    : LaunchJava(std::move(installer), host, java::rosetta_missing(host)) {}

LaunchJava::LaunchJava(std::shared_ptr<JavaRequests> installer, tervane_minecraft::HostProfile host,
                       bool rosetta_missing)
    : installer_(std::move(installer)), host_(std::move(host)), rosetta_missing_(rosetta_missing) {}

std::vector<java::JavaRuntime> LaunchJava::installed() const {
  std::lock_guard lock(mutex_);
  return cache_;
}

std::optional<java::JavaChoice> LaunchJava::pick(const java::JavaNeeds& needs,
                                                 const std::optional<std::filesystem::path>& game_java_path,
                                                 std::span<const java::JavaRuntime> known,
                                                 std::span<const java::JavaRuntime> cached) const {
  std::vector<java::JavaRuntime> candidates(known.begin(), known.end());
  candidates.insert(candidates.end(), cached.begin(), cached.end());
  return java::choose(candidates, needs, game_java_path, host_);
}

// Runs after the choice is made, so a runtime that needs Rosetta ends the launch with its own
// error instead of giving way to another candidate.
std::expected<java::JavaChoice, LaunchServiceError> LaunchJava::checked(java::JavaChoice choice) const {
  if (rosetta_missing_ && !choice.runtime.is_native(host_))
    return std::unexpected(LaunchServiceError::rosetta_missing());
  return choice;
}

std::expected<java::JavaChoice, LaunchServiceError> LaunchJava::java_for(
    const java::JavaNeeds& needs, const std::optional<std::filesystem::path>& game_java_path,
    std::span<const java::JavaRuntime> known, tervane_runtime::Channel<LaunchUpdate>& updates,
    const tervane_transfer::CancellationToken& token) const {
  std::vector<java::JavaRuntime> cached = installed();
  if (auto choice = pick(needs, game_java_path, known, cached)) return checked(std::move(*choice));

  const std::optional<std::uint32_t> major = java::install_major(needs, host_);
  const bool intel = java::install_build(needs, host_);
  // Checked before the request goes out, so no Intel build is downloaded that this machine could
  // not run.
  if (intel && rosetta_missing_) return std::unexpected(LaunchServiceError::rosetta_missing());
  if (!installer_) return std::unexpected(LaunchServiceError::no_java(major));

  updates.send(
      LaunchUpdate::line(LogStream::Stdout, major ? fmt::format("no installed Java fits; downloading Java {}", *major)
                                                  : std::string("no Java is installed; downloading one")));
  auto [reply, answer] = tervane_runtime::oneshot<std::expected<java::JavaRuntime, std::string>>();
  if (!installer_->send(JavaRequest{major, intel, std::move(reply)})) {
    return std::unexpected(LaunchServiceError::no_java(major));
  }
  // Two layers: the optional is filled once a reply arrives, and the expected inside tells a
  // runtime from a failure, hence the double dereference below.
  std::optional<std::expected<java::JavaRuntime, std::string>> installed_runtime;
  while (true) {
    // Looked at before each wait, so a token cancelled early ends the call without waiting, and a
    // later cancel is noticed after about 25 ms at most.
    if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());
    auto received = answer.recv_for(cancel_poll);
    if (received) {
      installed_runtime.emplace(std::move(*received));
      break;
    }
    // The request was dropped without an answer. Any other error is a wait that ran out, and the
    // loop goes round again.
    if (received.error() == tervane_runtime::OneShotError::Closed) {
      return std::unexpected(LaunchServiceError::no_java(major));
    }
  }
  if (!*installed_runtime) return std::unexpected(LaunchServiceError::java_download(installed_runtime->error()));

  cached.push_back(std::move(**installed_runtime));
  // The installer may deliver something unsuitable, such as Java 8 when 21 is needed, so the new
  // runtime has to win the same choice as the others.
  auto choice = pick(needs, game_java_path, known, cached);
  if (!choice) return std::unexpected(LaunchServiceError::no_java(major));
  {
    // Reached only when a runtime fits, so an unsuitable delivery leaves the cache as it was.
    std::lock_guard lock(mutex_);
    cache_ = std::move(cached);
  }
  return checked(std::move(*choice));
}

}  // namespace tervane_core::launching::launcher
