// The About tab: the version, the update status line and the update choices.
#include <QPointer>
#include <utility>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/version.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/release_notes/dialog.hpp"
#include "tervane_ui/release_notes/notes.hpp"
#include "tervane_ui/terms.hpp"

namespace tervane_ui::features::settings {
namespace {

// The addresses the dialogs open: the service's, or the defaults before it exists.
tervane_core::Endpoints endpoints_of(const Settings& settings) {
  // The pointer is null until the service exists, so it is tested before use. Both branches return
  // by value, which lets a caller keep the addresses after this call.
  const auto& service = settings.worker().service;
  return service ? service->endpoints() : tervane_core::Endpoints{};
}

}  // namespace

// Takes the setting, the update status and the addresses once, while the rows are built. The
// handlers written out below run later, so they hold copies or guarded pointers rather than
// `context`, which is only a reference.
QWidget* about_tab(const TabContext& context) {
  const live::SettingsView& view = context.view();
  const kit::Body colors = kit::body();
  const live::UpdateLine line = live::update_line(context.settings.inputs().update);
  auto* version = kit::value_row("settings-version", t("settings-version"), std::nullopt,
                                 std::string(tervane_core::launcher_version), nullptr, colors);
  QWidget* details = nullptr;
  // The key is made only when the update line carries technical text; otherwise `details` stays
  // null and the status row gets no key.
  if (line.technical) details = new key::KeyButton(kit::technical("settings-update-technical", *line.technical, context.page));
  auto* status = kit::line_row("settings-update-status", t("settings-update-status"), std::nullopt, line.text, details,
                               colors);
  // A check carries no value, so an intent fixed now and wrapped by `context.sending` is enough;
  // the switch below needs its own handler to pass on `on`.
  auto* check = kit::row_frame(
      "settings-update-check-row", t("settings-update-check-label"), std::nullopt, nullptr,
      new key::KeyButton(kit::ghost("settings-update-check", t("settings-update-check"),
                                    context.sending(live::LiveIntent(live::intent::CheckForUpdates{})))),
      colors);
  // A build that cannot update itself runs without them: the switch shows so and takes no click,
  // and the setting stays as the player left it.
  const auto& update = context.settings.inputs().update;
  // The position shown comes from `live::automatic_updates`, which is given both the saved setting
  // and the update status. The last argument is true for the Restricted kind alone.
  auto* automatic = switch_row("settings-auto-update", t("settings-auto-update"), t("settings-auto-update-help"),
                               live::automatic_updates(view.auto_update, update),
                               [send = context.send, page = QPointer<QWidget>(context.page)](bool on) {
                                 // The change is still sent when the page has gone by then, with a
                                 // null window; an empty `send` makes the click do nothing.
                                 if (send) send(live::LiveIntent(live::intent::SetAutoUpdate{.on = on}),
                                                page ? page->window() : nullptr);
                               },
                               update.kind == live::UpdateStatus::Kind::Restricted);
  // Copied here so that the release notes key can keep the site by value and need not go back to
  // the service when pressed.
  const tervane_core::Endpoints endpoints = endpoints_of(context.settings);
  QPointer<QWidget> page(context.page);
  auto* notes = kit::row_frame(
      "settings-release-notes", t("settings-release-notes"), std::nullopt, nullptr,
      new key::KeyButton(kit::ghost("settings-release-notes-open", t("settings-release-notes-open"),
                                    [page, site = endpoints.tervane_site] {
                                      // The dialog is opened over the page's window, so a press
                                      // after the page is destroyed does nothing, unlike the
                                      // switch, which still sends.
                                      if (!page) return;
                                      release_notes::dialog::show(
                                          release_notes::since(std::nullopt, tervane_core::launcher_version), true,
                                          page->window(), site);
                                    })),
      colors);
  auto* disclaimer = kit::row_frame(
      "settings-disclaimer", t("settings-disclaimer"), std::nullopt, nullptr,
      new key::KeyButton(kit::ghost("settings-disclaimer-open", t("settings-disclaimer-open"),
                                    [page] {
                                      // The same guard as for the release notes, but the site is
                                      // `terms::game_site`, not one of the endpoints.
                                      if (page) terms::show(std::nullopt, page->window(), terms::game_site);
                                    })),
      colors);
  return tab_column("settings-about",
                    {kit::section(t("settings-section-about"), colors,
                                  kit::panel_list({version, status, check, automatic, notes, disclaimer}, colors))});
}

}  // namespace tervane_ui::features::settings
