/*
 * Pins down how the Forge and NeoForge readers turn server documents into version lists, using
 * small inline JSON documents. The Forge cases share one metadata and one promotions document,
 * while the NeoForge cases carry their own. Expected lists are compared whole, so order, version
 * text and the stable flag all count. The last test checks the numbering that ties a NeoForge
 * version to its game version.
 */
#include "tervane_core/minecraft/forge_meta.hpp"

#include <gtest/gtest.h>

namespace tervane_core::minecraft::forge_meta {
namespace {

using Versions = std::vector<LoaderVersion>;

// Two of the five 1.20.1 entries must be dropped: "1.20.1-" has nothing after the prefix, and
// "1.20-46.0.1" carries another game's prefix.
constexpr std::string_view kMetadata = R"({
  "1.20.1": ["1.20.1-47.0.1", "1.20.1-47.1.0", "1.20.1-", "1.20-46.0.1", "1.20.1-47.2.0"],
  "1.7.10": ["1.7.10-10.13.4.1614-1.7.10"]
})";
// Latest and recommended differ for 1.20.1, so reading the wrong key would mark 47.2.0 stable
// instead of 47.1.0.
constexpr std::string_view kPromotions =
    R"({"homepage": "x", "promos": {"1.20.1-latest": "47.2.0", "1.20.1-recommended": "47.1.0",
        "1.7.10-recommended": "10.13.4.1614"}})";

TEST(ForgeVersions, newest_first_without_prefix_and_the_recommended_one_stable) {
  EXPECT_EQ(forge_versions(kMetadata, kPromotions, "1.20.1"),
            (Versions{{"47.2.0", false}, {"47.1.0", true}, {"47.0.1", false}}));
  // The promotion is matched against the part before the first '-': "10.13.4.1614-1.7.10" counts
  // as 10.13.4.1614.
  EXPECT_EQ(forge_versions(kMetadata, kPromotions, "1.7.10"), (Versions{{"10.13.4.1614-1.7.10", true}}));
  EXPECT_EQ(forge_versions(kMetadata, std::nullopt, "1.20.1"),
            (Versions{{"47.2.0", false}, {"47.1.0", false}, {"47.0.1", false}}));
  // A game the metadata doesn't list gives an empty list, not an error.
  EXPECT_EQ(forge_versions(kMetadata, kPromotions, "1.21"), Versions{});
}

TEST(ForgeVersions, unreadable_documents_fail) {
  // In turn: promotions without "promos", a number in place of a version list, text that isn't
  // JSON, and a promotion that isn't a string.
  for (auto [metadata, promotions] : {std::pair<std::string_view, std::optional<std::string_view>>{kMetadata, "{}"},
                                      {R"({"1.20.1": 5})", std::nullopt},
                                      {"<html></html>", std::nullopt},
                                      {kMetadata, R"({"promos": {"a": 1}})"}}) {
    auto versions = forge_versions(metadata, promotions, "1.20.1");
    ASSERT_FALSE(versions.has_value()) << metadata;
    EXPECT_TRUE(versions.error().message().starts_with("unexpected loader answer: ")) << versions.error().message();
  }
  EXPECT_NE(forge_versions(kMetadata, "{}", "1.20.1").error().message().find("promos"), std::string::npos);
}

TEST(NeoForgeVersions, belong_to_their_game_version_newest_first) {
  constexpr std::string_view list = R"({"isSnapshot": false,
      "versions": ["20.2.3-beta", "20.2.88", "20.4.237", "21.0.167", "20.2.0-rc1", "20.2.0-alphaomega"]})";
  // Order is the document's reversed, not numeric, so 20.2.0-alphaomega leads 20.2.88. A "-alpha"
  // inside a longer word still makes a version unstable.
  EXPECT_EQ(neoforge_versions(list, std::nullopt, "1.20.2"),
            (Versions{{"20.2.0-alphaomega", false}, {"20.2.0-rc1", false}, {"20.2.88", true}, {"20.2.3-beta", false}}));
  EXPECT_EQ(neoforge_versions(list, std::nullopt, "1.21"), (Versions{{"21.0.167", true}}));
  // The older list is read only for 1.20.1.
  EXPECT_EQ(neoforge_versions(list, "not json", "1.21"), (Versions{{"21.0.167", true}}));
}

TEST(NeoForgeVersions, game_1_20_1_adds_the_older_artifact_list) {
  constexpr std::string_view list = R"({"versions": ["20.1.5-beta", "20.1.6"]})";
  constexpr std::string_view older = R"({"versions": ["1.20.1-47.1.3", "1.20.1-47.1.106", "forge-", "47.1.0-beta"]})";
  // The older list comes first, reversed and stripped of its prefixes; "forge-" becomes an empty
  // version that is still offered, giving 4 + 2 = 6 entries.
  EXPECT_EQ(neoforge_versions(list, older, "1.20.1"), (Versions{{"47.1.0-beta", false},
                                                                {"", true},
                                                                {"47.1.106", true},
                                                                {"47.1.3", true},
                                                                {"20.1.6", true},
                                                                {"20.1.5-beta", false}}));
  EXPECT_EQ(neoforge_versions(list, std::nullopt, "1.20.1"), (Versions{{"20.1.6", true}, {"20.1.5-beta", false}}));
  // For 1.20.1 an unreadable older list fails the whole call, even though the first list is good.
  auto broken = neoforge_versions(list, R"({"versions": [1]})", "1.20.1");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind(), LoaderError::Kind::Unexpected);
  EXPECT_NE(neoforge_versions("{}", std::nullopt, "1.20.1").error().message().find("versions"), std::string::npos);
}

TEST(NeoForgeGameVersion, maps_the_numbering_to_the_game_version) {
  // Up to 21.x the game is "1." plus the first two pieces, with a zero second piece dropped. A
  // leading 0 makes the second piece the game itself. The 26.x texts need four pieces, so "26.1.0"
  // maps to nothing. 4294967296 is one more than 32 unsigned bits hold.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"20.2.3-beta", "1.20.2"},
      {"20.4.237", "1.20.4"},
      {"21.0.167", "1.21"},
      {"21.1.77", "1.21.1"},
      {"+21.1.77", "1.21.1"},
      {"0.25w14craftmine.3-beta", "25w14craftmine"},
      {"26.1.1.3", "26.1.1"},
      {"26.1.0.0-alpha.1+snapshot-1", "26.1-snapshot-1"},
      {"26.1.0", std::nullopt},
      {"20.2", std::nullopt},
      {"20.x.1", std::nullopt},
      {".1.2", std::nullopt},
      {"4294967296.1.2", std::nullopt},
      {"-1.2.3", std::nullopt},
  };
  for (const auto& [version, game] : cases) EXPECT_EQ(neoforge_game_version(version), game) << version;
}

}  // namespace
}  // namespace tervane_core::minecraft::forge_meta
