// The release notes of a newly installed version, shown once: the versions newer than the one
// last shown, up to the running one. The running version is stored as shown before the dialog
// opens.
//
//   announce(wiring, window);   // after the first-run agreement
#pragma once

class QWidget;

namespace tervane_app::live::wiring {
struct Wiring;
}

namespace tervane_app::live {

void announce(const wiring::Wiring& wiring, QWidget* window);

}  // namespace tervane_app::live
