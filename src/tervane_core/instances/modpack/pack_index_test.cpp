/*
 * Exercises pack reading with three kinds of input: JSON text for parse_index, single strings for
 * the path and URL rules, and archives written to a temporary folder for read_index and
 * extract_folders. Most of the JSON comes from index_with, so a case spells out just the part it
 * is about. One test carries a parsed index on into plan and changes its fields between calls to
 * reach the later refusals. Errors are compared by full message where the exact reason matters,
 * and by kind where the wording belongs to a lower layer.
 */
#include "tervane_core/instances/modpack/pack_index.hpp"

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::instances::modpack {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::ZipEntry;
using tervane_testkit::file_contents;

// The three arguments are pasted in as raw JSON, which lets a case supply a value of the wrong
// shape. A name therefore brings its own quotes, and files is a comma-separated run of objects
// without the brackets. An empty files gives "files":[].
std::string index_with(std::string_view dependencies, std::string_view files, std::string_view name = R"("Pack")") {
  // Doubled braces are fmt's escape for a literal brace; the single pairs are the placeholders.
  return fmt::format(R"({{"formatVersion":1,"game":"minecraft","name":{},"dependencies":{},"files":[{}]}})", name,
                     dependencies, files);
}

constexpr std::string_view kVanilla = R"({"minecraft":"1.21.1"})";

// Covers what may be left out or ignored: the unknown dependency "other" and the sha512 are passed
// over, a file without "env" counts as required, and files without "downloads" or "fileSize" still
// parse.
TEST(PackIndex, ReadsALoaderAndItsFiles) {
  auto index = parse_index(index_with(
      R"({"minecraft":"1.20.1","fabric-loader":"0.15.0","other":"x"})",
      R"({"path":"mods/a.jar","hashes":{"sha1":"abc","sha512":"x"},"downloads":["https://cdn.modrinth.com/a"],"fileSize":12},
         {"path":"mods/b.jar","hashes":{"sha1":"def"},"env":{"client":"unsupported","server":"required"}},
         {"path":".hidden/c d é","hashes":{"sha1":"0"},"env":{"client":"optional"}})",
      R"(" spaced ")"));
  ASSERT_TRUE(index) << index.error().message();
  // The name keeps its outer spaces. Blankness is a reason to refuse a name, but not to trim it.
  EXPECT_EQ(index->name, " spaced ");
  EXPECT_EQ(index->minecraft, "1.20.1");
  EXPECT_EQ(index->loader, Loader::Fabric);
  EXPECT_EQ(index->loader_version, "0.15.0");
  ASSERT_EQ(index->files.size(), 3u);
  EXPECT_EQ(index->files[0],
            (PackFile{"mods/a.jar", {"https://cdn.modrinth.com/a"}, "abc", 12, ClientSupport::Required}));
  // A file the client does not support stays in the index; leaving it out of the downloads is the
  // job of plan.
  EXPECT_EQ(index->files[1].client, ClientSupport::Unsupported);
  EXPECT_EQ(index->files[2].client, ClientSupport::Optional);
  // The order matters to extract_folders, where a later prefix replaces files of an earlier one,
  // so the client's overrides win.
  EXPECT_EQ(index->folders, (std::vector<std::string>{"overrides/", "client-overrides/"}));

  // An empty minecraft version is accepted here, whereas a missing one is refused in the test
  // below.
  auto vanilla = parse_index(index_with(R"({"minecraft":""})", ""));
  ASSERT_TRUE(vanilla);
  EXPECT_EQ(vanilla->loader, Loader::Vanilla);
  EXPECT_EQ(vanilla->loader_version, std::nullopt);
}

