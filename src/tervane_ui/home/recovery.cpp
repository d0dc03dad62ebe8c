#include "tervane_ui/home/recovery.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "tervane_ui/home/buttons.hpp"
#include "tervane_ui/home/render.hpp"
#include "tervane_ui/home/launching.hpp"
#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/accounts.hpp"

namespace tervane_ui::home::recovery {
namespace {

using tervane_core::launching::LaunchFailure;
using tervane_core::launching::LaunchProblem;
using presentation::BadExit;
using presentation::Interrupted;

std::string say(std::string_view id, i18n::Args args = {}) { return i18n::current_loader().format(id, args); }
std::string code_text(std::int32_t code) { return std::to_string(code); }

std::string problem_sentence(const LaunchProblem& problem) {
  using enum LaunchProblem::Kind;
  switch (problem.kind) {
    case SignIn: {
      // The accounts page's sentence for the sign-in error's kind; the core's own text stays in
      // the technical details.
      const auto error = tervane_core::accounts::AuthError::named(problem.name, problem.text.value_or(""));
      return say("home-recovery-reason",
                 {{"reason", error ? live::auth_message(*error) : std::string(i18n::text("account-failure-sign-in"))}});
    }
    case SignInRequired:
      return say("home-recovery-reason",
                 {{"reason", say("account-failure-sign-in-required", {{"name", problem.name}})}});
    case NoJava:
      return problem.java_major ? say("home-recovery-no-java-major", {{"major", std::to_string(*problem.java_major)}})
                                : say("home-recovery-no-java");
    case JavaDownload:
      return say("home-recovery-java-download");
    case RosettaMissing:
      return say("home-recovery-rosetta-missing");
    case BeforeLaunch:
      return problem.exit_code ? say("home-recovery-before-launch-code", {{"code", code_text(*problem.exit_code)}})
                               : say("home-recovery-before-launch");
    case WorldMissing:
      return say("home-recovery-world-missing", {{"world", problem.name}});
    case GameFolderMissing:
      return say("home-recovery-game-folder-missing");
  }
  return say("home-recovery-game-folder-missing");
}

std::string failure_sentence(const LaunchFailure& failure, LaunchPhase phase) {
  if (const auto* early = std::get_if<LaunchFailure::ExitedEarly>(&failure.value)) {
    return early->code ? say("home-recovery-exited-early-code", {{"code", code_text(*early->code)}})
                       : say("home-recovery-exited-early");
  }
  const auto& reported = std::get<LaunchFailure::Reported>(failure.value);
  if (!reported.problem) return say("home-recovery-stopped-at", {{"phase", launching::phase_label(phase)}});
  return problem_sentence(*reported.problem);
}

}  // namespace

std::string recovery_sentence(const Outcome& outcome, LaunchPhase phase) {
  if (std::holds_alternative<Interrupted>(outcome)) return say("home-recovery-interrupted");
  if (const auto* exit = std::get_if<BadExit>(&outcome)) {
    return exit->code ? say("home-recovery-crashed-code", {{"code", code_text(*exit->code)}})
                      : say("home-recovery-crashed");
  }
  return failure_sentence(std::get<LaunchFailure>(outcome), phase);
}

std::string recovery_headline(const Outcome& outcome) {
  return std::string(
      i18n::text(std::holds_alternative<BadExit>(outcome) ? "home-recovery-crashed-title" : "home-recovery-failed-title"));
}

std::string recovery_caption(const Subject& subject, const Outcome& outcome, LaunchPhase phase) {
  if (const auto* exit = std::get_if<BadExit>(&outcome)) {
    // The headline already says that the game quit.
    if (!exit->code) return subject.name;
    return subject.name + " \u00B7 " + say("home-recovery-exit-code", {{"code", code_text(*exit->code)}});
  }
  return subject.name + " \u00B7 " + recovery_sentence(outcome, phase);
}

RecoveryView::RecoveryView(const presentation::Failed& failed, IntentHandler handler, theme::spec::Color text,
                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("home-recovery"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(render::eyebrow(i18n::text("home-recovery-eyebrow"), render::accent_of(failed.subject.scene), text));
  column->addWidget(render::headline(recovery_headline(failed.outcome), text));
  column->addWidget(render::caption(recovery_caption(failed.subject, failed.outcome, failed.phase), text));
  auto* keys = new QHBoxLayout;
  keys->setSpacing(static_cast<int>(render::rem_px(0.75f)));
  keys->addWidget(buttons::base_button("home-recover", i18n::text("home-recover"), presentation::HomeIntent::Recover,
                                       handler, key::KeyFace::Orange));
  keys->addWidget(buttons::base_button("home-details", i18n::text("common-technical-details"),
                                       presentation::HomeIntent::Details, handler, key::KeyFace::White));
  keys->addStretch(1);
  column->addSpacing(8);
  column->addLayout(keys);
}

}  // namespace tervane_ui::home::recovery
