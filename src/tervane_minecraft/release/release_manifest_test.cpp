/*
 * Checks decode_json and encode_json from both sides: which documents are refused and with which
 * message, which keys survive a read and a write, and the exact text that is written. Most
 * expectations compare whole strings or message starts, so a change to field order, indentation or
 * wording shows up here.
 */
#include "tervane_minecraft/release/release_manifest.hpp"

#include <gtest/gtest.h>

#include "tervane_text/format.hpp"

namespace tervane_minecraft::release {
namespace {

// Gives a document with depth open containers at its deepest point: depth 3 puts [[]] under
// "deep", inside the outer object. The depth must be at least 2, since 1 leaves "deep" without a
// value. The doubled braces are fmt's escape for single ones.
std::string nested(std::size_t depth) {
  // The document's own object is the first level.
  std::string inner;
  for (std::size_t i = 1; i < depth; ++i) inner += "[";
  for (std::size_t i = 1; i < depth; ++i) inner += "]";
  return fmt::format(R"({{"id": "x", "deep": {}}})", inner);
}

TEST(ReleaseManifest, reading_refuses_with_the_document_messages) {
  struct Case {
    std::string json;
    std::string message_start;
  };
  // The blank ids include U+3000, a space outside ASCII, given as its three UTF-8 bytes. The
  // document with mainClass 5 has no id either, but reports the type error, because the id is
  // checked only after a successful read. 4294967296 is one more than a 32-bit unsigned field can
  // hold, and a leading byte order mark counts as a JSON fault.
  const std::vector<Case> cases = {
      {R"({})", "release JSON is missing a non-empty id"},
      {R"({"id": null})", "release JSON is missing a non-empty id"},
      {R"({"id": ""})", "release JSON is missing a non-empty id"},
      {R"({"id": " \t "})", "release JSON is missing a non-empty id"},
      {"{\"id\": \"\xE3\x80\x80\"}", "release JSON is missing a non-empty id"},
      {R"({"id": 5})", "release JSON error: invalid type: integer `5`, expected a string at line 1"},
      {R"({"id": "a", "id": "b"})", "release JSON error: duplicate field `id` at line 1"},
      {R"({"id": "a", "libraries": null})", "release JSON error: invalid type: null, expected a sequence"},
      {R"({"id": "a", "complianceLevel": -1})", "release JSON error: invalid value"},
      {R"({"id": "a", "complianceLevel": 4294967296})", "release JSON error: invalid value"},
      {R"({"id": "a", "complianceLevel": 1.5})", "release JSON error: invalid type: floating point `1.5`"},
      {R"({"id": "a"} x)", "release JSON error: trailing characters at line 1"},
      {"\xEF\xBB\xBF{\"id\": \"a\"}", "release JSON error: "},
      {R"([{"id": "a"}])", "release JSON error: invalid type: sequence, expected struct ReleaseWire"},
      {R"({"id": "a", "assetIndex": {"id": "5"}})", "release JSON error: missing field `url`"},
      {R"({"id": "a", "javaVersion": "17"})",
       "release JSON error: invalid type: string \"17\", expected struct JavaRequirement"},
      {R"({"id": "a", "libraries": [{"name": "g:a:1", "rules": [], "rules": []}]})",
       "release JSON error: duplicate field `rules`"},
      {R"({"id": "a", "arguments": {"game": [42]}})",
       "release JSON error: argument must be a string or object, got 42"},
      {R"({"mainClass": 5})", "release JSON error: invalid type: integer `5`"},
      {nested(128), "release JSON error: recursion limit exceeded"},
  };
  for (const Case& c : cases) {
    auto manifest = ReleaseManifest::decode_json(c.json);
    ASSERT_FALSE(manifest) << c.json;
    EXPECT_TRUE(manifest.error().message().starts_with(c.message_start))
        << c.json << " gave " << manifest.error().message();
  }
  // Together with the refused depth of 128 this fixes the nesting limit exactly: 127 levels still
  // read.
  EXPECT_TRUE(ReleaseManifest::decode_json(nested(127)));
}

TEST(ReleaseManifest, reading_keeps_every_top_level_key) {
  auto only_id = ReleaseManifest::decode_json(R"(  {"id": " a "}  )");
  ASSERT_TRUE(only_id);
  ReleaseManifest expected;
  expected.id = " a ";
  EXPECT_EQ(*only_id, expected);
  EXPECT_EQ(*only_id->encode_json(), "{\n  \"id\": \" a \"\n}");

  // Keys are case-sensitive, so "MainClass" is an unknown key and main_class stays empty. The
  // repeated zeta is allowed because it is unknown, and its last value wins, which leaves three
  // extra keys; a repeated known key such as id is refused.
  auto manifest = ReleaseManifest::decode_json(R"({
    "zeta": 1, "MainClass": "X", "alpha": {"b": [1e2, null], "a": "x"}, "zeta": 2,
    "id": "1.20.1", "downloads": {}, "logging": null, "libraries": [], "complianceLevel": 4294967295,
    "patches": [{"op": "add"}], "root": false})");
  ASSERT_TRUE(manifest) << manifest.error().message();
  EXPECT_FALSE(manifest->main_class);
  EXPECT_EQ(manifest->extra.size(), 3u);
  EXPECT_EQ(manifest->extra.at("zeta"), tervane_json::Value(2));
  EXPECT_EQ(manifest->compliance_level, 4294967295u);
  ASSERT_TRUE(manifest->downloads);
  EXPECT_TRUE(manifest->downloads->empty());
  EXPECT_FALSE(manifest->logging);
  // Extra keys come first in byte order, so the capital M sorts before alpha. The number 1e2 comes
  // back as 100.0. The null logging and the empty libraries disappear, while downloads is present
  // though empty and is written as {}.
  EXPECT_EQ(*manifest->encode_json(), R"({
  "MainClass": "X",
  "alpha": {
    "b": [
      100.0,
      null
    ],
    "a": "x"
  },
  "zeta": 2,
  "id": "1.20.1",
  "complianceLevel": 4294967295,
  "downloads": {},
  "root": false,
  "patches": [
    {
      "op": "add"
    }
  ]
})");
}

