// The launch plan: what one start of a release on this host needs, built by
// `ReleaseManifest::build_launch_plan` from a resolved release and a `LaunchContext`.
//
// The launch pipeline installs `required_downloads`, unpacks `natives`, chooses Java from
// `java_version`, and starts `main_class` with `jvm_arguments` and `game_arguments`.
#pragma once

#include "tervane_minecraft/release/descriptors.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tervane_minecraft {

struct RequiredDownload {
  std::filesystem::path path;
  release::DownloadDescriptor download;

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

  friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};

}  // namespace tervane_minecraft
