// Oracle GraalVM JDK archives: the second source of a downloaded Java. Oracle publishes the
// latest build of each major under a fixed address per platform, beside a ".sha256" file.
//
//   auto archive = graalvm::archive(host, 21);      // address, checksum address, zip or tar.gz
//   auto digest = graalvm::parse_checksum(text);    // fetched from archive->checksum_url
//
// Pure; fetching, verifying and unpacking are the installation's work (archive.hpp unpacks).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/java/downloads/distribution.hpp"
#include "tervane_minecraft/environment.hpp"

namespace tervane_core::java::graalvm {

struct GraalvmArchive {
  std::string url;
  std::string checksum_url;  // url + ".sha256"
  std::uint32_t major = 0;
  bool zip = false;  // Windows; a gzip-compressed tar everywhere else

  friend bool operator==(const GraalvmArchive&, const GraalvmArchive&) = default;
};

// 21 and 25 on the hosts Oracle builds for; empty elsewhere.
std::vector<std::uint32_t> offered_majors(const tervane_minecraft::HostProfile& host);

std::expected<GraalvmArchive, JavaRuntimeError> archive(const tervane_minecraft::HostProfile& host,
                                                        std::uint32_t major);

// The SHA-256 of a ".sha256" file's first word, in lower case.
std::expected<std::string, JavaRuntimeError> parse_checksum(std::string_view text);

// True for https addresses on Oracle's download host.
bool is_trusted_source(std::string_view url);

}  // namespace tervane_core::java::graalvm
