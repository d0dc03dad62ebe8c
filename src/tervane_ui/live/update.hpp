// The self-updater's state as the pages show it: the last status the update loop reported
// (with the new version, the failure text or the reason this installation cannot update
// itself), and the line the settings page words for it.
//
//   settings.set_inputs({.update = UpdateStatus{.kind = UpdateStatus::Kind::UpdateReady, .text = "0.2.5"}});
//   auto line = update_line(status);   // "Version 0.2.5 is ready; restart to use it"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tervane_ui::live {

// Why this installation cannot update itself.
enum class UpdateRestriction : std::uint8_t { DebugBuild, PortableWindows, PackageManagedLinux, UnsupportedInstall };

struct UpdateStatus {
  enum class Kind : std::uint8_t {
    NotChecked,
    Checking,
    Downloading,
    Installing,
    UpdateReady,
    UpToDate,
    Restricted,
    Failed,
  };
  Kind kind = Kind::NotChecked;
  std::string text;  // the new version (downloading, installing, ready) or the failure (failed)
  UpdateRestriction restriction = UpdateRestriction::UnsupportedInstall;  // restricted only
  bool operator==(const UpdateStatus&) const = default;
};

struct UpdateLine {
  std::string text;
  std::optional<std::string> technical;  // the failure, behind "Technical details"
  bool operator==(const UpdateLine&) const = default;
};

UpdateLine update_line(const UpdateStatus& status);

// Whether automatic updates are on as the pages show them: an installation that cannot update
// itself has them off, whatever the setting says.
inline bool automatic_updates(bool setting, const UpdateStatus& status) {
  return setting && status.kind != UpdateStatus::Kind::Restricted;
}

}  // namespace tervane_ui::live
