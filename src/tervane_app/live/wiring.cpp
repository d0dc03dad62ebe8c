/*
 * Joins the launcher shell to the service, the save queue, the update loop and the start-up steps.
 * make fills a Wiring from the backend, shell_for creates the shell, and attach stores that shell
 * in the Wiring before handing copies of it to the closures for live, library, Discover and
 * settings events. The copies share one State and one save queue through shared pointers, so they
 * work on the same preferences and update loop. The order in attach matters: the motion question
 * is routed through FirstFrame before the saved preferences are applied, and the requested page is
 * opened last.
 */
#include "tervane_app/live/wiring.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <spdlog/spdlog.h>
#include <utility>
#include <variant>

#include "tervane_app/backend.hpp"
#include "tervane_app/dispatch.hpp"
#include "tervane_app/logging.hpp"
#include "tervane_app/live/serial_queue.hpp"
#include "tervane_app/live/settings.hpp"
#include "tervane_app/live/terms.hpp"
#include "tervane_app/live/update.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_app/startup.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/plugins/windows.hpp"
#include "tervane_ui/features/settings/event.hpp"
#include "tervane_ui/features/settings/page.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/live/activity.hpp"
#include "tervane_ui/shell/chrome.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_app::live::wiring {
namespace {

// The automatic-update switch and update checks go to the loop, when one runs.
void to_updater(const Wiring& wiring, const tervane_ui::features::settings::SettingsEvent& event) {
  using Event = tervane_ui::features::settings::SettingsEvent;
  // The loop is looked up at each event, so one set after the settings page was connected is still
  // reached; choices made while there is none are dropped.
  if (!wiring.state || !wiring.state->updates) return;
  if (const auto* automatic = std::get_if<Event::AutoUpdateChanged>(&event.value)) {
    wiring.state->updates->send(automatic->on ? update::UpdateCommand::AutomaticOn : update::UpdateCommand::AutomaticOff);
  } else if (std::holds_alternative<Event::CheckForUpdates>(event.value)) {
    wiring.state->updates->send(update::UpdateCommand::CheckNow);
  }
}

}  // namespace

void remember(const Wiring& wiring, Change change) {
  // The state's copy changes first, while change is still intact; the push below moves it away.
  // Without a queue or a service the choice lasts for this run only.
  if (wiring.state) change(wiring.state->preferences);
  if (!wiring.saves || !wiring.worker.service) return;
  // The change meets the saved record at its turn, never a copy taken before the record was
  // read, so it cannot write back defaults over the other preferences.
  wiring.saves->push([service = wiring.worker.service, change = std::move(change)] {
    (void)service->settings_operations().edit_preferences(change);
  });
}

void follow_library(const Wiring& wiring) {
  if (!wiring.shell) return;
  auto& library = wiring.shell->library();
  // The library is sender and context at once, so the connection ends with it. The closure's own
  // Wiring copy still reaches the shared state.
  QObject::connect(&library, &tervane_ui::features::library::Library::remembered, &library,
                   [wiring](std::uint8_t order, std::uint8_t loader) {
                     // Only these two fields are touched: remembered(3, 2) sets the sort to 3 and
                     // the loader to 2 and leaves the language, look and Discover choices as they
                     // are.
                     remember(wiring, [order, loader](tervane_core::settings::Preferences& preferences) {
                       preferences.library_sort = order;
                       preferences.library_loader = loader;
                     });
                   });
}

void follow_discover(const Wiring& wiring) {
  if (!wiring.shell) return;
  auto& discover = wiring.shell->discover();
  QObject::connect(&discover, &tervane_ui::features::discover::Discover::remembered, &discover,
                   [wiring](const tervane_core::settings::DiscoverPreferences& chosen) {
                     // Copied into the change because the save runs later on the queue, when the
                     // signal's reference may no longer be valid.
                     remember(wiring, [chosen](tervane_core::settings::Preferences& preferences) {
                       preferences.discover = chosen;
                     });
                   });
}

void follow_settings(const Wiring& wiring) {
  if (!wiring.shell) return;
  if (wiring.glue != nullptr) {
    wiring.shell->settings().use_catalog = [glue = wiring.glue](const tervane_ui::theme::look::Catalog& catalog) {
      glue->apply_catalog(catalog);
    };
  }
  // Held weakly, since the shell keeps the handler below and the window may be gone when an event
  // arrives.
  QPointer<QWidget> window(wiring.shell->window());
  wiring.shell->with_settings_events([wiring, window](const tervane_ui::features::settings::SettingsEvent& event) {
    using Event = tervane_ui::features::settings::SettingsEvent;
    if (const auto* saved = std::get_if<Event::PreferencesSaved>(&event.value)) {
      if (window) settings::apply_preferences(wiring, saved->preferences, window);
    } else {
      to_updater(wiring, event);
    }
  });
}

void startup_words(const Wiring& wiring, QWidget* window) {
  terms::ask(wiring, window);
  if (!wiring.worker.service) return;
  auto sentence = tervane_ui::live::recovery_message(wiring.worker.service->recovery_notes());
  if (!sentence || !wiring.shell) return;
  wiring.shell->post_toast(tervane_ui::toast::Toast::info(sentence->text()).sticky());
}

FirstFrame::FirstFrame(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }

