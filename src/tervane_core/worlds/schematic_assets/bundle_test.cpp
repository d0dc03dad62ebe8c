/*
 * Runs the bundle store against a local HTTP server and a temporary cache folder. Some tests write
 * files straight into the store's folder to check presence and verified reads; the others serve
 * good, wrong or no content and check both the returned error and what is left on disk. The
 * fixture's store() builds a new store on each call, so state passes between two calls only
 * through the cache folder and the server.
 */
#include "tervane_core/worlds/schematic_assets/bundle.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace tt = tervane_transfer;
namespace ba = tervane_block_assets;
using tervane_testkit::HttpServer;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The store creates its folder only when it fetches, so tests that place files by hand must make
  // it themselves.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// A bundle with one pack "1.21.4" baked from a tiny client archive holding stone.
std::vector<std::uint8_t> stone_bundle() {
  std::vector<ba::testing::ZipEntry> jar{
      {"version.json", R"({"id":"1.21.4","world_version":4189})"},
      {"assets/minecraft/blockstates/stone.json", R"({"variants":{"":{"model":"block/stone"}}})"},
      {"assets/minecraft/models/block/stone.json", R"({"textures":{"all":"block/stone"}})"},
  };
  std::vector<ba::source::AssetSource> sources{ba::source::AssetSource::archive_bytes(ba::testing::make_zip(jar))};
  auto pack = ba::bake::bake_over(nullptr, sources).value();
  // The list holds a pointer to the pack, so the pack must stay alive until write_bundle returns.
  std::vector<std::pair<std::string, const ba::BakedPack*>> packs{{"1.21.4", &pack}};
  return ba::write_bundle(packs).value();
}

// Format 1 is what the index parser accepts; passing 2 yields a document that is otherwise well
// formed but refused. The size and file name are fixed, as the tests that use this fetch the index
// alone.
std::string index_document(std::string_view sha256, std::uint32_t format = 1) {
  return "{\"format\":" + std::to_string(format) + ",\"file\":\"all.tbk\",\"size\":3,\"sha256\":\"" +
         std::string(sha256) + "\",\"versions\":[{\"id\":\"1.21.4\",\"data_version\":4189}]}";
}

class BundleStoreTest : public ::testing::Test {
 protected:
  tervane_testkit::TempDir cache{"bundle-store"};
  HttpServer server;
  tt::TransferEngine engine = tt::TransferEngine::with_budget(
      std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create()), *tt::ConnectionBudget::create(4));
  tt::SourceChain official = *tt::SourceChain::create({std::make_shared<tt::OfficialSource>()});

  // The base is a loopback http address passed straight to the constructor, so base_from_env and
  // the environment variable play no part in these tests.
  BundleStore store() { return {cache.path(), server.url("/block-assets/1/")}; }
  // The mirror's candidate first, then the service's own.
  tt::SourceChain mirrored() {
    // The mirror swaps the first prefix for the second, so a request for
    // /block-assets/1/blocks.json is tried at /mirror/blocks.json first. Order in the chain is
    // order of trial.
    auto mirror = *tt::PrefixMirror::create(server.url("/block-assets/1/"), server.url("/mirror/"));
    return *tt::SourceChain::create({std::make_shared<tt::PrefixMirror>(mirror), std::make_shared<tt::OfficialSource>()});
  }
};

TEST_F(BundleStoreTest, PresenceIsNameAndSize) {
  BundleStore bundles = store();
  EXPECT_EQ(bundles.folder(), cache.path() / "bundle" / "1");
  write(bundles.folder() / "a.tbk", bytes_of("abcd"));
  write(bundles.folder() / "empty.tbk", {});
  // The digest is left empty because presence must not depend on it. The file has 4 bytes, so size
  // 4 matches, 5 does not, and 0 accepts whatever length is there.
  EXPECT_TRUE(bundles.has({"a.tbk", "", 4}));
  EXPECT_FALSE(bundles.has({"a.tbk", "", 5}));
  EXPECT_TRUE(bundles.has({"a.tbk", "", 0}));
  EXPECT_TRUE(bundles.has({"empty.tbk", "", 0}));
  EXPECT_FALSE(bundles.has({"missing.tbk", "", 0}));
}

