/*
 * Pins the rules for usable addresses and digests, and the JSON forms of the small embedded
 * records. The first tests build descriptors directly, by position in the order url, sha1, size,
 * path. The JSON tests read a text into a record and compare what is written back, or check how
 * the refusal begins. `roundtrip` turns failures into text too, so a broken case shows its error
 * in the comparison.
 */
#include "tervane_minecraft/release/descriptors.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_minecraft::release {
namespace {

TEST(DownloadDescriptor, queries_treat_empty_addresses_and_placeholders_as_none) {
  const DownloadDescriptor placeholder{"", "InVaLiD", 0, std::nullopt};
  EXPECT_EQ(placeholder.download_url(), std::nullopt);
  EXPECT_EQ(placeholder.expected_sha1(), std::nullopt);

  // An empty digest is not treated like the placeholder: it comes back as a present, empty text.
  const DownloadDescriptor empty_sha{"https://x/y", "", 0, std::nullopt};
  EXPECT_EQ(empty_sha.download_url(), "https://x/y");
  EXPECT_EQ(empty_sha.expected_sha1(), "");
}

TEST(DownloadDescriptor, with_fallbacks_fills_what_is_missing) {
  // The empty address is replaced, while the descriptor's own path, digest and size pass through
  // unchanged.
  const DownloadDescriptor own_path{"", "s", 7, "own/path.jar"};
  EXPECT_EQ(own_path.with_fallbacks("fb/path.jar", "https://fb/"),
            (DownloadDescriptor{"https://fb/", "s", 7, "own/path.jar"}));
  EXPECT_EQ(DownloadDescriptor{}.with_fallbacks("fb/path.jar", "https://fb/"),
            (DownloadDescriptor{"https://fb/", std::nullopt, 0, "fb/path.jar"}));
  // The mirror case: its own address stays and the empty path takes the fallback.
  EXPECT_EQ((DownloadDescriptor{"https://own/", std::nullopt, 1, ""}).with_fallbacks("p", "https://fb/"),
            (DownloadDescriptor{"https://own/", std::nullopt, 1, "p"}));
}

TEST(DownloadAddress, plain_http_needs_a_sha1_to_check) {
  // Forty hex digits, the shortest and longest form that lets plain http through.
  const std::string sha1(40, 'a');
  EXPECT_TRUE(download_address_allowed("https://libraries.minecraft.net/a.jar", std::nullopt));
  // Schemes are compared without regard to letter case.
  EXPECT_TRUE(download_address_allowed("HTTPS://x/a.jar", std::nullopt));
  EXPECT_TRUE(download_address_allowed("http://maven.example/a.jar", sha1));
  EXPECT_FALSE(download_address_allowed("http://maven.example/a.jar", std::nullopt));
  EXPECT_FALSE(download_address_allowed("http://maven.example/a.jar", ""));
  EXPECT_FALSE(download_address_allowed("http://maven.example/a.jar", "not-a-digest"));
  // A well-formed digest opens the way for http only; other schemes are refused regardless.
  EXPECT_FALSE(download_address_allowed("file:///etc/passwd", sha1));
  EXPECT_FALSE(download_address_allowed("no-scheme", sha1));
}

// Returns the compact JSON of what was read, or a text starting with "read failed: " or "write
// failed: ".
template <class T>
std::string roundtrip(std::string_view input) {
  auto read = tervane_json::read<T>(input);
  if (!read) return "read failed: " + read.error().message();
  auto written = tervane_json::write_compact(*read);
  return written ? *written : "write failed: " + written.error().message();
}

TEST(EmbeddedRecordsJson, read_and_write_back) {
  struct Case {
    const char* kind;
    const char* input;
    const char* written;
  };
  // Written keys follow the record's own order, whatever the input order, and unknown keys such as
  // "x" vanish. Absent optional texts are left out, but sizes appear even when zero. In the
  // logging case the id and the descriptor's keys share one object.
  const Case cases[] = {
      {"descriptor", R"({})", R"({"size":0})"},
      {"descriptor", R"({"path": "p", "size": 3, "url": "u", "sha1": "s", "x": 1})",
       R"({"url":"u","sha1":"s","size":3,"path":"p"})"},
      {"descriptor", R"(["u", null, 5])", R"({"url":"u","size":5})"},
      {"asset", R"({"id": "5", "url": "u", "sha1": "s"})", R"({"id":"5","url":"u","sha1":"s","size":0,"totalSize":0})"},
      {"java", R"({"component": "java-runtime-gamma", "majorVersion": 17, "extra": true})",
       R"({"component":"java-runtime-gamma","majorVersion":17})"},
      {"logging", R"({"argument": "-Dlog4j.configurationFile=${path}", "type": "log4j2-xml",
                      "file": {"url": "u", "size": 888, "id": "client-1.12.xml", "sha1": "s"}})",
       R"({"file":{"id":"client-1.12.xml","url":"u","sha1":"s","size":888},"argument":"-Dlog4j.configurationFile=${path}","type":"log4j2-xml"})"},
      {"extract", R"({})", R"({"exclude":[]})"},
      {"extract", R"({"exclude": ["META-INF/"]})", R"({"exclude":["META-INF/"]})"},
  };
  for (const Case& c : cases) {
    const std::string kind = c.kind;
    std::string written;
    // The kind picks the record type at run time; a kind that matches none of the named ones falls
    // through to `ExtractionPolicy`.
    if (kind == "descriptor")
      written = roundtrip<DownloadDescriptor>(c.input);
    else if (kind == "asset")
      written = roundtrip<AssetCatalog>(c.input);
    else if (kind == "java")
      written = roundtrip<JavaRequirement>(c.input);
    else if (kind == "logging")
      written = roundtrip<LoggingConfiguration>(c.input);
    else
      written = roundtrip<ExtractionPolicy>(c.input);
    EXPECT_EQ(written, c.written) << c.input;
  }
}

