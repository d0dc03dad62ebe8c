// Library entries of release documents and the one file each needs on a host.
//
//   ResolvedLibraryFile file = library.resolve_file(host, default_library_repository);
//   // file.path is relative to the libraries folder; join it with `join_relative`.
//
// An entry names its file by a download record, or only by its coordinate under a
// repository base; native libraries name one classifier file per platform.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_json/value.hpp"
#include "tervane_minecraft/artifact.hpp"
#include "tervane_minecraft/environment.hpp"
#include "tervane_minecraft/release/descriptors.hpp"

namespace tervane_minecraft::release {

// The game maker's library repository: the base address of library files whose entry names
// no repository of its own. The launcher may set another (`LaunchContext::with_library_repository`).
inline constexpr std::string_view default_library_repository = "https://libraries.minecraft.net/";

struct LibraryDownloads {
  std::optional<DownloadDescriptor> artifact;
  std::map<std::string, DownloadDescriptor> classifiers;

  friend bool operator==(const LibraryDownloads&, const LibraryDownloads&) = default;
};

// The file of a library entry chosen for one host.
struct ResolvedLibraryFile {
  std::filesystem::path path;  // relative to the libraries folder, not yet checked
  std::vector<std::string> exclude;
  DownloadDescriptor download;
  // The record gives an empty address: nothing to fetch, but a non-native file still goes
  // on the class path.
  bool skip_download = false;
  bool native = false;  // a native archive to unpack rather than a class-path entry

  friend bool operator==(const ResolvedLibraryFile&, const ResolvedLibraryFile&) = default;
};

struct LibraryDependency {
  PackageCoordinate name;
  std::optional<std::string> url;
  std::optional<LibraryDownloads> downloads;
  std::vector<std::string> checksums;
  std::optional<ExtractionPolicy> extract;
  std::map<std::string, std::string> natives;  // platform key to classifier, may hold ${arch}
  std::vector<CompatibilityRule> rules;
  std::map<std::string, tervane_json::Value> extra;  // keys outside the table, kept as read

  // Never fails: an entry always resolves to some file. `repository_base` serves entries
  // whose own `url` is absent or empty.
  ResolvedLibraryFile resolve_file(const HostProfile& host,
                                   std::string_view repository_base = default_library_repository) const;

  friend bool operator==(const LibraryDependency&, const LibraryDependency&) = default;
};

// JSON forms. A library is an object only (`name` required, unknown keys kept in `extra`
// and written after the known ones); `LibraryDownloads` may also be an array by position.
tervane_json::Record<LibraryDownloads> json_record(tervane_json::Tag<LibraryDownloads>);
tervane_json::Record<LibraryDependency> json_record(tervane_json::Tag<LibraryDependency>);

}  // namespace tervane_minecraft::release
