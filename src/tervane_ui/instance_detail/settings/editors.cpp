/*
 * Builds the settings dialogs and checks the texts typed into the page's own small editors. For a
 * dialog, `spec` turns the stored settings into a list of fields and attaches a reader that takes
 * the edited texts back by position and hands them to the matching `saves` function. The order of
 * `fields` and the indices in the reader are therefore one contract and must change together. The
 * remaining functions work on plain values: they return new settings, a catalogue sentence or a
 * shortened name, and keep nothing between calls.
 */
#include "tervane_ui/instance_detail/settings/editors.hpp"

#include <algorithm>
#include <utility>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/store_error.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/settings/java.hpp"

namespace tervane_ui::instance_detail::settings::editors {

namespace {

using settings_dialog::DialogSpec;
using settings_dialog::FieldSpec;
using settings_dialog::Read;
using settings_dialog::Texts;
using tervane_core::instances::InstanceSettings;

std::string said(std::string_view id) { return std::string(i18n::text(id)); }

// Puts one item on each line with no newline after the last, so two arguments fill two lines of
// the text area and an empty list leaves it blank.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// `selected` is an index into `options`, so the order of the ids passed here decides which number
// stands for which meaning, both when the dialog is filled and when its reader interprets the
// answer.
FieldSpec choice(std::string_view label, const std::vector<std::string_view>& options, std::size_t selected) {
  std::vector<std::string> texts;
  texts.reserve(options.size());
  for (std::string_view option : options) texts.push_back(said(option));
  return FieldSpec{FieldSpec::Choice{.options = std::move(texts), .selected = selected}, "", said(label), "", std::nullopt};
}

FieldSpec area(std::string value, std::string_view label, std::string placeholder) {
  return FieldSpec::area(std::move(value), said(label), std::move(placeholder));
}

// A command has three states but the input is a single line. Unset becomes an empty input, which
// lets the follow-default placeholder show; an own empty command, meaning run nothing, becomes
// "-"; anything else appears as it is.
std::string command_value(const std::optional<std::string>& command) {
  if (!command) return {};
  return command->empty() ? std::string("-") : *command;
}

// A missing text reads as empty instead of indexing past the end. The view points into `texts`, so
// it must not outlive that container.
std::string_view at(const Texts& texts, std::size_t index) {
  return index < texts.size() ? std::string_view(texts[index]) : std::string_view();
}

}  // namespace

// Each reader captures its own copy of `settings`, because it runs after this function has
// returned and the reference may be gone. An edit is therefore applied on top of the settings as
// they were when the dialog was built.
DialogSpec<InstanceIntent> spec(saves::Row row, const InstanceSettings& settings) {
  const auto& launch = settings.launch;
  const std::string follow = said("instance-settings-follow-default");
  DialogSpec<InstanceIntent> out;
  switch (row) {
    case saves::Row::Window:
      out.title = said("settings-window");
      out.intro = said("instance-settings-window-intro");
      // An unset size leaves its input empty rather than showing a number. Fullscreen is an
      // optional bool with three outcomes: unset selects 0, true selects 1 and false selects 2, in
      // the order of the option ids.
      out.fields = {FieldSpec::line(launch.window_width ? std::to_string(*launch.window_width) : "",
                                    said("settings-window-width"), follow),
                    FieldSpec::line(launch.window_height ? std::to_string(*launch.window_height) : "",
                                    said("settings-window-height"), follow),
                    choice("settings-window-fullscreen",
                           {"instance-settings-follow-default", "settings-fullscreen-on", "settings-fullscreen-off"},
                           !launch.fullscreen ? 0 : *launch.fullscreen ? 1 : 2)};
      out.reader = [settings](const Texts& texts) {
        return saves::window(settings, at(texts, 0), at(texts, 1), saves::choice(at(texts, 2)));
      };
      break;
    case saves::Row::AfterLaunch:
      out.title = said("settings-after-launch");
      // Unset selects 0 and Keep selects 1; every other value of the enum selects 2, the hide
      // option.
      out.fields = {choice("instance-settings-launcher-window",
                           {"instance-settings-follow-default", "settings-after-launch-keep", "settings-after-launch-hide"},
                           !launch.after_launch                                             ? 0
                           : *launch.after_launch == tervane_core::settings::AfterLaunch::Keep ? 1
                                                                                            : 2)};
      out.reader = [settings](const Texts& texts) { return saves::after_launch(settings, saves::choice(at(texts, 0))); };
      break;
    case saves::Row::QuickPlay: {
      // With no quick play target these stay at 0 and empty, which selects the "none" option and
      // leaves the target input blank.
      std::size_t type = 0;
      std::string target;
      if (launch.quick_play) {
        if (const auto* world = std::get_if<tervane_core::settings::QuickPlayWorld>(&*launch.quick_play)) {
          type = 1;
          target = world->name;
        } else {
          type = 2;
          // `std::get` throws for any alternative but the server, so a further kind of target
          // would need its own branch before this one, as well as an option in the list below.
          target = std::get<tervane_core::settings::QuickPlayServer>(*launch.quick_play).address;
        }
      }
      out.title = said("instance-settings-quick-play");
      out.intro = said("instance-settings-quick-intro");
      out.fields = {choice("instance-settings-type", {"common-none", "instance-worlds-world", "instance-worlds-server"}, type),
                    FieldSpec::line(std::move(target), said("instance-settings-target"),
                                    said("instance-settings-target-placeholder"))};
      out.reader = [settings](const Texts& texts) {
        return saves::quick_play(settings, saves::choice(at(texts, 0)), at(texts, 1));
      };
      break;
    }
    // Returns at once, so this dialog comes complete from `java::path_spec` and does not pass
    // through the restore step after the switch.
    case saves::Row::JavaPath: return java::path_spec(settings);
    case saves::Row::JvmArguments:
      out.title = said("settings-jvm");
      out.intro = said("instance-settings-jvm-intro");
      // There is no source choice here, since JVM arguments are a plain list rather than an
      // optional one: an empty list is what the settings tab shows as following the launcher.
      out.fields = {area(joined(settings.jvm_arguments), "instance-settings-args", "-XX:+UseG1GC")};
      out.reader = [settings](const Texts& texts) { return saves::jvm_arguments(settings, at(texts, 0)); };
      break;
    case saves::Row::GameArguments:
      out.title = said("settings-game-args");
      out.intro = said("settings-one-per-line");
      // Game arguments are optional, so the choice carries what the text cannot. Unset gives
      // choice 0 with a blank area, while an own empty list gives choice 1 with the same blank
      // area.
      out.fields = {choice("instance-settings-source", {"instance-settings-follow-default", "instance-settings-own"},
                           launch.game_arguments ? 1 : 0),
                    area(launch.game_arguments ? joined(*launch.game_arguments) : "", "instance-settings-args", "--demo")};
      out.reader = [settings](const Texts& texts) {
        return saves::game_arguments(settings, saves::choice(at(texts, 0)), at(texts, 1));
      };
      break;
    case saves::Row::Environment: {
      std::vector<std::string> lines;
      // Without own variables the area stays blank; the launcher's values are not copied in, so
      // saving cannot turn them into the game's own by accident.
      if (launch.environment) {
        for (const auto& variable : *launch.environment) lines.push_back(variable.name + "=" + variable.value);
      }
      out.title = said("settings-env");
      out.intro = said("settings-env-intro");
      out.fields = {choice("instance-settings-source", {"instance-settings-follow-default", "instance-settings-own"},
                           launch.environment ? 1 : 0),
                    area(joined(lines), "instance-settings-variables", "MESA_DEBUG=1")};
      out.reader = [settings](const Texts& texts) {
        return saves::environment(settings, saves::choice(at(texts, 0)), at(texts, 1));
      };
      break;
    }
    case saves::Row::Commands:
      out.title = said("settings-commands-dialog");
      out.intro = said("instance-settings-commands-intro");
      // The three inputs are read back below as pre-launch, wrapper and post-exit, in that order.
      // All are strings, so swapping two fields would still compile and store the commands in each
      // other's place.
      out.fields = {FieldSpec::line(command_value(launch.pre_launch), said("settings-command-pre"), follow,
                                    said("instance-settings-command-pre-help")),
                    FieldSpec::line(command_value(launch.wrapper), said("settings-command-wrapper"), follow,
                                    said("instance-settings-command-wrapper-help")),
                    FieldSpec::line(command_value(launch.post_exit), said("settings-command-post"), follow,
                                    said("instance-settings-command-post-help"))};
      out.reader = [settings](const Texts& texts) {
        return saves::commands(settings, at(texts, 0), at(texts, 1), at(texts, 2));
      };
      break;
  }
  // Runs once for every row that leaves the switch by `break`. When clearing fails,
  // `restore_defaults` keeps its initial value and the rest of the dialog is unaffected.
  if (auto restore = saves::cleared(settings, row)) out.restore_defaults = std::move(*restore);
  return out;
}

// Works on its own copy of the settings, so a failure at any step leaves the caller's settings as
// they were.
std::expected<InstanceSettings, std::string> memory_draft(InstanceSettings settings,
                                                          const tervane_core::settings::LauncherSettings& launcher,
                                                          std::string_view minimum, std::string_view maximum) {
  // The same whole-number reading as every other number of the tab; only the sentence differs.
  const auto low = saves::number(minimum, "settings-field-min-memory");
  if (!low) return std::unexpected(said("instance-memory-invalid"));
  const auto high = saves::number(maximum, "settings-field-max-memory");
  if (!high) return std::unexpected(said("instance-memory-invalid"));
  // Both values go in before the check because they are judged as a pair, together with the
  // launcher's defaults for a side left unset. With "512" and an empty maximum, the 512 still has
  // to fit the maximum the game would inherit.
  settings.min_memory_mb = *low;
  settings.max_memory_mb = *high;
  if (!settings.validate_memory(launcher.default_min_memory_mb, launcher.default_max_memory_mb)) {
    return std::unexpected(said("instance-memory-range"));
  }
  return settings;
}

// Compares folder names exactly and returns a copy, so the result does not depend on the list
// staying alive. A list that is not loaded is treated like a world that has gone.
std::optional<std::string> snapshot_world(const std::optional<std::string>& chosen,
                                          const std::vector<tervane_core::worlds::WorldInfo>* worlds) {
  if (!chosen || worlds == nullptr) return std::nullopt;
  for (const auto& world : *worlds) {
    if (world.folder == *chosen) return world.folder;
  }
  return std::nullopt;
}

std::size_t name_limit() { return tervane_core::instances::max_name_characters; }

// The control character test comes first, so a name that is also too long gets that sentence.
// Length is counted in code points, not bytes: a two-byte "é" counts once, and a name exactly at
// the limit passes.
std::optional<std::string> name_problem(std::string_view name) {
  const auto characters = tervane_text::code_points(name);
  if (std::ranges::any_of(characters, tervane_text::is_control))
    return std::string(i18n::text("instance-name-control-character"));
  if (characters.size() > name_limit()) {
    return i18n::current_loader().format("instance-name-too-long",
                                         {{"count", static_cast<std::int64_t>(name_limit())}});
  }
  return std::nullopt;
}

std::string within_name_limit(std::string name) {
  // The loop below finds characters by their leading bytes, which only works on valid UTF-8; other
  // input is returned uncut.
  if (!tervane_text::is_valid_utf8(name)) return name;
  std::size_t seen = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    // A byte that does not continue a character starts one.
    if ((static_cast<unsigned char>(name[at]) & 0xC0U) == 0x80U) continue;
    // `seen` is compared before it grows, so it holds the number of characters in front of this
    // one. With a limit of 2, "aéb" reaches "b" at byte 3 with `seen` at 2 and is cut to 3 bytes,
    // "aé". A name at the limit never gets here with a match.
    if (seen++ == name_limit()) {
      name.resize(at);
      break;
    }
  }
  return name;
}

}  // namespace tervane_ui::instance_detail::settings::editors
