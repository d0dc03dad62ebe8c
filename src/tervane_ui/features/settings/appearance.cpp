// The Appearance tab: light or dark, the two themes, the local theme files, the three fonts and
// the Home wallpaper.
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "tervane_text/utf8.hpp"
#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::features::settings {
namespace {

using tervane_core::settings::Appearance;
using tervane_core::settings::Preferences;
using tervane_core::settings::WallpaperChoice;

// An unset font or theme shows the same default text, so the theme rows use the font wording too.
std::string chosen_or_default(const std::optional<std::string>& chosen) {
  return chosen ? *chosen : t("settings-font-default");
}

// Takes the specs by value and moves each into its key. The row is made without a parent, so the
// caller must hand it to a row that takes it in.
QWidget* keys(std::vector<key::KeySpec> specs) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(0.25f)));
  for (auto& spec : specs) layout->addWidget(new key::KeyButton(std::move(spec)));
  return row;
}

}  // namespace

// The row texts are read from the view now, while the handlers and dialog builders read
// `context.latest()` when they run. That way a second change made on the same page starts from the
// first one and not from what the page was built with.
QWidget* appearance_tab(const TabContext& context) {
  const Preferences& preferences = context.view().preferences;
  const kit::Body colors = kit::body();
  QPointer<QWidget> page(context.page);
  const Send send = context.send;

  // The index is cast straight to and from `Appearance`, so the three texts must stay in the order
  // of the enum's values: system, light, dark.
  auto* mode = choice_row("settings-appearance", t("settings-appearance"), std::nullopt,
                          {t("settings-appearance-system"), t("settings-appearance-light"), t("settings-appearance-dark")},
                          static_cast<std::size_t>(preferences.appearance),
                          [send, page, latest = context.latest()](std::size_t index) {
                            // `SavePreferences` carries the whole preferences, not one field.
                            // Starting from the latest ones keeps a font or theme chosen since the
                            // page was built; starting from `preferences` would put the old one
                            // back.
                            Preferences changed = latest->settings.preferences;
                            changed.appearance = static_cast<Appearance>(index);
                            // The window is looked up through the guarded pointer: if the page has
                            // gone, the change is still sent, with no window.
                            if (send) send(live::LiveIntent(live::intent::SavePreferences{.preferences = changed}),
                                           page ? page->window() : nullptr);
                          });
  // The theme names are captured by value, since the builder runs only when the key is pressed,
  // long after this function has returned.
  auto* light = edit_row(context, "settings-theme-light-row", t("settings-theme-light"), t("settings-theme-pick-help"),
                         chosen_or_default(preferences.look.light_theme), "settings-theme-light-edit",
                         [latest = context.latest(), themes = context.light_themes] {
                           return theme_dialog(ThemeSlot::Light, latest->settings.preferences, themes);
                         });
  auto* dark = edit_row(context, "settings-theme-dark-row", t("settings-theme-dark"), std::nullopt,
                        chosen_or_default(preferences.look.dark_theme), "settings-theme-dark-edit",
                        [latest = context.latest(), themes = context.dark_themes] {
                          return theme_dialog(ThemeSlot::Dark, latest->settings.preferences, themes);
                        });
  // Held as a value because the folder key's handler captures it and uses it after `context` may
  // be gone.
  const std::filesystem::path themes_folder = context.view().data_folder / "themes";
  auto* local = kit::row_frame(
      "settings-theme-local", t("settings-theme-local"), t("settings-theme-local-help"), nullptr,
      keys({kit::ghost("settings-theme-reload", t("settings-theme-reload"),
                       context.sending(live::LiveIntent(live::intent::ReloadThemes{}))),
            kit::ghost("settings-theme-folder", i18n::text(platform::reveal_label_id()),
                       [send, page, themes_folder] {
                         // The folder is made on first use, so there is something to show.
                         std::error_code ignored;
                         // The `error_code` form does not throw for a file system error. A failure
                         // is dropped on purpose and the reveal is sent all the same; a folder
                         // that already exists is no error.
                         std::filesystem::create_directories(themes_folder, ignored);
                         if (send) send(live::LiveIntent(live::intent::RevealPath{.path = themes_folder}),
                                        page ? page->window() : nullptr);
                       })}),
      colors);

  // Each file or theme the last reading of the folder refused, with why.
  std::vector<QWidget*> theme_rows{mode, light, dark, local};
  // With nothing refused the loop adds no line, and the section ends with the local themes row.
  const auto& rejected = context.settings.themes().rejected;
  for (std::size_t i = 0; i < rejected.size(); ++i) {
    // A file name need not be valid UTF-8, while the message needs text, hence the lossy
    // conversion. Only the name is shown, not the path.
    const std::string file = tervane_text::lossy_utf8(rejected[i].file.filename().native());
    auto* line = kit::wrapped_label(
        i18n::current_loader().format("settings-theme-rejected", {{"file", file}, {"reason", rejected[i].reason}}),
        colors.danger_text, 0.8125f);
    // The index keeps the object names apart, also for two refusals of one file: the first line is
    // "settings-theme-rejected-0".
    line->setObjectName(QString::fromStdString("settings-theme-rejected-" + std::to_string(i)));
    theme_rows.push_back(line);
  }

  // Read once for the check of the CJK row below; the font dialogs read the families again when
  // opened, so a font installed meanwhile is offered.
  const std::vector<std::string> families = installed_families();
  // Captures by reference because it is called only inside this function. The builder it makes
  // lives longer and so captures just `latest` and `row`, by value.
  auto font_row = [&](FontRow row, const char* id, const char* label, std::optional<std::string_view> help,
                      const std::optional<std::string>& chosen) {
    std::optional<std::string> note;
    if (help) note = std::string(*help);
    // A family the machine no longer has falls back; say so where it matters most.
    if (row == FontRow::Cjk && chosen && !std::ranges::binary_search(families, *chosen)) {
      note = t("settings-font-cjk-missing");
    }
    // The key's id is the row's id with "-edit" added, such as "settings-font-mono-edit", the same
    // ids that `edit_keys` lists.
    return edit_row(context, id, t(label), note, chosen_or_default(chosen), std::string(id) + "-edit",
                    [latest = context.latest(), row] {
                      return font_dialog(row, latest->settings.preferences, installed_families());
                    });
  };
  const std::string mono_help = t("settings-font-mono-help");
  const std::string cjk_help = t("settings-font-cjk-help");
  auto* sans = font_row(FontRow::Sans, "settings-font-sans", "settings-font-sans", std::nullopt,
                        preferences.look.sans_font);
  auto* mono = font_row(FontRow::Mono, "settings-font-mono", "settings-font-mono", mono_help,
                        preferences.look.mono_font);
  auto* cjk = font_row(FontRow::Cjk, "settings-font-cjk", "settings-font-cjk", cjk_help, preferences.look.cjk_font);

  const WallpaperChoice& wallpaper = preferences.look.wallpaper;
  // A picture shows its stored text and a bare wallpaper its own label; whatever other kind is set
  // shows the world label.
  const std::string wallpaper_text = wallpaper.kind == WallpaperChoice::Kind::Picture ? wallpaper.picture
                                     : wallpaper.kind == WallpaperChoice::Kind::Bare
                                         ? t("settings-wallpaper-bare")
                                         : t("settings-wallpaper-world");
  auto* picture = kit::line_row(
      "settings-wallpaper", t("settings-wallpaper"), std::nullopt, wallpaper_text,
      keys({kit::ghost("settings-wallpaper-choose", t("settings-wallpaper-choose"),
                       kit::pick_path_into(platform::panels(), t("settings-wallpaper-prompt"), false, page,
                                           [send, page](const std::filesystem::path& chosen) {
                                             // Runs once a path has been picked, which may be
                                             // after the page was rebuilt, so both the sender and
                                             // the page are tested first.
                                             if (send) send(live::LiveIntent(live::intent::SetWallpaper{.picture = chosen}),
                                                            page ? page->window() : nullptr);
                                           }))}),
      colors);

  return tab_column("settings-appearance",
                    {kit::section(t("settings-section-themes"), colors, kit::panel_list(theme_rows, colors)),
                     kit::section(t("settings-section-fonts"), colors, kit::panel_list({sans, mono, cjk}, colors)),
                     kit::section(t("settings-section-wallpaper"), colors, kit::panel_list({picture}, colors))});
}

}  // namespace tervane_ui::features::settings
