/*
 * Turns what was entered in one settings row into an intent that saves the game's settings, or
 * into a message saying why not. Each row's function works on its own copy of the settings,
 * changes that row's fields and hands the copy to ending(), so a refusal leaves the caller's
 * settings as they were. For the optional launch fields, unset means the launcher's default
 * applies, while set but empty is the game's own choice; the functions keep these two apart.
 */
#include "tervane_ui/instance_detail/settings/saves.hpp"

#include <charconv>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/settings_dialog/settings_forms.hpp"

namespace tervane_ui::instance_detail::settings::saves {

namespace {

using tervane_core::settings::AfterLaunch;
using tervane_core::settings::EnvVar;
using tervane_core::settings::QuickPlayProblem;
using tervane_core::settings::QuickPlayServer;
using tervane_core::settings::QuickPlayWorld;
using tervane_core::settings::TuningError;

std::string said(std::string_view id) { return std::string(i18n::text(id)); }

// Normalises the launch overrides and checks all of them, not only the changed ones.
Saved ending(Settings settings) {
  // Normalised before the check, so validate() judges the very values that will be stored.
  settings.launch = std::move(settings.launch).normalized();
  if (auto error = settings.launch.validate()) return std::unexpected(tuning_message(*error));
  return InstanceIntent(intent::SaveSettings{.settings = std::move(settings)});
}

// Keeps three cases apart: blank gives none and follows the launcher's command, "-" gives an empty
// string, which means no command for this game, and anything else is stored trimmed. A lone "-"
// can therefore not be entered as a command.
std::optional<std::string> command(std::string_view text) {
  const std::string_view trimmed = tervane_text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  if (trimmed == "-") return std::string();
  return std::string(trimmed);
}

std::string_view quick_play_id(QuickPlayProblem problem) {
  switch (problem) {
    case QuickPlayProblem::WorldEmpty: return "instance-settings-quick-world-empty";
    case QuickPlayProblem::WorldInvalid: return "instance-settings-quick-world-invalid";
    case QuickPlayProblem::HostInvalid: return "instance-settings-quick-host-invalid";
    case QuickPlayProblem::PortInvalid: return "instance-settings-quick-port-invalid";
  }
  // Reached only by a value outside the enumeration, as each case above returns.
  return "instance-settings-quick-world-invalid";
}

}  // namespace

std::string tuning_message(const TuningError& error) {
  switch (error.kind()) {
    case TuningError::Kind::WindowSize:
      return i18n::current_loader().format("settings-window-size",
                                           {{"max", std::to_string(tervane_core::settings::max_window_size)}});
    case TuningError::Kind::ControlCharacters: return said("settings-control-character");
    case TuningError::Kind::WrapperCommand: return said("settings-wrapper-unclosed");
    case TuningError::Kind::QuickPlayTarget: return said("settings-quick-play");
    case TuningError::Kind::EnvironmentName:
      return i18n::current_loader().format("settings-env-name-invalid", {{"name", error.name()}});
  }
  // Falls back to the error's own message for a kind that has no catalogue text above.
  return error.message();
}

// The result has two layers: an error carries the message for the user, and a value may still be
// empty, which means the field was left blank. " +512 " gives 512, while "+" and "++5" are
// refused. Beyond the 32-bit limit no range is checked, so 0 passes. `field` is the catalogue id
// of the name used in the message.
std::expected<std::optional<std::uint32_t>, std::string> number(std::string_view text, std::string_view field) {
  std::string_view digits = tervane_text::trim(text);
  if (digits.empty()) return std::nullopt;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  // from_chars would take a sign of its own; only digits may follow the one "+".
  const bool digits_only = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [stop, error] = digits_only ? std::from_chars(digits.data(), end, value)
                                         : std::from_chars_result{digits.data(), std::errc::invalid_argument};
  // With only digits left, the one way from_chars can still fail is a number too large for 32
  // bits, such as 4294967296; it gets the same message.
  if (!digits_only || error != std::errc() || stop != end) {
    return std::unexpected(i18n::current_loader().format("settings-number-whole", {{"what", said(field)}}));
  }
  return value;
}

std::size_t choice(std::string_view text) { return settings_dialog::settings_forms::choice_index(text, 0); }

// Both numbers are read before anything is changed, and with two bad fields the width's message is
// the one given. A blank field clears that override. Limits on the size are left to validate().
Saved window(Settings settings, std::string_view width, std::string_view height, std::size_t fullscreen) {
  auto wide = number(width, "settings-field-window-width");
  if (!wide) return std::unexpected(std::move(wide.error()));
  auto high = number(height, "settings-field-window-height");
  if (!high) return std::unexpected(std::move(high.error()));
  settings.launch.window_width = *wide;
  settings.launch.window_height = *high;
  // Position 1 is on and 2 is off; 0, like any other position, removes the game's own value.
  settings.launch.fullscreen = fullscreen == 1 ? std::optional(true) : fullscreen == 2 ? std::optional(false) : std::nullopt;
  return ending(std::move(settings));
}

Saved after_launch(Settings settings, std::size_t position) {
  // Keep is stored as the game's own value even if the launcher's default is Keep too, so a later
  // change of that default won't affect this game.
  settings.launch.after_launch = position == 1   ? std::optional(AfterLaunch::Keep)
                                 : position == 2 ? std::optional(AfterLaunch::Hide)
                                                 : std::nullopt;
  return ending(std::move(settings));
}

Saved quick_play(Settings settings, std::size_t type, std::string_view target) {
  // Type 0 is no target, and whatever text is still in the target field is ignored.
  if (type == 0) {
    settings.launch.quick_play.reset();
    return ending(std::move(settings));
  }
  const std::string_view trimmed = tervane_text::trim(target);
  if (trimmed.empty()) return std::unexpected(said("instance-settings-quick-target-required"));
  tervane_core::settings::QuickPlay chosen = type == 1 ? tervane_core::settings::QuickPlay(QuickPlayWorld{std::string(trimmed)})
                                                      : tervane_core::settings::QuickPlay(QuickPlayServer{std::string(trimmed)});
  // Checked here ahead of ending() because validate() has only one general message for a bad
  // target, while this one names the world, host or port as the problem.
  if (auto problem = tervane_core::settings::quick_play_problem(chosen)) {
    // A name that is there but too long is refused as not a valid folder, not as empty.
    if (*problem == QuickPlayProblem::WorldEmpty) problem = QuickPlayProblem::WorldInvalid;
    return std::unexpected(said(quick_play_id(*problem)));
  }
  settings.launch.quick_play = std::move(chosen);
  return ending(std::move(settings));
}

// A blank path clears the stored one, which is the automatic choice. ending() checks only the
// launch part, so the path is stored without a look at whether anything is there.
Saved java(Settings settings, std::string_view path) {
  const std::string_view trimmed = tervane_text::trim(path);
  if (trimmed.empty()) {
    settings.java_path.reset();
  } else {
    settings.java_path = std::filesystem::path(std::string(trimmed));
  }
  return ending(std::move(settings));
}

Saved jvm_arguments(Settings settings, std::string_view text) {
  // This list isn't optional, so an empty one is the same as having no arguments of its own.
  settings.jvm_arguments = settings_dialog::settings_forms::lines(text);
  return ending(std::move(settings));
}

Saved game_arguments(Settings settings, std::size_t source, std::string_view text) {
  // Source 1 stores the list even when it comes out empty, which overrides the launcher's
  // arguments with none; any other source drops the list and follows the launcher.
  if (source == 1) {
    settings.launch.game_arguments = settings_dialog::settings_forms::lines(text);
  } else {
    settings.launch.game_arguments.reset();
  }
  return ending(std::move(settings));
}

Saved environment(Settings settings, std::size_t source, std::string_view text) {
  if (source != 1) {
    settings.launch.environment.reset();
    return ending(std::move(settings));
  }
  std::vector<EnvVar> variables;
  // Numbered from 1 for the message. One bad line refuses the whole text.
  std::size_t line_number = 0;
  for (const std::string& line : settings_dialog::settings_forms::lines(text)) {
    ++line_number;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      return std::unexpected(
          i18n::current_loader().format("settings-env-line", {{"line", std::to_string(line_number)}}));
    }
    const std::string_view whole(line);
    // Splits at the first "=" only, so "OPTS=-Da=b" gives the name "OPTS" and the value "-Da=b".
    // Spaces around both are dropped, and whether the name is valid is left to validate().
    variables.push_back({std::string(tervane_text::trim(whole.substr(0, equals))),
                         std::string(tervane_text::trim(whole.substr(equals + 1)))});
  }
  settings.launch.environment = std::move(variables);
  return ending(std::move(settings));
}

