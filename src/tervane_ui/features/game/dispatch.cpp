/*
 * Routes each intent of the game page to the code that carries it out. Writes leave at once
 * through `write_instance`; the others are told apart by type in one visit, which hands the
 * request's fields to the loaders, file actions, logs, options and plugins. Three jobs are done
 * here: saves that return the page's record, reveals whose path is checked first, and exports that
 * ask for a path and then become a write. Jobs and panels answer later, when the page may be
 * closed, so callbacks hold a guarded page pointer and their own copies of what they need.
 */
#include "tervane_ui/features/game/dispatch.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "tervane_ui/features/game/content_reads.hpp"
#include "tervane_ui/features/game/files.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/logs.hpp"
#include "tervane_ui/features/game/options.hpp"
#include "tervane_ui/features/game/plugins/actions.hpp"
#include "tervane_ui/features/game/plugins/requests.hpp"
#include "tervane_ui/features/game/plugins/windows.hpp"
#include "tervane_ui/features/game/write.hpp"

namespace tervane_ui::features::game {

namespace {

namespace fs = std::filesystem;
namespace intent = instance_detail::intent;

// Judges a single path part. It does not look for separators, so a caller with an unsplit name
// must check for those itself.
bool plain_name(const fs::path& part) { return !part.empty() && part != "." && part != ".."; }

// Decides how the page hears the outcome: `Settings` goes to `settings_saved`, the other two to
// `saved`, with a flag that is true for `Memory`.
enum class SaveKind : std::uint8_t { Rename, Memory, Settings };

// A rename or settings save: the page hears the outcome when it is still there (and takes its
// record unless a newer one is shown), and the shell reloads its lists either way.
template <class Call>
void save(const GameWork& work, const QPointer<InstanceDetailView>& page, SaveKind kind, Call call) {
  // Read now because the page may be gone when the job ends. Without a page there is no serial, no
  // record is started and `newest` stays false.
  const std::optional<std::uint64_t> serial = page ? std::optional(page->serial()) : std::nullopt;
  // Started before the job is spawned, so the numbers follow the order in which saves were asked
  // for, not the order in which they finish. The 0 is not used: without a serial `finish_save` is
  // skipped.
  const std::uint64_t number = serial ? work.loads->start_record(*serial) : 0;
  auto task = work.worker.spawn(std::move(call));
  task.when_finished([task, page, kind, game = work.game, loads = work.loads, serial, number]() mutable {
    auto outcome = task.take();
    // Two failures are possible: the outer one when the job itself did not complete, the inner one
    // when the call ran and reported an error. Both become a plain message for the page.
    instance_detail::Answer<tervane_core::game_page::PageRecord> result =
        !outcome    ? std::unexpected(runtime::from_join(outcome.error()).message())
        : *outcome ? instance_detail::Answer<tervane_core::game_page::PageRecord>(std::move(**outcome))
                   : std::unexpected((*outcome).error().message());
    // Comes before the page test, so a save that was started is also finished when its page has
    // closed meanwhile, whether it succeeded or not.
    const bool newest = serial && loads->finish_save(*serial, number, result.has_value());
    if (page) {
      if (kind == SaveKind::Settings) {
        page->settings_saved(std::move(result), newest);
      } else {
        page->saved(kind == SaveKind::Memory, std::move(result), newest);
      }
    }
    if (game) emit game->lists_changed();
  });
}

// Asks where to save, then runs the write the answer makes; a cancelled panel ends it quietly.
template <class Make>
void save_then_write(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                     const std::string& name, Make make) {
  auto& panels = work.panels != nullptr ? *work.panels : platform::panels();
  // The panel answers after this function has returned, so the callback keeps copies of
  // everything, `make` included. The intent it makes goes directly to `write_instance`, without a
  // second pass through `dispatch`.
  platform::pick_save_path(panels, files::save_folder(work), name,
                           [work, id, page, make](std::optional<fs::path> path) {
                             if (path) write_instance(work, id, page, make(*path));
                           });
}

}  // namespace

// Joins a path from a request to the game folder, part by part: "saves/World" gives the folder
// below `game`, "../other" gives `nullopt`, and an empty text gives the game folder itself. It
// works on the text alone, so the path need not exist.
std::optional<fs::path> reveal_path(const fs::path& game, std::string_view relative) {
  const fs::path path(relative);
  // Appending a rooted part with `/=` would replace the game folder instead of extending it.
  if (path.has_root_name() || path.has_root_directory()) return std::nullopt;
  fs::path out = game;
  for (const fs::path& part : path) {
    // "saves/" splits into "saves" and an empty part. `plain_name` refuses empty parts, so this
    // one has to be skipped before that check.
    if (part.empty()) continue;  // a trailing separator
    if (!plain_name(part)) return std::nullopt;
    out /= part;
  }
  return out;
}

// "a.jar" with kind 1 gives "mods/a.jar" below the game folder; a kind other than 1, 2 or 3 puts
// the name directly in the game folder. "sub/a.jar" passes `plain_name`, as it is neither empty
// nor a dot name, and is refused for its parent path.
std::optional<fs::path> reveal_content_path(const fs::path& game, std::string_view file, std::uint8_t kind) {
  const fs::path name(file);
  // One plain name, as `Reveal` checks its parts: a row's file name never leaves its folder.
  if (!plain_name(name) || name.has_parent_path() || name.has_root_path()) return std::nullopt;
  switch (kind) {
    case 1: return game / "mods" / name;
    case 2: return game / "resourcepacks" / name;
    case 3: return game / "shaderpacks" / name;
    default: return game / name;
  }
}

void dispatch(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
              instance_detail::InstanceIntent intent, QWidget* window) {
  // Tested ahead of the visit, so a branch below for a kind that `is_write` accepts would never
  // run.
  if (is_write(intent)) {
    write_instance(work, id, page, std::move(intent));
    return;
  }
  // `if constexpr` compiles each branch only for its own type, which is what lets it use that
  // type's fields. A kind without a branch still compiles and does nothing, so the compiler gives
  // no hint when one is forgotten.
  std::visit(
      [&]<class I>(I& request) {
        if constexpr (std::is_same_v<I, intent::LoadInstance>) {
          load_instance(work, id, page);
        } else if constexpr (std::is_same_v<I, intent::LoadSection>) {
          load_section(work, id, page, request.section);
        } else if constexpr (std::is_same_v<I, intent::LoadContent>) {
          load_content(work, id, page, static_cast<std::uint8_t>(request.section), 2);
        } else if constexpr (std::is_same_v<I, intent::Rename>) {
          // The name is copied into the job, because `request` belongs to this call and is gone by
          // the time the worker runs.
          save(work, page, SaveKind::Rename, [calls = work.reads, id, name = request.name] { return calls->rename(id, name); });
        } else if constexpr (std::is_same_v<I, intent::SaveMemory> || std::is_same_v<I, intent::SaveSettings>) {
          // Both kinds store their settings through the same call; the kind only changes which
          // answer the page gets.
          const SaveKind kind = std::is_same_v<I, intent::SaveMemory> ? SaveKind::Memory : SaveKind::Settings;
          save(work, page, kind, [calls = work.reads, id, settings = request.settings] {
            return calls->save_settings(id, settings);
          });
        } else if constexpr (std::is_same_v<I, intent::MakeThumbnail>) {
          load_thumbnail(work, id, page, request.file);
        } else if constexpr (std::is_same_v<I, intent::LoadScreenshot>) {
          load_screenshot_view(work, id, page, request.file);
        } else if constexpr (std::is_same_v<I, intent::Reveal>) {
          // A refused path ends quietly, as does a host without `reveal`.
          if (auto path = reveal_path(work.reads->game_folder(id), request.path); path && work.reveal) {
            work.reveal(*path);
          }
        } else if constexpr (std::is_same_v<I, intent::RevealContent>) {
          auto path = reveal_content_path(work.reads->game_folder(id), request.file, request.kind);
          if (path && work.reveal) work.reveal(*path);
        } else if constexpr (std::is_same_v<I, intent::LoadVersions>) {
          load_versions(work, page, request.source, request.project);
        } else if constexpr (std::is_same_v<I, intent::LoadChangelog>) {
          load_changelog(work, page, request.source, request.project, request.version);
        } else if constexpr (std::is_same_v<I, intent::PickPendingFiles>) {
          // No kind is what makes `pick_files` send `AddPendingFiles` rather than a content
          // import.
          pick_files(work, page, window, std::nullopt);
        } else if constexpr (std::is_same_v<I, intent::ChooseContentFiles>) {
          pick_files(work, page, window, request.kind);
        } else if constexpr (std::is_same_v<I, intent::OpenCrash>) {
          files::open_crash(work, id, page, request.file);
        } else if constexpr (std::is_same_v<I, intent::OpenFolder>) {
          files::open_folder(work, id, page, request.folder);
        } else if constexpr (std::is_same_v<I, intent::PingServer>) {
          files::ping_server(work, id, page, request.address);
        } else if constexpr (std::is_same_v<I, intent::CopyScreenshot>) {
          files::copy_screenshot(work, id, page, request.file);
        } else if constexpr (std::is_same_v<I, intent::ExportLog>) {
          files::export_log(work, id, request.name);
        } else if constexpr (std::is_same_v<I, intent::ReadLog>) {
          logs::read(work, id, page, request.source);
        } else if constexpr (std::is_same_v<I, intent::AnalyzeLog>) {
          logs::analyze(work, id, page, request.serial, request.text, request.crash);
        } else if constexpr (std::is_same_v<I, intent::ExportLogs>) {
          logs::export_log(work, id, request.source, request.text);
        } else if constexpr (std::is_same_v<I, intent::ExportWorld>) {
          // The request holds only the world; the chosen path completes it into an
          // `ExportWorldTo`, and a cancelled panel starts no write.
          save_then_write(work, id, page, request.world + ".zip", [world = request.world](const fs::path& path) {
            return instance_detail::InstanceIntent(intent::ExportWorldTo{.world = world, .path = path});
          });
        } else if constexpr (std::is_same_v<I, intent::ExportPack>) {
          const bool zip = request.spec.format == tervane_core::instances::modpack::pack_export::ExportFormat::Prism;
          // The name offered in the panel: "My/Pack" at version "1.0" becomes "My-Pack-1.0.mrpack"
          // after the replacement below, or ends in ".zip" for the Prism format.
          std::string name = request.spec.name + "-" + request.spec.version + (zip ? ".zip" : ".mrpack");
          // A slash in the pack's name or version would point the panel into another folder.
          std::ranges::replace(name, '/', '-');
          // The spec is copied for the later answer and keeps its slashes; only the suggested file
          // name was changed.
          save_then_write(work, id, page, name, [spec = request.spec](const fs::path& path) {
            return instance_detail::InstanceIntent(intent::ExportPackTo{.spec = spec, .path = path});
          });
        } else if constexpr (std::is_same_v<I, intent::OpenExport>) {
          files::open_export(work, id, page, window);
        } else if constexpr (std::is_same_v<I, intent::OpenRuntimeChange>) {
          files::open_runtime_change(work, id, page, window);
        } else if constexpr (std::is_same_v<I, intent::ImportWorld>) {
          files::import_world(work, id, page, window);
        } else if constexpr (std::is_same_v<I, intent::EditOption>) {
          options::edit_option(work, id, request.key, page, window);
        } else if constexpr (std::is_same_v<I, intent::ChoosePreset>) {
          options::choose_preset(work, id, page, window);
        } else if constexpr (std::is_same_v<I, intent::WriteOption> || std::is_same_v<I, intent::ResolveOptions> ||
                             std::is_same_v<I, intent::RecoverOptions>) {
          // Three kinds share one handler, so the request is wrapped into an intent again and
          // keeps its type for `write_option` to tell them apart.
          options::write_option(work, id, page, instance_detail::InstanceIntent(request));
        } else if constexpr (std::is_same_v<I, intent::PluginTabs>) {
          plugins::plugin_tabs(work, id, page, window);
        } else if constexpr (std::is_same_v<I, intent::PluginView>) {
          plugins::plugin_view(work, id, page, request.tab, window);
        } else if constexpr (std::is_same_v<I, intent::PluginAction>) {
          plugins::plugin_action(work, id, page, request.tab, request.action, window);
        } else if constexpr (std::is_same_v<I, intent::PluginModel>) {
          plugins::plugin_model(work, id, page, request.tab, request.model, request.serial);
        } else if constexpr (std::is_same_v<I, intent::PluginMap>) {
          plugins::plugin_map(work, id, page, request.serial);
        } else if constexpr (std::is_same_v<I, intent::PluginStudio>) {
          plugins::plugin_studio(work, id, page, request.plugin, request.folder, request.serial);
        } else if constexpr (std::is_same_v<I, intent::PopOutMap>) {
          // Gets no page, like the studio window below: both are opened from the game's id and the
          // request alone.
          plugins::pop_out_map(work, id, request.handoff);
        } else if constexpr (std::is_same_v<I, intent::OpenStudioWindow>) {
          plugins::open_studio_window(work, id, request.plugin, request.folder, request.select);
        }
        // Every other kind is the shell's, or belongs to a handler still to come.
      },
      static_cast<instance_detail::intent::Variant&>(intent));
}

}  // namespace tervane_ui::features::game