TEST(PackIndex, Refusals) {
  // Each text pairs with the exact message it must give. A missing format version reads the same
  // as a wrong one, the game name is case-sensitive, a null path counts as no path, and a sha512
  // does not stand in for the sha1.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"formatVersion":2,"game":"minecraft","name":"P","dependencies":{"minecraft":"1"}})",
       "invalid modpack: unsupported format version"},
      {R"({"game":"minecraft","name":"P","dependencies":{"minecraft":"1"}})",
       "invalid modpack: unsupported format version"},
      {R"({"formatVersion":1,"game":"Minecraft","name":"P","dependencies":{"minecraft":"1"}})",
       "invalid modpack: not a Minecraft pack"},
      {R"({"formatVersion":1,"game":"minecraft","name":"P"})", "invalid modpack: no minecraft version"},
      {index_with(R"({"minecraft":"1","fabric-loader":"1","quilt-loader":"2"})", ""),
       "invalid modpack: more than one mod loader"},
      {index_with(kVanilla, R"({"path":null,"hashes":{"sha1":"a"}})"), "invalid modpack: a file has no path"},
      {index_with(kVanilla, R"({"path":"../evil.jar","hashes":{"sha1":"a"}})"),
       "modpack contains an unsafe path \"../evil.jar\""},
      {index_with(kVanilla, R"({"path":"mods/a.jar","hashes":{"sha512":"a"}})"), "invalid modpack: a file has no sha1"},
      {index_with(kVanilla, "", R"("   ")"), "invalid modpack: the pack has no name"},
      // The file entry is checked before the name.
      {index_with(kVanilla, R"({"path":"/abs","hashes":{"sha1":"a"}})", R"("")"),
       "modpack contains an unsafe path \"/abs\""},
  };
  for (const auto& [text, message] : cases) {
    auto index = parse_index(text);
    // ASSERT leaves the test at once, which is needed because error() may not be called on an
    // expected that holds a value.
    ASSERT_FALSE(index) << text;
    EXPECT_EQ(index.error().message(), message) << text;
  }
  // In order: a byte order mark, text after the closing brace, a string where a number belongs,
  // 1.0 where an integer belongs, and a repeated key.
  for (const std::string& text : {"\xEF\xBB\xBF" + index_with(kVanilla, ""), index_with(kVanilla, "") + " x",
                                  std::string(R"({"formatVersion":"1"})"), std::string(R"({"formatVersion":1.0})"),
                                  std::string(R"({"name":"a","name":"b"})")}) {
    // Each is the JSON reader's refusal, before any check of the values.
    auto index = parse_index(text);
    ASSERT_FALSE(index);
    EXPECT_EQ(index.error().kind(), ModpackError::Kind::Invalid);
    // Kind Invalid alone would not tell the two layers apart. A reader that took "1" or 1.0 for a
    // missing value would end in the version message, so its absence shows that the JSON itself
    // was refused.
    EXPECT_EQ(index.error().message().find("unsupported format version"), std::string::npos) << text;
  }
}

// The two rules differ in more than the slash: a relative path may start with a dot, as may a file
// name, but a file name also refuses outer white space.
TEST(PathRules, SafeRelativeAndFileNames) {
  // Hidden folders, inner spaces and non-ASCII letters are all legitimate in a game folder.
  for (const char* good : {"mods/a.jar", ".minecraft/x", "a b/é.txt", "a"}) EXPECT_TRUE(is_safe_relative(good)) << good;
  // "C:/a" falls to the colon, "a//b" and "a/" to an empty part. "a/../b" is refused although it
  // would resolve inside the folder, since parts are judged one by one and not after resolving.
  for (const char* bad : {"", "/a", "C:/a", "a\\b", "a\tb", "a//b", "a/", "./a", "a/../b", ".."}) {
    EXPECT_FALSE(is_safe_relative(bad)) << bad;
  }
  for (const char* good : {"World", "snapshot-1", ".hidden", "a b"}) EXPECT_TRUE(is_safe_file_name(good)) << good;
  // "\xFF" is not valid UTF-8, and a name holding such a byte must be refused too.
  for (const char* bad : {"", ".", "..", "a/b", "a:b", "a\\b", " a", "a ", "a\nb", "\xFF"}) {
    EXPECT_FALSE(is_safe_file_name(bad)) << bad;
  }
}

TEST(PackIndex, TrustedSources) {
  // Scheme and host compare without regard to case, and an explicit port, a query or a fragment
  // does not matter.
  for (const char* url : {"https://cdn.modrinth.com/data/a.jar", "https://github.com/x/y/releases/a.jar",
                          "https://raw.githubusercontent.com/x/a.jar", "https://gitlab.com/x/a.jar",
                          "https://CDN.Modrinth.com:443/a.jar", "HTTPS://github.com/a?b#c"}) {
    EXPECT_TRUE(is_trusted_source(url)) << url;
  }
  for (const char* url : {"http://cdn.modrinth.com/a.jar", "https://evil.cdn.modrinth.com/a.jar",
                          "https://cdn.modrinth.com.evil.com/a.jar", "https://github.com@evil.com/a.jar",
                          "https://140.82.121.4/a.jar", "not a url", "", "cdn.modrinth.com/a.jar"}) {
    EXPECT_FALSE(is_trusted_source(url)) << url;
  }
}

