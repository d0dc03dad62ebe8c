// The Downloads tab: which source goes first, the mirror rules with their presets, downloads at
// once and the schematic viewer's block assets.
#include <QHBoxLayout>
#include <QPointer>
#include <utility>

#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::features::settings {
namespace {

using tervane_core::settings::DownloadSourcePreference;
using tervane_core::settings::MirrorPreset;

}  // namespace

// Each row shows the value the view holds now. The two Edit keys read `context.latest()` when
// pressed, so their dialogs open on changes sent since the tab was built.
QWidget* downloads_tab(const TabContext& context) {
  const live::SettingsView& view = context.view();
  const kit::Body colors = kit::body();
  QPointer<QWidget> page(context.page);
  const Send send = context.send;

  // The chosen index is cast to and from `DownloadSourcePreference`, so the texts must keep the
  // order of the enum's values: official only, official first, mirror first. Reordering them alone
  // would save a different source than the one shown.
  auto* source = choice_row(
      "settings-download-source", t("settings-download-source"), t("settings-download-source-help"),
      {t("settings-download-official-only"), t("settings-download-official-first"), t("settings-download-mirror-first")},
      static_cast<std::size_t>(view.download_source), [send, page](std::size_t index) {
        // An empty `send` drops the choice; a page that has gone only costs the window, and the
        // intent is still sent.
        if (send) send(live::LiveIntent(live::intent::SetDownloadSource{
                           .source = static_cast<DownloadSourcePreference>(index)}),
                       page ? page->window() : nullptr);
      });
  // No rules reads as not set; otherwise the row gives just their number, and the rules themselves
  // are seen in the dialog.
  const std::string rules_text =
      view.mirror_rules.empty()
          ? t("common-not-set")
          : i18n::current_loader().format("settings-mirrors-value",
                                          {{"count", static_cast<std::int64_t>(view.mirror_rules.size())}});
  // The builder keeps `latest`, not the rules, so a preset added from the row below can appear in
  // the dialog without a new builder.
  auto* rules = edit_row(context, "settings-mirrors-row", t("settings-mirrors"), t("settings-mirrors-intro"), rules_text,
                         "settings-mirrors-edit", [latest = context.latest()] { return mirrors_dialog(latest->settings.mirrors); });
  auto* presets_keys = new QWidget;
  auto* presets_layout = new QHBoxLayout(presets_keys);
  presets_layout->setContentsMargins(0, 0, 0, 0);
  presets_layout->setSpacing(static_cast<int>(kit::rem(0.25f)));
  // Each id serves twice, as the key's id and as the name of its text, so a new preset needs a
  // text under the same id.
  const std::pair<MirrorPreset, const char*> presets[] = {{MirrorPreset::Game, "settings-mirror-preset-game"},
                                                          {MirrorPreset::Content, "settings-mirror-preset-content"},
                                                          {MirrorPreset::Maven, "settings-mirror-preset-maven"}};
  // The preset is known now, so each key gets a ready intent from `context.sending` and needs no
  // handler of its own.
  for (const auto& [preset, id] : presets) {
    presets_layout->addWidget(new key::KeyButton(kit::ghost(
        id, t(id), context.sending(live::LiveIntent(live::intent::AddMirrorPreset{.preset = preset})))));
  }
  // The three keys take the fourth argument, which the single-key rows leave null, and the fifth
  // is null in turn.
  auto* add_presets = kit::row_frame("settings-mirror-presets", t("settings-mirror-presets"),
                                     t("settings-mirror-presets-help"), presets_keys, nullptr, colors);
  // An unset count shows as automatic, a set one as its digits. The dialog gets the optional
  // itself, so unset stays distinct from a number.
  auto* concurrency =
      edit_row(context, "settings-concurrency-row", t("settings-concurrency"), t("settings-concurrency-intro"),
               view.download_concurrency ? std::to_string(*view.download_concurrency) : t("common-auto"),
               "settings-concurrency-edit",
               [latest = context.latest()] { return concurrency_dialog(latest->settings.download_concurrency); });
  // Sends the new position alone, not a copy of the settings, so it cannot carry older values of
  // other settings along.
  auto* assets = switch_row("settings-block-assets", t("settings-block-assets"), t("settings-block-assets-help"),
                            view.auto_download_block_assets, [send, page](bool on) {
                              if (send) send(live::LiveIntent(live::intent::SetAutoDownloadBlockAssets{.on = on}),
                                             page ? page->window() : nullptr);
                            });
  return tab_column("settings-downloads",
                    {kit::section(t("settings-section-sources"), colors,
                                  kit::panel_list({source, rules, add_presets}, colors)),
                     kit::section(t("settings-section-transfers"), colors,
                                  kit::panel_list({concurrency, assets}, colors))});
}

}  // namespace tervane_ui::features::settings
