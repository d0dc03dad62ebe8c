/*
 * Folds launch signals into the state and progress the UI shows. During a phase `apply` only moves
 * forward, using `share` to place item counts within the overall progress; once the game runs,
 * only its exit counts, and after any end nothing does.
 */
#include "tervane_core/launching/session.hpp"

#include <algorithm>

namespace tervane_core::launching {

PhaseShare share(LaunchPhase phase) noexcept {
  switch (phase) {
    // Each start is the sum of the spans before it (1000 + 3500 = 4500 for Assets), and the last
    // phase ends at 8500 + 1500 = `full_progress`. Changing one span shifts every later start.
    case LaunchPhase::Verifying: return {0, 1000};
    case LaunchPhase::Libraries: return {1000, 3500};
    case LaunchPhase::Assets: return {4500, 4000};
    case LaunchPhase::Starting: return {8500, 1500};
  }
  return {0, 0};
}

std::optional<std::string> LaunchFailure::technical_detail() const {
  if (const auto* reported = std::get_if<Reported>(&value)) return reported->detail;
  const auto& lines = std::get<ExitedEarly>(value).lines;
  if (lines.empty()) return std::nullopt;
  std::string text;
  for (const auto& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

bool LaunchSession::apply(LaunchSignal signal) {
  if (std::holds_alternative<LaunchState::Running>(state.value)) {
    auto* exited = std::get_if<LaunchSignal::Exited>(&signal.value);
    if (!exited) return false;
    state.value = LaunchState::Exited{exited->code};
    return true;
  }
  const auto* in_phase = std::get_if<LaunchState::Phase>(&state.value);
  if (!in_phase) return false;  // exited, failed and stopped are final

  const LaunchSession before = *this;
  // Copied, because `fail` replaces the variant that `in_phase` points into before it stores the
  // phase.
  const LaunchPhase phase = in_phase->phase;
  const auto fail = [&](LaunchFailure failure) {
    state.value = LaunchState::Failed{std::move(failure)};
    failed_phase = phase;
  };
  std::visit(
      [&](auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, LaunchSignal::Phase>) {
          if (s.phase <= phase) return;
          state.value = LaunchState::Phase{s.phase};
          item.reset();
          progress = std::max(progress, share(s.phase).start);
        } else if constexpr (std::is_same_v<S, LaunchSignal::Item>) {
          // A total of 0 would divide by zero below.
          if (s.total == 0) return;
          const std::uint64_t done = std::min(s.done, s.total);
          item = {done, s.total};
          const auto [start, span] = share(phase);
          // In Assets, 5 of 10 gives 4500 + 4000 * 5 / 10 = 6500. If a new, larger total gives
          // less, the maximum below keeps the old progress.
          const std::uint64_t reached = std::min<std::uint64_t>(full_progress, start + span * done / s.total);
          progress = std::max(progress, static_cast<std::uint32_t>(reached));
        } else if constexpr (std::is_same_v<S, LaunchSignal::Started>) {
          state.value = LaunchState::Running{};
          item.reset();
          progress = full_progress;
        } else if constexpr (std::is_same_v<S, LaunchSignal::Exited>) {
          fail(LaunchFailure::ExitedEarly{{}, s.code});
        } else if constexpr (std::is_same_v<S, LaunchSignal::Failed>) {
          fail(std::move(s.failure));
        } else {
          state.value = LaunchState::Stopped{};
        }
      },
      signal.value);
  // A repeated signal that changes no field returns false.
  return *this != before;
}

}  // namespace tervane_core::launching
