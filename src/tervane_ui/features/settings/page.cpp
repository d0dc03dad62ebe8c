/*
 * Turns the requests of the settings page into background jobs and dialogs, and brings the results
 * back to the page. A request enters through `send`, which passes it to `on_live` or straight to
 * `answer`, where its kind picks a save, another job, a dialog or an event. `load` replaces the
 * page's data as a whole, `redraw` derives the view from it, and `changed` tells the listeners.
 * Several saves write the new value into the page's data before their job starts; the reload that
 * ends each save then puts the stored values in its place, whether the save succeeded or not.
 */
#include "tervane_ui/features/settings/page.hpp"

#include <QMetaObject>
#include <utility>
#include <variant>

#include "tervane_core/content/translation/translation_service.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_core/launcher_service/plugin_operations.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/settings/memory.hpp"
#include "tervane_core/wallpaper/wallpaper.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/features/settings/bytes_text.hpp"
#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/event.hpp"
#include "tervane_ui/features/settings/plugin_setting_dialog.hpp"
#include "tervane_ui/features/settings/save_turns.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/live/settings.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::settings {
namespace {

using tervane_core::Result;
using tervane_core::ServiceError;
using tervane_core::launcher_service::LauncherService;

std::string text_of(std::string_view id) { return std::string(i18n::text(id)); }

// Serves as the success text of both `clear_cache` and `reclaim`, whose jobs return the number of
// bytes freed.
std::string cleaned(std::uint64_t bytes) {
  return i18n::current_loader().format("settings-cleaned", {{"size", bytes_text(bytes)}});
}

// The plug-ins as the page compares them: a new manifest, status or state is a change.
bool same_plugins(const std::vector<tervane_core::plugins::PluginInfo>& a,
                  const std::vector<tervane_core::plugins::PluginInfo>& b) {
  // The sizes must match before the loop indexes both lists. Entries are compared by position, so
  // the same plug-ins in another order count as a change.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].manifest == b[i].manifest) || !(a[i].status == b[i].status) || a[i].state != b[i].state) return false;
  }
  return true;
}

}  // namespace

// The catalogue starts without any theme from the data folder; those come in with the first
// `reload_themes`.
Settings::Settings(QObject* parent)
    : Feature(parent),
      data_(std::make_unique<SettingsData>()),
      view_(std::make_unique<live::SettingsView>()),
      turns_(std::make_unique<SaveTurns>()),
      themes_(std::make_unique<theme::look::Catalog>(theme::look::Catalog::with_local({}, {}))) {
  reveal_path = [](const std::filesystem::path& path) { platform::reveal(path); };
}

// Defined here because the header only declares the types behind the unique_ptr members, and
// deleting them needs the full definitions.
Settings::~Settings() = default;

void Settings::emit_event(SettingsEvent event) {
  if (on_event) on_event(event);
}

void Settings::send(live::LiveIntent intent, QWidget* window) {
  if (on_live) {
    on_live(std::move(intent), window);
  } else {
    answer(std::move(intent), window);
  }
}

