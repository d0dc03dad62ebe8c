// Runs the UI thread until a review step's condition holds (a development tool's helper).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tervane_app::review {

// Waits until `done` holds, at most `limit` ms; false when it never did.
template <class Done>
bool wait_until(Done done, int limit = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < limit) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
  }
  return false;
}

}  // namespace tervane_app::review
