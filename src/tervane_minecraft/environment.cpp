#include "tervane_minecraft/environment.hpp"

#include <algorithm>
#include <array>

#include <re2/re2.h>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_minecraft {
namespace {

using tervane_text::ascii_lower;
using tervane_text::equals_ignoring_ascii_case;

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view lowered) {
  return std::find(names.begin(), names.end(), lowered) != names.end();
}

constexpr std::array<std::string_view, 2> kWindowsNames{"windows", "win"};
constexpr std::array<std::string_view, 3> kOsxNames{"osx", "mac", "macos"};
constexpr std::array<std::string_view, 1> kLinuxNames{"linux"};
constexpr std::array<std::string_view, 2> kBsdNames{"bsd", "linux"};

bool is_family_alias(std::string_view lowered) {
  return listed(kWindowsNames, lowered) || listed(kOsxNames, lowered) || listed(kBsdNames, lowered);
}

constexpr std::array<std::string_view, 6> kX86Names{"32", "x86", "i386", "i486", "i586", "i686"};
constexpr std::array<std::string_view, 4> kX86_64Names{"64", "x64", "amd64", "x86_64"};
constexpr std::array<std::string_view, 4> kArm32Names{"arm", "arm32", "armv7", "armv7l"};
constexpr std::array<std::string_view, 2> kArm64Names{"arm64", "aarch64"};

bool is_architecture_alias(std::string_view lowered) {
  return listed(kX86Names, lowered) || listed(kX86_64Names, lowered) || listed(kArm32Names, lowered) ||
         listed(kArm64Names, lowered);
}

}  // namespace

bool PlatformFamily::matches_name(std::string_view name) const {
  const std::string lowered = ascii_lower(name);
  switch (kind_) {
    case Kind::Windows: return listed(kWindowsNames, lowered);
    case Kind::Osx: return listed(kOsxNames, lowered);
    case Kind::Linux: return listed(kLinuxNames, lowered);
    case Kind::Bsd: return listed(kBsdNames, lowered);
    case Kind::Other: return !is_family_alias(lowered) && equals_ignoring_ascii_case(name, other_name_);
  }
  return false;
}

std::string_view PlatformFamily::natives_key() const {
  switch (kind_) {
    case Kind::Windows: return "windows";
    case Kind::Osx: return "osx";
    case Kind::Linux:
    case Kind::Bsd: return "linux";
    case Kind::Other: return other_name_;
  }
  return other_name_;
}

std::string_view MachineArchitecture::canonical_name() const {
  switch (kind_) {
    case Kind::X86: return "x86";
    case Kind::X86_64: return "x86_64";
    case Kind::Arm32: return "arm32";
    case Kind::Arm64: return "arm64";
    case Kind::Other: return other_name_;
  }
  return other_name_;
}

unsigned MachineArchitecture::width() const {
  switch (kind_) {
    case Kind::X86:
    case Kind::Arm32: return 32;
    case Kind::X86_64:
    case Kind::Arm64: return 64;
    case Kind::Other: return 0;
  }
  return 0;
}

bool MachineArchitecture::matches_name(std::string_view name) const {
  const std::string lowered = ascii_lower(name);
  switch (kind_) {
    case Kind::X86: return listed(kX86Names, lowered);
    case Kind::X86_64: return listed(kX86_64Names, lowered);
    case Kind::Arm32: return listed(kArm32Names, lowered);
    case Kind::Arm64: return listed(kArm64Names, lowered);
    case Kind::Other: return !is_architecture_alias(lowered) && equals_ignoring_ascii_case(name, other_name_);
  }
  return false;
}

HostProfile HostProfile::current() {
  HostProfile host;
#if defined(_WIN32)
  host.family = PlatformFamily::windows();
#elif defined(__APPLE__)
  host.family = PlatformFamily::osx();
#elif defined(__linux__)
  host.family = PlatformFamily::linux();
#elif defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__) || defined(__DragonFly__)
  host.family = PlatformFamily::bsd();
#else
  host.family = PlatformFamily::other("unknown");
#endif
#if defined(__x86_64__) || defined(_M_X64)
  host.architecture = MachineArchitecture::x86_64();
#elif defined(__aarch64__) || defined(_M_ARM64)
  host.architecture = MachineArchitecture::arm64();
#elif defined(__i386__) || defined(_M_IX86)
  host.architecture = MachineArchitecture::x86();
#elif defined(__arm__) || defined(_M_ARM)
  host.architecture = MachineArchitecture::arm32();
#else
  host.architecture = MachineArchitecture::other("unknown");
#endif
  return host;
}

bool HostProfile::applies(const CompatibilityRule& rule) const {
  if (rule.os) {
    const PlatformRequirement& os = *rule.os;
    if (os.name) {
      const std::string_view name = *os.name;
      const auto hyphen = name.find('-');
      if (hyphen == std::string_view::npos) {
        if (!family.matches_name(name)) return false;
      } else if (!family.matches_name(name.substr(0, hyphen)) || !architecture.matches_name(name.substr(hyphen + 1))) {
        return false;
      }
    }
    if (os.version && !matches_entire(*os.version, os_version)) return false;
    if (os.arch && !matches_entire(*os.arch, architecture.canonical_name())) return false;
  }
  for (const auto& [feature, wanted] : rule.features) {
    const auto found = features.find(feature);
    if (found == features.end() || found->second != wanted) return false;
  }
  return true;
}

bool HostProfile::allows(std::span<const CompatibilityRule> rules) const {
  if (rules.empty()) return true;
  RuleDecision decision = RuleDecision::disallow;
  for (const CompatibilityRule& rule : rules) {
    if (applies(rule)) decision = rule.action;
  }
  return decision == RuleDecision::allow;
}

HostProfile HostProfile::with_feature(std::string name, bool value) && {
  features.insert_or_assign(std::move(name), value);
  return std::move(*this);
}

tervane_json::Enumeration<RuleDecision> json_enum(tervane_json::Tag<RuleDecision>) {
  return {"string or map", {{RuleDecision::allow, "allow"}, {RuleDecision::disallow, "disallow"}}};
}

tervane_json::Record<PlatformRequirement> json_record(tervane_json::Tag<PlatformRequirement>) {
  using namespace tervane_json;
  return Record<PlatformRequirement>("struct PlatformRequirement", DefaultFields)
      .field("name", &PlatformRequirement::name)
      .field("version", &PlatformRequirement::version)
      .field("arch", &PlatformRequirement::arch);
}

tervane_json::Record<CompatibilityRule> json_record(tervane_json::Tag<CompatibilityRule>) {
  using namespace tervane_json;
  return Record<CompatibilityRule>("struct CompatibilityRule", DefaultFields)
      .field("action", &CompatibilityRule::action)
      .field("os", &CompatibilityRule::os)
      .field("features", &CompatibilityRule::features);
}

bool matches_entire(std::string_view pattern, std::string_view text) {
  RE2::Options options;
  options.set_log_errors(false);
  const RE2 regex(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!regex.ok()) return false;
  re2::StringPiece match;
  const re2::StringPiece input(text.data(), text.size());
  if (!regex.Match(input, 0, input.size(), RE2::UNANCHORED, &match, 1)) return false;
  return match.data() == input.data() && match.size() == input.size();
}

}  // namespace tervane_minecraft
