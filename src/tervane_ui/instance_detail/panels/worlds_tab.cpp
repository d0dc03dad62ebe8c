// The worlds tab: the sub-view switch with its header keys, the world list (search, sort, the
// rows with their keys and menus, the drop area for world archives) and the servers sub-view
// (status rows, their keys and menus). Every key holds a weak handle of the page.
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <utility>

#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/frame.hpp"
#include "tervane_ui/instance_detail/panels/bodies.hpp"
#include "tervane_ui/instance_detail/panels/parts.hpp"
#include "tervane_ui/instance_detail/panels/servers.hpp"
#include "tervane_ui/instance_detail/panels/worlds.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/item.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/places.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail::panels {

namespace {

using parts::add;
using parts::column;
using parts::said;
using parts::Weak;
using parts::Window;
using tervane_core::worlds::WorldInfo;
using tervane_core::worlds::multiplayer::ServerEntry;


// Takes files dragged in from outside and hands their paths on.
class DropArea final : public QWidget {
 public:
  explicit DropArea(std::function<void(std::vector<std::filesystem::path>)> dropped) : dropped_(std::move(dropped)) {
    setObjectName(QStringLiteral("instance-worlds-drop"));
    setAcceptDrops(true);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
      if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
    }
    if (paths.empty()) return;
    event->acceptProposedAction();
    dropped_(std::move(paths));
  }

 private:
  std::function<void(std::vector<std::filesystem::path>)> dropped_;
};

// The world's icon through the picture cache, the generated cover of its folder without one.
QWidget* cover_lead(const WorldInfo& world, std::uint8_t loader, const kit::KitColors& colors) {
  const std::uint32_t seed = cover_seed(world.folder);
  if (world.icon) return places::file_cover(*world.icon, seed, loader, colors);
  return kit::cover_tile(std::nullopt, seed, loader, colors);
}

QWidget* keys_box(std::vector<key::KeySpec> keys) {
  auto* box = new QWidget;
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(static_cast<int>(kit::rem(0.25f)));
  for (auto& spec : keys) line->addWidget(new key::KeyButton(std::move(spec)));
  return box;
}

kit::MenuEntry entry(std::string_view label, bool enabled, std::function<void()> chosen) {
  kit::MenuEntry made(i18n::text(label), std::move(chosen));
  made.disabled = !enabled;
  return made;
}

bool old_version(const InstanceDetailView& page) {
  const auto& record = page.record();
  return record && tervane_core::settings::quick_play_world_unsupported(record->game_version);
}

QWidget* world_row(const Weak& view, const Window& window, const InstanceDetailView& page, const WorldInfo& world,
                   std::size_t position, const std::optional<std::string>& playing, const kit::KitColors& colors) {
  const auto keys = worlds::world_keys(
      world, {.busy = page.busy(), .running = page.running(), .old_version = old_version(page), .playing = &playing});
  const std::string folder = world.folder;
  key::KeySpec enter = kit::ghost(key::KeySpec("world-play", position).id, said("instance-world-enter"),
                                  [view, window, folder] {
                                    if (view) view->send(intent::PlayWorld{.world = folder}, window);
                                  });
  enter.is_disabled = !keys.enter;
  if (keys.old_version) enter.tooltip_text = said("instance-world-old-version");
  key::KeySpec remove = kit::ghost(key::KeySpec("world-delete", position).id, said("common-delete"),
                                   [view, window, folder] {
                                     if (view) view->ask_confirm(confirm::World{.folder = folder}, window);
                                   });
  remove.is_disabled = !keys.remove;
  std::vector<kit::MenuEntry> menu;
  menu.push_back(entry("instance-world-copy", keys.remove, [view, window, folder] {
    if (view) view->send(intent::CopyWorld{.world = folder}, window);
  }));
  menu.push_back(entry("instance-world-backup", keys.remove, [view, window, folder] {
    if (view) view->send(intent::BackupWorld{.world = folder}, window);
  }));
  menu.push_back(entry("instance-world-export", keys.remove, [view, window, folder] {
    if (view) view->ask(intent::ExportWorld{.world = folder}, window);
  }));
  menu.push_back(entry(platform::reveal_label_id(), keys.reveal, [view, window, folder] {
    if (view) view->ask(intent::Reveal{.path = "saves/" + folder}, window);
  }));
  const auto& record = page.record();
  const auto loader = record ? static_cast<std::uint8_t>(record->loader) : std::uint8_t{0};
  const bool is_playing = playing && *playing == world.folder;
  QWidget* row = places::world_item(world, is_playing, colors, parts::now_seconds())
                     .lead(cover_lead(world, loader, colors))
                     .actions(keys_box({std::move(enter), std::move(remove),
                                        kit::more_key("world-more", position, std::move(menu))}))
                     .render(colors);
  row->setObjectName(QStringLiteral("world-row-%1").arg(position));
  return row;
}

