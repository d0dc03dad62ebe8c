/*
 * Checks which service errors give the launch screen a problem and which give only their sentence.
 * The two fake errors convert to a ServiceError through their kind specialisations, one as a
 * launch error and one as a content error, so both sides of the kind check are exercised.
 */
#include "tervane_core/launch_failure.hpp"

#include <gtest/gtest.h>

namespace tervane_core {

// Stand-ins for the launch pipeline's error and a module error that names no problem.
struct FakeLaunchError {
  std::string text;
  std::optional<LaunchProblem> problem;
  std::string message() const { return text; }
  std::optional<LaunchProblem> launch_problem() const { return problem; }
};
struct FakeContentError {
  std::string message() const { return "the file is not a mod"; }
  std::optional<LaunchProblem> launch_problem() const {
    // Naming a problem here is deliberate: the content test passes only if this answer is never
    // passed on.
    return LaunchProblem{.kind = LaunchProblem::Kind::JavaDownloadFailed};
  }
};

// The specialisations stand before the first conversion of the fakes and outside the unnamed
// namespace, because they must belong to the namespace of the primary template.
template <>
struct WrappedErrorKind<FakeLaunchError> {
  static constexpr auto value = ServiceError::Kind::Launch;
};
template <>
struct WrappedErrorKind<FakeContentError> {
  static constexpr auto value = ServiceError::Kind::Content;
};

namespace {

using Kind = LaunchProblem::Kind;

TEST(LaunchFailure, NamesTheProblemsTheLaunchScreenCanActOn) {
  const auto folder = launch_failure(ServiceError::game_folder_missing("/data/profiles/a/game"));
  // Stops the test before an empty optional would be dereferenced.
  ASSERT_TRUE(folder.problem);
  EXPECT_EQ(folder.problem->kind, Kind::GameFolderMissing);
  EXPECT_EQ(folder.sentence, ServiceError::game_folder_missing("/data/profiles/a/game").message());

  const auto sign_in = launch_failure(ServiceError::sign_in_again("Steve"));
  ASSERT_TRUE(sign_in.problem);
  EXPECT_EQ(sign_in.problem->kind, Kind::SignInAgain);
  EXPECT_EQ(sign_in.problem->text, "Steve");
  EXPECT_EQ(sign_in.sentence, "the Microsoft account Steve must sign in again");

  const auto command = launch_failure(FakeLaunchError{
      "the command before launch failed (exit code 3)", LaunchProblem{.kind = Kind::BeforeLaunchFailed, .exit_code = 3}});
  ASSERT_TRUE(command.problem);
  EXPECT_EQ(command.problem->kind, Kind::BeforeLaunchFailed);
  EXPECT_EQ(command.problem->exit_code, 3);
  EXPECT_EQ(command.sentence, "the command before launch failed (exit code 3)");
}

TEST(LaunchFailure, OtherErrorsGiveOnlyTheirSentence) {
  const auto no_account = launch_failure(ServiceError::no_account());
  EXPECT_FALSE(no_account.problem);
  EXPECT_EQ(no_account.sentence, "add an account before starting the game");

  // The kind is Launch, but the error names no problem, so the result's problem stays empty and
  // the sentence is kept.
  const auto after_exit = launch_failure(FakeLaunchError{"the command after exit failed", std::nullopt});
  EXPECT_FALSE(after_exit.problem);
  EXPECT_EQ(after_exit.sentence, "the command after exit failed");

  // Only launch and sign-in errors are asked for a problem.
  const auto content = launch_failure(FakeContentError{});
  EXPECT_FALSE(content.problem);
  EXPECT_EQ(content.sentence, "the file is not a mod");
}

}  // namespace
}  // namespace tervane_core
