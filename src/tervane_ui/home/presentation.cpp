#include "tervane_ui/home/presentation.hpp"

#include <utility>

namespace tervane_ui::home::presentation {
namespace {

using tervane_core::launching::LaunchState;

HomePresentation of(auto state) { return HomePresentation{std::move(state)}; }

// The phase a session is in: the running phase, the failed one, else starting.
LaunchPhase phase_of(const LaunchSession& session) {
  if (const auto* phase = std::get_if<LaunchState::Phase>(&session.state.value)) return phase->phase;
  if (std::holds_alternative<LaunchState::Failed>(session.state.value)) return session.failed_phase;
  return LaunchPhase::Starting;
}

HomePresentation after_signal(Launching launching, const LaunchSignal& signal, Instant now) {
  launching.session.apply(signal);
  const auto& state = launching.session.state.value;
  if (std::holds_alternative<LaunchState::Phase>(state)) return of(std::move(launching));
  if (std::holds_alternative<LaunchState::Running>(state)) {
    return of(Playing{.subject = std::move(launching.subject), .started = now});
  }
  if (const auto* failed = std::get_if<LaunchState::Failed>(&state)) {
    return of(Failed{.outcome = failed->failure,
                     .phase = phase_of(launching.session),
                     .subject = std::move(launching.subject)});
  }
  return of(Continue{std::move(launching.subject)});
}

HomePresentation after_signal(const Playing& playing, const LaunchSignal& signal) {
  if (const auto* exited = std::get_if<LaunchSignal::Exited>(&signal.value)) {
    if (exited->code == 0) return of(Continue{playing.subject});
    return of(Failed{.outcome = BadExit{exited->code},
                     .phase = LaunchPhase::Starting,
                     .subject = playing.subject});
  }
  if (std::holds_alternative<LaunchSignal::Stopped>(signal.value)) return of(Continue{playing.subject});
  return of(playing);
}

}  // namespace

HomePresentation HomePresentation::begin_launch(HomePresentation from) {
  if (auto* shown = std::get_if<Continue>(&from.state)) return of(Launching{{}, std::move(shown->subject)});
  if (auto* failed = std::get_if<Failed>(&from.state)) return of(Launching{{}, std::move(failed->subject)});
  return from;
}

HomePresentation HomePresentation::on_launch_signal(HomePresentation from, const LaunchSignal& signal, Instant now) {
  if (auto* launching = std::get_if<Launching>(&from.state)) return after_signal(std::move(*launching), signal, now);
  if (auto* playing = std::get_if<Playing>(&from.state)) return after_signal(std::move(*playing), signal);
  return from;
}

const Subject* HomePresentation::subject() const {
  return std::visit(
      [](const auto& shown) -> const Subject* {
        if constexpr (requires { shown.subject; }) {
          return &shown.subject;
        } else {
          return nullptr;
        }
      },
      state);
}

std::optional<std::string> HomePresentation::game() const {
  const Subject* shown = subject();
  return shown != nullptr ? shown->game : std::nullopt;
}

bool HomePresentation::running() const {
  return std::holds_alternative<Launching>(state) || std::holds_alternative<Playing>(state);
}

bool operator==(const AttentionRow& a, const AttentionRow& b) {
  if (a.game != b.game || a.game_name != b.game_name || a.title != b.title || a.help != b.help || a.more != b.more) {
    return false;
  }
  if (a.action.has_value() != b.action.has_value()) return false;
  if (!a.action) return true;
  return a.action->action.kind == b.action->action.kind && a.action->action.java_major == b.action->action.java_major &&
         a.action->label == b.action->label;
}

}  // namespace tervane_ui::home::presentation
