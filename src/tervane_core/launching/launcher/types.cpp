/*
 * Builds the launch errors that carry more than text and turns errors into what the user sees.
 * `message` picks the sentence by kind, and `failure` pairs it with a problem for the kinds the UI
 * can act on. `launch_failure` does the same for a `ServiceError`, taking the problem of a wrapped
 * launch error from that error's own `failure`.
 */
#include "tervane_core/launching/launcher/types.hpp"

#include <fmt/format.h>

#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_core/display.hpp"

namespace tervane_core::launching::launcher {

LaunchServiceError LaunchServiceError::loader_unsupported(instances::Loader loader) {
  LaunchServiceError e(Kind::LoaderUnsupported, std::string(instances::display_name(loader)));
  e.loader_ = loader;
  return e;
}

LaunchServiceError LaunchServiceError::no_java(std::optional<std::uint32_t> major) {
  LaunchServiceError e(Kind::NoJava);
  e.java_major_ = major;
  return e;
}

LaunchServiceError LaunchServiceError::hook(std::string name, std::optional<std::int32_t> code, bool stopped) {
  LaunchServiceError e(Kind::Hook, std::move(name));
  e.exit_code_ = code;
  e.stopped_ = stopped;
  return e;
}

LaunchServiceError LaunchServiceError::exited_early(std::optional<std::int32_t> code) {
  LaunchServiceError e(Kind::ExitedEarly);
  e.exit_code_ = code;
  return e;
}

std::string LaunchServiceError::message() const {
  switch (kind_) {
    case Kind::Message:
    case Kind::Release:
    case Kind::Launch:
    case Kind::Install:
    case Kind::Process:
    // For these kinds `detail_` is already the whole sentence: `wrapping` copied it from the
    // wrapped error's `message()`.
    case Kind::Forge: return detail_;
    case Kind::LoaderUnsupported: return fmt::format("{} instances cannot be launched yet", quoted(detail_));
    case Kind::NoLoaderVersion: return "the instance has no loader version";
    case Kind::MemoryOutOfRange: return "effective memory values are out of range";
    case Kind::ReleaseUnavailable: return fmt::format("release manifest unavailable: {}", detail_);
    case Kind::NoJava:
      if (!java_major_) return "no Java installation found";
      return fmt::format("no installed Java can run this game; it needs Java {}", *java_major_);
    case Kind::JavaDownload: return fmt::format("the Java this game needs could not be downloaded: {}", detail_);
    case Kind::RosettaMissing:
      return "this game needs an Intel Java, which runs only under Rosetta 2; install it with softwareupdate "
             "--install-rosetta";
    case Kind::QuickPlayUnsupported:
      return fmt::format("this game version cannot start directly in {}; start it from the menu", detail_);
    case Kind::WorldMissing: return fmt::format("there is no saved world {} to start in", quoted(detail_));
    case Kind::Hook:
      // Tested before the exit code, so a hook stopped with code 9 reads as stopped, not as failed
      // with 9.
      if (stopped_) return fmt::format("the command {} was stopped before it finished", detail_);
      if (exit_code_) return fmt::format("the command {} failed (exit code {})", detail_, *exit_code_);
      return fmt::format("the command {} failed", detail_);
    case Kind::Cancelled: return "launch cancelled";
    case Kind::ExitedEarly:
      if (exit_code_) return fmt::format("the game exited before it started (exit code {})", *exit_code_);
      return "the game exited before it started";
  }
  // Every enumerator returns above. The switch has no `default`, so a compiler can warn when a new
  // kind lacks a sentence.
  return detail_;
}

LaunchFailure LaunchServiceError::failure() const {
  std::optional<LaunchProblem> problem;
  switch (kind_) {
    case Kind::NoJava: problem = LaunchProblem::no_java(java_major_); break;
    case Kind::JavaDownload: problem = LaunchProblem::java_download(); break;
    case Kind::RosettaMissing: problem = LaunchProblem::rosetta_missing(); break;
    case Kind::WorldMissing: problem = LaunchProblem::world_missing(detail_); break;
    case Kind::Hook:
      // Compares the exact name given to `hook`; a hook under another name, such as "after exit",
      // is reported with its sentence but no problem.
      if (detail_ == "before launch") problem = LaunchProblem::before_launch(exit_code_);
      break;
    default: break;
  }
  return LaunchFailure::Reported{std::move(problem), message()};
}

LaunchFailure launch_failure(const ServiceError& error) {
  std::optional<LaunchProblem> problem;
  switch (error.kind()) {
    case ServiceError::Kind::SignInAgain: problem = LaunchProblem::sign_in_required(error.detail()); break;
    case ServiceError::Kind::GameFolderMissing: problem = LaunchProblem::game_folder_missing(); break;
    case ServiceError::Kind::Auth:
      // Every Microsoft sign-in failure has a sentence of its own, not only "sign in again".
      if (const auto* auth = error.wrapped<accounts::AuthError>()) {
        // An absent detail is passed on as `nullopt`, not as an empty string, so the problem keeps
        // the two apart.
        problem = LaunchProblem::sign_in(std::string(auth->kind_name()),
                                         auth->has_detail() ? std::optional(auth->detail()) : std::nullopt);
      }
      break;
    case ServiceError::Kind::Launch:
      // Only the problem is taken here; the sentence below comes from the outer error. `failure`
      // always builds a `Reported`, so the `std::get` cannot throw.
      if (const auto* launch = error.wrapped<LaunchServiceError>())
        problem = std::get<LaunchFailure::Reported>(launch->failure().value).problem;
      break;
    default: break;
  }
  return LaunchFailure::Reported{std::move(problem), error.message()};
}

}  // namespace tervane_core::launching::launcher
