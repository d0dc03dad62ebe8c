/*
 * Checks the gathering of facts and the diagnosis together, on real files in a temporary folder,
 * so a change in either can fail a test. The fixture describes an installed 1.20.1 game with a
 * usable account and a matching Java 17; the tests start from that state, change part of it and
 * compare the result. Problem lists are compared whole, so an additional problem or a different
 * order fails as well. The account rules are checked apart, as a table that needs no files.
 */
#include "tervane_core/diagnostics/inspect.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_core/instances/history.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::diagnostics::inspect {
namespace {

namespace fs = std::filesystem;
using instances::Loader;
using problems::Problem;
using problems::Severity;
namespace kind = problems::kind;

settings::AccountEntry account(const std::string& name, const std::optional<std::string>& uuid,
                               settings::AccountKind kind) {
  settings::AccountEntry entry;
  entry.name = name;
  entry.uuid = uuid;
  entry.kind = kind;
  return entry;
}

TEST(AccountUsable, TheSelectedAccountMustGiveAProfile) {
  using settings::AccountKind;
  struct Case {
    std::string name;
    std::vector<settings::AccountEntry> accounts;
    std::optional<std::string> selected;
    bool usable;
  };
  const auto good = "069a79f444e94726a5befca90e38aaf5";
  // Keys take two shapes here: an offline account is selected by its name, a Microsoft one by
  // "msa:" followed by its id. The two accounts sharing the key "Notch" show that the walk goes on
  // past an id that does not parse.
  const std::vector<Case> cases = {
      {"nothing selected", {account("Steve", std::nullopt, AccountKind::Offline)}, std::nullopt, false},
      {"offline by name", {account("Steve", std::nullopt, AccountKind::Offline)}, "Steve", true},
      {"microsoft with id", {account("Notch", good, AccountKind::Microsoft)}, fmt::format("msa:{}", good), true},
      {"microsoft with a bad id", {account("Notch", "xyz", AccountKind::Microsoft)}, "msa:xyz", false},
      {"a bad id, then a good one under the same key",
       {account("Notch", "xyz", AccountKind::Offline), account("Notch", std::nullopt, AccountKind::Offline)},
       "Notch",
       true},
      {"no such key", {account("Steve", std::nullopt, AccountKind::Offline)}, "Alex", false},
  };
  for (const auto& c : cases) {
    settings::LauncherSettings settings;
    settings.accounts = c.accounts;
    settings.selected_account = c.selected;
    // The cases share this line, so the name tells which one failed.
    EXPECT_EQ(account_usable(settings), c.usable) << c.name;
  }
}

// Once its files are written, the starting state yields no problems, so what a test reports comes
// from what it changed.
class GameInspection : public ::testing::Test {
 protected:
  GameInspection() {
    record.id = "pack";
    record.game_version = "1.20.1";
    // This flag is independent of the files on disk: it decides whether `NotInstalled` is
    // reported, while missing files show up as damage.
    record.installed = true;
    settings.accounts = {account("Steve", std::nullopt, settings::AccountKind::Offline)};
    settings.selected_account = "Steve";
    java::JavaRuntime java;
    java.version = "17.0.9";
    java.major = 17;
    java.home = "/jvm/17";
    java.java = "/jvm/17/bin/java";
    runtimes = {java};
    // Without this folder the runs would also report `GameFolderMissing`.
    fs::create_directories(layout.game("pack"));
  }

  // A small release: a client jar, one library and an asset index, none installed yet.
  void write_release() {
    // The digests are taken from the same texts that `install_release` writes. The sizes below
    // must match them too: 6 bytes for "client", 3 for "lib" and 14 for the index.
    const auto sha = [](std::string_view text) { return tervane_io::digest_hex(tervane_io::DigestKind::Sha1, text); };
    // Doubled braces come out of the format as single ones, which leaves three placeholders for
    // the digests and keeps the player name variable intact.
    dir.write("meta/versions/1.20.1/1.20.1.json",
              fmt::format(R"({{"id": "1.20.1", "type": "release", "mainClass": "net.minecraft.client.main.Main",
      "arguments": {{"game": ["--username", "${{auth_player_name}}"], "jvm": []}},
      "downloads": {{"client": {{"sha1": "{}", "size": 6, "url": "https://piston-data.mojang.com/client.jar"}}}},
      "libraries": [{{"name": "com.example:lib:1.0", "downloads": {{"artifact": {{"path": "com/example/lib/1.0/lib-1.0.jar",
        "sha1": "{}", "size": 3, "url": "https://libraries.minecraft.net/com/example/lib/1.0/lib-1.0.jar"}}}}}}],
      "assetIndex": {{"id": "5", "sha1": "{}", "size": 14, "totalSize": 0, "url": "https://piston-meta.mojang.com/5.json"}},
      "assets": "5", "javaVersion": {{"component": "java-runtime-gamma", "majorVersion": 17}}}})",
                          sha("client"), sha("lib"), sha(R"({"objects":{}})")));
  }
  // The paths must agree with those the release leads to, or the files count as missing.
  void install_release() {
    dir.write("meta/versions/1.20.1/1.20.1.jar", "client");
    dir.write("meta/libraries/com/example/lib/1.0/lib-1.0.jar", "lib");
    dir.write("meta/assets/indexes/5.json", R"({"objects":{}})");
  }

  // The last argument becomes a `ModScan` without a function, so no mods take part in these runs.
  std::vector<Problem> run(bool check_files) { return inspect(layout, record, settings, runtimes, check_files, {}); }

  // Declared before `layout`, whose initialiser reads its path: members are built in the order of
  // declaration.
  tervane_testkit::TempDir dir;
  storage::Layout layout{dir.path()};
  instances::InstanceRecord record;
  settings::LauncherSettings settings;
  std::vector<java::JavaRuntime> runtimes;
};

