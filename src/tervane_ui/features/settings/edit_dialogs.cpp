/*
 * Builds the dialogs behind the settings page's Edit keys. Each builder fills an `EditSpec` from
 * the current settings: fields, a reader that turns the entered texts into an intent or an error,
 * and for many dialogs an intent that restores the default. Readers address the texts by position,
 * so a field added or moved needs its reader changed too. They run after the builder has returned
 * and therefore capture copies. `edit_key` puts a builder behind a key, which calls it at each
 * press and opens the result, and `edit_keys` pairs key ids with builders that read one
 * `SettingsData`.
 */
#include "tervane_ui/features/settings/edit_dialogs.hpp"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <utility>

#include "tervane_core/settings/memory.hpp"
#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"
#include "tervane_ui/settings_dialog/settings_forms.hpp"
#include "tervane_ui/theme/qt_theme.hpp"

namespace tervane_ui::features::settings {
namespace {

namespace forms = settings_dialog::settings_forms;
using settings_dialog::FieldSpec;
using settings_dialog::Read;
using settings_dialog::Texts;
using tervane_core::settings::LaunchTuning;
using tervane_core::settings::Preferences;
namespace intent = live::intent;

// An unset value gives an empty text, which leaves the field to its placeholder; a set zero gives
// "0". The 32-bit settings convert to the wider optional, unset staying unset.
std::string number_text(std::optional<std::uint64_t> value) { return value ? std::to_string(*value) : std::string(); }

// Puts a line break between entries but none after the last: "a" and "b" give "a\nb". An empty
// list gives an empty text.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// The launch defaults with a form reader applied to empty texts, else reload the page.
live::LiveIntent defaults_or_reload(const Read<live::LiveIntent>& read) {
  // Restoring needs an intent ready when the dialog is built, and a reader may give an error
  // instead, so the reload stands in for it.
  if (read) return *read;
  return live::LiveIntent(intent::ReloadSettings{});
}

// Returns a reference into the preferences passed in, so callers can both read and assign the
// font; it must not outlive them.
std::optional<std::string>& font_slot(Preferences& preferences, FontRow row) {
  switch (row) {
    case FontRow::Sans: return preferences.look.sans_font;
    case FontRow::Mono: return preferences.look.mono_font;
    // Leaves the switch for the return below it, so that every path returns a slot.
    case FontRow::Cjk: break;
  }
  return preferences.look.cjk_font;
}

}  // namespace

// Both limits are edited as text and may be unset. The machine's memory serves only to work out
// the maximum that restoring sets.
EditSpec memory_dialog(std::optional<std::uint32_t> minimum_mb, std::optional<std::uint32_t> maximum_mb,
                       std::optional<std::uint64_t> machine_mb) {
  EditSpec spec;
  spec.title = t("settings-memory-dialog");
  spec.intro = t("settings-memory-intro");
  spec.fields = {FieldSpec::line(number_text(minimum_mb), t("settings-memory-min"), t("settings-memory-placeholder"),
                                 t("settings-memory-min-help")),
                 FieldSpec::line(number_text(maximum_mb), t("settings-memory-max"), t("settings-memory-placeholder"),
                                 t("settings-memory-max-help"))};
  spec.reader = [](const Texts& texts) { return forms::memory(texts.at(0), texts.at(1)); };
  std::optional<std::uint32_t> recommended;
  if (machine_mb) {
    const std::uint64_t value = tervane_core::settings::recommended_memory_mb(*machine_mb);
    // A recommendation too large for the 32-bit setting is left out rather than cut down by the
    // cast to some unrelated smaller number.
    if (value <= std::numeric_limits<std::uint32_t>::max()) recommended = static_cast<std::uint32_t>(value);
  }
  // Restoring clears the minimum and sets the recommended maximum; when the machine's memory is
  // unknown, the maximum is cleared as well.
  spec.restore_defaults = live::LiveIntent(intent::SetMemory{.minimum_mb = std::nullopt, .maximum_mb = recommended});
  return spec;
}

EditSpec window_dialog(const LaunchTuning& defaults) {
  EditSpec spec;
  spec.title = t("settings-window");
  spec.intro = t("settings-window-intro");
  // Maps the three states to the order of the choices below: off is 0, on is 1, unset is 2. The
  // `!defaults.fullscreen` test asks whether a value is present and must come before the optional
  // is read.
  const std::size_t fullscreen = !defaults.fullscreen ? 2 : *defaults.fullscreen ? 1 : 0;
  spec.fields = {
      FieldSpec::line(number_text(defaults.window_width), t("settings-window-width"), "854"),
      FieldSpec::line(number_text(defaults.window_height), t("settings-window-height"), "480"),
      FieldSpec{
          FieldSpec::Choice{{t("settings-fullscreen-off"), t("settings-fullscreen-on"), t("settings-fullscreen-unset")},
                            fullscreen},
          {},
          t("settings-window-fullscreen"),
          {},
          std::nullopt},
  };
  // The whole tuning is copied into the reader because the form function takes it along with the
  // three entered texts. The 2 passed to `choice_index` is the index of the unset choice.
  spec.reader = [defaults](const Texts& texts) {
    return forms::window(defaults, texts.at(0), texts.at(1), forms::choice_index(texts.at(2), 2));
  };
  // Runs the same form function with empty sizes and the unset choice, so restoring follows the
  // rules of a normal save.
  spec.restore_defaults = defaults_or_reload(forms::window(defaults, "", "", 2));
  return spec;
}

// One area field serves all three lists, with one entry on each line. The switch picks the texts,
// the starting value and the form function that reads the result.
EditSpec list_dialog(ListRow row, const LaunchTuning& defaults) {
  EditSpec spec;
  std::string value;
  std::string placeholder;
  switch (row) {
    case ListRow::JvmArguments:
      spec.title = t("settings-jvm");
      spec.intro = t("settings-one-per-line");
      value = joined(defaults.jvm_arguments);
      placeholder = "-XX:+UseG1GC";
      spec.reader = [defaults](const Texts& texts) { return forms::jvm_arguments(defaults, texts.at(0)); };
      break;
    case ListRow::GameArguments:
      spec.title = t("settings-game-args");
      spec.intro = t("settings-one-per-line");
      value = joined(defaults.game_arguments);
      placeholder = "--demo";
      spec.reader = [defaults](const Texts& texts) { return forms::game_arguments(defaults, texts.at(0)); };
      break;
    case ListRow::Environment: {
      spec.title = t("settings-env");
      spec.intro = t("settings-env-intro");
      std::vector<std::string> lines;
      // Variables are written as `name=value`, the form the placeholder shows, so "A" with value
      // "1" becomes the line "A=1".
      for (const auto& variable : defaults.environment) lines.push_back(variable.name + "=" + variable.value);
      value = joined(lines);
      placeholder = "MESA_DEBUG=1";
      spec.reader = [defaults](const Texts& texts) { return forms::environment(defaults, texts.at(0)); };
      break;
    }
  }
  // The title doubles as the field's label, so it is copied here while the value and the
  // placeholder, not needed again, are moved.
  spec.fields = {FieldSpec::area(std::move(value), spec.title, std::move(placeholder))};
  return spec;
}

EditSpec commands_dialog(const LaunchTuning& defaults) {
  EditSpec spec;
  spec.title = t("settings-commands-dialog");
  spec.intro = t("settings-commands-intro");
  // An unset command and an empty one look alike here, as both start as an empty text. The order
  // before launch, wrapper, after exit is the order the reader passes on.
  spec.fields = {
      FieldSpec::line(defaults.pre_launch.value_or(""), t("settings-command-pre"),
                      t("settings-command-pre-placeholder"), t("settings-command-pre-help")),
      FieldSpec::line(defaults.wrapper.value_or(""), t("settings-command-wrapper"),
                      t("settings-command-wrapper-placeholder"), t("settings-command-wrapper-help")),
      FieldSpec::line(defaults.post_exit.value_or(""), t("settings-command-post"),
                      t("settings-command-post-placeholder"), t("settings-command-post-help")),
  };
  spec.reader = [defaults](const Texts& texts) {
    return forms::commands(defaults, texts.at(0), texts.at(1), texts.at(2));
  };
  // Three empty texts go through the form function that a save uses, so an emptied dialog and a
  // restore are read alike.
  spec.restore_defaults = defaults_or_reload(forms::commands(defaults, "", "", ""));
  return spec;
}

// The folders are edited as lines of text, one path on each, and become paths again in the reader.
EditSpec java_roots_dialog(const std::vector<std::filesystem::path>& roots) {
  EditSpec spec;
  spec.title = t("settings-java-roots");
  spec.intro = t("settings-java-roots-intro");
  std::vector<std::string> lines;
  for (const auto& root : roots) lines.push_back(root.string());
  spec.fields = {FieldSpec::area(joined(lines), t("settings-java-roots-field"), "/opt/jdks")};
  // Has no error of its own to return: whatever lines `forms::lines` gives are sent as paths,
  // without a check that the folders exist.
  spec.reader = [](const Texts& texts) -> Read<live::LiveIntent> {
    std::vector<std::filesystem::path> folders;
    for (auto& line : forms::lines(texts.at(0))) folders.emplace_back(std::move(line));
    return live::LiveIntent(intent::SetJavaRoots{.roots = std::move(folders)});
  };
  // An intent with its roots left at their default clears the extra folders.
  spec.restore_defaults = live::LiveIntent(intent::SetJavaRoots{});
  return spec;
}

EditSpec mirrors_dialog(const std::vector<tervane_core::settings::MirrorRule>& rules) {
  EditSpec spec;
  spec.title = t("settings-mirrors");
  spec.intro = t("settings-mirrors-intro");
  std::vector<std::string> lines;
  // Writes each rule with the same ` => ` between the prefixes as the placeholder shows, so
  // existing rules serve as a model for new ones.
  for (const auto& rule : rules) lines.push_back(rule.official_prefix + " => " + rule.mirror_prefix);
  spec.fields = {FieldSpec::area(joined(lines), t("settings-mirrors-field"),
                                 "https://libraries.minecraft.net/ => https://mirror.example.org/libraries/")};
  spec.reader = [](const Texts& texts) { return forms::mirrors(texts.at(0)); };
  // Restoring sends the intent with no rules filled in, which stands for an empty list.
  spec.restore_defaults = live::LiveIntent(intent::SetMirrorRules{});
  return spec;
}

EditSpec concurrency_dialog(std::optional<std::uint32_t> count) {
  EditSpec spec;
  spec.title = t("settings-concurrency");
  spec.intro = t("settings-concurrency-intro");
  // No count leaves the field empty with the automatic text as its placeholder, so the user sees
  // what an empty field means.
  spec.fields = {FieldSpec::line(number_text(count), t("settings-concurrency-field"), t("common-auto"))};
  spec.reader = [](const Texts& texts) { return forms::concurrency(texts.at(0)); };
  spec.restore_defaults = live::LiveIntent(intent::SetDownloadConcurrency{});
  return spec;
}

// The first option stands for no chosen font and the installed families follow it. Saving sends
// the whole preferences with just this row's font changed.
EditSpec font_dialog(FontRow row, const Preferences& preferences, const std::vector<std::string>& families) {
  // Both tables are indexed by the value of `FontRow`, so they must follow its order: sans, mono,
  // CJK. An empty help entry means the dialog has no intro.
  static constexpr std::string_view labels[] = {"settings-font-sans", "settings-font-mono", "settings-font-cjk"};
  static constexpr std::string_view helps[] = {"", "settings-font-mono-help", "settings-font-cjk-help"};
  const auto index = static_cast<std::size_t>(row);
  EditSpec spec;
  spec.title = t(labels[index]);
  if (!helps[index].empty()) spec.intro = t(helps[index]);
  const std::string default_text = t("settings-font-default");
  std::vector<std::string> options{default_text};
  options.insert(options.end(), families.begin(), families.end());
  // `font_slot` needs preferences it may change, and the parameter is const, so it works on a
  // copy; the reader and the restore intent start from that copy too.
  Preferences copy = preferences;
  const std::optional<std::string> chosen = font_slot(copy, row);
  std::size_t preselected = 0;
  if (chosen) {
    // The search starts after the default entry, but the position counts from the beginning. With
    // families "A" and "B" and "B" chosen, the result is 2. A family not installed leaves 0, the
    // default entry.
    auto at = std::find(options.begin() + 1, options.end(), *chosen);
    if (at != options.end()) preselected = static_cast<std::size_t>(at - options.begin());
  }
  spec.fields = {FieldSpec{FieldSpec::Select{std::move(options), preselected}, {}, spec.title, {}, std::nullopt}};
  // `default_text` is captured so that the answer is compared with the very text the list offered.
  spec.reader = [copy, row, default_text](const Texts& texts) -> Read<live::LiveIntent> {
    Preferences changed = copy;
    const std::string& picked = texts.at(0);
    // The default entry is stored as unset, not as its label, which would otherwise be saved as
    // the name of a font.
    font_slot(changed, row) = picked.empty() || picked == default_text ? std::nullopt : std::optional(picked);
    return live::LiveIntent(intent::SavePreferences{.preferences = std::move(changed)});
  };
  Preferences reset = copy;
  font_slot(reset, row) = std::nullopt;
  spec.restore_defaults = live::LiveIntent(intent::SavePreferences{.preferences = std::move(reset)});
  return spec;
}

// Takes the preferences by value, so the caller's stay as they are, and sets one theme in the
// copy. Passing no theme clears the slot, which is how `theme_dialog` restores the default.
live::LiveIntent with_preferences(Preferences preferences, ThemeSlot slot, const std::optional<std::string>& theme) {
  (slot == ThemeSlot::Light ? preferences.look.light_theme : preferences.look.dark_theme) = theme;
  return live::LiveIntent(intent::SavePreferences{.preferences = std::move(preferences)});
}

EditSpec theme_dialog(ThemeSlot slot, const Preferences& preferences, const std::vector<std::string>& themes) {
  EditSpec spec;
  spec.title = t(slot == ThemeSlot::Light ? "settings-theme-light" : "settings-theme-dark");
  spec.intro = t("settings-theme-pick-help");
  const auto& current = slot == ThemeSlot::Light ? preferences.look.light_theme : preferences.look.dark_theme;
  // Stays empty when no theme is chosen or the chosen one is no longer in the list. Unlike the
  // font list, this one has no default entry to fall back on.
  std::optional<std::size_t> preselected;
  if (current) {
    auto at = std::ranges::find(themes, *current);
    if (at != themes.end()) preselected = static_cast<std::size_t>(at - themes.begin());
  }
  spec.fields = {FieldSpec{FieldSpec::Select{themes, preselected}, {}, spec.title, {}, std::nullopt}};
  spec.reader = [preferences, slot](const Texts& texts) -> Read<live::LiveIntent> {
    // An empty answer means nothing was selected. It is refused with a message instead of being
    // saved as a theme without a name; going back to the default is left to the restore intent.
    if (texts.at(0).empty()) return std::unexpected(std::string(i18n::text("settings-plugin-choose")));
    return with_preferences(preferences, slot, texts.at(0));
  };
  spec.restore_defaults = with_preferences(preferences, slot, std::nullopt);
  return spec;
}

// The offered majors become the options as plain digits, and the reader turns the picked digits
// back into a number. The source is fixed when the dialog is built and goes into the intent
// unchanged.
EditSpec download_spec(tervane_core::settings::JavaSource source, const std::vector<std::uint32_t>& majors) {
  EditSpec spec;
  spec.title = t("settings-java-download-title");
  spec.intro = t(source == tervane_core::settings::JavaSource::Mojang ? "settings-java-download-intro-mojang"
                                                                      : "settings-java-download-intro-graalvm");
  std::vector<std::string> options;
  for (auto major : majors) options.push_back(std::to_string(major));
  std::optional<std::size_t> preselected;
  // Prefers 21, else takes the last one offered: 17, 21, 25 selects position 1, while 8, 17, 25
  // selects position 2. With nothing offered, nothing is selected.
  if (auto at = std::ranges::find(majors, 21u); at != majors.end()) {
    preselected = static_cast<std::size_t>(at - majors.begin());
  } else if (!majors.empty()) {
    preselected = majors.size() - 1;
  }
  spec.fields = {
      FieldSpec{FieldSpec::Select{std::move(options), preselected}, {}, t("settings-java-download-version"), {}, {}}};
  spec.reader = [source](const Texts& texts) -> Read<live::LiveIntent> {
    const std::size_t none = std::numeric_limits<std::size_t>::max();
    // The text is the picked option itself, so "21" is read as the version 21 and not as a
    // position in the list.
    const std::size_t major = forms::choice_index(texts.at(0), none);
    // These tests come before the cast to 32 bits; without them a number too large would be cut
    // down to another version.
    if (major == none || major == 0 || major > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(std::string(i18n::text("settings-plugin-choose")));
    }
    return live::LiveIntent(intent::InstallJava{.major = static_cast<std::uint32_t>(major), .source = source});
  };
  return spec;
}

// Returns the families in sorted order without duplicates. The Appearance tab's binary search
// depends on that order.
std::vector<std::string> installed_families() {
  std::vector<std::string> out = tervane_ui::theme::installed_families();
  std::ranges::sort(out);
  // `std::unique` removes only neighbouring duplicates, so the sort has to come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The builder is kept and called at each press, not here, so the dialog shows the settings as they
// are at that moment.
key::KeySpec edit_key(const std::string& id, EditBuilder builder, Send send, QWidget* page) {
  QPointer<QWidget> where(page);
  return kit::ghost(id, i18n::text("common-edit"), [builder = std::move(builder), send = std::move(send), where] {
    // A guarded pointer turns null when the page is destroyed; without this test the call to
    // `window()` below would go through a null pointer.
    if (!where) return;
    settings_dialog::SettingsDialog::open<live::LiveIntent>(builder(), send, where->window());
  });
}

// The builders keep a pointer to `data`, not a copy, so they see later changes to it. In return
// `data` must outlive them and stay at the same address.
std::vector<EditKey> edit_keys(const SettingsData& data, std::vector<std::string> themes) {
  const SettingsData* page = &data;
  // The light and dark builders share one list that nobody can change. The shared pointer keeps it
  // alive as long as either builder or a copy of it exists.
  auto shared_themes = std::make_shared<const std::vector<std::string>>(std::move(themes));
  std::vector<EditKey> keys = {
      {"settings-memory-edit",
       [page] {
         return memory_dialog(page->settings.default_min_memory_mb, page->settings.default_max_memory_mb,
                              page->total_memory_mb);
       }},
      {"settings-window-edit", [page] { return window_dialog(page->settings.launch); }},
      {"settings-jvm-edit", [page] { return list_dialog(ListRow::JvmArguments, page->settings.launch); }},
      {"settings-game-args-edit", [page] { return list_dialog(ListRow::GameArguments, page->settings.launch); }},
      {"settings-env-edit", [page] { return list_dialog(ListRow::Environment, page->settings.launch); }},
      {"settings-commands-edit", [page] { return commands_dialog(page->settings.launch); }},
      {"settings-java-roots-edit", [page] { return java_roots_dialog(page->settings.extra_java_roots); }},
      {"settings-mirrors-edit", [page] { return mirrors_dialog(page->settings.mirrors); }},
      {"settings-concurrency-edit", [page] { return concurrency_dialog(page->settings.download_concurrency); }},
      {"settings-font-sans-edit",
       [page] { return font_dialog(FontRow::Sans, page->settings.preferences, installed_families()); }},
      {"settings-font-mono-edit",
       [page] { return font_dialog(FontRow::Mono, page->settings.preferences, installed_families()); }},
      {"settings-font-cjk-edit",
       [page] { return font_dialog(FontRow::Cjk, page->settings.preferences, installed_families()); }},
      {"settings-theme-light-edit",
       [page, shared_themes] { return theme_dialog(ThemeSlot::Light, page->settings.preferences, *shared_themes); }},
      {"settings-theme-dark-edit",
       [page, shared_themes] { return theme_dialog(ThemeSlot::Dark, page->settings.preferences, *shared_themes); }},
  };
  return keys;
}

}  // namespace tervane_ui::features::settings
