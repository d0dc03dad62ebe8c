/*
 * Pins down how the block-asset index is parsed and queried, along with its neighbours: error
 * sentences, the base address setting, SHA-256 text and the data version read out of NBT bytes.
 * The index tests feed JSON text through parse, with index_text filling in the shared members and
 * failure turning the outcome into one comparable string. The version_for test skips parsing and
 * fills a BundleIndex by hand, so it can set up ties freely.
 */
#include "tervane_core/worlds/schematic_assets/index.hpp"

#include <string>

#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_core/worlds/schematic_assets/data_version.hpp"
#include "tervane_nbt/writer.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

const std::string digest(64, 'a');

std::expected<BundleIndex, SchematicAssetsError> parse(std::string_view text) {
  return BundleIndex::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The arguments are pasted in unescaped, so a caller must pass text that already fits inside JSON.
// The backslash case therefore passes two backslashes, which the parser turns into one. The
// `extra` member shows that unknown members do not stop the parse.
std::string index_text(std::string_view file, std::string_view sha256, std::string_view versions) {
  return "{\"format\":1,\"file\":\"" + std::string(file) + "\",\"size\":10,\"sha256\":\"" + std::string(sha256) +
         "\",\"versions\":" + std::string(versions) + ",\"extra\":{\"ignored\":[1,2]}}";
}

std::string failure(std::string_view text) {
  auto index = parse(text);
  return index ? std::string("(parsed)") : index.error().message();
}

TEST(BundleIndex, ParsesAWholeIndexWithNullsAsAbsent) {
  std::string text = R"({"format":1,"file":"all.tbk","size":123,"sha256":")" + digest + R"(",
    "versions":[{"id":"1.21.4","data_version":4189,"file":"1.21.4.tbk","size":45,"sha256":")" + digest + R"("},
                {"id":"1.20.1","data_version":3465,"file":null,"size":null}],
    "entities":{"file":"entities.tbe","size":7,"sha256":")" + digest + R"(","versions":[{"id":"1.21.4"}]},
    "names":{"file":"names.tbn","size":6,"sha256":")" + digest + R"("}})";
  auto index = parse(text);
  ASSERT_TRUE(index) << index.error().message();
  ASSERT_EQ(index->versions.size(), 2u);
  EXPECT_EQ(index->file_of(index->versions[0]), (BundleFile{"1.21.4.tbk", digest, 45}));
  // Null `file` and `size` and a missing digest count as absent, so file_of falls back to the
  // index's whole file: all.tbk with size 123.
  EXPECT_EQ(index->file_of(index->versions[1]), (BundleFile{"all.tbk", digest, 123}));
  EXPECT_EQ(index->names_file(), (BundleFile{"names.tbn", digest, 6}));
  EXPECT_EQ(index->entities_file(), (BundleFile{"entities.tbe", digest, 7}));
  EXPECT_EQ(index->version("1.20.1"), &index->versions[1]);
  // Ids match whole: "1.20" is a prefix of "1.20.1" and still finds nothing.
  EXPECT_EQ(index->version("1.20"), nullptr);
}