QWidget* worlds_list(const Weak& view, const Window& window, InstanceDetailView& page, const kit::KitColors& colors) {
  const auto& loaded = page.worlds();
  if (QWidget* state = parts::status(view, Section::Worlds, loaded, window, colors)) return state;
  // `status` drew every state but a loaded list.
  if (!loaded || !*loaded || (*loaded)->empty()) {
    return kit::empty(said("instance-worlds-empty"), said("instance-worlds-empty-help"), colors);
  }
  const auto& list = **loaded;
  const auto& started = page.running_marker();
  const std::optional<std::string> playing =
      page.running() && started ? worlds::playing_world(list, *started) : std::nullopt;
  const auto shown = worlds::ordered_worlds(list, page.world_search(), static_cast<worlds::WorldSort>(page.world_sort));

  auto* area = new DropArea([view, window](const std::vector<std::filesystem::path>& paths) {
    if (view) view->import_dropped(paths, window);
  });
  auto* body = new QVBoxLayout(area);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(static_cast<int>(kit::rem(0.75f)));
  auto* controls = new QWidget;
  auto* line = new QHBoxLayout(controls);
  line->setContentsMargins(0, 0, 0, 0);
  auto* search = kit::search_field(colors);
  search->setObjectName(QStringLiteral("world-search"));
  search->setPlaceholderText(qs(said("instance-field-search-worlds")));
  search->setText(qs(page.world_search()));
  search->setFixedWidth(220);
  QObject::connect(search, &QLineEdit::textEdited, search, [view](const QString& text) {
    if (view) view->set_world_search(text.toStdString());
  });
  line->addWidget(search);
  auto* sort = new QComboBox;
  sort->setObjectName(QStringLiteral("world-sort"));
  sort->addItem(qs(said("library-sort-recent")));
  sort->addItem(qs(said("library-sort-name")));
  sort->setCurrentIndex(page.world_sort == 1 ? 1 : 0);
  sort->setFixedWidth(140);
  QObject::connect(sort, &QComboBox::activated, sort, [view](int index) {
    if (view && index >= 0) view->set_world_sort(static_cast<std::size_t>(index));
  });
  line->addWidget(sort);
  line->addStretch(1);
  body->addWidget(controls);
  body->addWidget(parts::help_line(said(page.running() ? "instance-worlds-running" : "instance-worlds-help"), colors));
  if (shown.empty()) {
    body->addWidget(kit::empty(said("instance-worlds-no-match"), said("library-no-match-help"), colors));
    return area;
  }
  std::vector<QWidget*> rows;
  rows.reserve(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) rows.push_back(world_row(view, window, page, *shown[i], i, playing, colors));
  body->addWidget(kit::list(rows, colors));
  return area;
}

