// A program test's probe: `tervanex` itself, linked as the program is, which starts core work
// that outlasts its window and quits as soon as the window is up, as a player may quit while an
// install runs.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include <spdlog/spdlog.h>

#include "tervane_app/logging.hpp"
#include "tervane_app/startup.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"

int main(int argc, char** argv) {
  return tervane_app::startup::run(argc, argv, [](tervane_app::startup::Program& program) {
    auto service = program.started().backend.service();
    // Holds the service, logging and reading the settings as work does, far longer than a quit waits.
    (void)service->workers().spawn_blocking([service] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (std::chrono::steady_clock::now() < until) {
        tervane_app::logging::logger("tervanex::probe")->info("still working");
        (void)service->settings();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
  });
}
