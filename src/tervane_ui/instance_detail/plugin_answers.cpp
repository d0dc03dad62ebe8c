// The plug-in side of a game's page: the tabs plug-ins offer, the page of the open tab, the
// answers of the plug-in bridges, and the running game's state handed to embedded views.
#include <QPointer>
#include <algorithm>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/dialog.hpp"

namespace tervane_ui::instance_detail {

// Linear search over plugin_tabs_. Keeping a page, keeping the open tab and accepting an answer
// all depend on this test.
bool InstanceDetailView::listed(const std::string& plugin) const {
  return std::ranges::any_of(plugin_tabs_, [&](const PluginTab& tab) { return tab.plugin_id == plugin; });
}

// Null when no page is stored for the plug-in. The pointer aims into plugin_pages_, so don't hold
// it across a call that replaces or drops pages.
const plugin_tabs::PluginPage* InstanceDetailView::plugin_page(const std::string& plugin) const {
  auto found = plugin_pages_.find(plugin);
  return found == plugin_pages_.end() ? nullptr : &found->second;
}

// Brings tabs, pages and the open tab back in line with each other. The tab filter must run first,
// because the two later steps ask listed(), which reads the filtered tabs. While enabled_plugins_
// is unset no tab is filtered out, but pages without a tab still go.
void InstanceDetailView::keep_enabled_plugin_tabs() {
  if (enabled_plugins_) {
    const std::vector<std::string>& enabled = *enabled_plugins_;
    std::erase_if(plugin_tabs_,
                  [&](const PluginTab& tab) { return std::ranges::find(enabled, tab.plugin_id) == enabled.end(); });
  }
  for (auto it = plugin_pages_.begin(); it != plugin_pages_.end();) {
    if (listed(it->first)) {
      ++it;
      continue;
    }
    // The page is handed to release() while its entry still exists; erase() then gives the next
    // iterator, since the current one is dead.
    plugin_tabs::release(std::move(it->second));
    it = plugin_pages_.erase(it);
  }
  if (open_plugin_tab_ && !listed(*open_plugin_tab_)) open_plugin_tab_.reset();
}

// Replaces the whole tab list, then replays the answers that came before it. Filtering comes
// before the replay, so the answer of a plug-in that is not enabled finds no tab and is not built
// into a page.
void InstanceDetailView::plugin_tabs_arrived(std::vector<PluginTab> tabs, QWidget* window) {
  plugin_tabs_ = std::move(tabs);
  keep_enabled_plugin_tabs();
  std::vector<std::string> now_listed;
  // Names are gathered first because the second loop erases from waiting_views_, which must not
  // happen during this walk.
  for (const auto& [plugin, answer] : waiting_views_) {
    if (listed(plugin)) now_listed.push_back(plugin);
  }
  for (const std::string& plugin : now_listed) {
    // The answer is moved out before its entry is erased. The name is a copy held by now_listed,
    // so it outlives the erased key.
    auto answer = std::move(waiting_views_.at(plugin));
    waiting_views_.erase(plugin);
    plugin_view_arrived(plugin, std::move(answer), window);
  }
  redraw();
}

// An answer ends in one of three ways: parked or dropped while its tab is unlisted, discarded when
// the page already shows the same studio or lone map, or built into a page that replaces the
// stored one.
void InstanceDetailView::plugin_view_arrived(const std::string& plugin, plugin_tabs::ViewAnswer answer,
                                             QWidget* window) {
  if (!listed(plugin)) {
    // The open tab's answer can beat the tab list; it waits for it. Any other is lost.
    if (open_plugin_tab_ == plugin) waiting_views_.insert_or_assign(plugin, std::move(answer));
    return;
  }
  auto stored = plugin_pages_.find(plugin);
  // Only an answer that holds a view can count as "the same". An empty or failed one skips this
  // block and rebuilds the page.
  if (stored != plugin_pages_.end() && answer && *answer) {
    // The same studio again keeps its file tree and back end; the same lone map its camera,
    // world and back end.
    const auto* ready = stored->second.ready();
    const std::string* before = ready != nullptr ? plugin_tabs::top_studio_folder(ready->view) : nullptr;
    const std::string* after = plugin_tabs::top_studio_folder(answer->value());
    const auto lone_map = [](const plugin_tabs::View& view) {
      return std::holds_alternative<plugin_tabs::View::WorldMap>(view.value);
    };
    // With a top studio folder of "builds" before and after, the old page stays and the new answer
    // is dropped. If the folder changes to "farms", control falls through and a new page is built.
    if ((before != nullptr && after != nullptr && *before == *after) ||
        (ready != nullptr && lone_map(ready->view) && lone_map(answer->value()))) {
      redraw();
      return;
    }
  }
  // The sink can run long after this call, when the view or its window may be gone. QPointer turns
  // null then, and a null view makes the sink do nothing.
  QPointer<InstanceDetailView> weak(this);
  QPointer<QWidget> at(window);
  plugin_tabs::IntentSink sink = [weak, at](InstanceIntent intent) {
    if (weak) weak->ask(std::move(intent), at);
  };
  plugin_tabs::PluginPage page = plugin_tabs::build_page(plugin, std::move(answer), host_views_, sink);
  // Counted only for the open tab, so an answer for a tab in the background leaves the pane's
  // count alone.
  if (open_plugin_tab_ == plugin) ++plugin_pane_tops_;
  // The new page takes its place in the map before the old one goes to release(), so the entry
  // never stands empty meanwhile.
  if (stored != plugin_pages_.end()) {
    plugin_tabs::release(std::exchange(stored->second, std::move(page)));
  } else {
    plugin_pages_.emplace(plugin, std::move(page));
  }
  redraw();
}

// Finds the viewer among the models and studios of the ready pages. The result is moved only on a
// match, right before returning, so it goes to one receiver; with no match it is dropped. A view
// without a viewer gives nullopt, which equals no id.
void InstanceDetailView::plugin_model_arrived(std::uint64_t viewer, plugin_tabs::PreviewResult result) {
  for (auto& [plugin, page] : plugin_pages_) {
    auto* ready = page.ready();
    if (ready == nullptr) continue;
    for (const auto& model : ready->models) {
      if (model->viewer_id() == viewer) {
        model->assets(std::move(result));
        return;
      }
    }
    for (const auto& studio : ready->studios) {
      if (studio->viewer_id() == viewer) {
        studio->model_arrived(std::move(result));
        return;
      }
    }
  }
}

// If the map's page was replaced or dropped meanwhile, no id matches and the handle is destroyed
// on return, which ends that back end's conversation.
void InstanceDetailView::plugin_map_arrived(std::uint64_t map, plugin_tabs::ConnectionHandle connection) {
  for (auto& [plugin, page] : plugin_pages_) {
    auto* ready = page.ready();
    if (ready == nullptr) continue;
    for (const auto& view : ready->maps) {
      if (view->id() == map) {
        view->connect(std::move(connection));
        return;
      }
    }
  }
}

// Works as plugin_map_arrived does, matching the studio's own id, not that of its viewer.
void InstanceDetailView::plugin_studio_arrived(std::uint64_t studio, plugin_tabs::ConnectionHandle connection) {
  for (auto& [plugin, page] : plugin_pages_) {
    auto* ready = page.ready();
    if (ready == nullptr) continue;
    for (const auto& view : ready->studios) {
      if (view->id() == studio) {
        view->connect(std::move(connection));
        return;
      }
    }
  }
}

// The label is used only for the confirm dialog; without one the action is sent straight away.
void InstanceDetailView::plugin_key(const std::string& plugin, const std::string& action, const std::string& label,
                                    bool confirm, QWidget* window) {
  if (confirm) {
    plugin_act(plugin, action, label, window);
    return;
  }
  ask(intent::PluginAction{.tab = plugin, .action = action}, window);
}

// Nothing is sent until the dialog is confirmed. The callback holds copies of both strings and
// guarded pointers, because it runs after this call has returned.
void InstanceDetailView::plugin_act(const std::string& plugin, const std::string& action, const std::string& label,
                                    QWidget* window) {
  QPointer<InstanceDetailView> weak(this);
  QPointer<QWidget> at(window);
  kit::open_alert(window,
                  kit::AlertSpec{
                      .id = "instance-plugin-confirm",
                      .title = i18n::current_loader().format("instance-plugin-confirm-title", {{"label", label}}),
                      .body = std::string(i18n::text("instance-plugin-confirm-body")),
                      .confirm = label,
                      .face = key::KeyFace::Danger,
                      .confirmed =
                          [weak, at, plugin, action] {
                            if (weak) weak->ask(intent::PluginAction{.tab = plugin, .action = action}, at);
                          },
                      .over_dialog = false,
                  });
}

// A set `running` means the game is up and `lines` is its whole output so far; an unset one means
// it is not. output_ doubles as the memory of the last state, so start and stop are each noticed
// once.
void InstanceDetailView::game_output(std::vector<std::string> lines, std::optional<std::int64_t> running) {
  if (running) {
    if (!output_) {
      // Just started: what a studio may write has changed.
      for (auto& [plugin, page] : plugin_pages_) {
        if (auto* ready = page.ready()) {
          for (const auto& studio : ready->studios) studio->write_changed();
        }
      }
    }
    running_marker_ = running;
    output_ = std::move(lines);
    live_text_ = std::make_shared<const std::string>(diagnostics::logs::joined_lines(*output_));
    if (tab_ == Tab::Worlds && !open_plugin_tab_) {
      const auto now = now_();
      using std::chrono::seconds;
      // duration_cast cuts to whole seconds, so 4.9 s counts as 4 and does not pass; the next
      // reload is marked from 5 s on. The find below keeps Worlds from being marked twice.
      if (!worlds_refreshed_ || std::chrono::duration_cast<seconds>(now - *worlds_refreshed_) > seconds(4)) {
        worlds_refreshed_ = now;
        if (std::ranges::find(reload_marks, Section::Worlds) == reload_marks.end())
          reload_marks.push_back(Section::Worlds);
      }
    }
    redraw();
    return;
  }
  const bool had_output = output_.has_value();
  output_.reset();
  live_text_.reset();
  // Only the change from running to stopped gets here; repeated calls while stopped just redraw.
  // The game may have written files, so embedded views and file-backed sections are told.
  if (had_output) {
    running_marker_.reset();
    for (auto& [plugin, page] : plugin_pages_) {
      if (auto* ready = page.ready()) {
        for (const auto& map : ready->maps) map->files_changed();
        for (const auto& studio : ready->studios) studio->files_changed();
      }
    }
    for (Section section : {Section::Worlds, Section::Screenshots, Section::Logs, Section::Options}) {
      // Sections that were never answered hold nothing stale, so they are left out.
      if (answered(section) && std::ranges::find(reload_marks, section) == reload_marks.end()) {
        reload_marks.push_back(section);
      }
    }
  }
  redraw();
}

// Releases every page but the one to keep. An empty `keep` equals no name, so then all pages go.
void InstanceDetailView::drop_plugin_pages(const std::optional<std::string>& keep) {
  for (auto it = plugin_pages_.begin(); it != plugin_pages_.end();) {
    if (keep == it->first) {
      ++it;
      continue;
    }
    plugin_tabs::release(std::move(it->second));
    it = plugin_pages_.erase(it);
  }
}

void InstanceDetailView::plugin_pane_to_top() {
  ++plugin_pane_tops_;
  redraw();
}

}  // namespace tervane_ui::instance_detail
