// The worlds tab, the servers sub-view and the screenshot viewer of `InstanceDetailView`.
#include <algorithm>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/panels/servers.hpp"
#include "tervane_ui/instance_detail/panels/worlds.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail {

// An index past the second sub-view is clamped, so 5 opens sub-view 1. Once the server list has
// answered, even with a failure, only a status refresh is asked for, which `ping_servers` later
// uses up; before that the section itself has to be loaded.
void InstanceDetailView::open_worlds_sub(std::size_t index, QWidget* window) {
  worlds_view = std::min<std::size_t>(index, 1);
  if (worlds_view == 1) {
    if (servers_) {
      status_refresh = true;
    } else {
      ensure(Section::Servers, window);
    }
  }
  redraw();
}

void InstanceDetailView::set_world_sort(std::size_t sort) {
  world_sort = std::min<std::size_t>(sort, 1);
  redraw();
}

void InstanceDetailView::set_world_search(std::string text) {
  if (text == world_search_) return;
  world_search_ = std::move(text);
  redraw();
}

// The notice and the import are independent: a drop may give either, both or neither. The notice
// is an error only when nothing is going to be imported.
void InstanceDetailView::import_dropped(const std::vector<std::filesystem::path>& paths, QWidget* window) {
  const auto drop = panels::worlds::dropped_archive(paths);
  if (drop.told) {
    auto toast = drop.import ? toast::Toast::info(std::string(i18n::text(*drop.told)))
                             : toast::Toast::error(std::string(i18n::text(*drop.told)));
    toast::post(std::move(toast));
  }
  if (drop.import) send(intent::ImportWorldFrom{.path = *drop.import}, window);
}

void InstanceDetailView::ping_servers(QWidget* window) {
  // The request is used up before the other checks, so one request gives at most one round of
  // pings, and one raised while the servers are not on show is dropped.
  if (!std::exchange(status_refresh, false)) return;
  if (tab_ != Tab::Worlds || open_plugin_tab_ || worlds_view != 1 || !servers_ || !*servers_) return;
  for (auto& address : panels::servers::ping_addresses(**servers_)) {
    // The state is stored under a copy of the address first, because the next line moves the
    // string away.
    server_states_.insert_or_assign(address, live::Checking{});
    ask(intent::PingServer{.address = std::move(address)}, window);
  }
  redraw();
}

void InstanceDetailView::open_server_editor(std::optional<std::size_t> position, QWidget* window) {
  auto& editor = editor_;
  if (position) {
    // The position is checked against the list as it is now: with three servers, position 3 opens
    // nothing.
    if (!servers_ || !*servers_ || *position >= (*servers_)->size()) return;
    // Checked before any field is written, so that text being typed in an open editor is not
    // overwritten.
    if (busy_ || !record_ || editor.open) return;
    const auto& entry = (**servers_)[*position];
    editor.server_name = entry.name;
    editor.server_address = entry.ip;
    // The row's position is kept together with a copy of its entry, so the editor still holds what
    // was there when it opened.
    editor.editing_server = std::pair{static_cast<std::uint64_t>(*position), entry};
  } else {
    if (busy_ || !record_ || editor.open) return;
    editor.server_name.clear();
    editor.server_address.clear();
    editor.editing_server.reset();
  }
  open_editor(settings::editors::EditorKind::Server, window);
}

void InstanceDetailView::launch_settled() {
  if (!busy_ || !in_flight_) return;
  // Only a world or server launch is released here; any other intent in flight keeps the page
  // busy.
  if (*in_flight_ != intent_index<intent::PlayWorld> && *in_flight_ != intent_index<intent::JoinServer>) return;
  busy_ = false;
  in_flight_.reset();
  redraw();
}

namespace {

// Gives a pointer into `shots`, valid only while that list is unchanged, or null when no shot has
// the name.
const tervane_core::worlds::ScreenshotInfo* shot_named(const std::vector<tervane_core::worlds::ScreenshotInfo>& shots,
                                                       const std::string& name) {
  const auto found = std::ranges::find(shots, name, &tervane_core::worlds::ScreenshotInfo::name);
  return found == shots.end() ? nullptr : &*found;
}

}  // namespace

bool InstanceDetailView::open_screenshot(const std::string& name, QWidget* window) {
  if (open_shot_) return false;
  open_shot_ = name;
  shot_picture_.reset();
  if (screenshots_ && *screenshots_) {
    if (const auto* shot = shot_named(**screenshots_, name)) {
      // A name missing from the list still opens the viewer, but without a picture slot and
      // without a load.
      shot_picture_ = ShotPicture{.name = name, .stamp = shot->modified_ms, .picture = std::nullopt};
      ask(intent::LoadScreenshot{.file = name}, window);
    }
  }
  redraw();
  return true;
}

void InstanceDetailView::step_screenshot(int step, QWidget* window) {
  if (!open_shot_ || !screenshots_ || !*screenshots_ || (*screenshots_)->empty()) return;
  const auto& shots = **screenshots_;
  const auto found = std::ranges::find(shots, *open_shot_, &tervane_core::worlds::ScreenshotInfo::name);
  if (found == shots.end()) return;
  const auto count = static_cast<std::ptrdiff_t>(shots.size());
  // Wraps at both ends. The remainder keeps the sign in C++, hence the added count: with three
  // shots, one step back from 0 gives -1, then 2.
  const std::ptrdiff_t at = ((found - shots.begin() + step) % count + count) % count;
  const auto& next = shots[static_cast<std::size_t>(at)];
  open_shot_ = next.name;
  shot_picture_ = ShotPicture{.name = next.name, .stamp = next.modified_ms, .picture = std::nullopt};
  ask(intent::LoadScreenshot{.file = next.name}, window);
  redraw();
}

void InstanceDetailView::close_screenshot() {
  if (!open_shot_) return;
  open_shot_.reset();
  // With the slot gone, a picture that arrives after closing matches nothing and is dropped.
  shot_picture_.reset();
  redraw();
}

void InstanceDetailView::screenshot_arrived(const std::string& name, std::int64_t stamp, Answer<QImage> picture) {
  // Takes an answer only for the shot now on show, in the version asked for, and only once. If the
  // user stepped from one shot to the next before the first had loaded, the first one's late
  // picture is ignored. A failed load fills the slot as well.
  if (!shot_picture_ || shot_picture_->name != name || shot_picture_->stamp != stamp || shot_picture_->picture) return;
  shot_picture_->picture = std::move(picture);
  redraw();
}

}  // namespace tervane_ui::instance_detail
