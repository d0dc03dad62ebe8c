// For tests: the one QApplication of the test program, on the offscreen platform (no display).
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <chrono>

namespace tervane_ui::testing {

inline QApplication& test_app() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tervane_ui_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);  // lives until the program ends
  }();
  return *app;
}

// Runs the event loop until `done()` holds; false when `limit` passed first. The limit only
// bounds a broken test, so it is generous for a loaded machine.
template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace tervane_ui::testing