TEST(BundleIndex, RefusesWhatItCannotRead) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string fine_versions = R"([{"id":"a","data_version":1}])";
  const std::string bad = "the block-asset index is unreadable: ";
  // The first case pairs format 2 with a numeric `file` and still expects the format sentence, so
  // the format has to be judged before the other members. The digest cases sit just outside the
  // rule: 63 digits is one short, and 63 digits plus "g" has the right length but a character that
  // is not hexadecimal.
  std::vector<Case> cases{
      {R"({"format":2,"file":7})", "the block-asset index uses format 2, which this launcher cannot read"},
      {index_text("all.tbk", digest, "[]"), bad + "no versions"},
      {index_text("all.tbk", digest, R"([{"id":"a","data_version":1,"file":"a.tbk","size":3}])"),
       bad + "a slice has no SHA-256"},
      {index_text(".hidden", digest, fine_versions), bad + ".hidden is not a plain file name with a SHA-256"},
      {index_text("..", digest, fine_versions), bad + ".. is not a plain file name with a SHA-256"},
      {index_text("a/b.tbk", digest, fine_versions), bad + "a/b.tbk is not a plain file name with a SHA-256"},
      {index_text("a b.tbk", digest, fine_versions), bad + "a b.tbk is not a plain file name with a SHA-256"},
      {index_text("", digest, fine_versions), bad + " is not a plain file name with a SHA-256"},
      {index_text("all.tbk", std::string(63, 'a'), fine_versions),
       bad + "all.tbk is not a plain file name with a SHA-256"},
      {index_text("all.tbk", std::string(63, 'a') + "g", fine_versions),
       bad + "all.tbk is not a plain file name with a SHA-256"},
      // A bad name is reported before the empty version list.
      {index_text("a\\\\b", digest, "[]"), bad + "a\\b is not a plain file name with a SHA-256"},
  };
  for (const Case& entry : cases) EXPECT_EQ(failure(entry.text), entry.message) << entry.text;

  // The format as text, or missing, is the reader's own fault.
  for (std::string_view text : {R"({"format":"1"})", R"({"file":"a"})", "not json", R"({"format":1} x)"}) {
    auto index = parse(text);
    ASSERT_FALSE(index) << text;
    EXPECT_EQ(index.error().kind(), SchematicAssetsError::Kind::UnreadableIndex) << text;
  }
  // The digest is missing and the version list is empty; the message must name sha256, so the
  // missing member is reported ahead of the empty list.
  auto missing = parse(R"({"format":1,"file":"a","size":1,"versions":[]})");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("sha256"), std::string::npos) << missing.error().message();
}

TEST(BundleIndex, KeepsCapitalDigestsAndSlicesWithoutSize) {
  const std::string upper(64, 'F');
  auto index = parse(index_text("all.tbk", upper, R"([{"id":"a","data_version":1,"file":"a.tbk","sha256":")" +
                                                       upper + R"("}])"));
  ASSERT_TRUE(index) << index.error().message();
  // Digests keep the case they came in; a comparison with sha256_hex, which writes lower case, has
  // to allow for that.
  EXPECT_EQ(index->sha256, upper);
  EXPECT_EQ(index->file_of(index->versions[0]), (BundleFile{"a.tbk", upper, 0}));
}

TEST(BundleIndex, VersionForPicksTheOldestAssetsNotOlderThanTheSchematic) {
  auto with = [](std::initializer_list<std::pair<const char*, std::uint32_t>> versions) {
    BundleIndex index;
    for (const auto& [id, data] : versions) index.versions.push_back({.id = id, .data_version = data, .file = {}, .size = {}, .sha256 = {}});
    return index;
  };
  BundleIndex index = with({{"a", 3337}, {"b", 3465}, {"c", 3465}, {"d", 3700}});
  // Two versions carry 3465; the one listed first wins, so "b" and not "c".
  EXPECT_EQ(index.version_for(3465, "").id, "b");
  // No version has 3400. Those not below it have 3465, 3465 and 3700, and the smallest is taken,
  // again the first of the tie.
  EXPECT_EQ(index.version_for(3400, "").id, "b");
  EXPECT_EQ(index.version_for(3800, "").id, "d");
  EXPECT_EQ(index.version_for(std::nullopt, "a").id, "a");

  // When the newest version is the answer, the tie goes the other way: "x" and "z" both have 3700
  // and the later one wins. The last check passes the known id "x" with 4000 and still gets "z",
  // so a given data version outranks the id.
  BundleIndex equal_newest = with({{"x", 3700}, {"y", 3337}, {"z", 3700}});
  EXPECT_EQ(equal_newest.version_for(std::nullopt, "unknown").id, "z");
  EXPECT_EQ(equal_newest.version_for(4000, "x").id, "z");
}

