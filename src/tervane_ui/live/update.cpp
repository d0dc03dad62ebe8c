/*
 * Maps each updater status to one catalogue message. Statuses that carry a version pass it as a
 * message argument, a restricted one picks its message by the reason, and only a failure fills the
 * technical part.
 */
#include "tervane_ui/live/update.hpp"

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {
namespace {

// The switch has no default, so compilers that warn about unhandled enum values can point out a
// new restriction; until it gets a case it falls to the unsupported-install message.
std::string restriction_id(UpdateRestriction restriction) {
  switch (restriction) {
    case UpdateRestriction::DebugBuild: return "settings-update-debug-build";
    case UpdateRestriction::PortableWindows: return "settings-update-portable";
    case UpdateRestriction::PackageManagedLinux: return "settings-update-package-managed";
    case UpdateRestriction::UnsupportedInstall: break;
  }
  return "settings-update-unsupported-install";
}

// The argument name "version" must match the variable used in the catalogue messages.
std::string with_version(std::string_view id, const std::string& version) {
  return i18n::current_loader().format(id, {{"version", version}});
}

}  // namespace

UpdateLine update_line(const UpdateStatus& status) {
  using Kind = UpdateStatus::Kind;
  switch (status.kind) {
    case Kind::NotChecked: return {std::string(i18n::text("settings-update-not-checked")), std::nullopt};
    case Kind::Checking: return {std::string(i18n::text("settings-update-checking")), std::nullopt};
    case Kind::Downloading: return {with_version("settings-update-downloading", status.text), std::nullopt};
    case Kind::Installing: return {with_version("settings-update-installing", status.text), std::nullopt};
    case Kind::UpdateReady: return {with_version("settings-update-ready", status.text), std::nullopt};
    case Kind::UpToDate: return {std::string(i18n::text("settings-update-current")), std::nullopt};
    case Kind::Restricted: return {std::string(i18n::text(restriction_id(status.restriction))), std::nullopt};
    case Kind::Failed: break;
  }
  // The raw failure text stays out of the translated sentence and travels beside it.
  return {std::string(i18n::text("settings-update-failed")), status.text};
}

}  // namespace tervane_ui::live