QWidget* server_row(const Weak& view, const Window& window, const InstanceDetailView& page, const ServerEntry& server,
                    std::size_t position, std::size_t count, const kit::KitColors& colors) {
  const auto keys =
      servers::server_keys(position, count, {.busy = page.busy(), .running = page.running(), .old_version = old_version(page)});
  key::KeySpec enter = kit::ghost(key::KeySpec("server-play", position).id, said("instance-server-enter"),
                                  [view, window, address = server.ip] {
                                    if (view) view->send(intent::JoinServer{.address = address}, window);
                                  });
  enter.is_disabled = !keys.enter;
  if (keys.old_version) enter.tooltip_text = said("instance-server-old-version");
  key::KeySpec remove = kit::ghost(key::KeySpec("server-delete", position).id, said("common-delete"),
                                   [view, window, server, position] {
                                     if (view) {
                                       view->ask_confirm(confirm::Server{.entry = server, .at = position}, window);
                                     }
                                   });
  remove.is_disabled = !keys.remove;
  std::vector<kit::MenuEntry> menu;
  menu.push_back(entry("common-edit", keys.remove, [view, window, position] {
    if (view) view->open_server_editor(position, window);
  }));
  const auto move = [view, window, server, position](std::size_t to) {
    return [view, window, server, position, to] {
      if (view) view->send(intent::MoveServer{.entry = server, .from = position, .to = to}, window);
    };
  };
  menu.push_back(entry("instance-server-move-up", keys.up, move(position - 1)));
  menu.push_back(entry("instance-server-move-down", keys.down, move(position + 1)));
  menu.push_back(entry("instance-server-copy-address", true, [address = server.ip] {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(qs(address));
    toast::post(toast::Toast::success(said("instance-server-copied")));
  }));
  const auto& states = page.server_states();
  const auto state = states.find(server.ip);
  const auto& icons = page.server_icons();
  const auto icon = icons.find(server.ip);
  QWidget* row =
      places::server_item(position, server,
                          state == states.end() ? std::nullopt : std::optional<live::ServerState>(state->second), colors)
          .lead(kit::cover_tile(icon == icons.end() ? std::nullopt : std::optional<QImage>(icon->second),
                                cover_seed(server.ip), 0, colors))
          .actions(keys_box({std::move(enter), std::move(remove),
                             kit::more_key("server-more", position, std::move(menu))}))
          .render(colors);
  row->setObjectName(QStringLiteral("server-row-%1").arg(position));
  return row;
}

QWidget* servers_list(const Weak& view, const Window& window, InstanceDetailView& page, const kit::KitColors& colors) {
  const auto& loaded = page.servers();
  if (QWidget* state = parts::status(view, Section::Servers, loaded, window, colors)) return state;
  // `status` drew every state but a loaded list.
  if (!loaded || !*loaded || (*loaded)->empty()) {
    return kit::empty(said("instance-servers-empty"), said("instance-servers-empty-help"), colors);
  }
  const auto& list = **loaded;
  auto* body = column(0.75f);
  add(body, parts::help_line(said(page.running() ? "instance-servers-running" : "instance-servers-help"), colors));
  std::vector<QWidget*> rows;
  rows.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) rows.push_back(server_row(view, window, page, list[i], i, list.size(), colors));
  add(body, kit::list(rows, colors));
  return body;
}

}  // namespace

QWidget* worlds_body(InstanceDetailView& page, QWidget* window_of, const kit::KitColors& colors) {
  const Weak view(&page);
  const Window window(window_of);
  auto* body = column(1.0f);
  const std::size_t sub = std::min<std::size_t>(page.worlds_view, 1);
  auto* head = new QWidget;
  auto* line = new QHBoxLayout(head);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(static_cast<int>(kit::rem(0.5f)));
  line->addWidget(new controls::Segments(controls::SegmentsSpec{
      .id = "instance-worlds-sub",
      .labels = {said("instance-worlds-world"), said("instance-worlds-server")},
      .selected = sub,
      .handler = [view, window](std::size_t index) {
        if (view) view->open_worlds_sub(index, window);
      },
      .wrap = false}));
  line->addStretch(1);
  if (sub == 1) {
    line->addWidget(new key::KeyButton(kit::action("server-refresh", said("instance-server-refresh"),
                                                   assets::UiIcon::RefreshCw, false, [view] {
                                                     if (view) view->refresh_statuses();
                                                   })));
    key::KeySpec add_key = kit::action("server-add", said("instance-server-add"), assets::UiIcon::Plus, false,
                                       [view, window] {
                                         if (view) view->open_server_editor(std::nullopt, window);
                                       });
    add_key.is_disabled = page.busy() || page.running();
    line->addWidget(new key::KeyButton(std::move(add_key)));
  } else {
    key::KeySpec import = kit::action("world-import", said("instance-world-import"), assets::UiIcon::Download, false,
                                      [view, window] {
                                        if (view) view->ask(intent::ImportWorld{}, window);
                                      });
    import.is_disabled = page.busy();
    line->addWidget(new key::KeyButton(std::move(import)));
  }
  add(body, head);
  add(body, sub == 1 ? servers_list(view, window, page, colors) : worlds_list(view, window, page, colors));
  return body;
}

}  // namespace tervane_ui::instance_detail::panels