TEST_F(GameInspection, AHealthyGameHasNoProblems) {
  write_release();
  install_release();
  // The file check is on, so the empty list also shows that the three installed files pass.
  EXPECT_EQ(run(true), std::vector<Problem>{});
}

TEST_F(GameInspection, DamagedFilesAreCountedOnlyWhenAsked) {
  write_release();
  // The client jar, the library and the asset index are all absent, which makes three findings.
  EXPECT_EQ(run(true), (std::vector<Problem>{{kind::Damaged{3}, Severity::Warning}}));
  EXPECT_EQ(run(false), std::vector<Problem>{});
  dir.write("meta/libraries/com/example/lib/1.0/lib-1.0.jar", "LIB");
  install_release();
  // "broken" is as long as "client", so the size alone cannot give it away and the digest has to.
  // The library is good again by now, which leaves one finding.
  dir.write("meta/versions/1.20.1/1.20.1.jar", "broken");
  EXPECT_EQ(run(true), (std::vector<Problem>{{kind::Damaged{1}, Severity::Warning}}));
}

TEST_F(GameInspection, TheNewestSessionFolderAndMemoryAreChecked) {
  const auto history = instances::HistoryLog::for_instance(dir.path(), "pack");
  ASSERT_TRUE(history.append(instances::SessionEvent{10, 5, 1, instances::SessionOutcome::Crashed}));
  EXPECT_EQ(run(false),
            (std::vector<Problem>{{kind::LastSession{instances::SessionOutcome::Crashed}, Severity::Warning}}));
  // The newer clean session hides the crash, so the next list holds no `LastSession`.
  ASSERT_TRUE(history.append(instances::SessionEvent{20, 5, 0, instances::SessionOutcome::Clean}));
  settings.default_max_memory_mb = 512;
  fs::remove_all(layout.game("pack"));
  // 512 is below the 1024 limit, and the error sorts ahead of the warning.
  EXPECT_EQ(run(false), (std::vector<Problem>{{kind::GameFolderMissing{}, Severity::Error},
                                              {kind::LowMemory{512}, Severity::Warning}}));
  // The record's 2048 overrides the default of 512, so `LowMemory` goes away. The two errors that
  // remain keep the order in which they were checked.
  record.settings.max_memory_mb = 2048;
  settings.selected_account.reset();
  EXPECT_EQ(run(false),
            (std::vector<Problem>{{kind::GameFolderMissing{}, Severity::Error}, {kind::NoAccount{}, Severity::Error}}));
}

TEST_F(GameInspection, FactsForAnalyzersComeWithoutAReleaseToo) {
  // No release document is written in this test, so the Java needs come from the record alone.
  record.loader = Loader::Fabric;
  record.loader_version = "";
  const ModScan scan = [](const fs::path&) {
    using problems::ContentItem;
    using problems::ModMetadata;
    // The last three entries are filtered out: one is disabled, one has no metadata and one is a
    // folder.
    return std::vector<problems::ModEntry>{
        {ContentItem{"sodium.jar", "sodium.jar", 1, 0, true, false}, ModMetadata{"sodium", "Sodium", "0.5", "fabric"}},
        {ContentItem{"old.jar.disabled", "old.jar", 1, 0, false, false}, ModMetadata{"old", {}, "1", "fabric"}},
        {ContentItem{"unknown.jar", "unknown.jar", 1, 0, true, false}, std::nullopt},
        {ContentItem{"folder", "folder", 0, 0, true, true}, std::nullopt}};
  };
  const auto facts = game_facts(layout, record, runtimes, scan);
  EXPECT_EQ(facts.game_version, "1.20.1");
  EXPECT_EQ(facts.loader, "fabric");
  EXPECT_EQ(facts.java_major, 17u);
  ASSERT_EQ(facts.mods.size(), 1u);
  EXPECT_EQ(facts.mods[0], (tervane_plugin_api::analysis::ModFact{"sodium", "Sodium", "0.5", "sodium.jar"}));
}

}  // namespace
}  // namespace tervane_core::diagnostics::inspect
