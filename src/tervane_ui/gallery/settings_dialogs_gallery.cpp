// The settings dialogs' gallery, a development tool: opens every Edit dialog of the settings
// page (and the Java download and a plug-in setting) in a 1280 × 800 window over its scrim, in
// the light and in the dark tone, off screen, and writes one PNG per dialog and tone.
//
//   tervane_ui_settings_dialogs /tmp/dialogs     # settings-memory-edit-light.png, ...
#include <QApplication>
#include <QPainter>
#include <cstdio>
#include <filesystem>

#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/edit_dialogs.hpp"
#include "tervane_ui/features/settings/plugin_setting_dialog.hpp"
#include "tervane_ui/gallery/gallery_program.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"

namespace {

using namespace tervane_ui;
using features::settings::EditSpec;

// Values like a player's, so every kind of field shows something.
features::settings::SettingsData sample() {
  features::settings::SettingsData data;
  auto& s = data.settings;
  s.default_max_memory_mb = 4096;
  s.launch.jvm_arguments = {"-XX:+UseG1GC", "-Dsun.stdout.encoding=UTF-8"};
  s.launch.environment = {{"MESA_GL_VERSION_OVERRIDE", "4.5"}};
  s.launch.wrapper = "gamemoderun";
  s.launch.fullscreen = false;
  s.extra_java_roots = {"/opt/jdks", "/usr/lib/jvm"};
  s.mirrors = {{"https://libraries.minecraft.net/", "https://mirror.example.org/libraries/"}};
  s.download_concurrency = 8;
  // The same name has to be in the theme list that `render` passes to `edit_keys`.
  s.preferences.look.light_theme = "Birch & Deepslate";
  // Against this total the default of 4096 MB above is a quarter.
  data.total_memory_mb = 16'384;
  namespace api = tervane_plugin_api::plugin;
  tervane_core::plugins::PluginInfo discord;
  // The id and the key `interval` are what `render` looks the setting up by. If they drift apart,
  // no spec is found and that picture is left out.
  discord.manifest.id = "tervane.discord";
  discord.manifest.settings = {{.key = "interval",
                                .label = {"刷新间隔（秒）", "Update interval (seconds)"},
                                .help = {"多久更新一次状态。", "How often the status is updated."},
                                .kind = {api::SettingKind::Number{.min = 5, .max = 300, .initial = 15}}}};
  data.plugins = {discord};
  return data;
}

// Collects all the specs first, then opens them one after another. The tone is set before either
// step, so specs and widgets are both made under it.
void render(theme::spec::Tone tone, const std::filesystem::path& out, QApplication& app) {
  gallery::use_tone(tone, app);

  const features::settings::SettingsData data = sample();
  std::vector<std::pair<std::string, EditSpec>> dialogs;
  // The key's id becomes the file name, so it has to be unique among the dialogs.
  for (const auto& key : features::settings::edit_keys(data, {"Birch & Deepslate", "Catppuccin", "Rosé Pine"})) {
    dialogs.emplace_back(key.id, key.builder());
  }
  dialogs.emplace_back("settings-java-download",
                       features::settings::download_spec(tervane_core::settings::JavaSource::Mojang, {8, 17, 21, 25}));
  if (auto plugin = features::settings::plugin_setting_spec(data.plugins, "tervane.discord", "interval", "en")) {
    dialogs.emplace_back("plugin-setting", std::move(*plugin));
  }

  // Each spec is moved into its dialog and can be used only once. A new window per spec keeps the
  // dialogs apart.
  for (auto& [id, spec] : dialogs) {
    gallery::Ground window;
    window.resize(1280, 800);
    auto* root = new kit::OverlayRoot(&window);
    // The root is given the full window size by hand before showing, so the scrim covers all of
    // the 1280 × 800 picture.
    root->setGeometry(window.rect());
    window.show();
    settings_dialog::SettingsDialog::open<live::LiveIntent>(
        std::move(spec), [](const live::LiveIntent&, QWidget*) {}, &window);
    QCoreApplication::processEvents();
    // The second round handles events that were posted during the first, such as layout requests.
    QCoreApplication::processEvents();
    const std::filesystem::path file = gallery::tone_file(out, id, tone);
    (void)gallery::save_picture(window.grab(), file);
  }
  gallery::leave_tone();
}

}  // namespace

// `render` matches the callback that the shared runner expects, so the two tones need no loop
// here.
int main(int argc, char** argv) { return gallery::run_in_both_tones(argc, argv, render); }