Saved commands(Settings settings, std::string_view before, std::string_view wrapper, std::string_view after) {
  settings.launch.pre_launch = command(before);
  settings.launch.wrapper = command(wrapper);
  settings.launch.post_exit = command(after);
  return ending(std::move(settings));
}

// Puts one row back to its unset state; the Java path dialog uses it for its restore intent. The
// result goes through ending() like any other save, so a bad value in another launch field can
// still refuse it.
Saved cleared(Settings settings, Row row) {
  auto& launch = settings.launch;
  switch (row) {
    case Row::Window:
      // The three window fields are cleared together, since any one of them left set could keep
      // the row marked as the game's own.
      launch.window_width.reset();
      launch.window_height.reset();
      launch.fullscreen.reset();
      break;
    case Row::AfterLaunch: launch.after_launch.reset(); break;
    case Row::QuickPlay: launch.quick_play.reset(); break;
    case Row::JavaPath: settings.java_path.reset(); break;
    case Row::JvmArguments: settings.jvm_arguments.clear(); break;
    case Row::GameArguments: launch.game_arguments.reset(); break;
    case Row::Environment: launch.environment.reset(); break;
    case Row::Commands:
      launch.pre_launch.reset();
      launch.wrapper.reset();
      launch.post_exit.reset();
      break;
  }
  return ending(std::move(settings));
}

}  // namespace tervane_ui::instance_detail::settings::saves
