// JavaRuntime: one Java installation, known only by looking into its folder.
//
//   if (auto java = JavaRuntime::inspect("/usr/lib/jvm/java-17-openjdk-amd64")) {
//     java->major;         // 17
//     java->architecture;  // "x86_64", from the release file or the executable's header
//   }
//
// Inspection reads the home's "release" file and, only when that names no architecture, the
// first 1024 bytes of "bin/java"; it never starts Java. Every failure means "not a Java home":
// nothing is reported, written or cached. Blocking file reads: run it off the UI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_minecraft/environment.hpp"

namespace tervane_core::java {

struct JavaRuntime {
  std::filesystem::path home;  // exactly as given to `inspect`, neither absolute nor resolved
  std::filesystem::path java;  // home/bin/java, or home/bin/java.exe when only that exists
  std::string version;         // JAVA_VERSION as written, e.g. "17.0.9" or "1.8.0_392"
  std::uint32_t major = 0;
  std::optional<std::string> implementor;   // "Oracle" and "Azul" shortened, "N/A" dropped
  std::optional<std::string> architecture;  // OS_ARCH, else from the executable's header

  static std::optional<JavaRuntime> inspect(const std::filesystem::path& home);
  // A path a person gives: the home two levels above (".../bin/java"), the path itself, or its
  // macOS bundle's "Contents/Home", the first that is a Java home.
  static std::optional<JavaRuntime> at(const std::filesystem::path& path);

  // True when the runtime runs without translation on `host` (an unknown architecture counts).
  bool is_native(const tervane_minecraft::HostProfile& host) const;
  // True when `home` lies inside `folder`, comparing whole path components.
  bool installed_under(const std::filesystem::path& folder) const;

  friend bool operator==(const JavaRuntime&, const JavaRuntime&) = default;
};

// The major version of a Java version text: "1.8.0_392" gives 8, "17.0.9" 17, "25-ea" 25.
std::optional<std::uint32_t> parse_major(std::string_view version);

// True only on macOS on 64-bit Arm without Rosetta 2's runtime library.
bool rosetta_missing(const tervane_minecraft::HostProfile& host);

// Paths compared by their components, so "a//b/./" equals "a/b".
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
// Component by component, each component by its bytes.
bool path_less(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tervane_core::java
