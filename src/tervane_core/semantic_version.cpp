/*
 * Turns version text into numbers and identifier lists, writes it back and orders versions.
 * `parse` works from the right: it cuts off the build metadata, then the pre-release, and reads
 * the three numbers from what is left. Both lists pass through `identifiers`, so each parsed
 * identifier is nonempty, and joining and comparing build on that. The first failure ends the
 * parse with its sentence.
 */
#include "tervane_core/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tervane_core {
namespace {

// The empty check matters because `all_of` is true for an empty range.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number without leading zeros.
std::expected<std::uint64_t, std::string> number(std::string_view text, std::string_view what) {
  if (text.empty()) return std::unexpected(std::string(what) + " version is missing");
  if (!all_digits(text)) return std::unexpected(std::string(what) + " version is not a number");
  if (text.size() > 1 && text.front() == '0') {
    return std::unexpected(std::string(what) + " version has a leading zero");
  }
  std::uint64_t value = 0;
  // The text is known to be digits here, so what can still fail is the range: 18446744073709551615
  // passes and one more is refused.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::unexpected(std::string(what) + " version is too large");
  }
  return value;
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Cuts at each dot: "beta.2" gives "beta" and "2". A trailing dot, as in "beta.", leaves an empty
// rest that the next round refuses. With `numbers_checked` set "01" is refused, otherwise it is
// kept as written.
std::expected<std::vector<std::string>, std::string> identifiers(std::string_view text, bool numbers_checked,
                                                                 std::string_view what) {
  std::vector<std::string> out;
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty()) return std::unexpected("empty " + std::string(what) + " identifier");
    if (!std::all_of(part.begin(), part.end(), identifier_char)) {
      return std::unexpected("invalid character in " + std::string(what));
    }
    if (numbers_checked && all_digits(part) && part.size() > 1 && part.front() == '0') {
      return std::unexpected(std::string(what) + " number has a leading zero");
    }
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    text.remove_prefix(dot + 1);
  }
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  // Numbers are compared as text, so their size has no limit: "9" comes before "10" by length, and
  // "10" before "12" by its digits.
  if (a_number && b_number) {
    if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros: longer is larger
    return a.compare(b) <=> 0;
  }
  // A number comes before a word: "2" before "beta".
  if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_list(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t shared = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < shared; ++i) {
    if (auto order = compare_identifier(a[i], b[i]); order != 0) return order;
  }
  // When the shared part is equal the shorter list comes first: "beta" before "beta.1", and an
  // empty list before a filled one.
  return a.size() <=> b.size();
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

}  // namespace

std::expected<SemanticVersion, std::string> SemanticVersion::parse(std::string_view text) {
  if (text.empty()) return std::unexpected("empty version");
  SemanticVersion version;
  // The build metadata goes first because it may hold dashes: in "1.2.3+a-b" the dash must not
  // start a pre-release.
  const auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = identifiers(text.substr(plus + 1), false, "build metadata");
    if (!build) return std::unexpected(build.error());
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // Later dashes belong to the identifiers: "1.0.0-x-y" has the single pre-release identifier
  // "x-y".
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto pre = identifiers(text.substr(dash + 1), true, "pre-release");
    if (!pre) return std::unexpected(pre.error());
    version.pre = std::move(*pre);
    text = text.substr(0, dash);
  }
  constexpr std::string_view names[] = {"major", "minor", "patch"};
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = i < 2 ? text.find('.') : std::string_view::npos;
    if (i < 2 && dot == std::string_view::npos) {
      // The part at hand is checked before the next is reported missing: "x" says that major is
      // not a number, "0.2" that patch is missing.
      if (auto value = number(text, names[i]); !value) return std::unexpected(value.error());
      return std::unexpected(std::string(names[i + 1]) + " version is missing");
    }
    auto value = number(text.substr(0, dot), names[i]);
    if (!value) return std::unexpected(value.error());
    *parts[i] = *value;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return version;
}

std::string SemanticVersion::text() const {
  std::string out = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre.empty()) out += '-' + joined(pre);
  if (!build.empty()) out += '+' + joined(build);
  return out;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  // This must be settled before `compare_list`, which would put the empty list first and so
  // "1.0.0" before "1.0.0-beta".
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (auto order = compare_list(a.pre, b.pre); order != 0) return order;
  // `operator==` uses this order too, so versions that differ just in build metadata are not
  // equal.
  return compare_list(a.build, b.build);
}

}  // namespace tervane_core
