// Which Java runs a game: what the game needs (`JavaNeeds`), the rules that follow from it on a
// host (`rules`), the pick among the runtimes found (`choose`), and what to download when none
// fits (`install_major`, `install_build`).
//
//   auto needs = JavaNeeds::of_plan(record, plan);
//   if (auto choice = choose(found, needs, record.settings.java_path, host)) {
//     if (choice->breaks_required()) warn(choice->runtime.major, choice->advised_major());
//   } else {
//     install(install_major(needs, host), install_build(needs, host));
//   }
//
// Pure: nothing is read, except that `choose` inspects the game's own Java path when it is not
// among the runtimes found.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_minecraft/environment.hpp"
#include "tervane_minecraft/launch_plan.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"

namespace tervane_core::java {

struct JavaNeeds {
  std::string game_version;  // as the game's record stores it
  // Platform parts of the native library names ("osx", "macos-arm64"), each once, first seen first.
  std::vector<std::string> natives;
  std::optional<std::uint32_t> required_major;  // what the release declares
  bool forge_loader = false;                    // Forge or NeoForge
  bool legacy_launchwrapper = false;            // starts through a launch wrapper older than 1.13

  // For a game whose release document cannot be read.
  static JavaNeeds create(std::string game_version, instances::Loader loader,
                          std::optional<std::uint32_t> required_major);
  static JavaNeeds of_release(const instances::InstanceRecord& record,
                              const tervane_minecraft::release::ReleaseManifest& release);
  static JavaNeeds of_plan(const instances::InstanceRecord& record, const tervane_minecraft::LaunchPlan& plan);

  // Settles `legacy_launchwrapper` from the main class and the library names (coordinates or paths).
  JavaNeeds with_start(std::string_view main_class, std::span<const std::string> libraries) &&;

  friend bool operator==(const JavaNeeds&, const JavaNeeds&) = default;
};

struct JavaRule {
  enum class Kind { RequiredMajor, LegacyLaunchwrapper, LegacyLinux, ForgeMajor, IntelBuild };
  Kind kind = Kind::RequiredMajor;
  std::uint32_t major = 0;  // the held major; 0 for the two legacy kinds

  static JavaRule required_major(std::uint32_t major) { return {Kind::RequiredMajor, major}; }
  static JavaRule intel_build(std::uint32_t major) { return {Kind::IntelBuild, major}; }
  static JavaRule legacy_launchwrapper() { return {Kind::LegacyLaunchwrapper, 0}; }
  static JavaRule legacy_linux() { return {Kind::LegacyLinux, 0}; }
  static JavaRule forge_major(std::uint32_t major) { return {Kind::ForgeMajor, major}; }

  // The highest major the rule allows, where it caps one.
  std::optional<std::uint32_t> ceiling() const;
  bool broken_by(const JavaRuntime& runtime) const;
  // Only the Forge rule may be broken by an automatic choice, which then ranks later.
  bool soft() const { return kind == Kind::ForgeMajor; }

  friend bool operator==(const JavaRule&, const JavaRule&) = default;
};

struct JavaChoice {
  JavaRuntime runtime;
  std::vector<JavaRule> broken;  // in rule order
  bool from_game_path = false;

  std::optional<std::uint32_t> advised_major() const;
  bool breaks_required() const;

  friend bool operator==(const JavaChoice&, const JavaChoice&) = default;
};

std::vector<JavaRule> rules(const JavaNeeds& needs, const tervane_minecraft::PlatformFamily& family,
                            const tervane_minecraft::MachineArchitecture& architecture);

std::optional<JavaChoice> choose(std::span<const JavaRuntime> runtimes, const JavaNeeds& needs,
                                 const std::optional<std::filesystem::path>& game_java_path,
                                 const tervane_minecraft::HostProfile& host);

std::optional<std::uint32_t> install_major(const JavaNeeds& needs, const tervane_minecraft::HostProfile& host);
// True when only an x86_64 build of Java will do.
bool install_build(const JavaNeeds& needs, const tervane_minecraft::HostProfile& host);

// True on an Arm macOS or Windows host whose game ships natives for that family only for Intel.
bool intel_natives_only(std::span<const std::string> natives, const tervane_minecraft::PlatformFamily& family,
                        const tervane_minecraft::MachineArchitecture& architecture);

// "1.20.5" as {1, 20, 5}; none for anything but dot-separated numbers.
std::optional<std::vector<std::uint32_t>> release_number(std::string_view text);
// Every run of digits: "17.0.9+9" gives {17, 0, 9, 9}.
std::vector<std::uint32_t> version_parts(std::string_view text);

}  // namespace tervane_core::java
