// The launch context and the rendering of launch arguments.
//
// The launch pipeline builds one context per launch, adds its own values and features, and
// hands it to `ReleaseManifest::build_launch_plan`:
//
//   auto context = LaunchContext(host, directories)
//                      .with_value("auth_player_name", "Steve")
//                      .with_feature("has_custom_resolution", true);
//
// Everything here is pure computation over values; no file is read.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_minecraft/environment.hpp"
#include "tervane_minecraft/launcher_identity.hpp"
#include "tervane_minecraft/release/arguments.hpp"
#include "tervane_minecraft/release/library.hpp"

namespace tervane_minecraft {

struct LaunchDirectories {
  std::filesystem::path libraries;  // every library path of a plan lies inside it
  std::filesystem::path versions;   // the client jar is versions/<jar>/<jar>.jar
  std::filesystem::path assets;
  std::filesystem::path natives;  // where this launch's native archives are unpacked
  std::filesystem::path game;     // the game's working folder

  friend bool operator==(const LaunchDirectories&, const LaunchDirectories&) = default;
};

class LaunchError {
 public:
  enum class Kind {
    UnresolvedParent,
    PendingPatches,
    BlockedOnHost,
    NoMainClass,
    MissingVariable,
    PathEscapesRoot,
    OpenQuote,
    // A release names a file or folder with something that is not one plain name.
    UnsafeName,
    // A download address of the document is neither https nor checkable plain http.
    UnsafeAddress,
  };

  LaunchError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  // The release id, variable name, relative path, name or address the error is about.
  const std::string& detail() const { return detail_; }
  std::string message() const;

  friend bool operator==(const LaunchError&, const LaunchError&) = default;

 private:
  Kind kind_;
  std::string detail_;
};

class LaunchContext {
 public:
  // Presets library_directory, natives_directory, assets_root, game_assets, game_directory,
  // launcher_name and launcher_version; folders become text with invalid UTF-8 replaced.
  LaunchContext(HostProfile host, LaunchDirectories directories);

  LaunchContext with_value(std::string name, std::string value) &&;
  LaunchContext with_value(std::string name, std::string value) const& {
    return LaunchContext(*this).with_value(std::move(name), std::move(value));
  }
  LaunchContext with_feature(std::string name, bool value) &&;
  LaunchContext with_feature(std::string name, bool value) const& {
    return LaunchContext(*this).with_feature(std::move(name), value);
  }
  // Base address for library files whose entry names no repository (a launcher setting).
  LaunchContext with_library_repository(std::string base) &&;
  LaunchContext with_library_repository(std::string base) const& {
    return LaunchContext(*this).with_library_repository(std::move(base));
  }

  const HostProfile& host() const { return host_; }
  const LaunchDirectories& directories() const { return directories_; }
  const release::Variables& variables() const { return variables_; }
  const std::string& library_repository() const { return library_repository_; }

 private:
  HostProfile host_;
  LaunchDirectories directories_;
  release::Variables variables_;
  std::string library_repository_{release::default_library_repository};
};

// `root` joined with the components of `relative`; refuses a root, a drive prefix, a `..`
// component, and a path that names `root` itself ("", ".", "./"). Empty and interior `.`
// components are dropped. Never touches the disk.
[[nodiscard]] std::expected<std::filesystem::path, LaunchError> join_relative(const std::filesystem::path& root,
                                                                              std::string_view relative);

// True when `name` can stand as one file or folder name: not empty, not `.` or `..`, and
// free of slashes, backslashes and zero bytes.
bool is_plain_name(std::string_view name);

// Renders each template in order; the first text that still holds a placeholder fails.
[[nodiscard]] std::expected<std::vector<std::string>, LaunchError> render_templates(
    std::span<const release::ArgumentTemplate> templates, const HostProfile& host, const release::Variables& variables);

// Used when a release gives no JVM list: library path, launcher brand and version, class path.
std::vector<release::ArgumentTemplate> default_jvm_arguments();
// Used when a release gives no game arguments: the window size, only with the feature
// "has_custom_resolution".
std::vector<release::ArgumentTemplate> default_game_arguments();

// Splits a legacy `minecraftArguments` line: white space separates, quotes group, a
// backslash takes the next character literally.
[[nodiscard]] std::expected<std::vector<std::string>, LaunchError> tokenize_legacy_arguments(std::string_view line);
[[nodiscard]] std::expected<std::vector<std::string>, LaunchError> render_legacy_tokens(
    std::span<const std::string> tokens, const release::Variables& variables);

// Fails with `MissingVariable` when a `${` is followed later by a `}`.
[[nodiscard]] std::expected<void, LaunchError> reject_unresolved_variable(std::string_view text);

// Text of a path with invalid UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace tervane_minecraft