// Follows one index through plan. The second file has an untrusted URL and a malformed sha1, but
// neither matters while the client does not need it.
TEST(PackIndex, PlansTheDownloadsOfTheClient) {
  auto index = parse_index(index_with(kVanilla, R"(
      {"path":"mods/a.jar","hashes":{"sha1":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},"fileSize":7,
       "downloads":["https://cdn.modrinth.com/a","https://evil.test/a","https://github.com/a"]},
      {"path":"mods/server.jar","hashes":{"sha1":"abc"},"env":{"client":"unsupported"},"downloads":["https://evil.test/s"]})"));
  ASSERT_TRUE(index) << index.error().message();
  std::vector<std::shared_ptr<const tervane_transfer::SourceProvider>> providers;
  providers.push_back(std::make_shared<tervane_transfer::OfficialSource>());
  for (const char* host : {"https://cdn.modrinth.com/", "https://github.com/"}) {
    providers.push_back(std::make_shared<tervane_transfer::PrefixMirror>(
        *tervane_transfer::PrefixMirror::create(host, "https://mirror.test/" + std::string(host).substr(8))));
  }
  const auto mirrored = *tervane_transfer::SourceChain::create(std::move(providers));
  auto requests = plan(*index, "/games/p", mirrored, is_trusted_source);
  ASSERT_TRUE(requests) << requests.error().message();
  // Only mods/a.jar is left, since the server file is unsupported on the client.
  ASSERT_EQ(requests->size(), 1u);
  const auto& request = requests->front();
  EXPECT_EQ(request.id, "pack:mods/a.jar");
  // The untrusted middle URL is dropped without failing the file, because others remain. Each
  // trusted URL is followed by its own mirror before the next URL has its turn.
  EXPECT_EQ(request.sources,
            (std::vector<std::string>{"https://cdn.modrinth.com/a", "https://mirror.test/cdn.modrinth.com/a",
                                      "https://github.com/a", "https://mirror.test/github.com/a"}));
  EXPECT_EQ(request.destination, fs::path("/games/p/mods/a.jar"));
  EXPECT_EQ(request.expected_size, 7u);
  ASSERT_TRUE(request.expected_digest);
  // The pack gave the digest in capitals; the request carries it in lower case.
  EXPECT_EQ(request.expected_digest->hex, std::string(40, 'a'));

  // An optional file counts as needed, so the same entry now refuses the whole plan. It still has
  // both faults, which shows that trust is decided before the digest is looked at.
  index->files[1].client = ClientSupport::Optional;
  auto untrusted = plan(*index, "/games/p", mirrored, is_trusted_source);
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error().message(), "no trusted download source for \"mods/server.jar\"");
  // With a trusted URL the digest is reached. "abc" got through parse_index because the form of a
  // sha1 is first checked when the download is planned.
  index->files[1].downloads = {"https://github.com/s"};
  auto digest = plan(*index, "/games/p", mirrored, is_trusted_source);
  ASSERT_FALSE(digest);
  EXPECT_EQ(digest.error().message(), "invalid transfer request: invalid SHA-1 digest: abc");
}

// Separates the failures of read_index: no index entry, an index that is not valid UTF-8, a file
// that is not a zip, and no file at all.
TEST(PackArchive, ReadsTheIndexEntry) {
  tervane_testkit::TempDir dir;
  const fs::path pack = dir.path() / "p.mrpack";
  ASSERT_TRUE(tervane_archive::testing::write_zip(pack, {{"modrinth.index.json", index_with(kVanilla, "")}}));
  ASSERT_TRUE(read_index(pack));

  // Writes over the same path, so each step replaces the archive of the one before.
  ASSERT_TRUE(tervane_archive::testing::write_zip(pack, {{"other.json", "{}"}}));
  EXPECT_EQ(read_index(pack).error().message(), "invalid modpack: no modrinth.index.json");
  ASSERT_TRUE(tervane_archive::testing::write_zip(pack, {{"modrinth.index.json", "{\"name\":\"\xFF\"}"}}));
  EXPECT_EQ(read_index(pack).error().message(), "invalid modpack: index is unreadable");
  tervane_archive::testing::write_bytes(pack, "no zip");
  EXPECT_EQ(read_index(pack).error().kind(), ModpackError::Kind::Archive);
  EXPECT_EQ(read_index(dir.path() / "missing").error().kind(), ModpackError::Kind::Io);
}

