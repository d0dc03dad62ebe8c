#include "tervane_core/launching/command_line.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "tervane_minecraft/launch.hpp"

namespace tervane_core::launching {

namespace {

constexpr std::string_view mask = "********";

bool any_starts_with(const std::vector<std::string>& arguments, std::string_view prefix) {
  return std::ranges::any_of(arguments, [&](const std::string& a) { return a.starts_with(prefix); });
}

bool any_equals(const std::vector<std::string>& a, const std::vector<std::string>& b, std::string_view flag) {
  return std::ranges::find(a, flag) != a.end() || std::ranges::find(b, flag) != b.end();
}

std::optional<std::uint32_t> non_zero(std::optional<std::uint32_t> value) {
  if (value == 0u) return std::nullopt;
  return value;
}

std::string shell_word(std::string_view word) {
  const bool plain = !word.empty() && std::ranges::all_of(word, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-_./=:,+@%").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(word);
  std::string text = "'";
  for (char c : word) {
    if (c == '\'')
      text += "'\\''";
    else
      text += c;
  }
  return text + "'";
}

}  // namespace

GameOptions GameOptions::with_memory(std::optional<std::uint32_t> min_mb, std::optional<std::uint32_t> max_mb) && {
  min_memory_mb = non_zero(min_mb);
  max_memory_mb = non_zero(max_mb);
  return std::move(*this);
}

GameOptions GameOptions::with_tuning(const settings::LaunchTuning& tuning) && {
  user_jvm_arguments = tuning.jvm_arguments;
  user_game_arguments = tuning.game_arguments;
  window.reset();
  if (tuning.window_width && tuning.window_height) window = WindowSize{*tuning.window_width, *tuning.window_height};
  fullscreen = tuning.fullscreen.value_or(false);
  wrapper.clear();
  if (tuning.wrapper) wrapper = settings::split_words(*tuning.wrapper).value_or(std::vector<std::string>{});
  environment.clear();
  for (const auto& variable : tuning.environment) environment.emplace_back(variable.name, variable.value);
  return std::move(*this);
}

GameOptions GameOptions::with_agent_arguments(std::vector<std::string> arguments) && {
  agent_arguments = std::move(arguments);
  return std::move(*this);
}

GameOptions GameOptions::with_legacy_server(std::string host, std::optional<std::uint16_t> port) && {
  legacy_server = LegacyServer{std::move(host), port};
  return std::move(*this);
}

std::vector<std::string> command_line(const tervane_minecraft::LaunchPlan& plan, const GameOptions& options) {
  std::vector<std::string> line = options.wrapper;
  line.push_back(tervane_minecraft::path_text(options.java));
  const auto& user_jvm = options.user_jvm_arguments;
  if (options.max_memory_mb && !any_starts_with(user_jvm, "-Xmx"))
    line.push_back(fmt::format("-Xmx{}m", *options.max_memory_mb));
  if (options.min_memory_mb && !any_starts_with(user_jvm, "-Xms") &&
      (!options.max_memory_mb || *options.min_memory_mb <= *options.max_memory_mb))
    line.push_back(fmt::format("-Xms{}m", *options.min_memory_mb));
  // Closes the remote-lookup holes of old logging and RMI code whatever the release ships.
  static constexpr std::pair<std::string_view, std::string_view> hardening[] = {
      {"-Dlog4j2.formatMsgNoLookups=", "true"},
      {"-Djava.rmi.server.useCodebaseOnly=", "true"},
      {"-Dcom.sun.jndi.rmi.object.trustURLCodebase=", "false"},
      {"-Dcom.sun.jndi.cosnaming.object.trustURLCodebase=", "false"},
  };
  for (auto [prefix, value] : hardening)
    if (!any_starts_with(user_jvm, prefix)) line.push_back(fmt::format("{}{}", prefix, value));
  line.insert(line.end(), options.agent_arguments.begin(), options.agent_arguments.end());
  line.insert(line.end(), user_jvm.begin(), user_jvm.end());
  line.insert(line.end(), plan.jvm_arguments.begin(), plan.jvm_arguments.end());
  line.push_back(plan.main_class);
  line.insert(line.end(), plan.game_arguments.begin(), plan.game_arguments.end());
  const auto& user_game = options.user_game_arguments;
  if (options.window) {
    if (!any_equals(plan.game_arguments, user_game, "--width")) {
      line.emplace_back("--width");
      line.push_back(std::to_string(options.window->width));
    }
    if (!any_equals(plan.game_arguments, user_game, "--height")) {
      line.emplace_back("--height");
      line.push_back(std::to_string(options.window->height));
    }
  }
  if (options.fullscreen && !any_equals(plan.game_arguments, user_game, "--fullscreen"))
    line.emplace_back("--fullscreen");
  if (options.legacy_server) {
    line.emplace_back("--server");
    line.push_back(options.legacy_server->host);
    if (options.legacy_server->port) {
      line.emplace_back("--port");
      line.push_back(std::to_string(*options.legacy_server->port));
    }
  }
  line.insert(line.end(), user_game.begin(), user_game.end());
  return line;
}

std::string shown_command_line(std::span<const std::string> command, std::span<const std::string> secrets) {
  std::string text;
  bool hide_next = false;
  for (const auto& argument : command) {
    std::string word = hide_next ? std::string(mask) : argument;
    hide_next = argument == "--accessToken";
    for (const auto& secret : secrets) {
      if (secret.empty()) continue;
      for (auto at = word.find(secret); at != std::string::npos; at = word.find(secret, at + mask.size()))
        word.replace(at, secret.size(), mask);
    }
    if (!text.empty()) text += ' ';
    text += shell_word(word);
  }
  return text;
}

}  // namespace tervane_core::launching
