/*
 * Builds each update error from a kind and a bare detail text and adds the kind's prefix only in
 * message(), so detail() stays free of it.
 */
#include "tervane_updater/error.hpp"

#include "tervane_transfer/request.hpp"

namespace tervane_updater {

std::string_view restriction_name(UpdateRestriction restriction) {
  switch (restriction) {
    case UpdateRestriction::DebugBuild: return "DebugBuild";
    case UpdateRestriction::PortableWindows: return "PortableWindows";
    case UpdateRestriction::PackageManagedLinux: return "PackageManagedLinux";
    // Leaves the switch for the return below, so a value outside the enumerators still yields a
    // name.
    case UpdateRestriction::UnsupportedInstall: break;
  }
  return "UnsupportedInstall";
}

UpdateError UpdateError::unavailable(UpdateRestriction restriction) {
  UpdateError error(Kind::Unavailable, std::string(restriction_name(restriction)));
  // The constructor takes no restriction; errors of the other kinds keep the member's default,
  // which means nothing for them.
  error.restriction_ = restriction;
  return error;
}
UpdateError UpdateError::not_available_for(std::string platform) { return {Kind::NotAvailableFor, std::move(platform)}; }
UpdateError UpdateError::manifest(std::string text) { return {Kind::Manifest, std::move(text)}; }
UpdateError UpdateError::request(std::string text) { return {Kind::Request, std::move(text)}; }
UpdateError UpdateError::file(std::string text) { return {Kind::File, std::move(text)}; }
UpdateError UpdateError::install(std::string text) { return {Kind::Install, std::move(text)}; }

UpdateError UpdateError::from_transfer(const tervane_transfer::TransferError& error) {
  // Only the message text is carried over, so this split is all that remains of the transfer
  // error's kind.
  if (error.kind() == tervane_transfer::TransferError::Kind::FileSystem) return file(error.message());
  return request(error.message());
}

// A detail that is itself a finished message gets a second prefix: request("update request: x")
// reads "update request: update request: x".
std::string UpdateError::message() const {
  switch (kind_) {
    case Kind::Unavailable: return "updates are unavailable: " + detail_;
    case Kind::NotAvailableFor: return "updates are not available for " + detail_;
    case Kind::Manifest: return "release manifest: " + detail_;
    case Kind::Request: return "update request: " + detail_;
    case Kind::File: return "update file: " + detail_;
    case Kind::Install: break;
  }
  return "install update: " + detail_;
}

}  // namespace tervane_updater
