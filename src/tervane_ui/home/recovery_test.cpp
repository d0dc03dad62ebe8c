/*
 * Checks what the recovery panel says and sends for different launch outcomes, and that outside
 * text reaches the home views as plain text. Expected sentences are formatted through the current
 * loader, so the cases do not pin the wording of one language; a few searches for raw values cover
 * what that comparison cannot show. The widget tests call test_app() before building a view,
 * because Qt needs an application object before a widget exists, and then find labels and keys
 * among the view's children.
 */
#include "tervane_ui/home/recovery.hpp"

#include <QLabel>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/home/render.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::home::recovery {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace recovery_test {
namespace {

using tervane_core::launching::LaunchFailure;
using tervane_core::launching::LaunchProblem;
using namespace presentation;

// Gives the expected text from its id and arguments. A changed translation therefore changes the
// expectation with it, and the tests check which text is chosen.
std::string say(std::string_view id, i18n::Args args = {}) { return i18n::current_loader().format(id, args); }
// The detail is a fixed "x". The table expects sentences without it, so a known problem must be
// worded from its kind and not from the detail.
Outcome problem(const LaunchProblem& kind) { return LaunchFailure::Reported{.problem = kind, .detail = "x"}; }

TEST(RecoverySentence, OneSentencePerOutcome) {
  // Both fields own their values, so the temporaries that build a case may end before the loop
  // reads it.
  const struct {
    Outcome outcome;
    std::string sentence;
  } cases[] = {
      {Interrupted{}, say("home-recovery-interrupted")},
      {BadExit{137}, say("home-recovery-crashed-code", {{"code", "137"}})},
      {BadExit{std::nullopt}, say("home-recovery-crashed")},
      {LaunchFailure::ExitedEarly{{"a", "b"}, 1}, say("home-recovery-exited-early-code", {{"code", "1"}})},
      {LaunchFailure::ExitedEarly{{}, std::nullopt}, say("home-recovery-exited-early")},
      {LaunchFailure::Reported{.problem = std::nullopt, .detail = "x"},
       say("home-recovery-stopped-at", {{"phase", say("home-phase-assets")}})},
      {problem(LaunchProblem::sign_in_required("Steve")),
       say("home-recovery-reason", {{"reason", say("account-failure-sign-in-required", {{"name", "Steve"}})}})},
      // A sign-in failure reads as the accounts page words its kind, whatever the core's text.
      {problem(LaunchProblem::sign_in("unreachable", "timed out")),
       say("home-recovery-reason", {{"reason", say("account-auth-network")}})},
      {problem(LaunchProblem::sign_in("no-xbox-profile", std::nullopt)),
       say("home-recovery-reason", {{"reason", say("account-auth-no-xbox")}})},
      {problem(LaunchProblem::sign_in("not-a-kind", "x")),
       say("home-recovery-reason", {{"reason", say("account-failure-sign-in")}})},
      {problem(LaunchProblem::no_java(21)), say("home-recovery-no-java-major", {{"major", "21"}})},
      {problem(LaunchProblem::no_java(std::nullopt)), say("home-recovery-no-java")},
      {problem(LaunchProblem::java_download()), say("home-recovery-java-download")},
      {problem(LaunchProblem::rosetta_missing()), say("home-recovery-rosetta-missing")},
      {problem(LaunchProblem::before_launch(-1)), say("home-recovery-before-launch-code", {{"code", "-1"}})},
      {problem(LaunchProblem::before_launch(std::nullopt)), say("home-recovery-before-launch")},
      {problem(LaunchProblem::world_missing("New World")),
       say("home-recovery-world-missing", {{"world", "New World"}})},
      {problem(LaunchProblem::game_folder_missing()), say("home-recovery-game-folder-missing")},
  };
  // One phase serves the whole table, but only the Reported case without a problem expects it in
  // its sentence, as the assets phase. The other cases must not depend on it.
  for (const auto& c : cases) EXPECT_EQ(recovery_sentence(c.outcome, LaunchPhase::Assets), c.sentence);
  // The code is written plainly with its minus sign, and the name reaches the sentence.
  EXPECT_NE(recovery_sentence(problem(LaunchProblem::before_launch(-1)), LaunchPhase::Verifying).find("-1"),
            std::string::npos);
  // In the table both sides come from the same texts, so a text that drops its argument would
  // still compare equal. Searching for the value itself catches that.
  EXPECT_NE(recovery_sentence(problem(LaunchProblem::sign_in_required("Steve")), LaunchPhase::Verifying).find("Steve"),
            std::string::npos);
}

// Covers the split between a game that ended badly and a launch that failed: the first has its own
// headline and a caption with at most the exit code, the second the failed title and the sentence.
TEST(RecoveryPanel, HeadlineAndCaptionFollowTheOutcome) {
  const Subject subject{.name = "Skyblock", .meta = {}, .game = "g", .scene = 1};
  EXPECT_EQ(recovery_headline(BadExit{std::nullopt}), say("home-recovery-crashed-title"));
  // Without a code the caption must stop at the name, with no separator left hanging behind it.
  EXPECT_EQ(recovery_caption(subject, BadExit{std::nullopt}, LaunchPhase::Starting), "Skyblock");
  EXPECT_EQ(recovery_caption(subject, BadExit{137}, LaunchPhase::Starting),
            "Skyblock \u00B7 " + say("home-recovery-exit-code", {{"code", "137"}}));
  EXPECT_EQ(recovery_headline(Interrupted{}), say("home-recovery-failed-title"));
  EXPECT_EQ(recovery_caption(subject, Interrupted{}, LaunchPhase::Starting),
            "Skyblock \u00B7 " + say("home-recovery-interrupted"));
}

TEST(RecoveryPanel, KeysNeedAHandler) {
  testing::test_app();
  const Failed failed{BadExit{1}, LaunchPhase::Starting, {.name = "G", .meta = {}, .game = "g", .scene = 0}};
  std::vector<HomeIntent> sent;
  // Both passes share the list of sent intents. The first pass clicks nothing, so the final
  // comparison sees the clicks of the second alone.
  for (bool with_handler : {false, true}) {
    IntentHandler handler;
    // In the first pass the handler stays empty, which is the condition that must disable the
    // keys.
    if (with_handler) handler = [&sent](HomeIntent intent) { sent.push_back(intent); };
    RecoveryView view(failed, handler, {0, 0, 1, 1});
    auto* recover = view.findChild<key::KeyButton*>("home-recover");
    auto* details = view.findChild<key::KeyButton*>("home-details");
    // The lookup gives null when the name or the type does not match. ASSERT ends the test here,
    // before the pointers are used below.
    ASSERT_NE(recover, nullptr);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(recover->spec().is_disabled, !with_handler);
    EXPECT_EQ(details->spec().is_disabled, !with_handler);
    if (with_handler) {
      // Calls the click action held in the spec directly, so no mouse events or visible window are
      // needed.
      recover->spec().click();
      details->spec().click();
    }
  }
  // Comparing the whole list in order shows that each key sends its own intent, and sends it once.
  EXPECT_EQ(sent, (std::vector<HomeIntent>{HomeIntent::Recover, HomeIntent::Details}));
}

// Names and sign-in errors come from modpacks and servers: markup in them is shown, not obeyed.
TEST(HomeText, OutsideTextsAreShownAsTyped) {
  testing::test_app();
  // Declared before the views, so it is destroyed after them: the inputs hand its address to the
  // views.
  runtime::ManualTimers timers;
  const std::string game = "<b>Sky</b>block";
  const std::string refusal = "<img src=\"x\">Invalid credentials";
  const Subject subject{.name = game, .meta = "<i>1.21</i>", .game = "g", .scene = 0};
  const launching::ViewInputs inputs{.handler = {}, .hover = {}, .text = {0, 0, 1, 1}, .timers = &timers, .now = {}};
  const LaunchProblem sign_in = LaunchProblem::sign_in("refused", refusal);
  // Each view is paired with the outside texts it must show. The unique_ptr owns the view, which
  // has no parent to delete it.
  std::vector<std::pair<std::unique_ptr<QWidget>, std::vector<std::string>>> views;
  views.emplace_back(launching::continue_view(Continue{subject}, inputs), std::vector{game, subject.meta});
  views.emplace_back(std::make_unique<launching::PlayingView>(Playing{subject, {}}, inputs), std::vector{game});
  views.emplace_back(std::make_unique<RecoveryView>(Failed{problem(sign_in), LaunchPhase::Verifying, subject},
                                                    IntentHandler{}, theme::spec::Color{0, 0, 1, 1}),
                     std::vector{game});
  HomeLinks links;
  links.rows.push_back({.game = "g", .game_name = game, .title = "<u>Missing</u> mod", .help = refusal, .action = {}});
  views.emplace_back(render::attention(links, {{0, 0, 1, 1}, {0, 0, 1, 1}}), std::vector{game, refusal});
  for (const auto& [view, texts] : views) {
    ASSERT_NE(view, nullptr);
    for (const std::string& text : texts) {
      int shown = 0;
      for (const QLabel* label : view->findChildren<QLabel*>()) {
        // Looks for the text inside the label, not for equality, since a name may share its label
        // with other words, as in the attention row's "name · title".
        if (!label->text().contains(QString::fromStdString(text))) continue;
        ++shown;
        // A QLabel left at its default format guesses from the content and would render these tags
        // as rich text.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
      }
      // Without this count a view that stopped showing the text would pass, because the format
      // check above would never run.
      EXPECT_GT(shown, 0) << text;
    }
  }
}

}  // namespace
}  // namespace recovery_test
}  // namespace tervane_ui::home::recovery
