// What a running launch tells the UI, and how the UI folds it: the four phases with their share
// of the overall progress, the signals, the failure vocabulary and `LaunchSession`.
//
//   LaunchSession session;
//   if (session.apply(LaunchSignal::Item{5, 10})) redraw(session.progress);
//
// Progress is counted in ten-thousandths; it never goes back, phases only go forward, and a
// session that exited, failed or stopped ignores everything after.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tervane_core::launching {

enum class LaunchPhase : std::uint8_t { Verifying, Libraries, Assets, Starting };

inline constexpr std::uint32_t full_progress = 10000;

struct PhaseShare {
  std::uint32_t start;
  std::uint32_t span;
};

// Verifying 0+1000, Libraries 1000+3500, Assets 4500+4000, Starting 8500+1500.
PhaseShare share(LaunchPhase phase) noexcept;

// A failure the UI words with a sentence of its own and a way to act. Only the fields of the
// kind are set; the others stay empty, so comparing two problems compares kind and payload.
struct LaunchProblem {
  enum class Kind : std::uint8_t {
    SignInRequired,  // name: the account's name
    SignIn,          // name: the sign-in error's kind; text: its text, when the kind has one
    NoJava,          // java_major: the needed major, when known
    JavaDownload,
    RosettaMissing,
    BeforeLaunch,  // exit_code: the before-launch command's, when there is one
    WorldMissing,  // name: the world's name
    GameFolderMissing,
  };

  Kind kind = Kind::JavaDownload;
  std::string name{};
  std::optional<std::string> text{};
  std::optional<std::uint32_t> java_major{};
  std::optional<std::int32_t> exit_code{};

  static LaunchProblem sign_in_required(std::string account) { return {Kind::SignInRequired, std::move(account)}; }
  static LaunchProblem sign_in(std::string kind, std::optional<std::string> text) {
    return {Kind::SignIn, std::move(kind), std::move(text)};
  }
  static LaunchProblem no_java(std::optional<std::uint32_t> major) { return {Kind::NoJava, {}, {}, major}; }
  static LaunchProblem java_download() { return {Kind::JavaDownload}; }
  static LaunchProblem rosetta_missing() { return {Kind::RosettaMissing}; }
  static LaunchProblem before_launch(std::optional<std::int32_t> code) {
    return {Kind::BeforeLaunch, {}, {}, {}, code};
  }
  static LaunchProblem world_missing(std::string world) { return {Kind::WorldMissing, std::move(world)}; }
  static LaunchProblem game_folder_missing() { return {Kind::GameFolderMissing}; }

  bool operator==(const LaunchProblem&) const = default;
};

struct LaunchFailure {
  // A failure with the error's sentence as its technical text.
  struct Reported {
    std::optional<LaunchProblem> problem{};
    std::string detail{};
    bool operator==(const Reported&) const = default;
  };
  // The game exited before it reported that it started.
  struct ExitedEarly {
    std::vector<std::string> lines{};  // the last output lines, oldest first
    std::optional<std::int32_t> code{};
    bool operator==(const ExitedEarly&) const = default;
  };

  std::variant<Reported, ExitedEarly> value;

  LaunchFailure(Reported reported) : value(std::move(reported)) {}             // NOLINT: a failure is one of these
  LaunchFailure(ExitedEarly exited_early) : value(std::move(exited_early)) {}  // NOLINT

  // The text shown under the failure's sentence: the detail of a reported failure, the lines
  // joined by line feeds of an early exit (none without lines).
  std::optional<std::string> technical_detail() const;

  bool operator==(const LaunchFailure&) const = default;
};

struct LaunchSignal {
  struct Phase {
    LaunchPhase phase;
    bool operator==(const Phase&) const = default;
  };
  struct Item {
    std::uint64_t done;
    std::uint64_t total;
    bool operator==(const Item&) const = default;
  };
  struct Started {
    bool operator==(const Started&) const = default;
  };
  struct Exited {
    std::optional<std::int32_t> code{};
    bool operator==(const Exited&) const = default;
  };
  struct Failed {
    LaunchFailure failure;
    bool operator==(const Failed&) const = default;
  };
  // Stopped by the launcher: cancelled before the start, or the game stopped on request.
  struct Stopped {
    bool operator==(const Stopped&) const = default;
  };

  std::variant<Phase, Item, Started, Exited, Failed, Stopped> value;

  template <class T>
    requires std::is_constructible_v<decltype(value), T&&>
  LaunchSignal(T&& signal) : value(std::forward<T>(signal)) {}  // NOLINT: each kind is a signal

  bool operator==(const LaunchSignal&) const = default;
};

struct LaunchState {
  struct Phase {
    LaunchPhase phase;
    bool operator==(const Phase&) const = default;
  };
  struct Running {
    bool operator==(const Running&) const = default;
  };
  struct Exited {
    std::optional<std::int32_t> code{};
    bool operator==(const Exited&) const = default;
  };
  struct Failed {
    LaunchFailure failure;
    bool operator==(const Failed&) const = default;
  };
  struct Stopped {
    bool operator==(const Stopped&) const = default;
  };

  std::variant<Phase, Running, Exited, Failed, Stopped> value{Phase{LaunchPhase::Verifying}};

  bool operator==(const LaunchState&) const = default;
};

struct LaunchSession {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> item{};  // done, total
  LaunchState state{};
  LaunchPhase failed_phase = LaunchPhase::Verifying;  // meaningful once failed
  std::uint32_t progress = 0;

  // Folds one signal in; true when anything visible changed.
  bool apply(LaunchSignal signal);

  bool operator==(const LaunchSession&) const = default;
};

}  // namespace tervane_core::launching
