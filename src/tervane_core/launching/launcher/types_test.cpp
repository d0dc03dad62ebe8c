/*
 * Pins the texts and problems that launch errors show the user. Two tables pair an error with its
 * expected outcome, one for `LaunchServiceError` itself and one for the `ServiceError` around it,
 * and compare whole `LaunchFailure` values. Smaller tests cover access to a wrapped error, the
 * names of sign-in errors and the loader's display text.
 */
#include "tervane_core/launching/launcher/types.hpp"

#include <gtest/gtest.h>

#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_core/launching/install.hpp"

namespace tervane_core::launching::launcher {
namespace {

TEST(LaunchServiceError, SentencesAndProblems) {
  struct Case {
    LaunchServiceError error;
    std::string_view sentence;
    // Empty where the failure carries a sentence only.
    std::optional<LaunchProblem> problem;
  };
  // The hook rows cover each branch: with a code, without one, stopped, and after exit. The
  // stopped row leaves the code out of its sentence but keeps 9 in its problem.
  const Case cases[] = {
      {LaunchServiceError::message("settings preparation interrupted"), "settings preparation interrupted", {}},
      {LaunchServiceError::loader_unsupported(instances::Loader::Quilt),
       "\"Quilt\" instances cannot be launched yet",
       {}},
      {LaunchServiceError::no_loader_version(), "the instance has no loader version", {}},
      {LaunchServiceError::memory_out_of_range(), "effective memory values are out of range", {}},
      {LaunchServiceError::release_unavailable("offline"), "release manifest unavailable: offline", {}},
      {LaunchServiceError::no_java(std::nullopt), "no Java installation found", LaunchProblem::no_java(std::nullopt)},
      {LaunchServiceError::no_java(17), "no installed Java can run this game; it needs Java 17",
       LaunchProblem::no_java(17)},
      {LaunchServiceError::java_download("timed out"), "the Java this game needs could not be downloaded: timed out",
       LaunchProblem::java_download()},
      {LaunchServiceError::rosetta_missing(),
       "this game needs an Intel Java, which runs only under Rosetta 2; install it with softwareupdate "
       "--install-rosetta",
       LaunchProblem::rosetta_missing()},
      {LaunchServiceError::process(ProcessError::empty_command_line()), "empty command line", {}},
      {LaunchServiceError::process(ProcessError::start("java", "No such file or directory")),
       "could not start java: No such file or directory",
       {}},
      {LaunchServiceError::quick_play_unsupported("singleplayer"),
       "this game version cannot start directly in singleplayer; start it from the menu",
       {}},
      {LaunchServiceError::world_missing("New \"World\""), R"(there is no saved world "New \"World\"" to start in)",
       LaunchProblem::world_missing("New \"World\"")},
      {LaunchServiceError::hook("before launch", 2, false), "the command before launch failed (exit code 2)",
       LaunchProblem::before_launch(2)},
      {LaunchServiceError::hook("before launch", std::nullopt, false), "the command before launch failed",
       LaunchProblem::before_launch(std::nullopt)},
      {LaunchServiceError::hook("after exit", 2, false), "the command after exit failed (exit code 2)", {}},
      {LaunchServiceError::hook("before launch", 9, true), "the command before launch was stopped before it finished",
       LaunchProblem::before_launch(9)},
      {LaunchServiceError::cancelled(), "launch cancelled", {}},
  };
  for (const auto& c : cases) {
    // Names the failing row by its sentence, since all rows share the same two checks.
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(c.error.message(), c.sentence);
    EXPECT_EQ(c.error.failure(), LaunchFailure(LaunchFailure::Reported{c.problem, std::string(c.sentence)}));
  }
}

// `wrapped` returns a pointer into the error, null when the type differs, so the assertion must
// stop the test before the pointer is read.
TEST(LaunchServiceError, WrappedErrorsKeepTheirSentenceAndValue) {
  auto error = LaunchServiceError::process(ProcessError::start("java", "denied"));
  ASSERT_NE(error.wrapped<ProcessError>(), nullptr);
  EXPECT_EQ(error.wrapped<ProcessError>()->program(), "java");
}

// Turns each kind into its name and back through `named`, with the same detail on both sides. The
// loop counts from 0 to `Unexpected`, so it relies on that being the last enumerator: a kind added
// after it would go untested.
TEST(AuthErrorNames, NameEveryKindAndReadBack) {
  for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(accounts::AuthError::Kind::Unexpected); ++i) {
    const accounts::AuthError error(static_cast<accounts::AuthError::Kind>(i), "d");
    EXPECT_EQ(accounts::AuthError::named(error.kind_name(), "d"), error) << error.kind_name();
  }
  // A name that belongs to no kind gives an empty result.
  EXPECT_FALSE(accounts::AuthError::named("signed-in"));
}

TEST(LaunchFailureOfServiceError, CarriesTheProblemsTheUiActsOn) {
  struct Case {
    ServiceError error;
    std::optional<LaunchProblem> problem;
  };
  // The after-exit row shows that a wrapped launch error without a problem stays without one, and
  // the last row that a sign-in error built without a detail yields `nullopt` for it.
  const Case cases[] = {
      {ServiceError::sign_in_again("Alex"), LaunchProblem::sign_in_required("Alex")},
      {ServiceError::game_folder_missing("/d/profiles/a/game"), LaunchProblem::game_folder_missing()},
      {ServiceError(LaunchServiceError::world_missing("w")), LaunchProblem::world_missing("w")},
      {ServiceError(LaunchServiceError::hook("after exit", 1, false)), std::nullopt},
      {ServiceError::no_account(), std::nullopt},
      {ServiceError(accounts::AuthError::unreachable("timed out")), LaunchProblem::sign_in("unreachable", "timed out")},
      {ServiceError(accounts::AuthError::refused("403")), LaunchProblem::sign_in("refused", "403")},
      {ServiceError(accounts::AuthError(accounts::AuthError::Kind::NoXboxProfile)),
       LaunchProblem::sign_in("no-xbox-profile", std::nullopt)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.message());
    // The expected sentence is the error's own `message()`, so this table checks the choice of
    // problem; the wording is pinned in the first test.
    EXPECT_EQ(launch_failure(c.error), LaunchFailure(LaunchFailure::Reported{c.problem, c.error.message()}));
  }
  // Wrapping in a `ServiceError` must add nothing to the launch sentence.
  EXPECT_EQ(ServiceError(LaunchServiceError::cancelled()).message(), "launch cancelled");
}

// Name and version are joined by one space; without a version the name stands alone, with no
// trailing space.
TEST(LoaderText, NameAndVersion) {
  EXPECT_EQ(loader_text(instances::Loader::NeoForge, "21.1.5"), "NeoForge 21.1.5");
  EXPECT_EQ(loader_text(instances::Loader::Vanilla, std::nullopt), "Vanilla");
}

}  // namespace
}  // namespace tervane_core::launching::launcher