TEST(PackArchive, ExtractsTheOverrideFolders) {
  tervane_testkit::TempDir dir;
  const fs::path pack = dir.path() / "p.mrpack";
  const fs::path game = dir.path() / "game";
  // Both a.toml entries map to one target. The backslash name must still match the prefix
  // "overrides/", and "server-overrides/" must not, although it contains that text.
  ASSERT_TRUE(tervane_archive::testing::write_zip(pack, {{"overrides/config/a.toml", "common"},
                                                         {"client-overrides/config/a.toml", "client"},
                                                         {"overrides\\options.txt", "options"},
                                                         {"overrides/../evil", "x"},
                                                         {"overrides/", ""},
                                                         {"overrides/empty/", ""},
                                                         {"server-overrides/server.txt", "x"}}));
  auto written = extract_folders(pack, game, {"overrides/", "client-overrides/"});
  ASSERT_TRUE(written) << written.error().message();
  // Counts writes, not resulting files: a.toml twice and options.txt once. The climbing name and
  // the two folder entries add nothing.
  EXPECT_EQ(*written, 3u);
  // The prefix given last wins; with the two swapped this would read "common".
  EXPECT_EQ(file_contents(game / "config" / "a.toml"), "client");
  EXPECT_EQ(file_contents(game / "options.txt"), "options");
  EXPECT_FALSE(fs::exists(dir.path() / "evil"));
  // A folder entry creates nothing by itself; folders appear when a file in them is written.
  EXPECT_FALSE(fs::exists(game / "empty"));
  EXPECT_FALSE(fs::exists(game / "server.txt"));
}

// Shows that entries outside the requested prefixes count towards the size limit as well.
TEST(PackArchive, TheWholeArchiveCountsTowardsTheLimit) {
  tervane_testkit::TempDir dir;
  const fs::path pack = dir.path() / "p.mrpack";
  const fs::path game = dir.path() / "game";
  // Four entries of 4 GiB less two bytes and one of 8 bytes: exactly 16 GiB, none extracted.
  const auto build = [&](std::uint32_t last) {
    // This one entry keeps its true size of one byte, so it can really be extracted. The five
    // below lie about theirs, which does no harm because their prefix is never requested.
    std::vector<ZipEntry> entries{{"overrides/a.txt", "a"}};
    for (int i = 0; i < 5; ++i) entries.push_back({"server-overrides/f" + std::to_string(i), "xxxx"});
    // Inside a lambda a failed ASSERT returns from the lambda alone, and the test goes on after
    // the call.
    ASSERT_TRUE(tervane_archive::testing::write_zip(pack, entries));
    for (int i = 0; i < 4; ++i)
      tervane_archive::testing::declare_size(pack, "server-overrides/f" + std::to_string(i), 0xFFFF'FFFEu);
    tervane_archive::testing::declare_size(pack, "server-overrides/f4", last - 1);  // "overrides/a.txt" adds one
  };
  // 4 × 4,294,967,294 = 17,179,869,176, and 7 + 1 more make 17,179,869,184, which equals
  // unpacked_limit and is still allowed.
  build(8);
  auto exact = extract_folders(pack, game, {"overrides/"});
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_EQ(*exact, 1u);
  // Clears the first run's output; otherwise the last check could not show that the refusal came
  // before anything was written.
  fs::remove_all(game);
  // f4 now declares 8 bytes, which puts the total one byte over the limit.
  build(9);
  auto over = extract_folders(pack, game, {"overrides/"});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "invalid modpack: overrides are too large");
  EXPECT_FALSE(fs::exists(game));
}

}  // namespace
}  // namespace tervane_core::instances::modpack
