/*
 * Tests address building, version list decoding, the default choice and profile rewriting on
 * in-memory text, without any network. Expected values are mostly exact strings and ordered lists,
 * so a change in encoding, member order or error wording fails here. fetch_versions is not
 * exercised.
 */
#include "tervane_core/minecraft/loader.hpp"

#include <gtest/gtest.h>

namespace tervane_core::minecraft::loader {
namespace {

// Different hosts for the two services, so that mixing them up changes the expected address.
Endpoints endpoints() {
  Endpoints e;
  e.fabric_meta = "https://fabric.test";
  e.quilt_meta = "https://quilt.test";
  return e;
}

TEST(LoaderAddresses, name_the_list_and_profile_of_fabric_and_quilt_only) {
  EXPECT_EQ(versions_url(Loader::Fabric, "1.21.4", endpoints()), "https://fabric.test/v2/versions/loader/1.21.4");
  EXPECT_EQ(profile_url(Loader::Fabric, "1.21.4", "0.16.9", endpoints()),
            "https://fabric.test/v2/versions/loader/1.21.4/0.16.9/profile/json");
  EXPECT_EQ(versions_url(Loader::Quilt, "1.21.4", endpoints()), "https://quilt.test/v3/versions/loader/1.21.4");
  EXPECT_EQ(profile_url(Loader::Quilt, "1.21.4", "0.27.1", endpoints()),
            "https://quilt.test/v3/versions/loader/1.21.4/0.27.1/profile/json");
  // These must give nothing rather than fall through to Quilt's path.
  for (Loader other : {Loader::Vanilla, Loader::Forge, Loader::NeoForge}) {
    EXPECT_EQ(versions_url(other, "1.21.4", endpoints()), std::nullopt);
    EXPECT_EQ(profile_url(other, "1.21.4", "1", endpoints()), std::nullopt);
  }
}

TEST(LoaderAddresses, a_text_is_always_exactly_one_segment) {
  struct Case {
    std::string_view segment;
    std::string expected;
  };
  // Only an exact "." or ".." is skipped, so "..." stays. In the fifth case the space, "?", "#",
  // "%" and "\" become 20, 3F, 23, 25 and 5C, while "+" and "-" pass unchanged.
  const Case cases[] = {
      {"a/b", "https://m/x/a%2Fb"},
      {"..", "https://m/x"},
      {".", "https://m/x"},
      {"...", "https://m/x/..."},
      {"a b?#%\\", "https://m/x/a%20b%3F%23%25%5C"},
      {"1.20-pre1+build.3", "https://m/x/1.20-pre1+build.3"},
      {"é", "https://m/x/%C3%A9"},
  };
  for (const Case& c : cases) EXPECT_EQ(join("https://m/x", {c.segment}), c.expected) << c.segment;
  // The ".." game version vanishes and the loader version follows the base directly, so the path
  // cannot climb out of it.
  EXPECT_EQ(profile_url(Loader::Fabric, "..", "0.1", endpoints()),
            "https://fabric.test/v2/versions/loader/0.1/profile/json");
}

TEST(LoaderVersions, keep_entries_with_a_version_in_document_order) {
  // The last three entries each fail a different way: a null loader, an empty version and no
  // loader at all. The unknown "build" and "intermediary" members are ignored.
  auto versions = decode_versions(R"([
    {"loader": {"version": "0.16.9", "stable": true, "build": 1}},
    {"loader": null},
    {"loader": {"version": ""}},
    {"intermediary": {"version": "1.21.4"}}
  ])");
  ASSERT_TRUE(versions.has_value()) << versions.error().message();
  EXPECT_EQ(*versions, (std::vector<LoaderVersion>{{"0.16.9", true}}));
  // An empty list is a success, not an error.
  EXPECT_EQ(decode_versions("[]"), std::vector<LoaderVersion>{});
}

TEST(LoaderVersions, without_stable_the_version_text_decides) {
  auto versions = decode_versions(R"([
    {"loader": {"version": "0.26.4"}}, {"loader": {"version": "0.27.0-beta.1"}},
    {"loader": {"version": "0.17.7+build.1"}}, {"loader": {"version": "1.0-rc+build.2"}},
    {"loader": {"version": "0.20.0+rc"}}, {"loader": {"version": "0.9.0-beta", "stable": true}}
  ])");
  ASSERT_TRUE(versions.has_value());
  // "1.0-rc+build.2" has a hyphen but counts as stable because it contains "+build"; "0.20.0+rc"
  // has a plus without "+build" and does not. The explicit flag on "0.9.0-beta" wins over its
  // text.
  EXPECT_EQ(*versions, (std::vector<LoaderVersion>{{"0.26.4", true},
                                                   {"0.27.0-beta.1", false},
                                                   {"0.17.7+build.1", true},
                                                   {"1.0-rc+build.2", true},
                                                   {"0.20.0+rc", false},
                                                   {"0.9.0-beta", true}}));
}

TEST(LoaderVersions, a_wrong_shape_fails_the_whole_document) {
  // In turn: a string where a boolean belongs, an object instead of the list, text that is not
  // JSON, and a string where a record belongs.
  for (std::string_view text : {R"([{"loader": {"version": "1", "stable": "yes"}}])", R"({"loader": {}})",
                                "<html>502 Bad Gateway</html>", R"([{"loader": "0.16.9"}])"}) {
    auto versions = decode_versions(text);
    ASSERT_FALSE(versions.has_value()) << text;
    EXPECT_EQ(versions.error().kind(), LoaderError::Kind::Unexpected);
    EXPECT_TRUE(versions.error().message().starts_with("unexpected loader answer: ")) << versions.error().message();
  }
  // The message must name the record that failed to read.
  EXPECT_NE(decode_versions(R"([{"loader": "0.16.9"}])").error().message().find("struct RawLoader"), std::string::npos);
}

TEST(LoaderVersions, recommended_is_the_first_stable_else_the_first) {
  // The stable version wins although a newer beta is listed before it.
  EXPECT_EQ(recommended({{"0.17.0-beta.1", false}, {"0.16.9", true}}), (LoaderVersion{"0.16.9", true}));
  EXPECT_EQ(recommended({{"0.17.0-beta.1", false}}), (LoaderVersion{"0.17.0-beta.1", false}));
  EXPECT_EQ(recommended({}), std::nullopt);
}

TEST(LoaderProfile, sets_id_in_place_and_appends_inherits_from) {
  auto profile = normalize_profile(R"({"id": "x", "mainClass": "m"})", "fabric-loader-0.16.9-1.21.4", "1.21.4");
  EXPECT_EQ(profile, R"({"id":"fabric-loader-0.16.9-1.21.4","mainClass":"m","inheritsFrom":"1.21.4"})");
  // The mirror case: "inheritsFrom" keeps its first place with the new value, and the missing "id"
  // goes to the end.
  EXPECT_EQ(normalize_profile(R"({"inheritsFrom": "old", "a": 1})", "i", "g"),
            R"({"inheritsFrom":"g","a":1,"id":"i"})");

  // "[]" parses and is turned down by the object check, while "{" already fails in the parser;
  // both count as Unexpected.
  auto array = normalize_profile("[]", "i", "g");
  ASSERT_FALSE(array.has_value());
  EXPECT_EQ(array.error().message(), "unexpected loader answer: profile is not an object");
  EXPECT_EQ(normalize_profile("{", "i", "g").error().kind(), LoaderError::Kind::Unexpected);
}

}  // namespace
}  // namespace tervane_core::minecraft::loader
