/*
 * Pins the edges of the plug-in contract: language choice, setting constraints, stored JSON, form
 * encoding and content search validation. Expected texts are written out as literals, so a change
 * to the stored format fails here even when writing and reading still agree with each other. The
 * JSON tests go through the same generic read and write calls for any type, which find its codec
 * by its type. The last test stands in the content namespace because it checks search queries
 * against declared capabilities.
 */
#include "tervane_plugin_api/plugin.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"
#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_api/network.hpp"

namespace tervane_plugin_api::plugin {
namespace {

// The tag check is a case-sensitive prefix test: "eng" counts as English, while "EN" and the too
// short "e" fall back to Chinese.
TEST(Words, EnglishOnlyForEnTagsWithEnglishText) {
  const Words both{"中文", "English"};
  const Words chinese_only{"中文", ""};
  EXPECT_EQ(both.get("en"), "English");
  EXPECT_EQ(both.get("en-US"), "English");
  EXPECT_EQ(both.get("eng"), "English");
  EXPECT_EQ(both.get("EN"), "中文");
  EXPECT_EQ(both.get("e"), "中文");
  EXPECT_EQ(both.get(""), "中文");
  EXPECT_EQ(both.get("zh-CN"), "中文");
  EXPECT_EQ(chinese_only.get("en"), "中文");
}

TEST(SettingKind, AcceptsOnlyItsOwnKindWithinConstraints) {
  const SettingKind choice{SettingKind::Choice{{"fast", "fancy"}, "fast"}};
  EXPECT_TRUE(choice.accepts(Choice{"fancy"}));
  EXPECT_FALSE(choice.accepts(Choice{"Fancy"}));
  EXPECT_FALSE(choice.accepts(Text{"fancy"}));
  // An empty option list accepts nothing, not even its own initial value.
  EXPECT_FALSE((SettingKind{SettingKind::Choice{{}, ""}}.accepts(Choice{""})));

  const SettingKind exact{SettingKind::Number{5, 5, 5}};
  EXPECT_TRUE(exact.accepts(Number{5}));
  EXPECT_FALSE(exact.accepts(Number{6}));
  // With min 2 above max 1 no number fits, so 1 is refused although it is both the maximum and the
  // initial value.
  EXPECT_FALSE((SettingKind{SettingKind::Number{2, 1, 1}}.accepts(Number{1})));
  EXPECT_TRUE((SettingKind{SettingKind::Text{""}}.accepts(Text{""})));
  // Choice and Text both hold a string; the kind decides, not the content.
  EXPECT_FALSE((SettingKind{SettingKind::Text{""}}.accepts(Choice{""})));
  EXPECT_EQ((SettingKind{SettingKind::Toggle{true}}.default_value()), SettingValue(Toggle{true}));
}

TEST(PluginError, DisplayText) {
  EXPECT_EQ(PluginError::permission_denied().to_string(), "permission denied");
  EXPECT_EQ(PluginError::invalid("invalid LOD").to_string(), "invalid LOD");
}

// "b" is stored before "a" but written after it: std::map orders its keys, so equal states give
// equal text.
TEST(PluginState, RoundTripsWithNoChoiceAsNull) {
  PluginState state;
  state.values["b"] = Number{-3};
  state.values["a"] = Choice{"x"};
  const auto text = *tervane_json::write_compact(state);
  EXPECT_EQ(text, R"({"enabled":null,"values":{"a":{"Choice":"x"},"b":{"Number":-3}}})");
  EXPECT_EQ(tervane_json::read<PluginState>(text).value(), state);
}

TEST(PluginState, ReadingAcceptsTheArrayFormAndRefusesMalformedValues) {
  auto array = tervane_json::read<PluginState>(R"([true, {"k": {"Toggle": false}}])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->enabled, true);
  EXPECT_EQ(array->values.at("k"), SettingValue(Toggle{false}));
  // Missing members take their defaults: no choice and no values.
  EXPECT_EQ(tervane_json::read<PluginState>("{}")->values.size(), 0u);
  auto repeated = tervane_json::read<PluginState>(R"({"values": {"k": {"Text": "a"}, "k": {"Text": "b"}}})");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->values.at("k"), SettingValue(Text{"b"}));  // the last occurrence wins

  // In turn: a fraction does not fit an integer, a bare string is no kind object, two kinds in one
  // value are ambiguous, and a repeated record member is an error, unlike a repeated key inside
  // "values".
  for (const char* bad :
       {R"({"values": {"k": {"Number": 1.5}}})", R"({"values": {"k": "Toggle"}})",
        R"({"values": {"k": {"Toggle": true, "Text": "x"}}})", R"({"enabled": true, "enabled": false})"}) {
    EXPECT_FALSE(tervane_json::read<PluginState>(bad)) << bad;
  }
}

TEST(FileStat, ArrayFormEqualsObjectForm) {
  EXPECT_EQ(tervane_json::read<FileStat>("[5, 7]").value(),
            tervane_json::read<FileStat>(R"({"len":5,"modified_ms":7})").value());
  // Both members are required here, whereas a PluginState may omit either of its own.
  EXPECT_FALSE(tervane_json::read<FileStat>(R"({"len":5})"));
}

// Encoding works on bytes, so "é" becomes its two UTF-8 bytes, %C3%A9. A space turns into "+", and
// "~" is encoded as well.
TEST(FormEncode, KeepsUnreservedBytesAndEncodesEveryOther) {
  EXPECT_EQ(network::form_encode("Az09*-._ ~/%é"), "Az09*-._+%7E%2F%25%C3%A9");
}

TEST(FetchRequest, JsonWithEmptyBodyIsAPostWithAPresentEmptyBody) {
  const auto request = network::FetchRequest::json("https://x.org", "");
  EXPECT_EQ(request.method, network::FetchMethod::Post);
  ASSERT_TRUE(request.body);
  EXPECT_TRUE(request.body->empty());
  EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{{"content-type", "application/json"}}));
}

}  // namespace
}  // namespace tervane_plugin_api::plugin