TEST(ReleaseManifest, writing_follows_the_key_order_and_reads_back) {
  // The text must already have the writer's own layout and key order, because the result is
  // compared with it character by character. The empty jvm list survives since it is present in
  // the document, not merely defaulted.
  const std::string document = R"({
  "id": "1.20.1",
  "minecraftArguments": "--username ${auth_player_name}",
  "arguments": {
    "game": [
      "--demo",
      {
        "rules": [
          {
            "action": "allow",
            "features": {
              "is_demo_user": true
            }
          }
        ],
        "value": [
          "--demo"
        ]
      }
    ],
    "jvm": []
  },
  "mainClass": "net.minecraft.client.main.Main",
  "inheritsFrom": "parent",
  "jar": "1.20.1",
  "assetIndex": {
    "id": "5",
    "url": "https://p/5.json",
    "sha1": "s",
    "size": 1,
    "totalSize": 2
  },
  "assets": "5",
  "complianceLevel": 1,
  "javaVersion": {
    "component": "java-runtime-gamma",
    "majorVersion": 17
  },
  "libraries": [
    {
      "name": "g:a:1",
      "rules": [
        {
          "action": "disallow",
          "os": {
            "name": "osx"
          }
        }
      ]
    }
  ],
  "compatibilityRules": [
    {
      "action": "allow"
    }
  ],
  "downloads": {
    "client": {
      "url": "https://p/client.jar",
      "sha1": "c",
      "size": 3
    }
  },
  "logging": {
    "client": {
      "file": {
        "id": "client-1.12.xml",
        "url": "https://p/log.xml",
        "size": 4
      },
      "argument": "-Dlog4j.configurationFile=${path}",
      "type": "log4j2-xml"
    }
  },
  "type": "release",
  "time": "t",
  "releaseTime": "r",
  "minimumLauncherVersion": 21,
  "root": true,
  "hidden": false,
  "patches": [
    1
  ]
})";
  auto manifest = ReleaseManifest::decode_json(document);
  ASSERT_TRUE(manifest) << manifest.error().message();
  EXPECT_EQ(*manifest->encode_json(), document);
}

TEST(ReleaseManifest, a_code_built_extra_key_named_like_a_known_key_is_replaced_in_place) {
  ReleaseManifest manifest;
  manifest.id = "real";
  manifest.extra.emplace("a", tervane_json::Value(1));
  // Reading never puts a known key into extra, so this state comes only from code. The key is
  // written once: it keeps the place that extra gives it, between a and z, but takes its value
  // from the field, "real".
  manifest.extra.emplace("id", tervane_json::Value("shadow"));
  manifest.extra.emplace("z", tervane_json::Value(2));
  EXPECT_EQ(*manifest.encode_json(), "{\n  \"a\": 1,\n  \"id\": \"real\",\n  \"z\": 2\n}");
}

}  // namespace
}  // namespace tervane_minecraft::release
