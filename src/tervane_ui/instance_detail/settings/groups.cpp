/*
 * Turns a game's settings and the launcher's defaults into the rows of one group of the settings
 * tab. `rows` picks the builder for a group, and the builder resolves each value to text: the
 * game's own value when it has one, otherwise the inherited one wrapped by `followed` so the
 * player can tell them apart. Rows also carry what their key does, through `action`, `key` and,
 * for those that open a dialog, the `saves::Row` to edit. Everything is computed afresh from
 * `Inputs`, so a changed setting shows only after the rows are built again.
 */
#include "tervane_ui/instance_detail/settings/groups.hpp"

#include <utility>
#include <variant>

#include "tervane_core/settings/memory.hpp"
#include "tervane_ui/features/settings/bytes_text.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/settings/java.hpp"

namespace tervane_ui::instance_detail::settings::groups {

namespace {

using tervane_core::settings::AfterLaunch;
using tervane_core::settings::EnvVar;

std::string said(std::string_view id) { return std::string(i18n::text(id)); }

// The common form of a row whose Edit key opens a settings dialog; `editor` is the same enum that
// `editors::spec` switches on, so it decides which dialog appears.
Row edit_row(std::string id, std::string_view label, std::string_view hint, std::string value, saves::Row editor) {
  // Built before `id` is moved into the row, since the moved-from string could no longer supply
  // the prefix. "isettings-window" gives the key "isettings-window-edit".
  std::string key = id + "-edit";
  return Row{.id = std::move(id),
             .label = said(label),
             .hint = said(hint),
             .value = std::move(value),
             .shape = Shape::Value,
             .action = Action::Edit,
             .key = std::move(key),
             .editor = editor};
}

// Only Keep has its own sentence; every other value reads as hiding the launcher.
std::string after_text(AfterLaunch choice) {
  return said(choice == AfterLaunch::Keep ? "settings-after-launch-keep" : "settings-after-launch-hide");
}

// Gives the NAME=value form that the environment dialog also shows, which lets the environment
// share `own_list_text` with the game arguments.
std::vector<std::string> variables(const std::vector<EnvVar>& environment) {
  std::vector<std::string> out;
  out.reserve(environment.size());
  for (const auto& variable : environment) out.push_back(variable.name + "=" + variable.value);
  return out;
}

// Unset: followed; an own empty list: "None"; else the list.
std::string own_list_text(const std::optional<std::vector<std::string>>& own, const std::vector<std::string>& inherited) {
  if (!own) return followed(std::nullopt, list_text(inherited));
  if (own->empty()) return said("common-none");
  return list_text(*own);
}

std::vector<Row> game_rows(const Inputs& in) {
  const auto& launch = in.record.settings.launch;
  const auto& defaults = in.launcher.launch;
  std::vector<Row> out;
  out.push_back(edit_row("isettings-window", "settings-window", "instance-settings-window-help",
                         window_text(launch, defaults), saves::Row::Window));
  // Starts from the launcher's choice and is replaced on the next line when the game has its own.
  // The fallback in that `value_or` is never used, because the branch runs only when a value is
  // present.
  std::string after = followed(std::nullopt, after_text(in.launcher.preferences.after_launch));
  if (launch.after_launch) after = after_text(launch.after_launch.value_or(AfterLaunch::Keep));
  out.push_back(edit_row("isettings-after", "settings-after-launch", "instance-settings-after-help", std::move(after),
                         saves::Row::AfterLaunch));
  out.push_back(edit_row("isettings-quick", "instance-settings-quick-play", "instance-settings-quick-help",
                         quick_play_text(launch.quick_play), saves::Row::QuickPlay));
  return out;
}

std::vector<Row> runtime_rows(const Inputs& in) {
  const auto& record = in.record;
  // Vanilla takes its name from the catalogue and so can be translated; the other loaders use the
  // name the core library gives them.
  std::string loader = record.loader == tervane_core::instances::Loader::Vanilla
                           ? said("loader-vanilla")
                           : std::string(tervane_core::instances::display_name(record.loader));
  // The version is optional, so without one the row shows the name alone, with no trailing space.
  if (record.loader_version) loader += " " + *record.loader_version;
  // These rows have no `editor` because their keys start a runtime change or a repair, not a
  // settings dialog. The first two share one action, so each needs a distinct key.
  return {
      Row{.id = "isettings-version",
          .label = said("instance-field-game-version"),
          .hint = said("instance-settings-version-help"),
          .value = record.game_version,
          .shape = Shape::Value,
          .action = Action::ChangeRuntime,
          .key = "isettings-version-change",
          .editor = std::nullopt},
      Row{.id = "isettings-loader",
          .label = said("library-loader"),
          .hint = said("instance-settings-loader-help"),
          .value = std::move(loader),
          .shape = Shape::Value,
          .action = Action::ChangeRuntime,
          .key = "isettings-loader-change",
          .editor = std::nullopt},
      Row{.id = "isettings-files",
          .label = said("instance-settings-game-files"),
          .hint = said("instance-settings-files-help"),
          .value = said(record.installed ? "discover-installed" : "instance-settings-not-downloaded"),
          .shape = Shape::Value,
          .action = Action::Repair,
          .key = "isettings-repair",
          .editor = std::nullopt},
  };
}

std::vector<Row> java_rows(const Inputs& in) {
  const auto& settings = in.record.settings;
  std::vector<Row> out;
  // Resolved once from the Java information and the game's own path; the kind decides below
  // whether the path gets a row of its own.
  const java::JavaPick pick = java::picked(in.java, settings.java_path);
  // `in.java` may be null, so the pointer is tested before `chosen` is read. The row takes the
  // Line shape only when a Java is actually chosen.
  out.push_back(Row{.id = "isettings-java",
                    .label = "Java",
                    .hint = said("instance-settings-java-help"),
                    .value = java::java_summary(in.java),
                    .shape = in.java != nullptr && in.java->chosen ? Shape::Line : Shape::Value,
                    .action = Action::JavaSelect,
                    .key = "isettings-java-select",
                    .editor = std::nullopt});
  // Both conditions are needed: the kind says that the path is a custom one, and the second test
  // makes it valid to dereference `java_path` inside the block.
  if (pick.kind == java::JavaPick::Kind::Custom && settings.java_path) {
    // Written out instead of using `edit_row`, as it has no hint, uses the Path shape and has a
    // key that is not its id plus "-edit".
    out.push_back(Row{.id = "isettings-java-path",
                      .label = said("instance-settings-path"),
                      .hint = std::nullopt,
                      .value = settings.java_path->string(),
                      .shape = Shape::Path,
                      .action = Action::Edit,
                      .key = "isettings-java-edit",
                      .editor = saves::Row::JavaPath});
  }
  // An empty own list means the launcher's arguments are followed, so `own_list_text` does not fit
  // here: it would need an optional to tell "own but empty" from "unset".
  out.push_back(edit_row("isettings-jvm", "settings-jvm", "instance-settings-jvm-help",
                         settings.jvm_arguments.empty() ? followed(std::nullopt, list_text(in.launcher.launch.jvm_arguments))
                                                        : list_text(settings.jvm_arguments),
                         saves::Row::JvmArguments));
  return out;
}

std::vector<Row> performance_rows(const Inputs& in) {
  const auto& settings = in.record.settings;
  std::vector<Row> out;
  // When the machine's memory is unknown the row is left out altogether, so the group has two rows
  // instead of three.
  if (in.machine_mb) {
    const std::uint64_t mb = *in.machine_mb;
    // `bytes_text` is given bytes, hence the factor: 16384 MB becomes 17179869184, which needs the
    // 64-bit type of `mb`. The recommendation is inserted as a plain number of megabytes.
    out.push_back(Row{.id = "isettings-machine-memory",
                      .label = said("instance-settings-machine-memory"),
                      .hint = said("instance-settings-machine-memory-help"),
                      .value = i18n::current_loader().format(
                          "instance-settings-machine-memory-value",
                          {{"total", features::settings::bytes_text(mb * 1'048'576u)},
                           {"recommended", std::to_string(tervane_core::settings::recommended_memory_mb(mb))}}),
                      .shape = Shape::Value,
                      .action = Action::None,
                      .key = {},
                      .editor = std::nullopt});
  }
  // The two memory rows only display a value, so they have no action, key or dialog. The numbers
  // are changed in the page's memory editor, whose input goes through `editors::memory_draft`.
  out.push_back(Row{.id = "memory-min",
                    .label = said("settings-field-min-memory"),
                    .hint = said("instance-min-memory-help"),
                    .value = effective_label(settings.min_memory_mb, in.launcher.default_min_memory_mb),
                    .shape = Shape::Value,
                    .action = Action::None,
                    .key = {},
                    .editor = std::nullopt});
  out.push_back(Row{.id = "memory-max",
                    .label = said("settings-field-max-memory"),
                    .hint = said("instance-max-memory-help"),
                    .value = effective_label(settings.max_memory_mb, in.launcher.default_max_memory_mb),
                    .shape = Shape::Value,
                    .action = Action::None,
                    .key = {},
                    .editor = std::nullopt});
  return out;
}

std::vector<Row> advanced_rows(const Inputs& in) {
  const auto& launch = in.record.settings.launch;
  const auto& defaults = in.launcher.launch;
  // Stays unset when the game has no environment of its own, and becomes an empty list when it has
  // one without variables. `own_list_text` needs that difference to choose between the followed
  // text and "None".
  std::optional<std::vector<std::string>> own_variables;
  if (launch.environment) own_variables = variables(launch.environment.value_or(std::vector<EnvVar>{}));
  std::vector<Row> out;
  out.push_back(edit_row("isettings-game-args", "settings-game-args", "instance-settings-game-args-help",
                         own_list_text(launch.game_arguments, defaults.game_arguments), saves::Row::GameArguments));
  out.push_back(edit_row("isettings-env", "settings-env", "instance-settings-env-help",
                         own_list_text(own_variables, variables(defaults.environment)), saves::Row::Environment));
  // Three commands share one row and one dialog. Each is resolved separately, so the row may show
  // an own pre-launch command beside an inherited wrapper.
  out.push_back(edit_row("isettings-commands", "settings-commands", "instance-settings-commands-help",
                         i18n::current_loader().format("instance-settings-commands-value",
                                                       {{"pre", command_text(launch.pre_launch, defaults.pre_launch)},
                                                        {"wrapper", command_text(launch.wrapper, defaults.wrapper)},
                                                        {"post", command_text(launch.post_exit, defaults.post_exit)}}),
                         saves::Row::Commands));
  return out;
}

}  // namespace

// The index goes through `clamp_group` first. Group 1 has no rows built here and falls to the
// default, which returns an empty list, so callers must accept a group without rows.
std::vector<Row> rows(std::size_t group, const Inputs& inputs) {
  switch (clamp_group(group)) {
    case 0: return game_rows(inputs);
    case 2: return runtime_rows(inputs);
    case 3: return java_rows(inputs);
    case 4: return performance_rows(inputs);
    case 5: return advanced_rows(inputs);
    default: return {};
  }
}

// An own value is returned unchanged; otherwise the inherited text is wrapped in the catalogue's
// sentence. The calls in this file all pass nullopt, having already dealt with the own value, and
// use only the wrapping.
std::string followed(const std::optional<std::string>& own, std::string_view inherited) {
  if (own) return *own;
  return i18n::current_loader().format("instance-settings-followed", {{"value", std::string(inherited)}});
}

// Keeps a long list to one line. No items read as "none", one item is shown itself, and more show
// the first with the total: three arguments give a count of 3, which includes the one displayed.
std::string list_text(const std::vector<std::string>& items) {
  if (items.empty()) return said("common-none");
  if (items.size() == 1) return items.front();
  return i18n::current_loader().format("common-list-first-of",
                                       {{"count", static_cast<std::int64_t>(items.size())}, {"first", items.front()}});
}

// Unset and empty mean different things. Unset follows the launcher, showing "none" when it has no
// command either; an own empty string means this game runs no command, the state the commands
// dialog displays as "-".
std::string command_text(const std::optional<std::string>& own, const std::optional<std::string>& inherited) {
  if (!own) return followed(std::nullopt, inherited ? *inherited : said("common-none"));
  if (own->empty()) return said("instance-settings-command-none");
  return *own;
}

// A target that is not a world is read as a server, and `std::get` would throw for anything else,
// so a new kind of target needs a branch here too.
std::string quick_play_text(const std::optional<tervane_core::settings::QuickPlay>& target) {
  if (!target) return said("instance-settings-quick-none");
  if (const auto* world = std::get_if<tervane_core::settings::QuickPlayWorld>(&*target)) {
    return i18n::current_loader().format("instance-settings-quick-world", {{"name", world->name}});
  }
  return i18n::current_loader().format("instance-settings-quick-server",
                                       {{"address", std::get<tervane_core::settings::QuickPlayServer>(*target).address}});
}

// Size and fullscreen are resolved separately, then combined. With an own size of 1280 × 720 and
// fullscreen inherited as true, the size is first wrapped in the fullscreen sentence and then in
// the custom one.
std::string window_text(const tervane_core::settings::InstanceLaunch& own, const tervane_core::settings::LaunchTuning& defaults) {
  std::string size;
  // A size is taken only from a complete pair, so a width from the game is never shown beside a
  // height from the launcher.
  if (own.window_width && own.window_height) {
    size = std::to_string(*own.window_width) + " × " + std::to_string(*own.window_height);
  } else if (defaults.window_width && defaults.window_height) {
    size = std::to_string(*defaults.window_width) + " × " + std::to_string(*defaults.window_height);
  } else {
    size = said("common-not-set");
  }
  // An own false has to win over a default of true, hence the test for presence rather than for
  // the value. When neither side is set, the window counts as not fullscreen.
  const bool fullscreen = own.fullscreen ? *own.fullscreen : defaults.fullscreen.value_or(false);
  std::string text = fullscreen ? i18n::current_loader().format("instance-settings-window-fullscreen", {{"size", size}})
                                : std::move(size);
  // One own value out of the three is enough to mark the window as custom; the followed text
  // appears only when all of them are unset.
  if (own.window_width || own.window_height || own.fullscreen) {
    return i18n::current_loader().format("instance-settings-window-custom", {{"value", text}});
  }
  return followed(std::nullopt, text);
}

// The game's own limit comes first, then the launcher's, then the sentence that leaves it to Java.
// An own 2048 reads "2048 MB"; unset with a default of 4096 gives the inherit sentence containing
// 4096.
std::string effective_label(std::optional<std::uint32_t> own, std::optional<std::uint32_t> inherited) {
  if (own) return std::to_string(*own) + " MB";
  if (inherited) return i18n::current_loader().format("instance-memory-inherit", {{"value", std::to_string(*inherited)}});
  return said("instance-memory-java");
}

}  // namespace tervane_ui::instance_detail::settings::groups