// The bake, container and io kinds hand their text on unchanged, while kinds such as fetch_failed
// put a fixed sentence before it.
TEST(SchematicAssetsError, EveryKindSaysItsSentence) {
  using E = SchematicAssetsError;
  EXPECT_EQ(E::bake("bake text").message(), "bake text");
  EXPECT_EQ(E::container("container text").message(), "container text");
  EXPECT_EQ(E::hash_mismatch("all.tbk").message(), "all.tbk does not match the SHA-256 its index names");
  EXPECT_EQ(E::unknown_format(2).message(), "the block-asset index uses format 2, which this launcher cannot read");
  EXPECT_EQ(E::unreadable_index("no versions").message(), "the block-asset index is unreadable: no versions");
  EXPECT_EQ(E::fetch_failed("why").message(), "the block assets could not be fetched: why");
  EXPECT_EQ(E::not_on_server("why").message(), "the block assets are not on the server: why");
  EXPECT_EQ(E::no_assets().message(), "there are no block assets to draw with");
  EXPECT_EQ(E::entity_dump("why").message(), "the entity geometry dump failed: why");
  EXPECT_EQ(E::io("disk text").message(), "disk text");

  EXPECT_EQ(unreachable_error(BundleUnreachable::IndexUnreachable).message(),
            "install failed: block asset index unreachable");
  EXPECT_EQ(unreachable_error(BundleUnreachable::IndexNotOnServer).message(),
            "install failed: block asset index not on the server");
  EXPECT_EQ(unreachable_error(BundleUnreachable::DownloadOff).message(),
            "install failed: block asset download is off");
  EXPECT_EQ(unreachable_error(BundleUnreachable::DownloadOff).kind(), ServiceError::Kind::InstallFailed);
}

TEST(BaseFromEnv, TakesHttpsAndLoopbackHttpEndingWithASlash) {
  struct Case {
    std::optional<std::string_view> value;
    std::optional<std::string> base;
  };
  // HTTPS is accepted for a named host, plain HTTP just for loopback, by number or by name. A host
  // name that merely begins like a loopback number is refused. A missing final slash, another
  // scheme and a byte that is not UTF-8 give nothing, as do unset and empty values.
  std::vector<Case> cases{
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"https://assets.example.org/block-assets/1/", "https://assets.example.org/block-assets/1/"},
      {"https://assets.example.org/block-assets/1", std::nullopt},
      {"http://assets.example.org/block-assets/1/", std::nullopt},
      {"http://127.0.0.1:8080/block-assets/1/", "http://127.0.0.1:8080/block-assets/1/"},
      {"http://localhost/block-assets/1/", "http://localhost/block-assets/1/"},
      {"http://[::1]:81/block-assets/1/", "http://[::1]:81/block-assets/1/"},
      {"http://127.evil.example/block-assets/1/", std::nullopt},
      {"ftp://assets.example.org/block-assets/1/", std::nullopt},
      {"https://assets.example.org/\xff/", std::nullopt},
  };
  for (const Case& entry : cases)
    EXPECT_EQ(base_from_env(entry.value), entry.base) << entry.value.value_or("(unset)");
}

TEST(Sha256Hex, IsLowerCaseHex) {
  std::vector<std::uint8_t> abc{'a', 'b', 'c'};
  EXPECT_EQ(sha256_hex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The first integer found is judged on its own, so a bad value is not made good by a later place.
TEST(DataVersion, TheFirstIntegerOfTheKnownPlacesDecides) {
  using tervane_nbt::Tag;
  auto bytes = [](Tag::Compound root) { return tervane_nbt::to_bytes(Tag(std::move(root))); };
  EXPECT_EQ(data_version(bytes({{"MinecraftDataVersion", std::int32_t{3953}}})), 3953u);
  EXPECT_EQ(data_version(bytes({{"DataVersion", std::int32_t{0}}})), std::nullopt);
  // Zero is an integer, so the search ends at MinecraftDataVersion and yields nothing although
  // 3700 follows.
  EXPECT_EQ(data_version(bytes({{"MinecraftDataVersion", std::int32_t{0}}, {"DataVersion", std::int32_t{3700}}})),
            std::nullopt);
  EXPECT_EQ(data_version(bytes({{"Schematic", Tag::Compound{{"DataVersion", std::int16_t{3700}}}}})), 3700u);
  // The text "3953" is no integer, so it is passed over and DataVersion decides.
  EXPECT_EQ(data_version(bytes({{"MinecraftDataVersion", "3953"}, {"DataVersion", std::int64_t{3700}}})), 3700u);
  EXPECT_EQ(data_version(bytes({{"DataVersion", std::int32_t{-5}}})), std::nullopt);
  // 4294967296 is 2^32, one more than a 32-bit unsigned value can hold; a plain cast would turn it
  // into 0.
  EXPECT_EQ(data_version(bytes({{"DataVersion", std::int64_t{4294967296}}})), std::nullopt);
  EXPECT_EQ(data_version(bytes({})), std::nullopt);
  std::vector<std::uint8_t> not_nbt{'n', 'o', 't'};
  EXPECT_EQ(data_version(not_nbt), std::nullopt);
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
