// Versions of Modrinth projects: the wire records of a version, its files and dependencies, their
// conversion into the contract's `Version`, the version map of identification answers, and the
// reads of one version or of a project's versions.
//
//   auto all = versions(host, origins, "AANobbMI", false);
//   auto one = read_version(host, origins, {.project_id = "AANobbMI", .version_id = "tFw0iWAk"});
//
// A version without an id (or with "." or ".."), or without a file that has both a URL and a
// name, is unusable: lists and maps leave it out, a single read fails with "Modrinth version
// has no installable files". A single read that answers another version, or another project
// than the reference names, fails with "Modrinth returned a different version or project".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_plugin_modrinth/modrinth.hpp"

namespace tervane_plugin_modrinth::versions {

using namespace modrinth;

struct RawFile {
  std::optional<std::string> url;
  std::optional<std::string> filename;
  bool primary = false;
  std::uint64_t size = 0;
  std::map<std::string, std::string> hashes;
};

struct RawDependency {
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  std::string dependency_type;
};

struct RawVersion {
  std::optional<std::string> id;
  std::optional<std::string> project_id;
  std::string name;
  std::string version_number;
  std::string version_type;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::string date_published;
  std::uint64_t downloads = 0;
  std::vector<RawFile> files;
  std::vector<RawDependency> dependencies;
  std::optional<std::string> changelog;
};

tervane_json::Record<RawFile> json_record(tervane_json::Tag<RawFile>);
tervane_json::Record<RawDependency> json_record(tervane_json::Tag<RawDependency>);
tervane_json::Record<RawVersion> json_record(tervane_json::Tag<RawVersion>);

std::optional<content::Version> version_from_raw(RawVersion&& raw);
// An object from keys (file hashes) to versions; unusable versions are left out.
PluginResult<std::map<std::string, content::Version>> decode_version_map(const Bytes& body);

PluginResult<content::Version> read_version(HostContext& host, const Origins& origins, const content::VersionRef& ref);
PluginResult<std::vector<content::Version>> versions(HostContext& host, const Origins& origins,
                                                     const std::string& project_id, bool include_changelog);

}  // namespace tervane_plugin_modrinth::versions
