// What the launch screen shows for a failed launch: the error's sentence and, when the screen
// can offer a way out, the kind of problem.
//
//   const LaunchFailure failure = launch_failure(error);
//   if (failure.problem && failure.problem->kind == LaunchProblem::Kind::JavaMissing) offer_java();
//
// The service's own kinds are mapped here; a wrapped module error names its problem itself
// through a `launch_problem()` member returning `std::optional<LaunchProblem>`, read for the
// launch (`Launch`) and Microsoft sign-in (`Auth`) kinds only.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "tervane_core/error.hpp"

namespace tervane_core {

struct LaunchProblem {
  // In the order the launch screen declares them.
  enum class Kind : std::uint8_t {
    SignInAgain,         // text: the account's name
    SignInFailed,        // sign_in_error: a copy of the sign-in error; text: its sentence
    JavaMissing,         // java_major: the version the game needs, when known
    JavaDownloadFailed,
    RosettaNeeded,
    BeforeLaunchFailed,  // exit_code, when the command gave one
    WorldMissing,        // text: the world's name
    GameFolderMissing,
  };

  Kind kind;
  std::string text{};
  std::optional<std::uint32_t> java_major{};
  std::optional<int> exit_code{};
  std::any sign_in_error{};
};

struct LaunchFailure {
  std::optional<LaunchProblem> problem;
  std::string sentence;
};

LaunchFailure launch_failure(const ServiceError& error);

}  // namespace tervane_core
