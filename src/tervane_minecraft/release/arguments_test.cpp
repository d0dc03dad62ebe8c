/*
 * Pins how argument templates are read from JSON, rendered for a host, written back and merged.
 * Placeholder expansion is checked by itself first, then through rendering, where the rules decide
 * whether a group yields its texts. The JSON tables compare either the compact text written back
 * or the start of the refusal, and a failing row prints its input. The last test follows absent
 * and empty lists through both JSON and merging, because the two must stay distinct.
 */
#include "tervane_minecraft/release/arguments.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_minecraft::release {
namespace {

// The rendering test relies on this default profile leaving `has_custom_resolution` unset.
HostProfile linux_host() { return HostProfile{}; }

TEST(ExpandVariables, replaces_known_placeholders_only) {
  const Variables vars{{"a", "1"}, {"b", "2"}, {"loop", "${a}"}};
  struct Case {
    const char* text;
    const char* expanded;
  };
  // In "$${a}" the first dollar is plain text, so the result is "$1". In "${${a}}" the inner
  // placeholder is not expanded either, and "${loop}" yields the text "${a}" because its value is
  // not scanned again.
  const Case cases[] = {
      {"${a}${b}", "12"},       {"$${a}", "$1"},
      {"${a}}", "1}"},          {"x${a", "x${a"},
      {"${unset}", "${unset}"}, {"${loop}", "${a}"},
      {"${}", "${}"},           {"no placeholders", "no placeholders"},
      {"${${a}}", "${${a}}"},   {"--dir=${a}/${b}", "--dir=1/2"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_variables(c.text, vars), c.expanded) << c.text;
}

TEST(ArgumentTemplate, renders_by_rules_and_features) {
  const Variables vars{{"w", "854"}};
  CompatibilityRule custom;
  // The rule now matches only a host whose profile sets this feature to true, so the same template
  // yields nothing for the default host and two texts once the feature is added.
  custom.features["has_custom_resolution"] = true;
  const auto guarded = ArgumentTemplate::guarded({custom}, {"--width", "${w}"});

  EXPECT_EQ(ArgumentTemplate::plain("${w}").render(linux_host(), vars), std::vector<std::string>{"854"});
  EXPECT_TRUE(guarded.render(linux_host(), vars).empty());
  EXPECT_EQ(guarded.render(HostProfile{}.with_feature("has_custom_resolution", true), vars),
            (std::vector<std::string>{"--width", "854"}));
  // Without values there is nothing to yield, whatever the rules decide.
  EXPECT_TRUE(ArgumentTemplate::guarded({}, {}).render(linux_host(), vars).empty());
}

TEST(ArgumentTemplateJson, reads_plain_and_guarded_forms) {
  struct Case {
    const char* json;
    const char* written;
  };
  // The written form is normalised: a lone text becomes a one-element list, and "rules" is written
  // even when empty. List items that are not texts are dropped, so five items shrink to "a" and
  // "b". "value" wins over "values", and of two "value" keys the last one counts.
  const Case cases[] = {
      {R"("--demo")", R"("--demo")"},
      {R"({"value": "--demo"})", R"({"rules":[],"value":["--demo"]})"},
      {R"({"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]})",
       R"({"rules":[{"action":"allow","os":{"name":"osx"}}],"value":["-XstartOnFirstThread"]})"},
      {R"({"value": ["a", 5, null, "b", {"x": 1}]})", R"({"rules":[],"value":["a","b"]})"},
      {R"({"values": ["v"]})", R"({"rules":[],"value":["v"]})"},
      {R"({"value": "first", "values": ["ignored"]})", R"({"rules":[],"value":["first"]})"},
      {R"({"value": "old", "value": "new", "other": 1})", R"({"rules":[],"value":["new"]})"},
  };
  for (const Case& c : cases) {
    auto read = tervane_json::read<ArgumentTemplate>(c.json);
    ASSERT_TRUE(read) << c.json << ": " << read.error().message();
    EXPECT_EQ(*tervane_json::write_compact(*read), c.written) << c.json;
  }
}

TEST(ArgumentTemplateJson, refuses_other_shapes) {
  struct Case {
    const char* json;
    const char* message_start;
  };
  // The refusal quotes the offending JSON in compact form, which is why [1, "a"] comes back
  // without its space. An empty "rules" list is accepted, but a value is still required.
  const Case cases[] = {
      {R"(42)", "argument must be a string or object, got 42"},
      {R"([1, "a"])", "argument must be a string or object, got [1,\"a\"]"},
      {R"({"value": 5})", "argument value must be a string or string array, got 5"},
      {R"({"value": {"a": 1}})", "argument value must be a string or string array, got {\"a\":1}"},
      {R"({"rules": []})", "missing field `value`"},
      {R"({"rules": {}, "value": "x"})", "invalid type: map, expected a sequence"},
      {R"({"rules": [{"action": "Allow"}], "value": "x"})", "unknown variant `Allow`"},
  };
  for (const Case& c : cases) {
    auto read = tervane_json::read<ArgumentTemplate>(c.json);
    ASSERT_FALSE(read) << c.json;
    // Only the start is compared, so whatever the reader appends after it does not matter.
    EXPECT_TRUE(read.error().message().starts_with(c.message_start)) << c.json << " gave " << read.error().message();
  }
}

TEST(ArgumentGroups, absent_and_empty_lists_differ_in_json_and_merge) {
  auto game_only = tervane_json::read<ArgumentGroups>(R"({"game": ["a"], "other": 1})");
  ASSERT_TRUE(game_only);
  EXPECT_FALSE(game_only->jvm);
  EXPECT_EQ(*tervane_json::write_compact(*game_only), R"({"game":["a"]})");
  // A null list reads as absent and is left out when written, while [] survives as an empty list.
  auto empty_jvm = tervane_json::read<ArgumentGroups>(R"({"jvm": [], "game": null})");
  ASSERT_TRUE(empty_jvm);
  EXPECT_FALSE(empty_jvm->game);
  EXPECT_EQ(*tervane_json::write_compact(*empty_jvm), R"({"jvm":[]})");
  EXPECT_EQ(*tervane_json::write_compact(ArgumentGroups{}), R"({})");
  // Unlike a repeated "value" inside a template, a repeated list key is refused.
  EXPECT_FALSE(tervane_json::read<ArgumentGroups>(R"({"game": [], "game": []})"));

  // The parent lacks a jvm list, so the merge has to take the child's alone, while the game lists
  // are joined parent first.
  const ArgumentGroups parent{std::vector{ArgumentTemplate::plain("p")}, std::nullopt};
  const ArgumentGroups child{std::vector{ArgumentTemplate::plain("c")}, std::vector{ArgumentTemplate::plain("j")}};
  const auto merged = ArgumentGroups::merge(parent, child);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->game, (std::vector{ArgumentTemplate::plain("p"), ArgumentTemplate::plain("c")}));
  EXPECT_EQ(merged->jvm, std::vector{ArgumentTemplate::plain("j")});
  EXPECT_EQ(ArgumentGroups::merge(std::nullopt, child), child);
  EXPECT_EQ(ArgumentGroups::merge(std::nullopt, std::nullopt), std::nullopt);
  // One present input is enough for a present result, even though both of its lists are absent.
  EXPECT_EQ(ArgumentGroups::merge(ArgumentGroups{}, std::nullopt), ArgumentGroups{});
}

}  // namespace
}  // namespace tervane_minecraft::release
