// The program's start-up, shared by `tervanex`, its review tool and the tests: find the data
// folder, install the file log, open the core, then (inside the UI application) open the main
// window with the launcher shell.
//
//   auto environment = tervane_core::platform::current_environment();   // before any thread
//   auto opening = begin(environment);          // exit status 1 on failure; the core opens meanwhile
//   QApplication app(argc, argv);
//   prepare_ui(opening->switches());             // fonts and language, beside the core's opening
//   auto program = Program::open(app, *opening); // exit status 1 on failure; the window is shown
//   return app.exec();
//
// `start` is `begin` and `finish` in one step, for callers with nothing to do in between.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "tervane_app/assets.hpp"
#include "tervane_app/backend.hpp"
#include "tervane_app/refusal.hpp"
#include "tervane_app/switches.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_ui/kit/pixels_ahead.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/theme/look.hpp"

class QAction;
class QApplication;
class QWidget;

namespace tervane_ui::shell {
class LauncherShell;
}

namespace tervane_app::startup {

inline constexpr std::string_view application_name = "Tervanex";
inline constexpr std::string_view application_id = "dev.tervanex.Tervanex";

struct Started {
  std::filesystem::path data_root;
  backend::Backend backend;
  Switches switches;
};

// The backend on its way: it opens on a thread of its own while the UI application and its
// fonts are made, which cost about as long.
class Opening {
 public:
  Opening(std::filesystem::path data_root, Switches switches,
          std::future<std::expected<backend::Backend, tervane_core::ServiceError>> backend)
      : data_root_(std::move(data_root)), switches_(std::move(switches)), backend_(std::move(backend)) {}

  const Switches& switches() const { return switches_; }
  // Waits for the backend and logs its recovery notes, or the Error record "could not open
  // the data folder: …" and exit status 1.
  std::expected<Started, int> finish();
  // After a failed `finish`: why, as the player is told.
  const std::optional<refusal::Refusal>& refusal() const { return refusal_; }

 private:
  std::filesystem::path data_root_;
  Switches switches_;
  std::future<std::expected<backend::Backend, tervane_core::ServiceError>> backend_;
  std::optional<refusal::Refusal> refusal_;
};

// Data root, file log and the "starting" line, then the backend starts opening. Without a data
// root there is no log yet: exit status 1, and the refusal reaches no output.
std::expected<Opening, int> begin(const tervane_core::platform::Environment& environment,
                                  backend::BackendOptions options = {});

// `begin` and `finish` in one step.
std::expected<Started, int> start(const tervane_core::platform::Environment& environment,
                                  backend::BackendOptions options = {});

// What the UI needs before its first text and no core for: the application's identity, its
// typefaces (once per application object), the review's appearance and the system's language.
// `Program` runs it too; after an earlier call that costs next to nothing.
void prepare_ui(const Switches& switches);

// The run step: application identity, fonts, the quit action, and the main window with the
// launcher shell, shown. Lives as long as the run loop.
class Program {
 public:
  Program(QApplication& app, Started started);
  // The same while the backend still opens: the window and its shell are made meanwhile, then
  // `opening` is finished (its exit status on failure) and the shell connected and shown.
  static std::expected<std::unique_ptr<Program>, int> open(QApplication& app, Opening& opening);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  QWidget& window() { return *window_; }
  tervane_ui::shell::LauncherShell& shell() { return *shell_; }
  tervane_ui::platform::Glue& glue() { return glue_; }
  QAction& quit_action() { return *quit_; }
  // The embedded files views name by path.
  const assets::AppAssets& assets() const { return assets_; }
  const Started& started() const { return *started_; }

 private:
  Program(QApplication& app, const Switches& switches);
  void attach(Started started);

  tervane_ui::theme::look::Context context_;
  tervane_ui::platform::Glue glue_;
  std::optional<Started> started_;
  assets::AppAssets assets_ = assets::AppAssets::standard();
  QAction* quit_ = nullptr;
  std::unique_ptr<QWidget> window_;
  // The window's pixels are touched while its shell is made and the core opens.
  std::optional<tervane_ui::kit::PixelsAhead> pixels_;
  tervane_ui::shell::LauncherShell* shell_ = nullptr;
};

// The whole program: what `main` runs. `shown` (for development tools) runs once the main
// window is shown, before the run loop.
int run(int argc, char** argv, const std::function<void(Program&)>& shown = {});

}  // namespace tervane_app::startup
