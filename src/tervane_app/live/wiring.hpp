// Connects the launcher shell to the core while the main window is built: the window follows
// the desktop's light or dark look, the language follows the system until the saved
// preferences are read, and the shell is made with the backend's worker. The library's and
// Discover's remembered choices are saved, the settings page's saved preferences applied, and
// once the saved preferences are in, the start-up words: the first-run agreement, then the
// start-up recovery toast.
//
//   LauncherShell* shell = wiring::build(backend, window, glue);
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "tervane_app/live/switches.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/runtime/worker.hpp"

class QWidget;

namespace tervane_ui::platform {
class Glue;
}
namespace tervane_ui::runtime {
class Timers;
}
namespace tervane_ui::shell {
class LauncherShell;
}

namespace tervane_app::backend {
class Backend;
}

namespace tervane_app::live {
class SerialQueue;
}
namespace tervane_app::live::update {
class Loop;
}

namespace tervane_app::live::wiring {

// What the wiring keeps between its closures (UI thread only).
struct State {
  // The preferences as last read or applied.
  tervane_core::settings::Preferences preferences;
  // The update loop the settings page's update choices go to; none while updates are off for
  // this run. Replacing it ends the earlier loop.
  std::shared_ptr<update::Loop> updates;
};

// The context every wiring closure carries; cheap to copy.
struct Wiring {
  tervane_ui::runtime::Worker worker;
  QPointer<tervane_ui::shell::LauncherShell> shell;
  std::shared_ptr<State> state;
  // Remembered choices are saved here, one after another.
  std::shared_ptr<SerialQueue> saves;
  tervane_ui::platform::Glue* glue = nullptr;
  // Motion stays reduced whatever was chosen (the review switch).
  bool still = false;
  // Leaves the application (the first-run form's "Quit"); QCoreApplication::quit by default.
  std::function<void()> quit;
  // What the start-page and review switches ask for, acted on last.
  switches::PageSwitches requested;
  // Where the studio switches are handed on; none drops them.
  switches::StudioOpener studio;
  // The UI thread's timers for the switches' waits; Qt's when none are given.
  std::shared_ptr<tervane_ui::runtime::Timers> timers;
};

// A change to the preferences record.
using Change = std::function<void(tervane_core::settings::Preferences&)>;

// Applies `change` to the state's copy now and, in the background, to the saved record as it
// stands when its turn comes; the save is not reported.
void remember(const Wiring& wiring, Change change);

// The library's sort order and loader filter, and Discover's remembered choices, are
// remembered whenever their page changes them.
void follow_library(const Wiring& wiring);
void follow_discover(const Wiring& wiring);
// Saved preferences are applied in the window they were changed in; the update choices go
// to the updater.
void follow_settings(const Wiring& wiring);

// The first-run agreement (and after it the release notes), then the start-up recovery notes
// as one toast that stays until dismissed.
void startup_words(const Wiring& wiring, QWidget* window);

// Holds work back until `widget` has finished its first paint, so what the first frame does not
// show (the start-up dialogs) is not built before it. Made before the widget is first shown.
class FirstFrame final : public QObject {
 public:
  explicit FirstFrame(QWidget& widget);
  // Runs `job` once the first paint is over: at once when it is.
  void then(std::function<void()> job);
  bool painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<std::function<void()>> waiting_;
  bool painted_ = false;
};

// Starts the update loop for the shell (its client built from the service), or logs why
// updates are unavailable.
void start_updates(const Wiring& wiring);

// The studio switches: the game's studio window on the file, then its block, cell and dialog.
void open_studio(tervane_ui::shell::LauncherShell& shell, const switches::StudioRequest& request);

// The wiring of a shell: the backend's worker, a fresh state and save queue.
Wiring make(const backend::Backend& backend, tervane_ui::platform::Glue& glue, bool still,
            switches::PageSwitches requested = {});

// The shell, a child of `window`. The backend and the glue outlive the window.
tervane_ui::shell::LauncherShell* build(const backend::Backend& backend, QWidget& window,
                                        tervane_ui::platform::Glue& glue, bool still = false,
                                        switches::PageSwitches requested = {});
// The same over a wiring made beforehand (tests give their own quit).
tervane_ui::shell::LauncherShell* build(Wiring wiring, QWidget& window);

// `build` in two steps, so that the shell can be made while the core still opens: the shell,
// a child of `window` in the desktop's look and the system's language, needs no core yet;
// `attach` then gives it the wiring.
tervane_ui::shell::LauncherShell* shell_for(QWidget& window, tervane_ui::platform::Glue* glue);
void attach(Wiring wiring, tervane_ui::shell::LauncherShell* shell, QWidget& window);

}  // namespace tervane_app::live::wiring