TEST_F(BundleStoreTest, ReadsAreCheckedAndATamperedFileIsDeleted) {
  BundleStore bundles = store();
  auto bundle = stone_bundle();
  std::string digest = sha256_hex(bundle);
  std::string upper = digest;
  // The index may spell digests in upper case, so every read below goes through the comparison
  // that ignores case. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  write(bundles.folder() / "all.tbk", bundle);
  BundleFile file{"all.tbk", upper, bundle.size()};

  auto pack = bundles.slice(file, "1.21.4");
  ASSERT_TRUE(pack) << pack.error().message();
  EXPECT_TRUE(pack->assets.blockstates.contains("minecraft:stone"));

  // Both packs, or none.
  std::vector<std::string> names{"1.21.4", "1.20.1"};
  // The first name is in the bundle and the second is not, so the call must fail as a whole and
  // not return a list of one.
  auto catalogs = bundles.catalogs(file, names);
  ASSERT_FALSE(catalogs);
  EXPECT_EQ(catalogs.error().kind(), SchematicAssetsError::Kind::Container);
  names.pop_back();
  ASSERT_TRUE(bundles.catalogs(file, names));

  // Flips one bit of the last byte. The length stays the same, so has() still reports the file as
  // present and only the digest check on reading can notice the change.
  bundle.back() ^= 1;
  write(bundles.folder() / "all.tbk", bundle);
  EXPECT_TRUE(bundles.has(file));
  auto tampered = bundles.slice(file, "1.21.4");
  ASSERT_FALSE(tampered);
  EXPECT_EQ(tampered.error(), SchematicAssetsError::hash_mismatch("all.tbk"));
  EXPECT_FALSE(std::filesystem::exists(bundles.folder() / "all.tbk"));
}

TEST_F(BundleStoreTest, FetchIndexSkipsAnAnswerItCannotReadAndStoresTheFirstThatParses) {
  std::string good = index_document(std::string(64, 'b'));
  // The mirror is asked first and answers with format 2, which does not parse. The different
  // digests, all "a" here and all "b" in the good index, show which answer was taken.
  server.serve("/mirror/blocks.json", index_document(std::string(64, 'a'), 2));
  server.serve("/block-assets/1/blocks.json", good);
  BundleStore bundles = store();
  // Another store's write in progress under the fixed name keeps its bytes: each write has a
  // temporary of its own.
  write(bundles.folder() / "blocks.json.partial", bytes_of("half"));
  auto index = bundles.fetch_index(engine, mirrored());
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_EQ(index->sha256, std::string(64, 'b'));
  ASSERT_TRUE(bundles.cached_index());
  EXPECT_EQ(*bundles.cached_index(), *index);
  // Only the published index is left: no temporary beside it.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(bundles.folder()))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"blocks.json", "blocks.json.partial"}));
  EXPECT_EQ(read_text(bundles.folder() / "blocks.json.partial"), "half");
}

TEST_F(BundleStoreTest, FetchIndexTellsARefusalFromNoAnswer) {
  // Keeps the server running with nothing under the index's path, so the request is answered with
  // 404 and not left unanswered.
  server.serve("/other", "x");
  auto missing = store().fetch_index(engine, official);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), SchematicAssetsError::Kind::NotOnServer);
  EXPECT_NE(missing.error().message().find("HTTP 404"), std::string::npos) << missing.error().message();

  // The address is taken while the server runs and used after it stops, so the connection itself
  // fails and no candidate answers.
  std::string address = server.url("/block-assets/1/");
  server.stop();
  auto closed = BundleStore(cache.path(), address).fetch_index(engine, official);
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().kind(), SchematicAssetsError::Kind::FetchFailed);

  auto nowhere = BundleStore(cache.path(), std::nullopt).fetch_index(engine, official);
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(), SchematicAssetsError::fetch_failed("no source to fetch from"));
  EXPECT_FALSE(std::filesystem::exists(cache.path() / "bundle" / "1" / "blocks.json"));
}

TEST_F(BundleStoreTest, FetchSmallKeepsOnlyBytesThatMatch) {
  auto names = bytes_of("names file");
  BundleFile file{"names.tbn", sha256_hex(names), 0};
  // A single candidate with the wrong bytes leaves nothing to fall back on, so the mismatch text
  // from the decoder must reach the final message.
  server.serve("/block-assets/1/names.tbn", "other bytes");
  auto wrong = store().fetch_small(engine, official, file);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().kind(), SchematicAssetsError::Kind::FetchFailed);
  EXPECT_NE(wrong.error().message().find("the file does not match the SHA-256 its index names"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(store().folder()));

  // Serving the same path again replaces the earlier answer, so the same request now succeeds.
  server.serve("/block-assets/1/names.tbn", text_of(names));
  auto right = store().fetch_small(engine, official, file);
  ASSERT_TRUE(right) << right.error().message();
  EXPECT_TRUE(store().has(file));
}

TEST_F(BundleStoreTest, DownloadChecksTheDigestAndLeavesNothingOnFailure) {
  auto bundle = stone_bundle();
  BundleFile file{"all.tbk", sha256_hex(bundle), bundle.size()};
  server.serve("/block-assets/1/all.tbk", text_of(bundle));
  auto path = store().download(engine, official, file, {});
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_TRUE(store().checked(file));

  // The digest is well formed but belongs to other bytes, so the request is accepted and the
  // failure comes from the transfer. Size 0 rules out the size check as the cause.
  BundleFile other{"other.tbk", std::string(64, 'c'), 0};
  server.serve("/block-assets/1/other.tbk", "not these bytes");
  auto failed = store().download(engine, official, other, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SchematicAssetsError::Kind::FetchFailed);
  EXPECT_FALSE(std::filesystem::exists(store().path_of(other)));
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
