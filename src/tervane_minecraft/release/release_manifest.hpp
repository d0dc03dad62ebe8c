// The release document: one game release (or a loader profile that inherits from one)
// with its main class, arguments, libraries, assets, Java requirement and downloads.
//
//   auto manifest = ReleaseManifest::decode_json(text);        // ReleaseError on failure
//   auto plan = resolved.build_launch_plan(context);           // LaunchError on failure
//
// The reader keeps every top-level key, known or not, so a document survives a read and a
// write; inside the embedded records unknown keys are dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/error.hpp"
#include "tervane_json/record.hpp"
#include "tervane_json/value.hpp"
#include "tervane_minecraft/launch.hpp"
#include "tervane_minecraft/launch_plan.hpp"
#include "tervane_minecraft/release/arguments.hpp"
#include "tervane_minecraft/release/descriptors.hpp"
#include "tervane_minecraft/release/library.hpp"

namespace tervane_minecraft::release {

class ReleaseError {
 public:
  enum class Kind { Json, MissingId, NotFound, InheritanceCycle };

  static ReleaseError json(tervane_json::JsonError error);
  static ReleaseError missing_id() { return ReleaseError(Kind::MissingId, {}); }
  static ReleaseError not_found(std::string id) { return ReleaseError(Kind::NotFound, std::move(id)); }
  static ReleaseError inheritance_cycle(std::string id) { return ReleaseError(Kind::InheritanceCycle, std::move(id)); }

  Kind kind() const { return kind_; }
  // The JSON reader's message, or the release id.
  const std::string& detail() const { return detail_; }
  std::string message() const;

  friend bool operator==(const ReleaseError&, const ReleaseError&) = default;

 private:
  ReleaseError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

// Fields are named by their JSON keys (in snake case), in the order the writer emits them.
struct ReleaseManifest {
  std::string id;
  std::optional<std::string> minecraft_arguments;  // "minecraftArguments"
  std::optional<ArgumentGroups> arguments;
  std::optional<std::string> main_class;     // "mainClass"
  std::optional<std::string> inherits_from;  // "inheritsFrom"
  std::optional<std::string> jar;
  std::optional<AssetCatalog> asset_index;  // "assetIndex"
  std::optional<std::string> assets;
  std::optional<std::uint32_t> compliance_level;  // "complianceLevel"
  std::optional<JavaRequirement> java_version;    // "javaVersion"
  std::vector<LibraryDependency> libraries;
  std::vector<CompatibilityRule> compatibility_rules;  // "compatibilityRules"
  std::optional<std::map<std::string, DownloadDescriptor>> downloads;
  std::optional<std::map<std::string, LoggingConfiguration>> logging;
  std::optional<std::string> type;
  std::optional<std::string> time;
  std::optional<std::string> release_time;                // "releaseTime"
  std::optional<std::uint32_t> minimum_launcher_version;  // "minimumLauncherVersion"
  std::optional<bool> root;
  std::optional<bool> hidden;
  std::vector<tervane_json::Value> patches;
  std::map<std::string, tervane_json::Value> extra;  // every other top-level key

  [[nodiscard]] static std::expected<ReleaseManifest, ReleaseError> decode_json(std::string_view text);
  // Pretty-printed: unknown keys first in key order, then `id` and the known keys.
  [[nodiscard]] std::expected<std::string, ReleaseError> encode_json() const;

  // The child (this) merged over its already merged parent; never fails.
  ReleaseManifest inherit_from(const ReleaseManifest& parent) const;

  [[nodiscard]] std::expected<LaunchPlan, LaunchError> build_launch_plan(const LaunchContext& context) const;

  friend bool operator==(const ReleaseManifest&, const ReleaseManifest&) = default;
};

// The document's JSON form, labelled "struct ReleaseWire" in type messages.
tervane_json::Record<ReleaseManifest> json_record(tervane_json::Tag<ReleaseManifest>);

}  // namespace tervane_minecraft::release
