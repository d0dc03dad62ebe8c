// The game's command line: the release's launch plan joined with what the launcher adds (Java,
// memory, the user's arguments, the authentication agent, a wrapper, window and server).
//
//   auto options = GameOptions(java).with_memory(min, max).with_tuning(tuning)
//                      .with_agent_arguments(session.jvm_arguments());
//   auto command = command_line(plan, options);   // program first
//   log(shown_command_line(command, {access_token}));
//
// Every argument is its own element; nothing is quoted or split again, and no shell sees it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/launching/process.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_minecraft/launch_plan.hpp"

namespace tervane_core::launching {

struct WindowSize {
  std::uint32_t width;
  std::uint32_t height;
  bool operator==(const WindowSize&) const = default;
};

struct LegacyServer {
  std::string host;
  std::optional<std::uint16_t> port{};
  bool operator==(const LegacyServer&) const = default;
};

struct GameOptions {
  std::filesystem::path java{};
  std::vector<std::string> user_jvm_arguments{};
  std::vector<std::string> agent_arguments{};
  std::vector<std::string> user_game_arguments{};
  std::vector<std::string> wrapper{};  // words; empty without a wrapper
  EnvironmentPairs environment{};
  std::optional<LegacyServer> legacy_server{};
  std::optional<std::uint32_t> max_memory_mb{};
  std::optional<std::uint32_t> min_memory_mb{};
  std::chrono::nanoseconds start_grace = launching::start_grace;
  std::optional<WindowSize> window{};
  bool fullscreen = false;

  explicit GameOptions(std::filesystem::path java_executable) : java(std::move(java_executable)) {}

  // A value of 0 counts as absent.
  GameOptions with_memory(std::optional<std::uint32_t> min_mb, std::optional<std::uint32_t> max_mb) &&;
  // Replaces the user's arguments, window, fullscreen, wrapper (a wrapper text that does not
  // split into words gives none) and environment with the merged launch settings'.
  GameOptions with_tuning(const settings::LaunchTuning& tuning) &&;
  GameOptions with_agent_arguments(std::vector<std::string> arguments) &&;
  GameOptions with_legacy_server(std::string host, std::optional<std::uint16_t> port) &&;
};

// Wrapper, Java, memory flags, four hardening flags (each unless the user sets its property),
// agent, user and plan JVM arguments, main class, plan game arguments, window, fullscreen,
// server, user game arguments.
std::vector<std::string> command_line(const tervane_minecraft::LaunchPlan& plan, const GameOptions& options);

// The text shown or logged for a command: words joined by spaces, quoted where a shell would
// need it; the value after "--accessToken" and every occurrence of a non-empty `secrets` entry
// (the access token, a session text) replaced by "********".
std::string shown_command_line(std::span<const std::string> command, std::span<const std::string> secrets = {});

}  // namespace tervane_core::launching
