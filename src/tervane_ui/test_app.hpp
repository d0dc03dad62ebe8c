// For tests: the one QApplication of the test program, on the offscreen platform (no display).
#pragma once

#include <QApplication>
#include <QByteArray>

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

}  // namespace tervane_ui::testing
