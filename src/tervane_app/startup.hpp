// The program's start-up, shared by `tervanex`, its review tool and the tests: find the data
// folder, install the file log, open the core, then (inside the UI application) open the main
// window with the launcher shell.
//
//   auto environment = tervane_core::platform::current_environment();   // before any thread
//   auto started = start(environment);           // exit status 1 on failure
//   QApplication app(argc, argv);
//   Program program(app, std::move(*started));   // the main window is shown
//   return app.exec();
#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "tervane_app/assets.hpp"
#include "tervane_app/backend.hpp"
#include "tervane_app/switches.hpp"
#include "tervane_core/platform/environment.hpp"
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

// Data root, file log, the "starting" line, the backend and its recovery notes. On failure the
// Error record "could not open the data folder: …" is logged (nowhere, when there is no data
// root and so no log yet) and the exit status is returned.
std::expected<Started, int> start(const tervane_core::platform::Environment& environment,
                                  backend::BackendOptions options = {});

// The run step: application identity, fonts, the quit action, and the main window with the
// launcher shell, shown. Lives as long as the run loop.
class Program {
 public:
  Program(QApplication& app, Started started);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  QWidget& window() { return *window_; }
  tervane_ui::shell::LauncherShell& shell() { return *shell_; }
  tervane_ui::platform::Glue& glue() { return glue_; }
  QAction& quit_action() { return *quit_; }
  // The embedded files views name by path.
  const assets::AppAssets& assets() const { return assets_; }
  const Started& started() const { return started_; }

 private:
  tervane_ui::theme::look::Context context_;
  tervane_ui::platform::Glue glue_;
  Started started_;
  assets::AppAssets assets_ = assets::AppAssets::standard();
  QAction* quit_ = nullptr;
  std::unique_ptr<QWidget> window_;
  tervane_ui::shell::LauncherShell* shell_ = nullptr;
};

// The whole program: what `main` runs.
int run(int argc, char** argv);

}  // namespace tervane_app::startup
