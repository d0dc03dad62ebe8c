// The launch plan: what one start of a release on this host needs, built by
// `ReleaseManifest::build_launch_plan` from a resolved release and a `LaunchContext`.
//
// The launch pipeline installs `required_downloads`, unpacks `natives`, chooses Java from
// `java_version`, and starts `main_class` with `jvm_arguments` and `game_arguments`.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_minecraft/launch.hpp"
#include "tervane_minecraft/release/descriptors.hpp"

namespace tervane_minecraft {

struct RequiredDownload {
  std::filesystem::path path;
  release::DownloadDescriptor download;
  // The document's address when it may not be used: plain http with no SHA-1 to check. The
  // download then has no address; the file is used when it is installed already (legacy
  // loader profiles name such repositories for jars they ship), the installation plan asks for
  // a missing one over https, and `LaunchPlan::check_present` tells whether any is missing.
  std::optional<std::string> refused_address{};

  friend bool operator==(const RequiredDownload&, const RequiredDownload&) = default;
};

struct NativeArchive {
  std::filesystem::path archive;  // inside the libraries folder
  std::vector<std::string> exclude;
  release::DownloadDescriptor download;

  std::filesystem::path path() const { return archive; }

  friend bool operator==(const NativeArchive&, const NativeArchive&) = default;
};

struct LaunchPlan {
  std::optional<std::map<std::string, release::LoggingConfiguration>> logging;
  std::string id;
  std::string main_class;
  std::vector<std::string> jvm_arguments;
  std::vector<std::string> game_arguments;
  std::vector<std::filesystem::path> classpath;  // launch order, no path twice
  std::vector<NativeArchive> natives;
  std::vector<RequiredDownload> required_downloads;  // libraries, then the client jar
  std::optional<release::JavaRequirement> java_version;
  std::optional<release::AssetCatalog> asset_index;

  // Fails with `UnsafeAddress` for the first required download whose address was refused and
  // whose file `present` does not find; such a file cannot be fetched.
  template <class Present>
  std::expected<void, LaunchError> check_present(Present&& present) const {
    for (const RequiredDownload& download : required_downloads) {
      if (download.refused_address && !present(download.path)) {
        return std::unexpected(LaunchError(LaunchError::Kind::UnsafeAddress, *download.refused_address));
      }
    }
    return {};
  }

  friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};

}  // namespace tervane_minecraft
