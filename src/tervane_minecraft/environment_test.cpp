#include "tervane_minecraft/environment.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_minecraft {
namespace {

HostProfile mac_arm64() {
  HostProfile host;
  host.family = PlatformFamily::osx();
  host.architecture = MachineArchitecture::arm64();
  return host;
}

HostProfile linux_x86_64() {
  HostProfile host;
  host.family = PlatformFamily::linux();
  host.architecture = MachineArchitecture::x86_64();
  return host;
}

HostProfile windows_x86() {
  HostProfile host;
  host.family = PlatformFamily::windows();
  host.architecture = MachineArchitecture::x86();
  host.os_version = "10.0";
  return host;
}

CompatibilityRule os_rule(RuleDecision action, std::string name) {
  CompatibilityRule rule;
  rule.action = action;
  rule.os = PlatformRequirement{std::move(name), std::nullopt, std::nullopt};
  return rule;
}

CompatibilityRule rule_from(std::string_view json) {
  auto rule = tervane_json::read<CompatibilityRule>(json);
  EXPECT_TRUE(rule) << rule.error().message();
  return rule.value_or(CompatibilityRule{});
}

TEST(HostProfile, current_follows_the_machine_it_was_built_for) {
  const HostProfile host = HostProfile::current();
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(host.family, PlatformFamily::linux());
  EXPECT_EQ(host.architecture, MachineArchitecture::x86_64());
#endif
  EXPECT_EQ(host.os_version, "");
  EXPECT_TRUE(host.features.empty());
}

TEST(HostProfile, rule_lists_decide_by_the_last_applying_rule) {
  const auto allow = CompatibilityRule{};
  const auto disallow = CompatibilityRule{RuleDecision::disallow, std::nullopt, {}};
  struct Case {
    std::vector<CompatibilityRule> rules;
    bool on_mac;
    bool on_linux;
  };
  const std::vector<Case> cases = {
      {{}, true, true},
      {{allow}, true, true},
      {{disallow}, false, false},
      {{allow, os_rule(RuleDecision::disallow, "osx")}, false, true},
      {{os_rule(RuleDecision::allow, "windows")}, false, false},
      {{os_rule(RuleDecision::allow, "linux")}, false, true},
      {{os_rule(RuleDecision::allow, "osx"), os_rule(RuleDecision::allow, "linux")}, true, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(mac_arm64().allows(cases[i].rules), cases[i].on_mac) << "case " << i;
    EXPECT_EQ(linux_x86_64().allows(cases[i].rules), cases[i].on_linux) << "case " << i;
  }
}

TEST(HostProfile, os_names_match_family_and_architecture) {
  struct Case {
    const char* name;
    bool mac_arm64;
    bool linux_x86_64;
    bool windows_x86;
  };
  const Case cases[] = {
      {"osx", true, false, false},         {"OSX", true, false, false},          {"mac", true, false, false},
      {"macos", true, false, false},       {"osx-arm64", true, false, false},    {"osx-aarch64", true, false, false},
      {"osx-x86_64", false, false, false}, {"osx-", false, false, false},        {"windows", false, false, true},
      {"win", false, false, true},         {"windows-x86", false, false, true},  {"windows-32", false, false, true},
      {"windows-64", false, false, false}, {"linux", false, true, false},        {"linux-amd64", false, true, false},
      {"linux-64", false, true, false},    {"linux-arm64", false, false, false}, {"bsd", false, false, false},
      {"solaris", false, false, false},
  };
  for (const Case& c : cases) {
    const std::vector<CompatibilityRule> rules{os_rule(RuleDecision::allow, c.name)};
    EXPECT_EQ(mac_arm64().allows(rules), c.mac_arm64) << c.name;
    EXPECT_EQ(linux_x86_64().allows(rules), c.linux_x86_64) << c.name;
    EXPECT_EQ(windows_x86().allows(rules), c.windows_x86) << c.name;
  }
}

TEST(HostProfile, bsd_and_other_families_match_their_own_names) {
  EXPECT_TRUE(PlatformFamily::bsd().matches_name("linux"));
  EXPECT_TRUE(PlatformFamily::bsd().matches_name("BSD"));
  EXPECT_FALSE(PlatformFamily::linux().matches_name("bsd"));
  EXPECT_TRUE(PlatformFamily::other("Haiku").matches_name("haiku"));
  EXPECT_FALSE(PlatformFamily::other("linux").matches_name("linux"));
  EXPECT_TRUE(PlatformFamily::other("").matches_name(""));
  EXPECT_FALSE(PlatformFamily::osx().matches_name(""));

  EXPECT_TRUE(MachineArchitecture::other("riscv64").matches_name("RISCV64"));
  EXPECT_FALSE(MachineArchitecture::other("x64").matches_name("x64"));
  EXPECT_TRUE(MachineArchitecture::arm32().matches_name("armv7l"));
  EXPECT_TRUE(MachineArchitecture::x86().matches_name("i686"));
  EXPECT_FALSE(MachineArchitecture::x86_64().matches_name("x86"));
}

TEST(HostProfile, version_and_arch_patterns_must_match_the_whole_text) {
  struct Case {
    std::optional<std::string> version;
    std::optional<std::string> arch;
    bool mac_arm64;    // empty OS version
    bool windows_x86;  // OS version 10.0
  };
  const std::vector<Case> cases = {
      {"^10\\.5\\.\\d$", std::nullopt, false, false},
      {".*", std::nullopt, true, true},
      {"(", std::nullopt, false, false},
      {"10\\.\\d", std::nullopt, false, true},
      {"10", std::nullopt, false, false},
      {std::nullopt, "arm64", true, false},
      {std::nullopt, "arm.*", true, false},
      {std::nullopt, "aarch64", false, false},
      {std::nullopt, "x86", false, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    CompatibilityRule rule;
    rule.os = PlatformRequirement{std::nullopt, cases[i].version, cases[i].arch};
    const std::vector<CompatibilityRule> rules{rule};
    EXPECT_EQ(mac_arm64().allows(rules), cases[i].mac_arm64) << "case " << i;
    EXPECT_EQ(windows_x86().allows(rules), cases[i].windows_x86) << "case " << i;
  }
}

TEST(MatchesEntire, leftmost_first_match_must_cover_the_text) {
  EXPECT_TRUE(matches_entire("10\\.5\\.\\d", "10.5.8"));
  EXPECT_TRUE(matches_entire("^10\\.5\\.\\d$", "10.5.8"));
  EXPECT_FALSE(matches_entire("10\\.5", "10.5.8"));
  EXPECT_FALSE(matches_entire("x86|x86_64", "x86_64"));
  EXPECT_TRUE(matches_entire("x86_64|x86", "x86_64"));
  EXPECT_TRUE(matches_entire("", ""));
  EXPECT_FALSE(matches_entire("[", "["));
}

TEST(HostProfile, features_must_be_held_with_the_same_value) {
  CompatibilityRule wants_true;
  wants_true.features["has_custom_resolution"] = true;
  CompatibilityRule wants_false;
  wants_false.features["has_custom_resolution"] = false;

  HostProfile plain = linux_x86_64();
  EXPECT_FALSE(plain.allows(std::vector{wants_true}));
  EXPECT_FALSE(plain.allows(std::vector{wants_false}));

  HostProfile with = linux_x86_64().with_feature("has_custom_resolution", true);
  EXPECT_TRUE(with.allows(std::vector{wants_true}));
  EXPECT_FALSE(with.allows(std::vector{wants_false}));
}

TEST(CompatibilityRuleJson, reads_the_forms_documents_use) {
  EXPECT_EQ(rule_from(R"({})"), CompatibilityRule{});
  EXPECT_EQ(rule_from(R"({"os": null, "unknown": [1, 2]})"), CompatibilityRule{});
  EXPECT_EQ(rule_from(R"({"os": {"name": "osx"}})"), os_rule(RuleDecision::allow, "osx"));
  EXPECT_EQ(rule_from(R"({"action": {"disallow": null}})").action, RuleDecision::disallow);
  EXPECT_EQ(rule_from(R"(["disallow"])"), (CompatibilityRule{RuleDecision::disallow, std::nullopt, {}}));
  EXPECT_EQ(
      rule_from(R"(["allow", ["linux"], {"is_demo_user": true}])"),
      (CompatibilityRule{
          RuleDecision::allow, PlatformRequirement{"linux", std::nullopt, std::nullopt}, {{"is_demo_user", true}}}));
}

TEST(CompatibilityRuleJson, refuses_wrong_actions_and_types) {
  struct Case {
    const char* json;
    const char* message_start;
  };
  const Case cases[] = {
      {R"({"action": "Allow"})", "unknown variant `Allow`, expected `allow` or `disallow`"},
      {R"({"action": "allow", "action": "allow"})", "duplicate field `action`"},
      {R"({"os": "osx"})", "invalid type: string \"osx\", expected struct PlatformRequirement"},
      {R"(5)", "invalid type: integer `5`, expected struct CompatibilityRule"},
      {R"({"features": {"a": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"(["allow", null, {}, 4])", "trailing"},
  };
  for (const Case& c : cases) {
    auto rule = tervane_json::read<CompatibilityRule>(c.json);
    ASSERT_FALSE(rule) << c.json;
    EXPECT_TRUE(rule.error().message().starts_with(c.message_start)) << c.json << " gave " << rule.error().message();
  }
}

TEST(CompatibilityRuleJson, writes_action_first_and_leaves_out_empty_parts) {
  EXPECT_EQ(*tervane_json::write_compact(CompatibilityRule{}), R"({"action":"allow"})");
  CompatibilityRule rule;
  rule.action = RuleDecision::disallow;
  rule.os = PlatformRequirement{"osx", "^10\\.5", std::nullopt};
  rule.features = {{"b", true}, {"a", false}};
  EXPECT_EQ(*tervane_json::write_compact(rule),
            R"({"action":"disallow","os":{"name":"osx","version":"^10\\.5"},"features":{"a":false,"b":true}})");
}

}  // namespace
}  // namespace tervane_minecraft
