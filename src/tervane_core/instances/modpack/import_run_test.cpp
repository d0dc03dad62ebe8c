/*
 * Exercises import_index end to end with a real zip, a local HTTP server and a store in a
 * temporary directory. The fixture opens the store, serves two small files and writes a pack whose
 * entries include ones that must not be extracted. Tests build an index with index_of, run it
 * through import and then look at the record, the game folder or the absence of both.
 * expect_no_trace is the shared check for each failing path.
 */
#include "tervane_core/instances/modpack/import_run.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::instances::modpack {
namespace {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
using tervane_testkit::file_contents;

// sha1("mod bytes")
constexpr const char* kModSha1 = "b183993eab53bf44692e350b61b7b0ef1cbbc19e";

class ImportRunTest : public ::testing::Test {
 protected:
  ImportRunTest() {
    auto store = InstanceStore::open(layout);
    EXPECT_TRUE(store.has_value());
    instances = std::make_unique<Instances>(std::move(*store));
    server.serve("/mod.jar", "mod bytes");
    server.serve("/other.jar", "other bytes");
    // The last two entries are there to be left out: one climbs out of the overrides folder with
    // "..", the other lies outside it.
    EXPECT_TRUE(tervane_archive::testing::write_zip(pack, {{"overrides/config/a.toml", "a=1"},
                                                           {"overrides/mods/mod.jar", "override"},
                                                           {"overrides/../escape.txt", "x"},
                                                           {"other/ignored.txt", "x"}}));
  }

  std::expected<InstanceRecord, ModpackError> import(const PackIndex& index, tt::CancellationToken token = {}) {
    const ImportRun run{.archive = pack,
                        .cancel = token,
                        .created = 1234,
                        .instances = *instances,
                        .layout = layout,
                        .engine = engine,
                        .chain = chain,
                        .trusted = [this](std::string_view url) { return url.starts_with(server.url("/")); }};
    return import_index(run, index);
  }

  PackIndex index_of(std::vector<PackFile> files) {
    // The blanks around the name are deliberate: the tests expect the record to be called "Pack".
    return {" Pack ", "1.20.1", Loader::Fabric, "0.15", std::move(files), {"overrides/"}, {}};
  }

  // Nothing of a failed import remains: no record, no staging folder, no game folder.
  void expect_no_trace() {
    EXPECT_TRUE(instances->lock()->instances().empty());
    // The parent folders may exist, as long as they are empty, because opening the store or
    // starting an import can create them.
    EXPECT_FALSE(fs::exists(data.path() / "state/operations") && !fs::is_empty(data.path() / "state/operations"));
    EXPECT_FALSE(fs::exists(data.path() / "profiles") && !fs::is_empty(data.path() / "profiles"));
  }

  tervane_testkit::TempDir data;
  // Members are initialized in declaration order, so data must precede layout and pack, which take
  // their paths from it.
  storage::Layout layout{data.path()};
  std::unique_ptr<Instances> instances;
  tervane_testkit::HttpServer server;
  tt::TransferEngine engine = tt::TransferEngine::with_budget(
      std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create()), *tt::ConnectionBudget::create(2));
  tt::SourceChain chain = *tt::SourceChain::create({std::make_shared<tt::OfficialSource>()});
  // The archive sits directly in the data root, outside the two folders expect_no_trace inspects.
  fs::path pack = data.path() / "pack.zip";
};

