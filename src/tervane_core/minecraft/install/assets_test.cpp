/*
 * Checks catalogue decoding from both sides: what a good document becomes, and the exact error for
 * a bad one. Two helpers assemble the JSON from raw text, so a test can also write records that
 * are malformed.
 */
#include "tervane_core/minecraft/install/assets.hpp"

#include <gtest/gtest.h>

namespace tervane_core::minecraft::install {
namespace {

const std::string h1(40, 'a');
const std::string h2(40, 'b');

// `flags` is pasted after the objects, so it must start with its own comma.
std::string catalog(const std::string& objects, const std::string& flags = "") {
  return R"({"objects": {)" + objects + "}" + flags + "}";
}
// `size` is text rather than a number so that cases can pass "-1" or "1.5".
std::string object(const std::string& name, const std::string& hash, const std::string& size) {
  return "\"" + name + R"(": {"hash": ")" + hash + R"(", "size": )" + size + "}";
}

TEST(AssetIndex, decodes_names_lowercases_hashes_and_keeps_one_object_per_hash) {
  auto empty = AssetIndex::decode_json("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->objects.empty());
  EXPECT_FALSE(empty->virtual_ || empty->map_to_resources);

  const std::string upper(40, 'A');
  // "x" appears twice, and its second record replaces the first, so `h2` vanishes and all three
  // names share `h1`. The upper-case hash must fold to `h1` as well, or two unique objects would
  // remain.
  auto index = AssetIndex::decode_json(catalog(object("b/c/d.ogg", upper, "3") + "," + object("a", h1, "3") + "," +
                                                   object("x", h2, "0") + "," + object("x", h1, "3"),
                                               R"(, "map_to_resources": true)"));
  ASSERT_TRUE(index.has_value()) << index.error().message();
  EXPECT_TRUE(index->map_to_resources);
  EXPECT_EQ(index->objects.at("b/c/d.ogg").hash, h1);
  EXPECT_EQ(index->objects.at("x").hash, h1);  // the record given last
  auto unique = index->unique_objects();
  ASSERT_EQ(unique.size(), 1u);
  // "a" is the smallest of the three names; comparing addresses shows that the result points into
  // the index instead of at a copy.
  EXPECT_EQ(unique[0], &index->objects.at("a"));
  EXPECT_EQ(unique[0]->relative_path(), std::filesystem::path("aa") / h1);
}

TEST(AssetIndex, refuses_what_cannot_be_used) {
  // Lengths 39 and 41 sit either side of the required 40, and "g" is the first letter past the hex
  // digits. In the size conflict, "a" is decoded before "b", so 10 is reported as the earlier
  // size.
  const std::pair<std::string, std::string> cases[] = {
      {catalog(object("../x", h1, "1")),
       "unsafe asset path \"../x\": path must contain only normal relative components"},
      {catalog(object("/x", h1, "1")), "unsafe asset path \"/x\": path must contain only normal relative components"},
      {catalog(object("x", std::string(39, 'a'), "1")),
       "invalid asset hash \"" + std::string(39, 'a') + "\" for \"x\""},
      {catalog(object("x", std::string(41, 'a'), "1")),
       "invalid asset hash \"" + std::string(41, 'a') + "\" for \"x\""},
      {catalog(object("x", std::string(39, 'a') + "g", "1")),
       "invalid asset hash \"" + std::string(39, 'a') + "g\" for \"x\""},
      {catalog(object("a", h1, "10") + "," + object("b", h1, "11")),
       "asset " + h1 + " has conflicting sizes 10 and 11"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(AssetIndex::decode_json(text).error().message(), message);
  // These fail in the JSON reader, before any record is checked: a negative size, a fractional
  // one, a missing one, and a repeated flag. A repeated asset name, by contrast, is accepted.
  for (const std::string& text :
       {catalog(object("x", h1, "-1")), catalog(object("x", h1, "1.5")), catalog(R"("x": {"hash": ")" + h1 + "\"}"),
        std::string(R"({"virtual": true, "virtual": false})")}) {
    auto failed = AssetIndex::decode_json(text);
    ASSERT_FALSE(failed.has_value()) << text;
    EXPECT_EQ(failed.error().kind, AssetIndexError::Kind::InvalidJson);
    EXPECT_TRUE(failed.error().message().starts_with("invalid asset catalog JSON: ")) << failed.error().message();
  }
}

}  // namespace
}  // namespace tervane_core::minecraft::install
