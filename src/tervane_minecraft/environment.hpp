// Platform rules and the host they are tested against.
//
// Release documents guard libraries and arguments with compatibility rules: a rule applies
// on some operating systems, processor architectures or launch features, and the last rule
// that applies decides. `HostProfile::allows` evaluates such a list for one host:
//
//   auto host = HostProfile::current().with_feature("has_custom_resolution", true);
//   if (host.allows(library.rules)) { ... }
//
// Everything here is pure: no files, no network, no shared state.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/record.hpp"

namespace tervane_minecraft {

// An operating-system family; names in documents are matched through its aliases.
class PlatformFamily {
 public:
  enum class Kind { Windows, Osx, Linux, Bsd, Other };

  static PlatformFamily windows() { return PlatformFamily(Kind::Windows, {}); }
  static PlatformFamily osx() { return PlatformFamily(Kind::Osx, {}); }
  static PlatformFamily linux() { return PlatformFamily(Kind::Linux, {}); }
  static PlatformFamily bsd() { return PlatformFamily(Kind::Bsd, {}); }
  static PlatformFamily other(std::string name) { return PlatformFamily(Kind::Other, std::move(name)); }

  Kind kind() const { return kind_; }
  // The family's own name for `Other`, empty for the named families.
  const std::string& other_name() const { return other_name_; }

  // True when `name` (ASCII case ignored) names this family: "win" names Windows, "mac"
  // names Osx, and "linux" names both Linux and Bsd.
  bool matches_name(std::string_view name) const;

  // The key library `natives` maps use: "windows", "osx", "linux" (also for Bsd), or the
  // family's own name.
  std::string_view natives_key() const;

  friend bool operator==(const PlatformFamily&, const PlatformFamily&) = default;

 private:
  PlatformFamily(Kind kind, std::string name) : kind_(kind), other_name_(std::move(name)) {}
  Kind kind_;
  std::string other_name_;
};

// A processor architecture with its canonical name ("x86", "x86_64", "arm32", "arm64").
class MachineArchitecture {
 public:
  enum class Kind { X86, X86_64, Arm32, Arm64, Other };

  static MachineArchitecture x86() { return MachineArchitecture(Kind::X86, {}); }
  static MachineArchitecture x86_64() { return MachineArchitecture(Kind::X86_64, {}); }
  static MachineArchitecture arm32() { return MachineArchitecture(Kind::Arm32, {}); }
  static MachineArchitecture arm64() { return MachineArchitecture(Kind::Arm64, {}); }
  static MachineArchitecture other(std::string name) { return MachineArchitecture(Kind::Other, std::move(name)); }

  Kind kind() const { return kind_; }
  std::string_view canonical_name() const;
  // Pointer width as used in natives classifiers: 32, 64, or 0 for an unknown architecture.
  unsigned width() const;
  // True when `name` (ASCII case ignored) is one of this architecture's aliases.
  bool matches_name(std::string_view name) const;

  friend bool operator==(const MachineArchitecture&, const MachineArchitecture&) = default;

 private:
  MachineArchitecture(Kind kind, std::string name) : kind_(kind), other_name_(std::move(name)) {}
  Kind kind_;
  std::string other_name_;
};

enum class RuleDecision { allow, disallow };

// The "os" part of a rule; every part that is present must match.
struct PlatformRequirement {
  std::optional<std::string> name;     // family, or family and architecture joined by a hyphen
  std::optional<std::string> version;  // pattern the whole OS version must match
  std::optional<std::string> arch;     // pattern the whole canonical architecture name must match

  friend bool operator==(const PlatformRequirement&, const PlatformRequirement&) = default;
};

struct CompatibilityRule {
  RuleDecision action = RuleDecision::allow;
  std::optional<PlatformRequirement> os;
  std::map<std::string, bool> features;

  friend bool operator==(const CompatibilityRule&, const CompatibilityRule&) = default;
};

// JSON forms: a rule is an object (or an array by position) with "action" (allow when
// missing), "os" and "features"; the action is "allow" or "disallow".
tervane_json::Enumeration<RuleDecision> json_enum(tervane_json::Tag<RuleDecision>);
tervane_json::Record<PlatformRequirement> json_record(tervane_json::Tag<PlatformRequirement>);
tervane_json::Record<CompatibilityRule> json_record(tervane_json::Tag<CompatibilityRule>);

// The host that rules, natives and Java needs are tested against. A default-built profile is
// Linux on x86_64 with nothing else set; `current()` describes this machine.
struct HostProfile {
  std::string os_version;
  PlatformFamily family = PlatformFamily::linux();
  MachineArchitecture architecture = MachineArchitecture::x86_64();
  std::map<std::string, bool> features;

  // The profile of the machine this program was built for, with an empty OS version and no
  // features. The composition root takes it once and hands it to every service.
  static HostProfile current();

  // True when the rule list allows what it guards on this host: an empty list allows;
  // otherwise the last rule that applies decides, and no applying rule disallows.
  bool allows(std::span<const CompatibilityRule> rules) const;
  bool applies(const CompatibilityRule& rule) const;

  HostProfile with_feature(std::string name, bool value) &&;
  HostProfile with_feature(std::string name, bool value) const& {
    return HostProfile(*this).with_feature(std::move(name), value);
  }

  friend bool operator==(const HostProfile&, const HostProfile&) = default;
};

// True when the regular expression's leftmost-first match covers the whole text. A pattern
// that does not compile matches nothing. Matching time is linear in the text (RE2).
bool matches_entire(std::string_view pattern, std::string_view text);

}  // namespace tervane_minecraft
