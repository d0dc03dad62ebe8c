/*
 * Opens the studio and the map in windows of their own and ties a studio's requests to the game's
 * plug-in. A studio request first searches the shared list on the GameWork for a live entry with
 * the same game and folder; without one it builds a window, passes it through open_window and
 * lists it. The hooks are made before the window, so they reach its view through a shared slot
 * that is filled once the window has opened. Windows delete themselves on close, and the QPointers
 * to them then turn null.
 */
#include "tervane_ui/features/game/plugins/windows.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "tervane_ui/features/game/plugins/actions.hpp"
#include "tervane_ui/features/game/plugins/map_connection.hpp"
#include "tervane_ui/features/game/plugins/requests.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/platform/portal.hpp"
#include "tervane_ui/schematic_studio/viewer_glue.hpp"

namespace tervane_ui::features::game::plugins {

namespace {

// The registry is asked first, so a logger registered earlier under this name is used as it is;
// registering the same name twice is an error in spdlog. The clone shares the default logger's
// sinks.
std::shared_ptr<spdlog::logger> windows_log() {
  if (auto existing = spdlog::get(std::string(log_target))) return existing;
  auto logger = spdlog::default_logger()->clone(std::string(log_target));
  spdlog::register_logger(logger);
  return logger;
}

std::expected<void, std::string> qt_window(QWidget& window) {
  static_cast<void>(window.winId());  // makes the native window
  if (window.windowHandle() == nullptr) return std::unexpected(std::string("the platform made no window"));
  return {};
}

// The studio asks for the model of a file it opened; the answer goes to the view in the slot.
using ViewSlot = std::shared_ptr<QPointer<schematic_studio::StudioView>>;

std::function<void(const std::string&, std::uint64_t)> model_request(const GameWork& work, const std::string& id,
                                                                      const std::string& plugin, const ViewSlot& slot) {
  return [work, id, plugin, slot](const std::string& model, std::uint64_t viewer) {
    if (!*slot) return;  // before the window opened
    // The job gets copies of the strings and the reader only. The slot stays with the callback
    // below, since a view may be used on the UI thread alone.
    auto task =
        work.worker.spawn([reads = work.reads, id, plugin, model] { return reads->plugin_model(id, plugin, model); });
    task.when_finished([task, slot, viewer]() mutable {
      auto outcome = task.take();
      auto result = outcome ? studio_preview(std::move(*outcome))
                            : schematic_studio::PreviewResult(std::unexpected(runtime::from_join(outcome.error()).message()));
      // The window may have closed while the model was read, so the slot is tested again.
      if (*slot) (*slot)->model_arrived(viewer, std::move(result));
    });
  };
}

// Packs an action into one text: Reveal of "a/b.litematic" gives "reveal:a/b.litematic", and every
// other kind becomes "export:". The notices go to the studio's own view.
std::function<void(const schematic_studio::StudioAction&)> action_request(const GameWork& work, const std::string& id,
                                                                           const std::string& plugin, const ViewSlot& slot) {
  return [work, id, plugin, slot](const schematic_studio::StudioAction& action) {
    if (!*slot) return;
    // The path goes to the plug-in as it is: it splits at the first colon only.
    const std::string text =
        (action.kind == schematic_studio::StudioAction::Kind::Reveal ? "reveal:" : "export:") + action.path;
    run_plugin_action(work, id, plugin, text, ToastSink{ToastSink::Studio{*slot}});
  };
}

}  // namespace

// The pointers lead into the vector, so adding or erasing an entry makes them invalid; use them
// before the next studio is opened.
std::vector<StudioWindowEntry*> StudioWindows::of_game(std::string_view game) {
  std::vector<StudioWindowEntry*> out;
  for (auto& entry : entries) {
    if (entry.game == game && entry.view) out.push_back(&entry);
  }
  return out;
}

// `window` must come from new: either the failure path or closing deletes it. After an error the
// caller must not touch it.
std::expected<void, std::string> open_window(const GameWork& work, QWidget* window, const WindowSettings& settings) {
  const GameWindows* windows = work.windows.get();
  auto made = windows != nullptr && windows->create ? windows->create(*window) : qt_window(*window);
  if (!made) {
    delete window;
    return made;
  }
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QString::fromStdString(settings.title));
  window->setMinimumSize(settings.minimum);
  // expandedTo takes the larger value per side: 900 × 400 with a minimum of 720 × 480 becomes 900
  // × 480.
  window->resize(settings.size.expandedTo(settings.minimum));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // On an available area of 1920 × 1080 at the origin, a window of 1120 × 760 lands at 400, 160.
    QRect frame(QPoint(0, 0), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  // The tokens and the Qt theme are the application's: a flip of the desktop's look only needs
  // this window drawn again.
  auto* watch = new platform::AppearanceWatch(window);
  QObject::connect(watch, &platform::AppearanceWatch::changed, window, [window] { window->update(); });
  if (kit::OverlayRoot::of(window) == nullptr) new kit::OverlayRoot(window);
  window->show();
  window->raise();
  window->activateWindow();
  return {};
}

void open_studio_window(const GameWork& work, const std::string& id, const std::string& plugin,
                        const std::string& folder, const std::optional<std::string>& file) {
  if (!work.studios) return;
  // Copies of the entry's pointers leave the block below, not a reference into the vector, which a
  // change to the list could invalidate.
  QPointer<QWidget> open;
  QPointer<schematic_studio::StudioView> open_view;
  {
    auto& entries = work.studios->entries;
    // Dropping dead entries first means the search can only find a studio whose view still lives.
    std::erase_if(entries, [](const StudioWindowEntry& entry) { return !entry.view; });
    // The plug-in is not compared: one folder of a game has one studio.
    auto found = std::ranges::find_if(
        entries, [&](const StudioWindowEntry& entry) { return entry.game == id && entry.folder == folder; });
    if (found != entries.end()) {
      open = found->window;
      open_view = found->view;
    }
  }
  if (open_view) {
    if (open) {
      open->raise();
      open->activateWindow();
    }
    if (file) open_view->select_file(*file);
    return;
  }

  auto connection = studio_connection::connect(work.worker, id, plugin, folder);
  auto slot = std::make_shared<QPointer<schematic_studio::StudioView>>();
  schematic_studio::StudioWindowHooks hooks;
  if (work.windows && work.windows->studio_hooks) {
    hooks = work.windows->studio_hooks();
  } else {
    hooks.make_viewer = schematic_studio::model_viewers({});
  }
  // Set after studio_hooks has run, so these two replace whatever it put there.
  hooks.on_open = model_request(work, id, plugin, slot);
  hooks.on_action = action_request(work, id, plugin, slot);
  auto* window = new schematic_studio::StudioWindow(work.worker, id, folder, file, std::move(hooks), std::move(connection));
  QPointer<schematic_studio::StudioView> view(&window->view());
  const QSize size = work.windows ? work.windows->size.value_or(studio_size) : studio_size;
  auto opened = open_window(work, window,
                            WindowSettings{std::string(i18n::text("studio-window-title")), size, studio_minimum});
  if (!opened) {
    windows_log()->error("could not open the studio window: {}", opened.error());
    // open_window has already deleted the window; the slot stays empty and nothing is listed.
    return;
  }
  *slot = view;
  work.studios->entries.push_back(StudioWindowEntry{.game = id, .folder = folder, .window = window, .view = view});
}

void pop_out_map(const GameWork& work, const std::string& id, const world_explorer::MapHandoff& handoff) {
  auto* window = new world_explorer::MapWindow(handoff, map_connection(work, id));
  auto opened =
      open_window(work, window, WindowSettings{std::string(i18n::text("map-window-title")), map_size, map_minimum});
  if (!opened) windows_log()->error("could not open the map window: {}", opened.error());
}

}  // namespace tervane_ui::features::game::plugins
