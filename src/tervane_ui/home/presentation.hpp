// What the home page shows: one game at a time (its card, its launch, the game being played,
// or what went wrong) or a state without a game. Plain values the shell keeps and replaces;
// the launch signals move a presentation along.
//
//   HomePresentation home = HomePresentation::begin_launch(std::move(card));
//   home = HomePresentation::on_launch_signal(std::move(home), LaunchSignal::Started{}, now);
//
// UI thread only; nothing here fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/launching/session.hpp"
#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::home::presentation {

using tervane_core::launching::LaunchFailure;
using tervane_core::launching::LaunchPhase;
using tervane_core::launching::LaunchSession;
using tervane_core::launching::LaunchSignal;
using Instant = std::chrono::steady_clock::time_point;

// A request of a home key to the shell.
enum class HomeIntent : std::uint8_t { Import, Create, Continue, Recover, Details, CancelLaunch, StopGame };
using IntentHandler = std::function<void(HomeIntent)>;

struct Subject {
  std::string name;
  std::string meta;  // "1.21 · Fabric · Last played 3 hours ago"
  std::optional<std::string> game;
  std::uint8_t scene = 0;  // 0 to 3: the hero scene and the eyebrow's accent
  bool operator==(const Subject&) const = default;
};

// The game's previous run did not end cleanly.
struct Interrupted {
  bool operator==(const Interrupted&) const = default;
};
// A game that ended badly after it had started; no code when the process ended without one.
struct BadExit {
  std::optional<std::int32_t> code;
  bool operator==(const BadExit&) const = default;
};
using Outcome = std::variant<LaunchFailure, Interrupted, BadExit>;

struct Loading {
  bool operator==(const Loading&) const = default;
};
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct NoGame {
  bool operator==(const NoGame&) const = default;
};
struct Continue {
  Subject subject;
  bool operator==(const Continue&) const = default;
};
struct Launching {
  LaunchSession session;
  Subject subject;
  bool operator==(const Launching&) const = default;
};
struct Playing {
  Subject subject;
  Instant started;
  bool operator==(const Playing&) const = default;
};
struct Failed {
  Outcome outcome;
  LaunchPhase phase = LaunchPhase::Verifying;
  Subject subject;
  bool operator==(const Failed&) const = default;
};

struct HomePresentation {
  std::variant<Loading, Idle, NoGame, Continue, Launching, Playing, Failed> state;

  // The presentation to show while a launch starts: Continue and Failed become Launching with a
  // fresh session; every other state is returned as it is.
  static HomePresentation begin_launch(HomePresentation from);
  // The next presentation after one signal of a running launch, seen at `now`.
  static HomePresentation on_launch_signal(HomePresentation from, const LaunchSignal& signal, Instant now);

  // The game the presentation is about; none for Loading, Idle and NoGame.
  const Subject* subject() const;
  std::optional<std::string> game() const;
  // Launching or Playing: a game the shell keeps while the home page looks elsewhere.
  bool running() const;
  // Which of the seven states, in declaration order.
  std::size_t index() const { return state.index(); }

  bool operator==(const HomePresentation&) const = default;
};

// One problem of one game listed under the home page.
struct AttentionAction {
  live::ProblemAction action;
  std::string label;
};
struct AttentionRow {
  std::string game;
  std::string game_name;
  std::string title;
  std::string help;
  std::optional<AttentionAction> action;
  std::uint64_t more = 0;  // further problems of the same game
};
// Equal when every field is, the actions compared by kind, payload and label.
bool operator==(const AttentionRow& a, const AttentionRow& b);

// What the shell hands the home body about the rows.
struct HomeLinks {
  std::vector<AttentionRow> rows;
  std::uint64_t generation = 0;  // replays the list's entrance when it changes
  bool checking = false;         // the live rows are withheld while the games are checked
  std::function<void(const std::string& game)> open;
  std::function<void(const std::string& game, const live::ProblemAction& action)> act;
};

}  // namespace tervane_ui::home::presentation
