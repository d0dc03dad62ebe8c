// The recovery panel of the home page and its one sentence about what went wrong, which the
// shell's failure toast repeats.
//
//   caption->setText(to_qstring(recovery_caption(failed.subject, failed.outcome, failed.phase)));
#pragma once

#include <QWidget>
#include <string>

#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::home::recovery {

using presentation::IntentHandler;
using presentation::LaunchPhase;
using presentation::Outcome;
using presentation::Subject;

// The sentence in the current language, ending with its full stop.
std::string recovery_sentence(const Outcome& outcome, LaunchPhase phase);
// "The game quit unexpectedly" for a game that ended badly, else the failed-launch title.
std::string recovery_headline(const Outcome& outcome);
// The name, " · " and the exit code or the sentence; the name alone for a crash without code.
std::string recovery_caption(const Subject& subject, const Outcome& outcome, LaunchPhase phase);

// Eyebrow, headline, caption and the two keys "Recover and continue" and "Technical details";
// both keys are disabled without a handler.
class RecoveryView final : public QWidget {
 public:
  RecoveryView(const presentation::Failed& failed, IntentHandler handler, theme::spec::Color text,
               QWidget* parent = nullptr);
};

}  // namespace tervane_ui::home::recovery
