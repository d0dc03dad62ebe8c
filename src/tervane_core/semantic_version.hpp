// Semantic versions, the one parser and order of the code base: "1.2.3", "1.2.3-beta.2",
// "1.2.3+build.5". Major, minor and patch compare as numbers, then the pre-release (a version
// with one comes before the same version without), then the build metadata (none first).
//
//   auto v = SemanticVersion::parse("0.2.4");   // refused: "v0.2.4", "0.2", "01.2.3"
//   if (!v) show(v.error());                    // "minor version is missing"
//   if (*v > *SemanticVersion::parse("0.2.1")) ...
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_core {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated identifiers, empty when none
  std::vector<std::string> build;  // likewise

  // Fails with a short sentence naming what is wrong.
  static std::expected<SemanticVersion, std::string> parse(std::string_view text);

  // The usual form: "0.3.0-beta.1+build.5".
  std::string text() const;

  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }
};

}  // namespace tervane_core
