// Launch tuning: how a game is started beyond its version, loader, Java and memory.
//
// `LaunchTuning` holds the launcher-wide defaults ("launch" of `settings.json`);
// `InstanceLaunch` one game's overrides (the `tuning` column of `instances`, compact JSON, and
// "launch" of the game's settings record), plus its after-launch choice and quick-play
// target. A launch merges them:
//
//   LaunchTuning run = LaunchTuning::for_instance(defaults, game_jvm_arguments, overrides);
//   auto words = split_words(*run.wrapper);     // none: not a valid command line
//
// Everything here is a pure function on values. Both records are written as objects with
// every key in table order (null for what is not set) and read from objects (every key
// optional, unknown keys skipped, a repeated key refused) or from arrays of their values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::settings {

inline constexpr std::uint32_t max_window_size = 16384;

struct EnvVar {
  std::string name;
  std::string value;
  bool operator==(const EnvVar&) const = default;
};

// Where a game goes straight after it starts: a single-player world (its save folder name) or
// a server (a host with an optional ":port"). JSON: {"world": name} or {"server": address}.
struct QuickPlayWorld {
  std::string name;
  bool operator==(const QuickPlayWorld&) const = default;
};
struct QuickPlayServer {
  std::string address;
  bool operator==(const QuickPlayServer&) const = default;
};
using QuickPlay = std::variant<QuickPlayWorld, QuickPlayServer>;

class TuningError {
 public:
  enum class Kind : std::uint8_t { WindowSize, EnvironmentName, ControlCharacters, WrapperCommand, QuickPlayTarget };

  explicit TuningError(Kind kind, std::string name = {}) : kind_(kind), name_(std::move(name)) {}

  Kind kind() const noexcept { return kind_; }
  // The offending name, for `EnvironmentName`.
  const std::string& name() const noexcept { return name_; }
  std::string message() const;
  bool operator==(const TuningError&) const = default;

 private:
  Kind kind_;
  std::string name_;
};

struct InstanceLaunch;

struct LaunchTuning {
  std::optional<std::uint32_t> window_width;
  std::optional<std::uint32_t> window_height;
  std::optional<bool> fullscreen;
  std::vector<std::string> jvm_arguments;
  std::vector<std::string> game_arguments;
  std::vector<EnvVar> environment;
  std::optional<std::string> pre_launch;
  std::optional<std::string> wrapper;
  std::optional<std::string> post_exit;

  // Commands trimmed (blank ones dropped), argument lists passed through `clean_lines`.
  LaunchTuning normalized() const&;
  LaunchTuning normalized() &&;
  // The first failing check, or nothing.
  std::optional<TuningError> validate() const;
  // The settings of one game's launch: the defaults with the game's overrides laid over them,
  // and the game's own JVM arguments in place of the defaults' when it has any.
  static LaunchTuning for_instance(const LaunchTuning& defaults, const std::vector<std::string>& game_jvm_arguments,
                                   const InstanceLaunch& overrides);

  bool operator==(const LaunchTuning&) const = default;
};

// A game's overrides; a member that is not set leaves the launcher default in place.
struct InstanceLaunch {
  std::optional<std::uint32_t> window_width;
  std::optional<std::uint32_t> window_height;
  std::optional<bool> fullscreen;
  // A set list, even an empty one, replaces the default list.
  std::optional<std::vector<std::string>> game_arguments;
  std::optional<std::vector<EnvVar>> environment;
  // Set to empty text: no such command for this game.
  std::optional<std::string> pre_launch;
  std::optional<std::string> wrapper;
  std::optional<std::string> post_exit;
  // Not set: the `after_launch` preference applies.
  std::optional<AfterLaunch> after_launch;
  std::optional<QuickPlay> quick_play;

  InstanceLaunch normalized() const&;
  InstanceLaunch normalized() &&;
  std::optional<TuningError> validate() const;
  // `base` with every set override in place.
  LaunchTuning apply(LaunchTuning base) const;

  bool operator==(const InstanceLaunch&) const = default;
};

enum class QuickPlayProblem : std::uint8_t { WorldEmpty, WorldInvalid, HostInvalid, PortInvalid };

// The sentence a launch reports when it refuses a target.
std::string_view message(QuickPlayProblem problem) noexcept;

// Nothing when the target is usable (a world name as given; a server address trimmed).
std::optional<QuickPlayProblem> quick_play_problem(const QuickPlay& target);

// True for game versions "1.x" with x below 20, whose quick play cannot open a world.
bool quick_play_world_unsupported(std::string_view game_version) noexcept;

// The words of a command line (quotes group, a backslash takes the next character), or
// nothing when a quote is left open or the text ends in a lone backslash.
std::optional<std::vector<std::string>> split_words(std::string_view text);

// Every entry trimmed of Unicode whitespace; entries left empty dropped; order kept.
std::vector<std::string> clean_lines(std::vector<std::string> lines);

tervane_json::Record<EnvVar> json_record(tervane_json::Tag<EnvVar>);
void json_read(tervane_json::Tag<QuickPlay>, tervane_json::Reader& in, QuickPlay& out);
void json_write(tervane_json::Writer& out, const QuickPlay& value);
tervane_json::Record<LaunchTuning> json_record(tervane_json::Tag<LaunchTuning>);
tervane_json::Record<InstanceLaunch> json_record(tervane_json::Tag<InstanceLaunch>);

}  // namespace tervane_core::settings