void FirstFrame::then(std::function<void()> job) {
  if (painted_) {
    job();
    return;
  }
  waiting_.push_back(std::move(job));
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    // One paint is enough; with the filter left in place, each later paint would queue another
    // turn.
    watched->removeEventFilter(this);
    // On the next turn: the paint in hand finishes first.
    QTimer::singleShot(0, this, [this] {
      // Set before the jobs run, so a job that calls then again has its new job run at once
      // instead of landing in a list that is no longer emptied.
      painted_ = true;
      for (auto& job : std::exchange(waiting_, {})) job();
    });
  }
  // The paint is only observed; returning true would keep it from the widget.
  return false;
}

void start_updates(const Wiring& wiring) {
  if (!wiring.state || !wiring.worker.service) return;
  const auto& service = *wiring.worker.service;
  auto client = tervane_updater::UpdateClient::from_build(service.layout().root(), service.network().connections(),
                                                         service.endpoints());
  if (!client) {
    logging::logger("tervanex::live::update")->warn("updates are unavailable: {}", client.error().message());
    // The state is shared, so this drops the loop for every Wiring copy, and later update choices
    // stop at the check in to_updater.
    wiring.state->updates.reset();
    return;
  }
  update::start(wiring, {.client = std::make_shared<const tervane_updater::UpdateClient>(std::move(*client))});
}

void open_studio(tervane_ui::shell::LauncherShell& shell, const switches::StudioRequest& request) {
  auto& game = shell.game();
  game.open_studio(request.game, request.plugin, request.tab, request.file);
  // Block, cell and dialog are independent: an unset one skips its own call and the others still
  // run.
  if (request.block) game.studios_choose(request.game, *request.block);
  if (request.inspect) game.studios_inspect(request.game, {request.inspect->x, request.inspect->y, request.inspect->z});
  if (request.dialog) game.studios_dialog(request.game, *request.dialog);
}

Wiring make(const backend::Backend& backend, tervane_ui::platform::Glue& glue, bool still,
            switches::PageSwitches requested) {
  Wiring wiring;
  wiring.worker = backend.worker();
  wiring.state = std::make_shared<State>();
  // Needs the worker assigned above, whose pool it takes. The shell stays unset until attach.
  wiring.saves = std::make_shared<SerialQueue>(wiring.worker.pool);
  wiring.glue = &glue;
  wiring.still = still;
  wiring.quit = [] { QCoreApplication::quit(); };
  wiring.requested = std::move(requested);
  wiring.timers = std::make_shared<tervane_ui::runtime::QtTimers>();
  wiring.studio = open_studio;
  return wiring;
}

tervane_ui::shell::LauncherShell* build(const backend::Backend& backend, QWidget& window,
                                        tervane_ui::platform::Glue& glue, bool still,
                                        switches::PageSwitches requested) {
  return build(make(backend, glue, still, std::move(requested)), window);
}

tervane_ui::shell::LauncherShell* build(Wiring wiring, QWidget& window) {
  // Reads wiring.glue before the next statement moves the wiring away.
  tervane_ui::shell::LauncherShell* shell = shell_for(window, wiring.glue);
  attach(std::move(wiring), shell, window);
  return shell;
}

tervane_ui::shell::LauncherShell* shell_for(QWidget& window, tervane_ui::platform::Glue* glue) {
  if (glue != nullptr) tervane_ui::shell::chrome::follow_system_appearance(window, *glue);
  // The saved language comes with the saved preferences, once they are read.
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::System);
  // The window is the parent and deletes the shell with itself; callers hold a pointer they do not
  // own.
  return new tervane_ui::shell::LauncherShell(&window);
}

void attach(Wiring wiring, tervane_ui::shell::LauncherShell* shell, QWidget& window) {
  // Has to precede the closures and calls below: the follow functions return at once when shell is
  // unset, and a copy of the wiring taken earlier would keep an empty shell.
  wiring.shell = shell;
  QPointer<tervane_ui::shell::LauncherShell> weak(shell);
  shell->with_live([weak, wiring](tervane_ui::live::LiveIntent intent, QWidget*) {
    dispatch::on_live_intent(weak, std::move(intent), [wiring] { update::apply(wiring); });
  });
  shell->with_worker(wiring.worker);
  tervane_ui::features::game::plugins::GameWindows windows;
  windows.app_id = std::string(startup::application_id);
  shell->game().set_windows(std::move(windows));
  follow_discover(wiring);
  follow_library(wiring);
  follow_settings(wiring);
  start_updates(wiring);
  shell->follow_launcher();
  QPointer<QWidget> main(&window);
  // A child of the shell, so it goes when the shell does, and the closures below then do nothing.
  // Its filter must be in place before the first paint, or the jobs would wait for a later one.
  QPointer<FirstFrame> frame(new FirstFrame(*shell));
  if (wiring.glue != nullptr) {
    // The desktop's motion wish is read by a program of its own (gsettings).
    wiring.glue->defer_question = [frame](std::function<void()> ask) {
      if (frame) frame->then(std::move(ask));
    };
  }
  // The start-up words need both the saved preferences and the first paint. If the preferences
  // come first, FirstFrame stores the job until the paint is over; if the paint came first, the
  // job runs straight away. The window is checked again inside because it may close in between.
  settings::apply_saved_preferences(wiring, &window, [wiring, main, frame] {
    if (!frame) return;
    frame->then([wiring, main] {
      if (main) startup_words(wiring, main);
    });
  });
  switches::open_requested_page(wiring, wiring.requested, &window);
}

}  // namespace tervane_app::live::wiring
