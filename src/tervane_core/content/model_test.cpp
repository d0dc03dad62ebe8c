/*
 * Holds the stored JSON form of versions and summaries to exact text, and checks what the readers
 * refuse. Most cases start from the text written for a known value, alter one thing in it and read
 * it again, so a refusal can be put down to that change. The last test covers the choice of the
 * install file, which involves no JSON.
 */
#include "tervane_core/content/model.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_core::content {
namespace {

// Mixes set and unset values: size 0, no download page, no version id on the dependency and an
// empty changelog. The expected text can thus show that zero, null and "" are written out, not
// left away.
Version sample() {
  Version v;
  v.id = "v1";
  v.project_id = "p1";
  v.name = "Sodium 0.5";
  v.number = "0.5.0";
  v.channel = ReleaseChannel::Beta;
  v.game_versions = {"1.20.1"};
  v.loaders = {"fabric"};
  v.published = "2024-05-01T00:00:00Z";
  v.files = {
      VersionFile{"https://cdn/a.jar", "a.jar", true, 0, "0123456789abcdef0123456789abcdef01234567", std::nullopt}};
  v.dependencies = {Dependency{"fabric-api", std::nullopt, DependencyKind::Required}};
  v.downloads = 12;
  v.changelog_format = TextFormat::Html;
  return v;
}

TEST(DiscoveryModel, VersionIsWrittenWholeInFieldOrderAndReadsBack) {
  const auto text = to_json(sample());
  EXPECT_EQ(text, R"({"id":"v1","project_id":"p1","name":"Sodium 0.5","number":"0.5.0","channel":"Beta",)"
                  R"("game_versions":["1.20.1"],"loaders":["fabric"],"published":"2024-05-01T00:00:00Z",)"
                  R"("files":[{"url":"https://cdn/a.jar","filename":"a.jar","primary":true,"size":0,)"
                  R"("sha1":"0123456789abcdef0123456789abcdef01234567","download_page":null}],)"
                  R"("dependencies":[{"project_id":"fabric-api","version_id":null,"kind":"Required"}],)"
                  R"("downloads":12,"changelog":"","changelog_format":"Html"})");
  // A failed read never equals a version, so this comparison checks success and content at once.
  EXPECT_EQ(version_from_json(text), sample());
  EXPECT_EQ(to_json(std::optional<Version>()), "null");
  EXPECT_EQ(optional_version_from_json("null").value(), std::optional<Version>());
  EXPECT_EQ(optional_version_from_json(text).value(), std::optional<Version>(sample()));
  // Null is a value only for the optional reader; the plain one needs an object.
  EXPECT_FALSE(version_from_json("null"));
}

TEST(DiscoveryModel, VersionMissingAnyKeyIsRefused) {
  const std::string text = to_json(sample());
  // Each piece includes its trailing comma, so the text stays valid JSON after the cut and the
  // missing key is the only reason to refuse it.
  for (const char* key : {"\"changelog\":\"\",",
                          "\"dependencies\":[{\"project_id\":\"fabric-api\",\"version_id\":null,"
                          "\"kind\":\"Required\"}],"}) {
    auto cut = text;
    cut.erase(cut.find(key), std::string_view(key).size());
    EXPECT_FALSE(version_from_json(cut)) << cut;
  }
  auto twice = text;
  // Position 1 is just after the opening brace, so "id" now occurs twice.
  twice.insert(1, "\"id\":\"x\",");
  EXPECT_FALSE(version_from_json(twice));
  // Anything but white space after the value is refused, as the next line's accepted " \n" shows
  // by contrast.
  EXPECT_FALSE(version_from_json(text + " x"));
  EXPECT_TRUE(version_from_json(text + " \n"));
}

TEST(DiscoveryModel, EnumerationTextsAreExact) {
  auto with_channel = [](std::string channel) {
    auto text = to_json(sample());
    // 6 is the length of "Beta" with its two quotes, so the replacement has to bring its own.
    text.replace(text.find("\"Beta\""), 6, "\"" + channel + "\"");
    return version_from_json(text);
  };
  EXPECT_TRUE(with_channel("Release"));
  EXPECT_FALSE(with_channel("release"));
  EXPECT_FALSE(with_channel("RELEASE"));

  ProjectSummary summary{"p", "slug", "Title", ProjectKind::resource_pack, std::nullopt, std::nullopt, "https://x"};
  EXPECT_NE(to_json(summary).find(R"("kind":"resource_pack")"), std::string::npos);
  auto text = to_json(summary);
  // 13 is the length of "resource_pack"; dropping the underscore alone is enough to make the text
  // unknown.
  text.replace(text.find("resource_pack"), 13, "resourcepack");
  EXPECT_FALSE(summary_from_json(text));
}

TEST(DiscoveryModel, SummaryOptionalKeysMayBeMissingOrNull) {
  ProjectSummary bare{"p", "s", "T", std::nullopt, std::nullopt, std::nullopt, "https://p"};
  EXPECT_EQ(to_json(bare),
            R"({"id":"p","slug":"s","title":"T","kind":null,"icon_url":null,"author":null,"page_url":"https://p"})");
  EXPECT_EQ(summary_from_json(to_json(bare)), bare);
  // One text covers three allowances: keys out of order, an unknown key, and the three optional
  // keys missing.
  EXPECT_EQ(summary_from_json(R"({"page_url":"https://p","title":"T","id":"p","slug":"s","extra":[1]})"), bare);
  // Without "slug" here and without "page_url" on the next line, the summary is refused, as both
  // are required.
  EXPECT_FALSE(summary_from_json(R"({"id":"p","title":"T","page_url":"https://p"})"));
  EXPECT_FALSE(summary_from_json(R"({"id":"p","slug":"s","title":"T"})"));
}

TEST(DiscoveryModel, DependencyNeedsOnlyItsKind) {
  auto dependency = tervane_json::read<Dependency>(R"({"kind":"Required"})");
  ASSERT_TRUE(dependency);
  EXPECT_EQ(*dependency, (Dependency{std::nullopt, std::nullopt, DependencyKind::Required}));
}

TEST(DiscoveryModel, InstallFileIsTheFirstPrimaryElseTheFirst) {
  Version v;
  EXPECT_EQ(v.install_file(), nullptr);
  // Two files are marked primary, so "b" must win by its place in the list.
  v.files = {VersionFile{.filename = "a"}, VersionFile{.filename = "b", .primary = true},
             VersionFile{.filename = "c", .primary = true}};
  EXPECT_EQ(v.install_file()->filename, "b");
  // With no primary left the choice falls back to the front of the list, "a".
  v.files[1].primary = v.files[2].primary = false;
  EXPECT_EQ(v.install_file()->filename, "a");
}

}  // namespace
}  // namespace tervane_core::content