void Settings::answer(live::LiveIntent intent, QWidget* window) {
  using namespace live::intent;  // NOLINT(google-build-using-namespace): the kinds' names read as the table
  using Service = LauncherService;
  // Noted before the check for a worker, so a request that is then dropped still shows up in
  // `answered_kinds`.
  answered_.push_back(intent.index());
  if (!has_worker()) return;
  const std::string failed = text_of("settings-save-failed");
  const std::string next_launch = text_of("settings-saved-next-launch");
  // The cast reaches the variant inside the intent. The reference is not const, so a branch may
  // move the payload out; a branch that also keeps a copy in `data_` must make that copy first.
  std::visit(
      [&](auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, SavePreferences>) {
          // The page's copy takes the change now: the next dialog starts from it.
          data_->settings.preferences = kind.preferences;
          save_preferences(std::move(kind.preferences));
        } else if constexpr (std::is_same_v<K, SetAutoUpdate>) {
          // `on` is taken out as a plain value because two closures need it: the work on the
          // worker and the event after a successful save.
          const bool on = kind.on;
          save([on](Service& s) { return s.settings_operations().set_auto_update(on); }, failed, std::nullopt,
               [on](Settings& page) { page.emit_event({SettingsEvent::AutoUpdateChanged{on}}); });
        } else if constexpr (std::is_same_v<K, SetLaunchDefaults>) {
          // Copied here before the tuning is moved into the work below; the other way round, the
          // page would keep a moved-from value.
          data_->settings.launch = kind.tuning;
          save([tuning =
                    std::move(kind.tuning)](Service& s) { return s.settings_operations().set_launch_defaults(tuning); },
               failed, next_launch);
        } else if constexpr (std::is_same_v<K, SetMemory>) {
          // Both limits go into the page's data together, so a dialog opened before the job ends
          // does not show one new and one old value.
          data_->settings.default_min_memory_mb = kind.minimum_mb;
          data_->settings.default_max_memory_mb = kind.maximum_mb;
          save([kind](
                   Service& s) { return s.settings_operations().set_default_memory(kind.minimum_mb, kind.maximum_mb); },
               text_of("settings-memory-save-failed"), next_launch);
        } else if constexpr (std::is_same_v<K, SetDownloadConcurrency>) {
          data_->settings.download_concurrency = kind.count;
          // The operation resizes the shared connection budget once the count is saved.
          save([count = kind.count](Service& s) { return s.settings_operations().set_download_concurrency(count); },
               failed, text_of("settings-saved-next-download"));
        } else if constexpr (std::is_same_v<K, AddMirrorPreset>) {
          // The page's data is left alone here: the request names only a preset, and the resulting
          // rules arrive with the reload.
          save([preset = kind.preset](Service& s) { return s.settings_operations().add_mirror_preset(preset); },
               text_of("settings-mirror-add-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, SetMirrorRules>) {
          data_->settings.mirrors = kind.rules;
          save([rules = std::move(kind.rules)](Service& s) { return s.settings_operations().set_mirror_rules(rules); },
               text_of("settings-mirrors-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, SetDownloadSource>) {
          save([source = kind.source](Service& s) { return s.settings_operations().set_download_source(source); },
               text_of("settings-download-source-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, SetAutoDownloadBlockAssets>) {
          save([on = kind.on](Service& s) { return s.settings_operations().set_auto_download_block_assets(on); },
               failed, std::nullopt);
        } else if constexpr (std::is_same_v<K, SetJavaRoots>) {
          data_->settings.extra_java_roots = kind.roots;
          save([roots = std::move(kind.roots)](Service& s) { return s.java()->set_java_roots(roots); },
               text_of("settings-java-roots-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, SetJavaDisabled>) {
          // The switch changes no data on the page itself; the row shows its new state once the
          // reload has read the installations again.
          save([kind](Service& s) { return s.java()->set_java_disabled(kind.java, kind.disabled); },
               text_of("settings-java-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, SetJavaSource>) {
          save([source = kind.source](Service& s) { return s.java()->set_java_source(source); },
               text_of("settings-java-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, SetAutoInstallJava>) {
          save([on = kind.on](Service& s) { return s.settings_operations().set_auto_install_java(on); },
               text_of("settings-java-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, RemoveJava>) {
          save([java = std::move(kind.java)](Service& s) { return s.java()->remove_java(java); },
               text_of("settings-java-remove-failed"), text_of("settings-java-removed"));
        } else if constexpr (std::is_same_v<K, SetPluginEnabled>) {
          save([kind](Service& s) { return set_plugin_enabled(s, kind.plugin, kind.enabled); },
               text_of("settings-plugin-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, SetPluginValue>) {
          save([kind](Service& s) { return set_plugin_value(s, kind.plugin, kind.key, kind.value); },
               text_of("settings-plugin-save-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, ResetPlugin>) {
          save([plugin = std::move(kind.plugin)](Service& s) { return reset_plugin(s, plugin); },
               text_of("settings-plugin-reset-failed"), std::nullopt);
        } else if constexpr (std::is_same_v<K, ClearTranslations> || std::is_same_v<K, ClearCache>) {
          // Both kinds start the same job, so asking to clear the translations also clears the
          // cache, and the other way round.
          clear_cache();
        } else if constexpr (std::is_same_v<K, CheckReclaimable>) {
          check_reclaimable(window);
        } else if constexpr (std::is_same_v<K, Reclaim>) {
          reclaim();
        } else if constexpr (std::is_same_v<K, InstallJava>) {
          download_java(kind.source, kind.major);
        } else if constexpr (std::is_same_v<K, ClearMapCache>) {
          clear_map_cache();
        } else if constexpr (std::is_same_v<K, ReloadSettings>) {
          load();
        } else if constexpr (std::is_same_v<K, CheckForUpdates>) {
          emit_event({SettingsEvent::CheckForUpdates{}});
        } else if constexpr (std::is_same_v<K, EditPluginSetting>) {
          edit_plugin_setting(kind.plugin, kind.key, window);
        } else if constexpr (std::is_same_v<K, SetWallpaper>) {
          save_wallpaper(kind.picture);
        } else if constexpr (std::is_same_v<K, AddJava>) {
          add_java(window);
        } else if constexpr (std::is_same_v<K, RevealPath>) {
          if (reveal_path) reveal_path(kind.path);
        } else if constexpr (std::is_same_v<K, ReloadThemes>) {
          reload_themes();
        } else if constexpr (std::is_same_v<K, ExportDiagnostics>) {
          export_diagnostics();
        } else {
          // A kind added to the variant without a branch above still compiles and ends up here,
          // handed on by its index.
          keep_waiting(intent.index());
        }
      },
      static_cast<live::LiveIntentValue&>(intent));
}

void Settings::load() {
  // Counted before the check for a worker, so `loads()` tells how often a read was asked for, not
  // how many were completed.
  ++loads_;
  if (!has_worker()) return;
  // The work gets copies of the service handle and of the offers, taken before it starts, and
  // fills a fresh SettingsData. It never touches `data_`, which belongs to the UI thread.
  runtime::job(
      worker(), this, {}, std::nullopt,
      [service = worker().service, offers = data_->offers]() -> Result<SettingsData> {
        SettingsData data;
        data.data_folder = service->layout().root();
        // The offers ask the download sources; once per page is enough.
        data.offers = offers.empty() ? service->java()->java_offers() : offers;
        data.settings = service->settings_operations().settings();
        data.java = service->java()->java_installations();
        data.plugins = service->plugins()->list();
        data.total_memory_mb = tervane_core::settings::total_memory_mb();
        data.storage = service->diagnostics().storage_usage();
        data.loaded = true;
        return data;
      },
      [](Settings& page, Result<SettingsData> read) {
        // A failed read leaves the old data and view standing and does not fire `changed`.
        if (!read) {
          toast::post(toast::Toast::error(text_of("common-work-stopped")).technical(read.error().message()));
          return;
        }
        // Compared before the assignment below overwrites the old list. The first read is not
        // reported as a change, since there was no earlier list to differ from.
        const bool plugins_changed = page.data_->loaded && !same_plugins(page.data_->plugins, read->plugins);
        *page.data_ = std::move(*read);
        // Redrawn before the event goes out, so a listener that asks for `view()` already gets the
        // new state.
        page.redraw();
        if (plugins_changed) page.emit_event({SettingsEvent::PluginsChanged{page.data_->plugins}});
      });
}

void Settings::reload_themes() {
  if (!has_worker()) return;
  using Scanned = std::pair<std::vector<theme::look::Entry>, std::vector<theme::look::Rejected>>;
  runtime::job(
      worker(), this, {}, std::nullopt,
      [folder = worker().service->layout().themes()]() -> Result<Scanned> { return theme::look::scan_dir(folder); },
      [](Settings& page, Result<Scanned> scanned) {
        if (!scanned) {
          toast::post(toast::Toast::error(text_of("common-work-stopped")).technical(scanned.error().message()));
          return;
        }
        // The whole catalogue is made again: a theme file removed since is gone from it.
        *page.themes_ = theme::look::Catalog::with_local(std::move(scanned->first), std::move(scanned->second));
        // The listener receives a reference to the page's own catalogue, which the next scan
        // assigns in place; what it refers to can therefore change later.
        if (page.use_catalog) page.use_catalog(*page.themes_);
        // The page's data is the same as before; this call is made for its `changed` signal, which
        // lets the page read `themes()` again.
        page.redraw();
      });
}

void Settings::export_diagnostics() {
  if (!has_worker()) return;
  auto& chosen = panels != nullptr ? *panels : platform::panels();
  QPointer<Settings> self(this);
  platform::pick_save_path(
      chosen, platform::save_panel_folder(data_->data_folder), "tervane-diagnostics.zip",
      [self](std::optional<std::filesystem::path> path) {
        // No path means that nothing was chosen. The page is checked too, because it can be
        // destroyed while the panel is open, and the lines below use its worker.
        if (!path || !self) return;
        runtime::job(
            self->worker(), self.data(), {}, std::nullopt,
            [service = self->worker().service, path = *path]() -> Result<void> {
              return service->diagnostics().export_diagnostics(path);
            },
            [path = *path](Settings&, const Result<void>& written) {
              if (!written) {
                toast::post(toast::Toast::error(text_of("settings-diagnostics-export-failed"))
                                .technical(written.error().message()));
                return;
              }
              // A file name may hold bytes that are not valid UTF-8, hence the lossy conversion
              // for the toast. The bundle itself is written to the path as chosen.
              toast::post(toast::Toast::success(i18n::current_loader().format(
                  "settings-diagnostics-exported", {{"path", tervane_text::lossy_utf8(path.native())}})));
            });
      });
}

void Settings::redraw() {
  const SettingsData& data = *data_;
  *view_ = live::settings_view(data.settings, data.java, data.storage, data.data_folder, data.total_memory_mb);
  // `settings_view` is not given the plug-ins or the offers, so both must be filled in after each
  // rebuild of the view.
  view_->plugins = data.plugins;
  // Appending does not pile up offers from one redraw to the next, because the view was assigned
  // anew just above.
  for (const auto& offer : data.offers) view_->java_offers.emplace_back(offer.source, offer.majors);
  // Raised before the signal, so a slot that reads `redraws()` already sees this redraw counted.
  ++redraws_;
  emit changed();
}

// Answers from the last completed read, in the order of its list; a switch whose save is still
// running is not reflected yet.
std::vector<std::string> Settings::enabled_plugins() const {
  std::vector<std::string> out;
  for (const auto& plugin : data_->plugins) {
    if (plugin.status.kind == tervane_core::plugins::PluginStatus::Kind::Enabled) out.push_back(plugin.manifest.id);
  }
  return out;
}

void Settings::set_inputs(const SettingsInputs& inputs) {
  // Equal inputs end here, so the shell can pass its state as often as it likes without causing a
  // redraw.
  if (inputs == inputs_) return;
  inputs_ = inputs;
  // The view is not rebuilt: the update state is not part of it and is read through `inputs()`.
  ++redraws_;
  emit changed();
}

void Settings::add_java(QWidget* window) {
  QPointer<Settings> weak(this);
  // `pick_path_into` returns a handler, and the empty parentheses at the end run it at once. The
  // page is held weakly, since it may be gone by the time a folder is picked.
  kit::pick_path_into(panels != nullptr ? *panels : platform::panels(), i18n::text("settings-java-add-prompt"), true,
                      QPointer<QWidget>(window), [weak](const std::filesystem::path& folder) {
                        if (weak) weak->add_java_at(folder);
                      })();
}

void Settings::add_java_at(const std::filesystem::path& folder) {
  // A Work returns no value, so the runtime that was added is dropped here and only an error is
  // passed on. The reload finds the new runtime by itself.
  save([folder](LauncherService& s) -> Result<void> {
    auto added = s.java()->add_java(folder);
    if (!added) return std::unexpected(std::move(added.error()));
    return {};
  },
       text_of("settings-java-add-failed"), text_of("settings-java-added"),
       [](Settings& page) { page.emit_event({SettingsEvent::ListsChanged{}}); });
}

void Settings::save(Work work, const std::string& failure, const std::optional<std::string>& success,
                    std::function<void(Settings&)> follow_up) {
  if (!has_worker()) return;
  // The turn is taken now, as the request arrives, and not inside the job. Saves thus keep the
  // order of their requests even if the jobs were to start in another order.
  std::shared_ptr<SaveTurns::Turn> turn = turns_->take();
  runtime::job(
      worker(), this, {}, std::nullopt,
      [service = worker().service, work = std::move(work), turn]() -> Result<void> {
        turn->wait();
        auto saved = work(*service);
        // A failing work returns its error as a value, so the turn is finished in that case too
        // and does not hold up the saves behind it.
        turn->finish();
        return saved;
      },
      [failure, success, follow_up = std::move(follow_up)](Settings& page, Result<void> saved) {
        if (saved) {
          if (success) toast::post(toast::Toast::success(*success));
          // Runs before the reload below, so `data()` may still hold the values from before this
          // save; a follow-up should carry what it needs itself.
          if (follow_up) follow_up(page);
        } else {
          toast::post(toast::Toast::error(failure).technical(saved.error().message()));
        }
        // Also done after a failure, to take back what `answer` had already written. If the count
        // of downloads went from 8 to 16 and the save fails, the page's data says 16 until this
        // read brings back the stored 8.
        page.load();
      });
}

void Settings::save_preferences(tervane_core::settings::Preferences preferences) {
  // The work saves a copy; the event carries the value given.
  Work work = [copy = preferences](LauncherService& s) { return s.settings_operations().set_preferences(copy); };
  // The closure above has made its own copy by now, so the original can be moved into the event.
  save(std::move(work), text_of("settings-save-failed"), std::nullopt,
       [kept = std::move(preferences)](Settings& page) { page.emit_event({SettingsEvent::PreferencesSaved{kept}}); });
}

void Settings::save_wallpaper(const std::filesystem::path& picture) {
  // The picture is copied into the themes folder; the preferences keep its file name there.
  auto saved = std::make_shared<tervane_core::settings::Preferences>(data_->settings.preferences);
  Work work = [picture, saved](LauncherService& s) -> Result<void> {
    // The import comes first, so a picture that cannot be copied leaves the preferences as they
    // were.
    auto name = tervane_core::wallpaper::import_wallpaper(picture, s.layout().themes());
    if (!name) return std::unexpected(tervane_core::ServiceError::io(name.error().message(), name.error().code()));
    // Edits the preferences held by the service and does not send the page's copy, so the other
    // fields keep their stored values. The result is noted in `saved` for the event.
    return s.settings_operations().edit_preferences([&](tervane_core::settings::Preferences& preferences) {
      preferences.look.wallpaper = tervane_core::settings::WallpaperChoice::picture_at(*name);
      *saved = preferences;
    });
  };
  save(std::move(work), text_of("settings-save-failed"), std::nullopt,
       [saved](Settings& page) { page.emit_event({SettingsEvent::PreferencesSaved{*saved}}); });
}

void Settings::download_java(tervane_core::settings::JavaSource source, std::uint32_t major) {
  if (!has_worker()) return;
  // Takes no turn among the saves, so a long download does not keep a change of settings waiting.
  runtime::job(
      worker(), this, [](Settings& page) { page.emit_event({SettingsEvent::ListsChanged{}}); },
      toast::Toast::info(text_of("settings-java-install-started")),
      [service = worker().service, source, major]() {
        // The token is created on the spot and kept by nobody here, so nothing on the page cancels
        // the download.
        return service->java()->install_java_from(source, major, tervane_core::java::JavaBuild::Any,
                                                  tervane_transfer::CancellationToken());
      },
      [](Settings& page, Result<tervane_core::java::JavaRuntime> installed) {
        // The success text is built from the runtime that was really installed: a major of 21
        // gives the version "21".
        toast::post(toast::outcome(
            std::move(installed),
            [](const tervane_core::java::JavaRuntime& runtime) {
              return i18n::current_loader().format("settings-java-installed",
                                                   {{"version", std::to_string(runtime.major)}});
            },
            text_of("settings-java-install-failed")));
        // Reloads after a failure as well, so the list shows what is actually there.
        page.load();
      });
}

void Settings::clear_map_cache() {
  if (!has_worker()) return;
  runtime::job(
      worker(), this, {}, std::nullopt,
      [service = worker().service] { return tervane_core::launcher_service::clear_map_cache(*service); },
      [](Settings&, Result<void> cleared) {
        // This result carries no size, so the success toast is a fixed text, unlike the one for
        // `clear_cache`.
        toast::post(toast::outcome(
            std::move(cleared), [] { return text_of("map-cache-cleared"); }, text_of("settings-clear-cache-failed")));
      });
}

void Settings::clear_cache() {
  if (!has_worker()) return;
  runtime::job(
      worker(), this, {}, std::nullopt,
      [service = worker().service] {
        // Before anything is deleted, so they are gone even when the deletion then fails.
        service->translations()->invalidate();
        return service->diagnostics().clear_cache();
      },
      [](Settings& page, Result<std::uint64_t> freed) {
        toast::post(toast::outcome(std::move(freed), cleaned, text_of("settings-clear-cache-failed")));
        // Reads the storage usage again, which the clearing has changed, even if only in part
        // before a failure.
        page.load();
      });
}

// Deletes without asking; the question is put by `check_reclaimable`. The files found there are
// not handed over, so the size freed can differ from the one in the dialog's title if files
// changed in between.
void Settings::reclaim() {
  if (!has_worker()) return;
  runtime::job(
      worker(), this, {}, std::nullopt, [service = worker().service] { return service->diagnostics().reclaim(); },
      [](Settings& page, Result<std::uint64_t> freed) {
        toast::post(toast::outcome(std::move(freed), cleaned, text_of("settings-clean-files-failed")));
        page.load();
      });
}

void Settings::check_reclaimable(QWidget* window) {
  if (!has_worker()) return;
  // The scan takes its time and the window can be closed meanwhile; the QPointer then yields null
  // instead of a dangling parent for the dialog.
  QPointer<QWidget> where(window);
  runtime::job(
      worker(), this, {}, std::nullopt, [service = worker().service] { return service->diagnostics().reclaimable(); },
      [where](Settings& page, Result<tervane_core::diagnostics::reclaim::Reclaimable> found) {
        if (!found) {
          toast::post(toast::Toast::error(text_of("settings-clean-files-failed")).technical(found.error().message()));
          return;
        }
        // Checked before the form is built, so there is never a confirmation for deleting nothing.
        if (found->files.empty()) {
          toast::post(toast::Toast::info(text_of("settings-reclaim-none")));
          return;
        }
        settings_dialog::SettingsDialog::Form form;
        form.title = i18n::current_loader().format("reclaim-title", {{"size", bytes_text(found->bytes())}});
        form.confirm = text_of("common-delete");
        form.danger = true;
        QPointer<Settings> weak(&page);
        // `read` runs on confirming and returns the action to carry out. The form has no fields to
        // check, so the error side of the result is never used.
        form.read = [weak](const settings_dialog::Texts&) -> std::expected<std::function<void()>, std::string> {
          return std::function<void()>([weak] {
            // The dialog can outlive the page, so the page is looked up again only when the action
            // runs.
            if (weak) weak->reclaim();
          });
        };
        settings_dialog::SettingsDialog::open_form(std::move(form), where.data());
      });
}

void Settings::edit_plugin_setting(const std::string& plugin, const std::string& key, QWidget* window) {
  // The setting is looked up in the plug-ins of the last read. If there is no spec for this
  // plug-in and key, no dialog opens and nothing is reported.
  auto spec = plugin_setting_spec(data_->plugins, plugin, key, i18n::tag_of(i18n::locale()));
  if (!spec) return;
  QPointer<Settings> weak(this);
  settings_dialog::SettingsDialog::open<live::LiveIntent>(
      std::move(*spec),
      [weak](live::LiveIntent intent, QWidget* where) {
        // The dialog's request goes through `send`, so `on_live` sees it like any other request of
        // the page.
        if (weak) weak->send(std::move(intent), where);
      },
      window);
}

}  // namespace tervane_ui::features::settings