TEST(EmbeddedRecordsJson, refusals_name_the_key_or_the_record) {
  // Gives one text for either outcome, so an input accepted by mistake fails the comparison as
  // "accepted" instead of reading an absent error.
  const auto message = [](auto result) { return result ? std::string("accepted") : result.error().message(); };
  // Column 18 is the closing brace, the point where the reader knows that the key is missing.
  EXPECT_EQ(message(tervane_json::read<JavaRequirement>(R"({"component": "x"})")),
            "missing field `majorVersion` at line 1 column 18");
  // The field is unsigned, so -1 has the right JSON type but a value out of range.
  EXPECT_TRUE(message(tervane_json::read<JavaRequirement>(R"({"component": "x", "majorVersion": -1})"))
                  .starts_with("invalid value"));
  EXPECT_TRUE(message(tervane_json::read<JavaRequirement>(R"("17")"))
                  .starts_with("invalid type: string \"17\", expected struct JavaRequirement"));
  EXPECT_TRUE(message(tervane_json::read<AssetCatalog>(R"({"id": "5"})")).starts_with("missing field `url`"));
  // The array must have all five positions, although three of the fields may be missing in the
  // object form.
  EXPECT_TRUE(message(tervane_json::read<AssetCatalog>(R"(["5"])"))
                  .starts_with("invalid length 1, expected struct AssetCatalog with 5 elements"));
  EXPECT_TRUE(message(tervane_json::read<DownloadDescriptor>(R"({"size": 1.5})")).starts_with("invalid"));
  // A repeated key is refused rather than letting the last one win.
  EXPECT_TRUE(message(tervane_json::read<DownloadDescriptor>(R"({"url": "a", "url": "b"})"))
                  .starts_with("duplicate field `url`"));
  // `IdentifiedDownload` is the record here that accepts no array form.
  EXPECT_TRUE(message(tervane_json::read<IdentifiedDownload>(R"(["id"])")).starts_with("invalid type"));
}

}  // namespace
}  // namespace tervane_minecraft::release
