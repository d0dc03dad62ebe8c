// The Game defaults tab: what every game uses unless it sets its own (memory, window, Java and
// game arguments, environment, commands).
#include <string>
#include <utility>

#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::features::settings {
namespace {

using tervane_core::settings::LaunchTuning;

// Joins the parts for display, falling back to the not-set text when the result is empty. The
// separator is added once some text exists, so {"", "a"} gives "a", and a list holding nothing but
// empty strings also shows as not set.
std::string listed_or_not_set(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out.empty() ? t("common-not-set") : out;
}

// Absence is what counts as not set: a stored 0 would show as "0 MB".
std::string megabytes(std::optional<std::uint32_t> value) {
  return value ? std::to_string(*value) + " MB" : t("common-not-set");
}

// The two limits are formatted independently, so one may read as not set beside a real figure.
std::string memory_text(const live::SettingsView& view) {
  return i18n::current_loader().format("settings-memory-value",
                                       {{"min", megabytes(view.min_memory_mb)}, {"max", megabytes(view.max_memory_mb)}});
}

// A size is shown when both sides are present; a width alone is left out. 1280 by 720 with
// fullscreen on gives "1280 × 720" and the fullscreen text joined by a dot. Fullscreen explicitly
// off reads the same as unset.
std::string window_text(const LaunchTuning& tuning) {
  std::vector<std::string> parts;
  if (tuning.window_width && tuning.window_height) {
    parts.push_back(std::to_string(*tuning.window_width) + " × " + std::to_string(*tuning.window_height));
  }
  if (tuning.fullscreen.value_or(false)) parts.push_back(t("settings-window-fullscreen"));
  // The empty case is caught here because this row has its own wording for it, not the common
  // not-set text.
  return parts.empty() ? t("settings-window-game-default") : listed_or_not_set(parts, " · ");
}

// Lists the commands that are set, in the order before launch, wrapper, after exit. A command that
// is set but empty still shows its label.
std::string commands_text(const LaunchTuning& tuning) {
  std::vector<std::string> parts;
  if (tuning.pre_launch) parts.push_back(t("settings-command-pre") + ": " + *tuning.pre_launch);
  if (tuning.wrapper) parts.push_back(t("settings-command-wrapper") + ": " + *tuning.wrapper);
  if (tuning.post_exit) parts.push_back(t("settings-command-post") + ": " + *tuning.post_exit);
  return listed_or_not_set(parts, " · ");
}

}  // namespace

// Row texts are computed now from the current view, but the dialog builders run later, on a key
// press. They therefore keep their own copy of what context.latest() returns and read through it
// then, instead of capturing the local view or tuning references.
QWidget* game_defaults_tab(const TabContext& context) {
  const live::SettingsView& view = context.view();
  const LaunchTuning& tuning = view.launch_defaults;
  const kit::Body colors = kit::body();
  auto* memory = edit_row(context, "settings-memory", t("settings-memory"), t("settings-memory-intro"),
                          memory_text(view), "settings-memory-edit",
                          [latest = context.latest()] {
                            return memory_dialog(latest->settings.default_min_memory_mb,
                                                 latest->settings.default_max_memory_mb, latest->total_memory_mb);
                          });
  auto* window = edit_row(context, "settings-window-row", t("settings-window"), std::nullopt, window_text(tuning),
                          "settings-window-edit",
                          [latest = context.latest()] { return window_dialog(latest->settings.launch); });
  // The three list rows share one shape: the joined value and their list dialog.
  auto list_row = [&](ListRow row, const char* id, const char* label, std::optional<std::string> help,
                      const std::string& value) {
    return edit_row(context, id, t(label), help, value, std::string(id) + "-edit",
                    [row, latest = context.latest()] { return list_dialog(row, latest->settings.launch); });
  };
  std::vector<std::string> variables;
  // Variables A=1 and B=2 show as "A=1 B=2" on the row. Values are not quoted, so this text is for
  // reading and cannot be split back; the dialog gets the stored list instead.
  for (const auto& variable : tuning.environment) variables.push_back(variable.name + "=" + variable.value);
  auto* jvm = list_row(ListRow::JvmArguments, "settings-jvm", "settings-jvm", t("settings-jvm-help"),
                       listed_or_not_set(tuning.jvm_arguments, " "));
  auto* game = list_row(ListRow::GameArguments, "settings-game-args", "settings-game-args", std::nullopt,
                        listed_or_not_set(tuning.game_arguments, " "));
  auto* environment =
      list_row(ListRow::Environment, "settings-env", "settings-env", std::nullopt, listed_or_not_set(variables, " "));
  auto* commands = edit_row(context, "settings-commands", t("settings-commands"), std::nullopt, commands_text(tuning),
                            "settings-commands-edit",
                            [latest = context.latest()] { return commands_dialog(latest->settings.launch); });
  return tab_column(
      "settings-game-defaults",
      {kit::section(t("settings-section-game"), colors, kit::panel_list({memory, window}, colors)),
       kit::section(t("settings-section-arguments"), colors,
                    kit::panel_list({jvm, game, environment, commands}, colors))});
}

}  // namespace tervane_ui::features::settings