namespace tervane_plugin_api::content {
namespace {

// One query is changed step by step. Each refused value is replaced or reset before the next
// check, so every failure comes from the latest change alone.
TEST(SearchQuery, ValidatesAgainstTheKindsSupport) {
  const PickSupport any_only{.max_picks = 5, .exclusions = false, .match_any = true, .match_all = false};
  Capabilities caps;
  KindSupport mods;
  mods.sorts = {Sort::Relevance};
  mods.categories = any_only;
  mods.max_game_versions = 2;
  caps.kinds.push_back(mods);

  SearchQuery query;
  EXPECT_TRUE(query.validate(caps));
  query.categories = {{"a", false, true}, {"b", false, true}};
  EXPECT_TRUE(query.validate(caps));
  query.categories = {{"a", false, true}, {"b", false, false}};
  EXPECT_EQ(query.validate(caps).error().to_string(), "unsupported content search selection");
  query.categories = {{"a", true, false}};
  EXPECT_FALSE(query.validate(caps));  // exclusions not supported, even alone
  query.categories = {{" \t", false, false}};
  // The escaped bytes are U+3000, the ideographic space, so blank covers more than ASCII
  // whitespace.
  query.loaders = {{"\xE3\x80\x80", false, false}};  // blank picks count as none, support or not
  EXPECT_TRUE(query.validate(caps));
  query.game_versions = {"1", "2"};
  EXPECT_TRUE(query.validate(caps));
  query.game_versions.push_back("3");
  EXPECT_FALSE(query.validate(caps));
  query.game_versions.clear();
  // False is a filter like true; only an unset value asks for nothing.
  query.open_source = false;
  EXPECT_FALSE(query.validate(caps));
  query.open_source.reset();
  query.sort = Sort::Title;
  EXPECT_FALSE(query.validate(caps));
  query.sort = Sort::Relevance;
  query.kind = ProjectKind::Shader;
  EXPECT_FALSE(query.validate(caps));
}

}  // namespace
}  // namespace tervane_plugin_api::content
