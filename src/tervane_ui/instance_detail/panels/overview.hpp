// What the overview and the home page say about a game's problems, and the overview's short
// lists of recent play and changes. Pure functions: the texts come worded in the current
// language, the remedy as the action the page runs with its key's label id.
//
//   auto [title, detail] = problem_text(problem);
//   auto remedy = problem_action(problem);     // {Repair, "instance-action-repair"}
//   auto sessions = recent_sessions(history);  // the 3 newest, newest first
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::instance_detail::panels::overview {

using ProblemAction = live::ProblemAction;

// `ProblemAction::kind`, in this order.
enum class Remedy : std::uint8_t {
  Install,
  Repair,
  NewGameFolder,
  InstallJava,
  ChangeRuntime,
  Adjust,
  GoContent,
  AddAccount,
  ViewLogs,
};
// Settings groups the remedies open.
inline constexpr std::uint8_t java_group = 3;
inline constexpr std::uint8_t performance_group = 4;

constexpr Remedy remedy_of(const ProblemAction& action) { return static_cast<Remedy>(action.kind); }

struct ProblemText {
  std::string title;
  std::string detail;
  bool operator==(const ProblemText&) const = default;
};
ProblemText problem_text(const tervane_core::diagnostics::problems::Problem& problem);

struct ProblemRemedy {
  ProblemAction action;
  std::string_view label;  // message id of the key
  bool operator==(const ProblemRemedy&) const = default;
};
// Every kind of problem has one.
ProblemRemedy problem_action(const tervane_core::diagnostics::problems::Problem& problem);

inline constexpr std::size_t recent_count = 3;
// The newest sessions and changes, newest first, at most `recent_count` of each; one walk from
// the newest event that stops once both are full.
struct Recent {
  std::vector<tervane_core::instances::SessionEvent> sessions;
  std::vector<tervane_core::instances::ChangeEvent> changes;
};
Recent recent(const tervane_core::instances::HistoryRead& history);

}  // namespace tervane_ui::instance_detail::panels::overview
