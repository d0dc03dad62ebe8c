// The Plug-ins tab: one section per plug-in with its switch, its state and its settings, each
// setting's Edit key opening the plug-in setting dialog.
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::features::settings {
namespace {

namespace api = tervane_plugin_api::plugin;
using tervane_core::plugins::PluginInfo;
using tervane_core::plugins::PluginStatus;

// Eight bullets (U+2022) stand for any key.
constexpr std::string_view masked_value = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

// The value in force: the stored one when the setting still takes it, else the default.
std::string value_text(const PluginInfo& plugin, const api::SettingField& field) {
  // plugin_setting_spec picks its starting value by the same rule. Change both together, or the
  // row and the dialog it opens would show different values.
  api::SettingValue value = field.kind.default_value();
  if (plugin.state) {
    auto stored = plugin.state->values.find(field.key);
    if (stored != plugin.state->values.end() && field.kind.accepts(stored->second)) value = stored->second;
  }
  if (const auto* toggle = std::get_if<api::Toggle>(&value)) {
    return t(toggle->value ? "settings-plugin-on" : "settings-plugin-off");
  }
  if (const auto* choice = std::get_if<api::Choice>(&value)) return choice->value;
  if (const auto* text = std::get_if<api::Text>(&value)) {
    // Tested before the secret flag, so a key that was never entered reads as not set instead of
    // as bullets.
    if (text->value.empty()) return t("common-not-set");
    // A key is never on screen, nor how long it is.
    const auto* kind = std::get_if<api::SettingKind::Text>(&field.kind.value);
    return kind != nullptr && kind->secret ? std::string(masked_value) : text->value;
  }
  // Number is the one kind left here; std::get would throw for any other, so a new kind needs its
  // own branch above.
  return std::to_string(std::get<api::Number>(value).value);
}

// Collects the rows in screen order (switch, failure if there is one, settings, reset) and wraps
// them in a captioned section at the end. Object names are built from the plug-in's id and the
// field's key, which keeps the rows of different plug-ins apart.
QWidget* plugin_section(const TabContext& context, const PluginInfo& plugin, std::string_view locale) {
  const kit::Body colors = kit::body();
  const std::string& id = plugin.manifest.id;
  const bool enabled = plugin.status.kind == PluginStatus::Kind::Enabled;
  // Failed is tested first; a status that is neither Failed nor Enabled reads as disabled.
  const std::string state = plugin.status.kind == PluginStatus::Kind::Failed ? t("settings-plugin-failed")
                            : enabled                                         ? t("settings-plugin-enabled")
                                                                              : t("settings-plugin-disabled");
  std::vector<QWidget*> rows;
  std::optional<std::string> about;
  if (const std::string& description = plugin.manifest.description.get(locale); !description.empty()) about = description;
  // The switch shows the running status, not the stored choice, so a failed plug-in appears off.
  // The callback can fire long after this function returns, so it copies the id and holds the page
  // through a QPointer: once the page is gone, the request goes out with a null window.
  auto* on = switch_row("settings-plugin-" + id, t("settings-plugin-use"), about, enabled, [send = context.send, page = QPointer<QWidget>(context.page), id](bool turned_on) {
                          if (send) send(live::LiveIntent(live::intent::SetPluginEnabled{.plugin = id, .enabled = turned_on}),
                                         page ? page->window() : nullptr);
                        });
  rows.push_back(on);
  if (plugin.status.kind == PluginStatus::Kind::Failed) {
    rows.push_back(kit::value_row("settings-plugin-failure-" + id, state, std::nullopt, "",
                                  new key::KeyButton(kit::technical("settings-plugin-technical-" + id,
                                                                    plugin.status.failure, context.page)),
                                  colors));
  }
  for (const auto& field : plugin.manifest.settings) {
    const std::string row_id = "settings-plugin-" + id + "-" + field.key;
    std::optional<std::string> help;
    if (const std::string& words = field.help.get(locale); !words.empty()) help = words;
    // The key opens nothing itself. It sends EditPluginSetting with the plug-in's id and the
    // field's key, the two things plugin_setting_spec needs to find the setting again.
    auto* key = new key::KeyButton(kit::ghost(
        row_id + "-edit", i18n::text("common-edit"),
        context.sending(live::LiveIntent(live::intent::EditPluginSetting{.plugin = id, .key = field.key}))));
    rows.push_back(kit::line_row(row_id, field.label.get(locale), help, value_text(plugin, field), key, colors));
  }
  // A plug-in without settings has nothing to restore, so it gets no reset row.
  if (!plugin.manifest.settings.empty()) {
    rows.push_back(kit::row_frame(
        "settings-plugin-reset-" + id, t("settings-plugin-reset"), std::nullopt, nullptr,
        new key::KeyButton(kit::ghost("settings-plugin-reset-" + id + "-key", t("common-restore-defaults"),
                                      context.sending(live::LiveIntent(live::intent::ResetPlugin{.plugin = id})))),
        colors));
  }
  std::string caption = plugin.manifest.name.get(locale);
  // Without a version the caption goes straight from the name to the state, as in "Tuned · "
  // followed by the state's text.
  if (!plugin.manifest.version.empty()) {
    caption += " " + i18n::current_loader().format("settings-plugin-version", {{"version", plugin.manifest.version}});
  }
  caption += " · " + state;
  return kit::section(caption, colors, kit::panel_list(rows, colors));
}

}  // namespace

QWidget* plugins_tab(const TabContext& context) {
  const live::SettingsView& view = context.view();
  // An owned string, because the sections below take it as a view and it has to last through the
  // whole loop.
  const std::string locale(i18n::tag_of(i18n::locale()));
  std::vector<QWidget*> sections;
  for (const auto& plugin : view.plugins) sections.push_back(plugin_section(context, plugin, locale));
  // With no plug-ins the tab shows a notice in place of the sections, so the column is never
  // blank.
  if (sections.empty()) sections.push_back(kit::empty(t("settings-plugins-none"), t("settings-plugins-none-help"), kit::body()));
  return tab_column("settings-plugins", sections);
}

}  // namespace tervane_ui::features::settings