TEST_F(ImportRunTest, BuildsTheGameFromOverridesAndDownloads) {
  // mod.jar is 9 bytes long, the length of "mod bytes". server.jar has an untrusted address and a
  // malformed digest, yet the import succeeds, which shows that a file unsupported on the client
  // is dropped before either matters.
  auto record =
      import(index_of({{"mods/mod.jar", {server.url("/mod.jar")}, std::nullopt, 9},
                       {"mods/server.jar", {"https://untrusted.test/s"}, "00", 1, ClientSupport::Unsupported}}));
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->name, "Pack");
  EXPECT_EQ(record->game_version, "1.20.1");
  EXPECT_EQ(record->loader, Loader::Fabric);
  EXPECT_EQ(record->loader_version, "0.15");
  EXPECT_FALSE(record->installed);
  const auto game = layout.game(record->id);
  EXPECT_EQ(file_contents(game / "config/a.toml"), "a=1");
  EXPECT_EQ(file_contents(game / "mods/mod.jar"), "mod bytes");  // the download replaces the override
  EXPECT_FALSE(fs::exists(game / "mods/server.jar"));
  EXPECT_FALSE(fs::exists(game / "ignored.txt"));
  // The climbing entry would have landed beside the game folder; it is skipped without failing the
  // import.
  EXPECT_FALSE(fs::exists(game.parent_path() / "escape.txt"));
  EXPECT_TRUE(fs::is_empty(data.path() / "state/operations"));

  // A second import of the same name must get its own id rather than collide with the first, and
  // an index with no downloads is still a valid pack.
  auto again = import(index_of({}));
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_NE(again->id, record->id);
  EXPECT_EQ(again->name, "Pack");
}

TEST_F(ImportRunTest, AFailedImportLeavesNoTrace) {
  // In order: an address outside the trust rule; a file the server does not have, next to one it
  // does; two files with one path and therefore one transfer id; a body whose SHA-1 differs, since
  // "other bytes" is checked against the digest of "mod bytes"; and a digest of 4 digits where
  // SHA-1 has 40.
  const std::pair<std::vector<PackFile>, std::string> cases[] = {
      {{{"mods/a.jar", {"https://untrusted.test/a"}, std::nullopt, 1}},
       R"(no trusted download source for "mods/a.jar")"},
      {{{"mods/a.jar", {server.url("/missing.jar")}, std::nullopt, 0},
        {"mods/b.jar", {server.url("/mod.jar")}, std::nullopt, 0}},
       "pack:mods/a.jar"},
      {{{"mods/z.jar", {server.url("/mod.jar")}, std::nullopt, 0},
        {"mods/z.jar", {server.url("/other.jar")}, std::nullopt, 0}},
       "duplicate transfer id: pack:mods/z.jar"},
      {{{"mods/a.jar", {server.url("/mod.jar")}, kModSha1, 0}, {"mods/b.jar", {server.url("/other.jar")}, kModSha1, 0}},
       "pack:mods/b.jar"},
      {{{"mods/a.jar", {server.url("/mod.jar")}, "0000", 0}}, "invalid SHA-1 digest"},
  };
  for (const auto& [files, text] : cases) {
    auto record = import(index_of(files));
    ASSERT_FALSE(record) << text;
    EXPECT_NE(record.error().message().find(text), std::string::npos) << record.error().message();
    // Checked after each case, so leftovers of one import cannot be mistaken for those of the
    // next.
    expect_no_trace();
  }
}

TEST_F(ImportRunTest, VersionsTheRecordRefusesDownloadNothing) {
  // Separators and ".." are tried in the loader version and in the game version, the last time
  // with no loader version at all.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"1.20.1", "../x"}, {"1.20.1", "a/b"}, {"..", "0.15"}, {"1.20/../..", std::nullopt}};
  for (const auto& [game_version, loader_version] : cases) {
    PackIndex index = index_of({{"mods/mod.jar", {server.url("/mod.jar")}, std::nullopt, 9}});
    index.minecraft = game_version;
    index.loader_version = loader_version;
    auto record = import(index);
    ASSERT_FALSE(record) << game_version;
    EXPECT_EQ(record.error().kind(), ModpackError::Kind::Store) << record.error().message();
    expect_no_trace();
  }
  // The count covers all four cases: the refusal has to come before the first request, not merely
  // before the record.
  EXPECT_EQ(server.requests("/mod.jar"), 0u);
}

TEST_F(ImportRunTest, CancellationEndsTheRunWithoutTrace) {
  tt::CancellationToken token;
  // Cancelled before the call, so import_index returns at its first check, before a staging folder
  // is claimed.
  token.cancel();
  auto record = import(index_of({{"mods/mod.jar", {server.url("/mod.jar")}, std::nullopt, 9}}), token);
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error().kind(), ModpackError::Kind::Cancelled);
  expect_no_trace();
}

}  // namespace
}  // namespace tervane_core::instances::modpack
