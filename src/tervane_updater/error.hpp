// What can go wrong while updating the application, as one value with the sentence shown.
//
//   UpdateError::manifest("no macos arm64 package in SHA256SUMS.txt").message()
//   // "release manifest: no macos arm64 package in SHA256SUMS.txt"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tervane_transfer {
class TransferError;
}

namespace tervane_updater {

// Why this installation cannot update itself.
enum class UpdateRestriction : std::uint8_t { DebugBuild, PortableWindows, PackageManagedLinux, UnsupportedInstall };

// "DebugBuild", "PortableWindows", ...
std::string_view restriction_name(UpdateRestriction restriction);

class UpdateError {
 public:
  enum class Kind : std::uint8_t { Unavailable, NotAvailableFor, Manifest, Request, File, Install };

  static UpdateError unavailable(UpdateRestriction restriction);
  static UpdateError not_available_for(std::string platform);
  static UpdateError manifest(std::string text);
  static UpdateError request(std::string text);
  static UpdateError file(std::string text);
  static UpdateError install(std::string text);
  // A file-system failure of the download engine is `File`; every other kind is `Request`.
  static UpdateError from_transfer(const tervane_transfer::TransferError& error);

  Kind kind() const { return kind_; }
  UpdateRestriction restriction() const { return restriction_; }  // Unavailable only
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const UpdateError&) const = default;

 private:
  UpdateError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  UpdateRestriction restriction_ = UpdateRestriction::UnsupportedInstall;
  std::string detail_;
};

}  // namespace tervane_updater
