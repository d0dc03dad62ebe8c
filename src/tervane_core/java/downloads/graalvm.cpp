/*
 * Maps a host and a Java major to the address of an Oracle GraalVM JDK archive, and reads the
 * digest published for it. Both offered_majors and archive start from platform_name, so a host
 * without a platform string gets an empty list from the one and an error from the other. The host
 * constant goes into the built addresses and is also what is_trusted_source compares with. No
 * state is kept between calls.
 */
#include "tervane_core/java/downloads/graalvm.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::java::graalvm {

namespace {

using tervane_minecraft::HostProfile;
using Arch = tervane_minecraft::MachineArchitecture::Kind;
using Family = tervane_minecraft::PlatformFamily::Kind;

constexpr std::string_view download_host = "download.oracle.com";

// Pairs outside these five, such as Windows on Arm64, give nullopt, which callers treat as an
// unsupported host.
std::optional<std::string_view> platform_name(const HostProfile& host) {
  const auto family = host.family.kind();
  const auto arch = host.architecture.kind();
  if (family == Family::Osx && arch == Arch::X86_64) return "macos-x64";
  if (family == Family::Osx && arch == Arch::Arm64) return "macos-aarch64";
  if (family == Family::Linux && arch == Arch::X86_64) return "linux-x64";
  if (family == Family::Linux && arch == Arch::Arm64) return "linux-aarch64";
  if (family == Family::Windows && arch == Arch::X86_64) return "windows-x64";
  return std::nullopt;
}

// The first `count` characters of a text.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
    char32_t c;
    auto length = tervane_text::decode_at(text, at, c);
    // A length of 0 means the bytes did not decode; stepping one byte keeps the loop moving.
    at += length == 0 ? 1 : length;
  }
  return text.substr(0, at);
}

}  // namespace

std::vector<std::uint32_t> offered_majors(const HostProfile& host) {
  if (!platform_name(host)) return {};
  // archive tests for the same two majors, so change both places together.
  return {21, 25};
}

std::expected<GraalvmArchive, JavaRuntimeError> archive(const HostProfile& host, std::uint32_t major) {
  auto platform = platform_name(host);
  if (!platform) return std::unexpected(JavaRuntimeError::no_download_for_system());
  if (major != 21 && major != 25) return std::unexpected(JavaRuntimeError::no_download_for_major(major));
  const bool zip = host.family.kind() == Family::Windows;
  GraalvmArchive result;
  result.url = fmt::format("https://{}/graalvm/{}/latest/graalvm-jdk-{}_{}_bin.{}", download_host, major, major,
                           *platform, zip ? "zip" : "tar.gz");
  result.checksum_url = fmt::format("{}.sha256", result.url);
  result.major = major;
  result.zip = zip;
  return result;
}

std::expected<std::string, JavaRuntimeError> parse_checksum(std::string_view text) {
  std::size_t at = 0;
  // Sets length even when it returns false, because the second loop below steps over the word with
  // it. An undecodable byte counts as one byte of the word.
  auto whitespace_at = [&](std::size_t position, std::size_t& length) {
    char32_t c;
    length = tervane_text::decode_at(text, position, c);
    if (length == 0) {
      length = 1;
      return false;
    }
    return tervane_text::is_white_space(c);
  };
  std::size_t length = 0;
  while (at < text.size() && whitespace_at(at, length)) at += length;
  auto start = at;
  while (at < text.size() && !whitespace_at(at, length)) at += length;
  auto word = text.substr(start, at - start);
  // 256 bits at four per hex digit make 64 characters. Empty or blank text leaves an empty word
  // and fails here. The unsigned char parameter matters, as isxdigit is undefined for negative
  // values.
  if (word.size() == 64 && std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    return tervane_text::ascii_lower(word);
  }
  return std::unexpected(
      JavaRuntimeError::unusable_list(fmt::format("not a SHA-256 checksum: {}", quoted(first_characters(text, 80)))));
}

bool is_trusted_source(std::string_view url) {
  auto parts = scheme_and_host(url);
  return parts && parts->first == "https" && parts->second == download_host;
}

}  // namespace tervane_core::java::graalvm
