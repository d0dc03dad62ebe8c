/*
 * Turns one declared plug-in setting into a dialog spec: a field to show, and a reader that turns
 * the entered text back into a request. The setting is looked up first, then the value in force is
 * worked out, then the setting's kind picks the branch. Each branch adds exactly one field, which
 * is why the readers look at texts.at(0). A reader gives back either a SetPluginValue request or
 * the sentence to show for a refused entry. Readers run after the function has returned, so they
 * capture copies, never the arguments or the plug-in list.
 */
#include "tervane_ui/features/settings/plugin_setting_dialog.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/settings_dialog/settings_forms.hpp"

namespace tervane_ui::features::settings {
namespace {

namespace api = tervane_plugin_api::plugin;
using settings_dialog::FieldSpec;
using settings_dialog::Read;
using settings_dialog::Texts;

// Saving in each kind and restoring the default both build their request here. The views are
// copied into owned strings because the intent may outlive what they point to.
live::LiveIntent value_intent(std::string_view plugin, std::string_view key, api::SettingValue value) {
  return live::LiveIntent(
      live::intent::SetPluginValue{.plugin = std::string(plugin), .key = std::string(key), .value = std::move(value)});
}

}  // namespace

std::optional<settings_dialog::DialogSpec<live::LiveIntent>> plugin_setting_spec(
    const std::vector<tervane_core::plugins::PluginInfo>& plugins, std::string_view plugin, std::string_view key,
    std::string_view locale) {
  auto info = std::ranges::find(plugins, plugin, [](const auto& one) -> const std::string& { return one.manifest.id; });
  if (info == plugins.end()) return std::nullopt;
  const auto& fields = info->manifest.settings;
  auto field = std::ranges::find(fields, key, &api::SettingField::key);
  if (field == fields.end()) return std::nullopt;

  // A local copy: the `choice` and `text` pointers below point into it and end with this call, so
  // a reader that needs the rules later captures `kind` or `number` by value.
  const api::SettingKind kind = field->kind;
  api::SettingValue current = kind.default_value();
  if (info->state) {
    auto stored = info->state->values.find(field->key);
    // A stored value the setting no longer takes reads as the default.
    if (stored != info->state->values.end() && kind.accepts(stored->second)) current = stored->second;
  }

  settings_dialog::DialogSpec<live::LiveIntent> spec;
  spec.title = field->label.get(locale);
  if (const std::string& help = field->help.get(locale); !help.empty()) spec.intro = help;
  // Restoring sends the default as an ordinary value; it does not ask for the stored one to be
  // removed, as ResetPlugin does.
  spec.restore_defaults = value_intent(plugin, key, kind.default_value());
  const std::string label = field->label.get(locale);
  const std::string id(plugin);
  const std::string name(key);

  if (std::holds_alternative<api::SettingKind::Toggle>(kind.value)) {
    const bool on = std::get<api::Toggle>(current).value;
    // Off is option 0 and On is option 1. The preselected index and the reader's `== 1` both
    // depend on this order.
    spec.fields.push_back({FieldSpec::Choice{{std::string(i18n::text("settings-plugin-off")),
                                              std::string(i18n::text("settings-plugin-on"))},
                                             on ? 1u : 0u},
                           {},
                           label,
                           {},
                           std::nullopt});
    spec.reader = [id, name](const Texts& texts) -> Read<live::LiveIntent> {
      return value_intent(id, name, api::Toggle{settings_dialog::settings_forms::choice_index(texts.at(0), 0) == 1});
    };
  } else if (const auto* choice = std::get_if<api::SettingKind::Choice>(&kind.value)) {
    const auto& chosen = std::get<api::Choice>(current).value;
    auto at = std::ranges::find(choice->options, chosen);
    // Stays empty when the value in force is not among the options, so the list opens with nothing
    // preselected.
    std::optional<std::size_t> preselected;
    if (at != choice->options.end()) preselected = static_cast<std::size_t>(at - choice->options.begin());
    spec.fields.push_back({FieldSpec::Select{choice->options, preselected}, {}, label, {}, std::nullopt});
    spec.reader = [id, name, kind](const Texts& texts) -> Read<live::LiveIntent> {
      api::SettingValue value = api::Choice{texts.at(0)};
      if (!kind.accepts(value)) return std::unexpected(std::string(i18n::text("settings-plugin-choose")));
      return value_intent(id, name, std::move(value));
    };
  } else if (const auto* text = std::get_if<api::SettingKind::Text>(&kind.value)) {
    const std::string& value = std::get<api::Text>(current).value;
    spec.fields.push_back(text->secret ? FieldSpec::secret(value, label, {}) : FieldSpec::line(value, label, {}));
    spec.reader = [id, name](const Texts& texts) -> Read<live::LiveIntent> {
      // Sent just as typed, without trimming. An empty line is therefore sent as an empty text,
      // which the plug-in's row shows as not set.
      return value_intent(id, name, api::Text{texts.at(0)});
    };
  } else {
    const auto& number = std::get<api::SettingKind::Number>(kind.value);
    spec.fields.push_back(FieldSpec::line(std::to_string(std::get<api::Number>(current).value), label,
                                          std::to_string(number.min) + "–" + std::to_string(number.max)));
    spec.reader = [id, name, number](const Texts& texts) -> Read<live::LiveIntent> {
      const std::string_view typed = tervane_text::trim(texts.at(0));
      // from_chars skips no spaces and stops at the first character that is no digit, hence the
      // trim before and the `stop != end` test after. With a range of 1 to 9, " 7 " gives 7, "7x"
      // stops early and is refused, "10" parses but is over the maximum, and a number too big for
      // 64 bits sets `error`.
      std::int64_t value = 0;
      const auto* end = typed.data() + typed.size();
      const auto [stop, error] = std::from_chars(typed.data(), end, value);
      if (typed.empty() || error != std::errc() || stop != end || value < number.min || value > number.max) {
        return std::unexpected(i18n::current_loader().format(
            "settings-number-range", {{"min", std::to_string(number.min)}, {"max", std::to_string(number.max)}}));
      }
      return value_intent(id, name, api::Number{value});
    };
  }
  return spec;
}

}  // namespace tervane_ui::features::settings
