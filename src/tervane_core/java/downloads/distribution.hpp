// The game maker's Java runtime list: which Java majors it offers for a host, which runtime
// answers a request, and the file manifest of one runtime with its safety rules. Also the two
// download sources and builds the system knows, and the error of the download side of Java.
//
//   auto choice = choose_for_host(list_text, host, 21, /*intel=*/false);
//   // fetch choice->manifest.url, then:
//   auto entries = read_manifest(bytes, choice->manifest, is_trusted_source);
//   for (auto& [path, entry] : *entries) place(install_root, path) ...
//
// Pure: texts go in, values come out. Fetching, staging and verifying files is the Java
// installation's work.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_json/record.hpp"
#include "tervane_minecraft/environment.hpp"

namespace tervane_core::java {

// Where a downloaded Java comes from; JSON "mojang" or "oracle_graal_vm". The settings keep it
// (key `java_source`), so it is declared there, below this module.
using settings::JavaSource;
// Which build of Java to install; JSON "any" (the host's own) or "intel" (x86_64, which Apple
// silicon runs under Rosetta 2).
enum class JavaBuild : std::uint8_t { Any, Intel };

tervane_json::Enumeration<JavaBuild> json_enum(tervane_json::Tag<JavaBuild>);

// The install folder of a GraalVM major ("graalvm-21"); none for the game maker's list, whose
// folder comes from `RuntimeChoice::folder`.
std::optional<std::string> folder_name(JavaSource source, std::uint32_t major);

// The source to download from: GraalVM only when preferred and it offers the major (or any
// major, when none is asked for) on this host.
JavaSource source_for(JavaSource preferred, const tervane_minecraft::HostProfile& host,
                      std::optional<std::uint32_t> major);

class JavaRuntimeError {
 public:
  enum class Kind { UnusableList, NoDownloadForSystem, NoDownloadForMajor, Refused };

  // "unusable Java runtime list: {text}"
  static JavaRuntimeError unusable_list(std::string text) { return {Kind::UnusableList, std::move(text), {}}; }
  // "no downloadable Java for this system"
  static JavaRuntimeError no_download_for_system() { return {Kind::NoDownloadForSystem, {}, {}}; }
  // "no downloadable Java {major} for this system"
  static JavaRuntimeError no_download_for_major(std::optional<std::uint32_t> major) {
    return {Kind::NoDownloadForMajor, {}, major};
  }
  // "refused "{text}" in the Java runtime list"
  static JavaRuntimeError refused(std::string text) { return {Kind::Refused, std::move(text), {}}; }

  Kind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  std::optional<std::uint32_t> major() const noexcept { return major_; }
  std::string message() const;

  friend bool operator==(const JavaRuntimeError&, const JavaRuntimeError&) = default;

 private:
  JavaRuntimeError(Kind kind, std::string detail, std::optional<std::uint32_t> major)
      : kind_(kind), detail_(std::move(detail)), major_(major) {}
  Kind kind_;
  std::string detail_;
  std::optional<std::uint32_t> major_;
};

// A document or file to download and what it must be.
struct Download {
  std::string url;
  std::string sha1;
  std::uint64_t size = 0;  // 0 when the list gives none

  friend bool operator==(const Download&, const Download&) = default;
};
tervane_json::Record<Download> json_record(tervane_json::Tag<Download>);

struct RuntimeChoice {
  std::string component;  // "java-runtime-delta", "jre-legacy", ...
  std::string platform;   // the list's key it was found under, e.g. "mac-os"
  std::string version;    // the first entry's version name
  Download manifest;
  std::uint32_t major = 0;

  // The component name on the host's own platform key, else "{component}-{platform}".
  std::string folder(const tervane_minecraft::HostProfile& host) const;

  friend bool operator==(const RuntimeChoice&, const RuntimeChoice&) = default;
};

// One item of a runtime's file manifest.
struct Entry {
  struct File {
    Download download;  // the raw form
    bool executable = false;
    friend bool operator==(const File&, const File&) = default;
  };
  struct Directory {
    friend bool operator==(const Directory&, const Directory&) = default;
  };
  struct Link {
    std::string target;  // relative to the folder holding the link
    friend bool operator==(const Link&, const Link&) = default;
  };
  std::variant<File, Directory, Link> value;

  friend bool operator==(const Entry&, const Entry&) = default;
};

using AddressCheck = std::function<bool(std::string_view url)>;

// The runtime list's platform keys to try on `host`, the host's own first.
std::vector<std::string> platform_keys(const tervane_minecraft::HostProfile& host);

// The distinct majors offered for the host, ascending.
std::expected<std::vector<std::uint32_t>, JavaRuntimeError> offered_majors(std::string_view list_text,
                                                                           const tervane_minecraft::HostProfile& host);

std::expected<RuntimeChoice, JavaRuntimeError> choose_for_host(std::string_view list_text,
                                                               const tervane_minecraft::HostProfile& host,
                                                               std::optional<std::uint32_t> major, bool intel);

// The file manifest's entries in path order; one unsafe path, untrusted address, escaping link
// or unknown entry refuses the whole manifest.
std::expected<std::vector<std::pair<std::string, Entry>>, JavaRuntimeError> parse_manifest(
    std::string_view manifest_text, const AddressCheck& trusted);

// `parse_manifest` of fetched bytes, after checking them against the size and SHA-1 the runtime
// list gives for the manifest: the list is the only thing that vouches for the manifest, which
// in turn vouches for every file.
std::expected<std::vector<std::pair<std::string, Entry>>, JavaRuntimeError> read_manifest(
    std::string_view manifest_bytes, const Download& expected, const AddressCheck& trusted);

// True for https addresses on the game maker's launcher-metadata, metadata and data hosts.
bool is_trusted_source(std::string_view url);

// True when a link at `link_path` (relative to the runtime root) with `target` never leaves the root.
bool link_stays_inside(std::string_view link_path, std::string_view target);

// Where a manifest path goes in the install root: a top "jre.bundle" folder is dissolved.
std::filesystem::path place(const std::filesystem::path& root, std::string_view path);

// A relative path from a document that is safe to join below a folder: not empty, no leading
// "/", no ":" or backslash, no control character, and no empty, "." or ".." part.
bool is_safe_relative(std::string_view path);

// The scheme and host of an address (both lower case), when it parses.
std::optional<std::pair<std::string, std::string>> scheme_and_host(std::string_view url);

}  // namespace tervane_core::java
