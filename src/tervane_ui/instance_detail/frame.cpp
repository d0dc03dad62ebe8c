/*
 * Builds the plain model a game's page is drawn from, and settles what has to be requested before
 * that drawing. `PageModel::of` only reads the view: without a record it stops at a title and a
 * loading or failure body, with one it adds the header, the play or stop key and the menu from
 * `menu_of`. `menu_outcome` later translates a chosen entry into an intent. `before_drawing` does
 * change the view, consuming its marks and sending requests through it.
 */
#include "tervane_ui/instance_detail/frame.hpp"

#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/platform/platform.hpp"

namespace tervane_ui::instance_detail {

namespace {

using tervane_core::instances::Loader;

// Reads `page.record()` unchecked, so a record must exist; `PageModel::of` calls it after its
// early return.
std::vector<MenuEntry> menu_of(const InstanceDetailView& page) {
  const bool busy = page.busy();
  const bool installed = page.record()->installed;
  std::vector<MenuEntry> menu;
  if (!installed) menu.push_back({"instance-install-files", MenuAction::InstallFiles, !busy, false});
  menu.push_back({"library-menu-make-current", MenuAction::MakeCurrent, true, false});
  // Stays in the menu of a game that is not installed, but disabled, so the entry does not come
  // and go.
  menu.push_back({"instance-repair-files", MenuAction::RepairFiles, !busy && installed && !page.running(), false});
  menu.push_back({"instance-create-snapshot", MenuAction::CreateSnapshot, !busy, false});
  // This desktop's own wording: the file manager here, Finder on a Mac.
  menu.push_back({platform::reveal_label_id(), MenuAction::Reveal, true, false});
  menu.push_back({"instance-copy-game", MenuAction::CopyGame, !busy, false});
  menu.push_back({"instance-backup-game", MenuAction::BackupGame, !busy && !page.running(), false});
  menu.push_back({"library-menu-export", MenuAction::ExportPack, true, false});
  menu.push_back({"instance-delete-game", MenuAction::DeleteGame, !busy, true});
  return menu;
}

}  // namespace

PageModel PageModel::of(const InstanceDetailView& page) {
  PageModel model;
  model.tabs = page.tab_labels();
  model.highlighted = page.highlighted();
  const auto& record = page.record();
  if (!record) {
    model.title = std::string(i18n::text("instance-title"));
    model.body = page.read_failure() ? Body::LoadFailed : Body::Loading;
    return model;
  }
  model.title = record->name;
  model.subtitle = record->game_version + " \u00B7 " + live::loader_label(record->loader);
  model.seed = cover_seed(page.instance_id());
  model.variant = cover_variant(*model.seed);
  model.loader = record->loader;
  // Running is tested before busy: a running game can be stopped even while an operation keeps the
  // page busy.
  model.primary = page.running() ? PrimaryKey{"instance-stop", "home-stop-game", true, true}
                                 : PrimaryKey{"instance-play", "instance-play", !page.busy(), false};
  model.menu = menu_of(page);
  model.rename_enabled = !page.busy();
  // The plug-in pane needs both an open plug-in tab and a list that still has tabs; otherwise the
  // ordinary tab is shown.
  model.body = page.open_plugin_tab() && !page.plugin_tabs().empty() ? Body::PluginPane : Body::Tab;
  return model;
}

// Entries sent with `true` take the page's busy state through `send`, which refuses them while
// another operation runs.
MenuOutcome menu_outcome(MenuAction action) {
  switch (action) {
    case MenuAction::InstallFiles: return {intent::InstallFiles{}, true};
    case MenuAction::MakeCurrent: return {intent::MakeCurrent{}, false};
    case MenuAction::RepairFiles: return {intent::RepairFiles{}, true};
    case MenuAction::Reveal: return {intent::Reveal{}, false};
    case MenuAction::BackupGame: return {intent::BackupGame{}, false};
    case MenuAction::ExportPack: return {intent::OpenExport{}, false};
    case MenuAction::CreateSnapshot:
    case MenuAction::CopyGame:
    case MenuAction::DeleteGame: return {};
  }
  return {};
}

std::optional<InstanceIntent> before_drawing(InstanceDetailView& page, QWidget* window) {
  std::optional<InstanceIntent> deferred;
  // Without a record the request stays in the view, so a later drawing can still hand it out.
  if (page.record() && page.pending()) deferred = page.take_pending();
  // The mark is cleared either way, but `refresh` sends nothing for a Java section that has had no
  // answer yet.
  if (std::exchange(page.java_stale, false)) page.refresh(Section::Java, window);
  // The exchange stands last in the condition, so the mark survives until there is a record and
  // the first frame is done.
  if (page.record() && page.first_frame_done && std::exchange(page.plugin_tabs_stale, false)) {
    page.ask(intent::PluginTabs{}, window);
  }
  // Here the exchange stands first: with no plug-in tab open the mark is dropped, as there is no
  // view to ask for.
  if (std::exchange(page.plugin_view_stale, false) && page.open_plugin_tab()) {
    page.ask(intent::PluginView{.tab = *page.open_plugin_tab()}, window);
  }
  // What the running game changed is read again, for the sections already shown.
  for (Section section : std::exchange(page.reload_marks, {})) page.refresh(section, window);
  // Runs after the stale check above, and clears that mark, so the plug-in tabs are asked for once
  // and not again on the next drawing.
  if (page.record() && !page.first_frame_done) {
    page.first_frame_done = true;
    page.plugin_tabs_stale = false;
    page.ask(intent::PluginTabs{}, window);
    page.ensure(Section::Problems, window);
    page.ensure(Section::Size, window);
    page.ensure(Section::History, window);
  }
  if (page.record()) page.ask_thumbnails(window);
  page.ping_servers(window);
  // A session's crash waits for the logs section.
  if (page.crash_request()) page.open_inspected_crash(window);
  return deferred;
}

}  // namespace tervane_ui::instance_detail
