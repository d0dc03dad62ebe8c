/*
 * Turns a service error into its sentence plus, for four error kinds, a problem the launch screen
 * can act on.
 */
#include "tervane_core/launch_failure.hpp"

namespace tervane_core {

LaunchFailure launch_failure(const ServiceError& error) {
  LaunchFailure failure{std::nullopt, error.message()};
  switch (error.kind()) {
    case ServiceError::Kind::GameFolderMissing:
      failure.problem = LaunchProblem{.kind = LaunchProblem::Kind::GameFolderMissing};
      break;
    case ServiceError::Kind::SignInAgain:
      failure.problem = LaunchProblem{.kind = LaunchProblem::Kind::SignInAgain, .text = error.detail()};
      break;
    case ServiceError::Kind::Auth:
    case ServiceError::Kind::Launch:
      // The wrapped error may name no problem; one that is named is copied into the result.
      if (const LaunchProblem* named = error.wrapped_launch_problem()) failure.problem = *named;
      break;
    default: break;
  }
  return failure;
}

}  // namespace tervane_core
