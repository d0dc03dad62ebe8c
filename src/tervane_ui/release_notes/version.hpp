// Semantic versions as release notes and updates compare them: "1.2.3", "1.2.3-beta.2",
// "1.2.3+build.5". Major, minor and patch compare as numbers, then the pre-release (a version
// with one comes before the same version without), then the build metadata (none first).
//
//   auto v = Version::parse("0.2.4");   // nothing for "v0.2.4", "0.2", "01.2.3"
//   if (*v > *Version::parse("0.2.1")) ...
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_ui::release_notes {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated identifiers, empty when none
  std::vector<std::string> build;  // likewise

  static std::optional<Version> parse(std::string_view text);

  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == std::strong_ordering::equal; }
};

}  // namespace tervane_ui::release_notes
