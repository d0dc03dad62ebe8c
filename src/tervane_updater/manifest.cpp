#include "tervane_updater/manifest.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_updater {
namespace {

// The fields of a line split at runs of Unicode white space.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto scalar = tervane_text::next_scalar(line, at);
    const bool blank = tervane_text::is_white_space(scalar.value);
    if (blank && start != std::string_view::npos) {
      out.push_back(line.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = at;
    }
    at += scalar.bytes.empty() ? 1 : scalar.bytes.size();
  }
  if (start != std::string_view::npos) out.push_back(line.substr(start));
  return out;
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string lower(std::string_view hex) {
  std::string out(hex);
  for (char& c : out) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::optional<AssetTarget> AssetTarget::current() {
#if defined(__APPLE__) && defined(__aarch64__)
  return macos_arm64();
#else
  return std::nullopt;
#endif
}

std::string AssetTarget::platform() {
#if defined(__APPLE__)
  std::string os = "macos";
#elif defined(_WIN32)
  std::string os = "windows";
#else
  std::string os = "linux";
#endif
#if defined(__aarch64__)
  return os + " aarch64";
#else
  return os + " x86_64";
#endif
}

std::expected<UpdateRelease, UpdateError> find_asset(std::string_view list, const AssetTarget& target) {
  std::vector<UpdateRelease> found;
  while (!list.empty()) {
    const auto feed = list.find('\n');
    std::string_view line = list.substr(0, feed);
    list = feed == std::string_view::npos ? std::string_view() : list.substr(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const auto parts = fields(line);
    if (parts.size() != 2) continue;
    const std::string_view digest = parts[0];
    const std::string_view name = parts[1];
    if (!name.starts_with(package_prefix) || !name.ends_with(target.suffix)) continue;

    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), hex_digit)) {
      return std::unexpected(UpdateError::manifest("invalid checksum for " + std::string(name)));
    }
    if (name.size() < package_prefix.size() + target.suffix.size()) {
      return std::unexpected(UpdateError::manifest("unexpected asset name " + std::string(name)));
    }
    const std::string_view version_text =
        name.substr(package_prefix.size(), name.size() - package_prefix.size() - target.suffix.size());
    auto version = tervane_core::SemanticVersion::parse(version_text);
    if (!version) {
      return std::unexpected(
          UpdateError::manifest("invalid version in " + std::string(name) + ": " + version.error()));
    }
    found.push_back({.asset = std::string(name), .sha256 = lower(digest), .version = std::move(*version)});
  }
  if (found.empty()) {
    return std::unexpected(UpdateError::manifest("no " + std::string(target.os) + ' ' + std::string(target.arch) +
                                                 " package in SHA256SUMS.txt"));
  }
  if (found.size() > 1) {
    return std::unexpected(UpdateError::manifest("found " + std::to_string(found.size()) + " matching platform packages"));
  }
  return std::move(found.front());
}

}  // namespace tervane_updater
