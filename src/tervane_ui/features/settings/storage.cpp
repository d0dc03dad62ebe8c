// The Storage tab: what the data folder holds, and the clean-ups.
#include <QPointer>
#include <utility>

#include "tervane_ui/features/settings/bytes_text.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/platform/platform.hpp"

namespace tervane_ui::features::settings {
// Builds the tab from the view as it stands at the call. Nothing here listens for changes, so new
// sizes appear when the tab is built again. The buttons carry out no work themselves: each one
// sends an intent through the context.
QWidget* storage_tab(const TabContext& context) {
  const live::SettingsView& view = context.view();
  const kit::Body colors = kit::body();
  // The pointer to member lets one lambda serve all four sizes: amount(&Usage::games) reads
  // view.storage->games. While storage is empty the unknown text is returned and nothing is
  // dereferenced. It captures by reference, so it must not be stored beyond this call.
  auto amount = [&](std::uint64_t tervane_core::diagnostics::disk::StorageUsage::*part) {
    return view.storage ? bytes_text((*view.storage).*part) : t("settings-storage-unknown");
  };
  using Usage = tervane_core::diagnostics::disk::StorageUsage;
  // The text shown and the RevealPath intent both come from view.data_folder, so the key opens the
  // folder the row names.
  auto* folder = kit::path_row(
      "settings-data-folder", t("settings-data-folder"), std::nullopt, view.data_folder.string(),
      new key::KeyButton(kit::ghost("settings-data-reveal", i18n::text(platform::reveal_label_id()),
                                    context.sending(live::LiveIntent(live::intent::RevealPath{.path = view.data_folder})))),
      colors);
  auto* games = kit::value_row("settings-storage-games", t("settings-storage-games"), std::nullopt, amount(&Usage::games),
                               nullptr, colors);
  // This key sends a check, not a deletion. The page test shows both outcomes: a toast when
  // nothing is unused, otherwise a question that names the size.
  auto* shared = kit::value_row("settings-storage-shared", t("settings-storage-shared"), t("settings-storage-shared-help"),
                                amount(&Usage::shared),
                                new key::KeyButton(kit::ghost(
                                    "settings-reclaim", t("settings-reclaim"),
                                    context.sending(live::LiveIntent(live::intent::CheckReclaimable{})))),
                                colors);
  auto* java = kit::value_row("settings-storage-java", t("settings-storage-java"), std::nullopt, amount(&Usage::java),
                              nullptr, colors);
  auto* cache = kit::value_row("settings-storage-cache", t("settings-storage-cache"), t("settings-storage-cache-help"),
                               amount(&Usage::cache),
                               new key::KeyButton(kit::ghost("settings-clear-cache", t("settings-clear-cache"),
                                                             context.sending(live::LiveIntent(live::intent::ClearCache{})))),
                               colors);
  // No amount is passed for this row. Its key has the same label as the cache key above, so the
  // ids and intents are what keep the two clean-ups apart.
  auto* maps = kit::row_frame("settings-map-cache", t("settings-map-cache"), t("settings-map-cache-help"), nullptr,
                              new key::KeyButton(kit::ghost(
                                  "settings-clear-map-cache", t("settings-clear-cache"),
                                  context.sending(live::LiveIntent(live::intent::ClearMapCache{})))),
                              colors);
  // A zip of facts and logs with private names hidden, for a problem report.
  auto* bundle = kit::row_frame("settings-diagnostics", t("settings-diagnostics"), t("settings-diagnostics-help"), nullptr,
                                new key::KeyButton(kit::ghost(
                                    "settings-diagnostics-export", t("settings-diagnostics-export"),
                                    context.sending(live::LiveIntent(live::intent::ExportDiagnostics{})))),
                                colors);
  // The order inside the braces is the order on screen, whatever the order in which the rows were
  // made.
  return tab_column("settings-storage",
                    {kit::section(t("settings-section-data"), colors, kit::panel_list({folder, bundle}, colors)),
                     kit::section(t("settings-section-usage"), colors,
                                  kit::panel_list({games, shared, java, cache, maps}, colors))});
}

}  // namespace tervane_ui::features::settings
