#include "tervane_core/settings/mirror_presets.hpp"

#include <gtest/gtest.h>

#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::settings {
namespace {

using Urls = std::vector<std::string>;

// Loopback origins, so nothing here could reach a real service.
Endpoints loopback() {
  Endpoints e;
  e.library = "http://127.0.0.1:7001";
  e.game_mirror = "http://127.0.0.1:7002";
  e.modrinth_files = "http://127.0.0.1:7003";
  e.content_mirror = "http://127.0.0.1:7004";
  return e;
}

class SourceChainTest : public testing::Test {
 protected:
  // A store with `mirrors` and the download order set as given (none: left unset).
  SettingsStore store(std::vector<MirrorRule> mirrors, std::optional<DownloadSourcePreference> source,
                      bool prefer_mirrors = false) {
    LauncherSettings document;
    document.mirrors = std::move(mirrors);
    document.download_source = source;
    document.prefer_mirrors = prefer_mirrors;
    EXPECT_TRUE(storage::persist::save(dir.path() / "settings.json", document, 1));
    return *SettingsStore::open(dir.path(), endpoints);
  }

  Urls candidates(const SettingsStore& s, std::string_view url) {
    auto chain = s.source_chain();
    EXPECT_TRUE(chain) << chain.error().message();
    return chain ? chain->candidates(url) : Urls{};
  }

  tervane_testkit::TempDir dir;
  Endpoints endpoints = loopback();
};

TEST_F(SourceChainTest, orders_a_library_address_by_the_download_source_preference) {
  const std::string library = "http://127.0.0.1:7001/org/lib/1.0/lib-1.0.jar";
  const std::string mirrored = "http://127.0.0.1:7002/libraries/org/lib/1.0/lib-1.0.jar";
  auto game = rules(MirrorPreset::Game, endpoints);
  struct Case {
    std::optional<DownloadSourcePreference> source;
    bool prefer_mirrors;
    Urls expected;
  };
  for (const auto& c : {Case{std::nullopt, false, {library, mirrored}}, Case{std::nullopt, true, {mirrored, library}},
                        Case{DownloadSourcePreference::OfficialFirst, true, {library, mirrored}},
                        Case{DownloadSourcePreference::MirrorFirst, false, {mirrored, library}},
                        Case{DownloadSourcePreference::OfficialOnly, true, {library}}}) {
    EXPECT_EQ(candidates(store(game, c.source, c.prefer_mirrors), library), c.expected);
  }
}

TEST_F(SourceChainTest, fallback_rules_always_follow_the_official_source) {
  const std::string file = "http://127.0.0.1:7003/data/abc/x.jar";
  auto mirrors = rules(MirrorPreset::Content, endpoints);
  mirrors.push_back({"http://127.0.0.1:7003/", "https://other.test/"});
  EXPECT_EQ(candidates(store(mirrors, DownloadSourcePreference::MirrorFirst), file),
            (Urls{"https://other.test/data/abc/x.jar", file, "http://127.0.0.1:7004/data/abc/x.jar"}));

  // The same rule without its trailing slashes is still a fallback rule.
  MirrorRule bare{"http://127.0.0.1:7003", "http://127.0.0.1:7004"};
  EXPECT_TRUE(is_fallback_rule(bare, endpoints));
  EXPECT_EQ(candidates(store({bare}, DownloadSourcePreference::MirrorFirst), file),
            (Urls{file, "http://127.0.0.1:7004/data/abc/x.jar"}));
}

TEST_F(SourceChainTest, an_empty_prefix_fails_the_build_unless_rules_are_ignored) {
  auto official_only = store({{"https://a/", ""}}, DownloadSourcePreference::OfficialOnly);
  EXPECT_EQ(candidates(official_only, "https://a/x"), Urls{"https://a/x"});
  auto broken = store({{"", "https://m/"}}, DownloadSourcePreference::OfficialFirst);
  auto chain = broken.source_chain();
  ASSERT_FALSE(chain);
  EXPECT_EQ(chain.error().message(), "mirror prefixes must not be empty");
}

TEST_F(SourceChainTest, host_case_matters) {
  auto s = store({{"https://Example.test/", "https://m/"}}, DownloadSourcePreference::MirrorFirst);
  EXPECT_EQ(candidates(s, "https://example.test/x"), Urls{"https://example.test/x"});
}

TEST(MirrorPresets, default_presets_use_the_official_hosts) {
  Endpoints official;
  auto game = rules(MirrorPreset::Game, official);
  ASSERT_EQ(game.size(), 14u);
  EXPECT_EQ(game[6], (MirrorRule{"https://libraries.minecraft.net/", "https://bmclapi2.bangbang93.com/libraries/"}));
  EXPECT_EQ(game[5].official_prefix, "http://resources.download.minecraft.net/");
  EXPECT_EQ(rules(MirrorPreset::Content, official).size(), 4u);
  EXPECT_EQ(
      rules(MirrorPreset::Maven, official)[1],
      (MirrorRule{"https://repo.maven.apache.org/maven2/", "https://maven.aliyun.com/nexus/repository/maven-public/"}));
  for (auto preset : {MirrorPreset::Game, MirrorPreset::Content, MirrorPreset::Maven}) {
    for (const auto& r : rules(preset, official)) {
      EXPECT_TRUE(r.official_prefix.ends_with("/") && r.mirror_prefix.ends_with("/")) << r.official_prefix;
      EXPECT_EQ(is_fallback_rule(r, official), preset == MirrorPreset::Content) << r.official_prefix;
    }
  }
}

TEST(MirrorPresets, merging_appends_only_missing_rules) {
  Endpoints e;
  auto once = merge(MirrorPreset::Maven, {{"https://a/", "https://b/"}}, e);
  ASSERT_EQ(once.size(), 3u);
  EXPECT_EQ(merge(MirrorPreset::Maven, once, e), once);  // shows as added

  // Exact comparison: a rule lacking only the trailing slashes does not stop the preset's.
  std::vector<MirrorRule> bare{
      {"https://repo1.maven.org/maven2", "https://maven.aliyun.com/nexus/repository/maven-public"}};
  EXPECT_EQ(merge(MirrorPreset::Maven, bare, e).size(), 3u);
}

}  // namespace
}  // namespace tervane_core::settings
