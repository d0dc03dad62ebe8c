// The General tab: language, motion, what the window does around a launch, and translation.
#include <QPointer>
#include <utility>

#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::features::settings {
namespace {

using tervane_core::settings::AfterLaunch;
using tervane_core::settings::Language;
using tervane_core::settings::MotionPreference;
using tervane_core::settings::Preferences;

// Sends the page's preferences with one change.
template <class Change>
std::function<void(std::size_t)> saving(const TabContext& context, Change change) {
  // The preferences are read from `latest` when a choice is made, not when the row is built, so
  // the change is laid over the values held at that moment.
  return [send = context.send, page = QPointer<QWidget>(context.page), latest = context.latest(),
          change](std::size_t index) {
    // SavePreferences replaces the preferences as a whole. The change therefore goes into a full
    // copy, and the fields it does not touch keep their values.
    Preferences changed = latest->settings.preferences;
    change(changed, index);
    // Should the page be gone by now, the QPointer is null and the request goes out without a
    // window. With no `send` the change is dropped.
    if (send) send(live::LiveIntent(live::intent::SavePreferences{.preferences = std::move(changed)}),
                   page ? page->window() : nullptr);
  };
}

}  // namespace

QWidget* general_tab(const TabContext& context) {
  const Preferences& preferences = context.view().preferences;
  const kit::Body colors = kit::body();
  // The position in the list is the stored value: the third label arrives as index 2 and is cast
  // to Language, so the labels must stand in the order of the enum's values.
  auto* language = choice_row(
      "settings-language", t("settings-language"), t("settings-language-help"),
      {t("settings-language-system"), t("settings-language-zh"), t("settings-language-en")},
      static_cast<std::size_t>(preferences.language),
      saving(context, [](Preferences& p, std::size_t i) { p.language = static_cast<Language>(i); }));
  // The same rule holds here: a label moved or inserted without its MotionPreference value would
  // save the wrong choice.
  auto* motion = choice_row(
      "settings-motion", t("settings-motion"), t("settings-motion-help"),
      {t("settings-motion-system"), t("settings-motion-reduce"), t("settings-motion-full")},
      static_cast<std::size_t>(preferences.motion),
      saving(context, [](Preferences& p, std::size_t i) { p.motion = static_cast<MotionPreference>(i); }));
  auto* after = choice_row(
      "settings-after-launch", t("settings-after-launch"), std::nullopt,
      {t("settings-after-launch-keep"), t("settings-after-launch-hide")},
      static_cast<std::size_t>(preferences.after_launch),
      saving(context, [](Preferences& p, std::size_t i) { p.after_launch = static_cast<AfterLaunch>(i); }));
  // `saving` hands on an index, so the switch's bool travels as 1 or 0 and turns back into a bool
  // through `on != 0`.
  auto* front = switch_row("settings-foreground", t("settings-foreground"), std::nullopt,
                           preferences.foreground_after_exit(), [save = saving(context, [](Preferences& p, std::size_t on) {
                             p.foreground_on_exit = on != 0;
                           })](bool on) { save(on ? 1 : 0); });
  // Only `enabled` is written; whatever else `translation` holds travels unchanged in the copy.
  auto* translation = switch_row("settings-translation", t("settings-translation"), t("settings-translation-help"),
                                 preferences.translation.enabled,
                                 [save = saving(context, [](Preferences& p, std::size_t on) {
                                   p.translation.enabled = on != 0;
                                 })](bool on) { save(on ? 1 : 0); });
  return tab_column("settings-general",
                    {kit::section(t("settings-section-launcher"), colors,
                                  kit::panel_list({language, motion}, colors)),
                     kit::section(t("settings-section-launching"), colors, kit::panel_list({after, front}, colors)),
                     kit::section(t("settings-section-discover"), colors, kit::panel_list({translation}, colors))});
}

}  // namespace tervane_ui::features::settings
