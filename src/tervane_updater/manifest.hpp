// The checksum list "SHA256SUMS.txt" published with every release, and the choice of the one
// package in it that fits this machine.
//
//   auto target = AssetTarget::current();              // none where no package is built
//   auto release = find_asset(list_text, AssetTarget::macos_arm64());
//   if (release) download(release->asset, release->sha256);
//
// Lines are "digest  name" as sha256sum writes them; other lines are skipped. Pure functions.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/semantic_version.hpp"
#include "tervane_updater/error.hpp"

namespace tervane_updater {

inline constexpr std::string_view package_prefix = "Tervanex-";
inline constexpr std::string_view checksum_list_name = "SHA256SUMS.txt";

struct AssetTarget {
  std::string_view os;
  std::string_view arch;
  std::string_view suffix;  // the end of the package's file name

  static AssetTarget macos_arm64() { return {"macos", "arm64", "-macos-arm64.dmg"}; }
  // The target of the running build; none where no update package is built (Linux).
  static std::optional<AssetTarget> current();
  // The running platform's name for "updates are not available for {}".
  static std::string platform();

  bool operator==(const AssetTarget&) const = default;
};

struct UpdateRelease {
  std::string asset;   // the file name exactly as the list gives it
  std::string sha256;  // lower-case hex
  tervane_core::SemanticVersion version;

  bool operator==(const UpdateRelease&) const = default;
};

// The one package of `target` in the list, or a `Manifest` error; the first bad candidate line
// ends the scan.
std::expected<UpdateRelease, UpdateError> find_asset(std::string_view list, const AssetTarget& target);

}  // namespace tervane_updater
