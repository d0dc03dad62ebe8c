/*
 * Tests the entity geometry reader end to end, on files built in memory. raw_file puts a header
 * before a JSON text, the tests compress that, and EntityBundle::read takes it back through
 * decompression, header check and parsing. One test follows a good file into layers_of; the other
 * pins the error text for each way a file can be refused here.
 */
#include "tervane_block_assets/entity/entity_bundle.hpp"

#include <gtest/gtest.h>

#include "tervane_block_assets/detail/zstd.hpp"

namespace tervane_block_assets::entity {
namespace {

// The version is a parameter so that a test can write a format the reader must refuse.
std::vector<std::uint8_t> raw_file(std::string_view json, std::uint32_t version = 1) {
  std::vector<std::uint8_t> raw{'T', 'E', 'R', 'V', 'E', 'N', 'T', 'S'};
  detail::put_u32_le(raw, version);
  raw.insert(raw.end(), json.begin(), json.end());
  return raw;
}

// Reduces a read to one string, with "(read)" for success, so that a case is a single comparison.
// value() throws if the compression itself fails, which keeps that apart from a refused read.
std::string message(std::span<const std::uint8_t> decompressed) {
  auto bundle = EntityBundle::read(detail::compress(decompressed, 3).value());
  return bundle ? std::string("(read)") : bundle.error().message();
}

// Three layers and three versions, two of which share the id 1.21. The second layer is written as
// nested arrays instead of objects, and many fields are left out to exercise their defaults.
constexpr std::string_view sample = R"({
  "versions":[
    {"id":"1.21","layers":{"pig":0,"cow":2},"looks":{"pig":{"renderer":["X","LivingEntityRenderer"],"layers":["pig"],"texture":"t"},
                                                     "ghost":{}}},
    {"id":"1.21","layers":{}},
    {"id":"1.20","geometry_from":"1.21","layers":{"pig":1}}],
  "layers":[
    {"texture_size":[64,32],"root":{"pivot":[0,0,0],"rotation":[0,0,0],
      "children":{"body":{"pivot":[0,8,0],"rotation":[1.5,0,0],"cubes":[{"origin":[-4,0,-4],"size":[8,8,8],"uv":[0,0],"faces":null},
                                                                        {"origin":[0,0,0],"size":[1,1,1],"uv":[0,0],"faces":[]}]}}}},
    [[16,16],[[0,0,0],[0,0,0]]],
    {"texture_size":[1,1],"root":{"pivot":[0,0,0],"rotation":[0,0,0]}}]})";

TEST(EntityBundle, ReadsLayersAndLooksOfOneVersion) {
  auto bundle = EntityBundle::read(detail::compress(raw_file(sample), 3).value());
  ASSERT_TRUE(bundle) << bundle.error().message();
  EntityLayers layers = bundle->layers_of("1.21");
  // Two layers come from the first 1.21 entry; the second entry has none, so picking it would give
  // 0.
  ASSERT_EQ(layers.layers.size(), 2u);
  const Bone& body = layers.layers.at("pig").root.children.at("body");
  EXPECT_EQ(body.scale, (std::array<float, 3>{1, 1, 1}));
  ASSERT_EQ(body.cubes.size(), 2u);
  EXPECT_EQ(body.cubes[0].uv_scale, (std::array<float, 2>{1, 1}));
  EXPECT_EQ(body.cubes[0].inflate, (std::array<float, 3>{0, 0, 0}));
  EXPECT_FALSE(body.cubes[0].mirror);
  // A null faces means no value, that is all six sides, while the empty list of the next cube must
  // stay an empty list.
  EXPECT_EQ(body.cubes[0].faces, std::nullopt);
  EXPECT_EQ(body.cubes[1].faces, std::vector<Direction>{});
  EXPECT_TRUE(layers.looks.at("pig").is_living());
  EXPECT_EQ(layers.looks.at("ghost"), EntityLook{});
  EXPECT_FALSE(layers.looks.at("ghost").is_living());
  // Differs from the expected renderer name only in its first letter, which shows that the
  // comparison respects case.
  EntityLook other_case;
  other_case.renderer = {"livingEntityRenderer"};
  EXPECT_FALSE(other_case.is_living());
  // Version 1.20 maps pig to position 1, the layer in array form, so 16 x 16 shows both that the
  // position was followed and that the array was read in field order.
  EXPECT_EQ(bundle->layers_of("1.20").layers.at("pig").texture_size, (std::array<std::uint32_t, 2>{16, 16}));
  EXPECT_TRUE(bundle->layers_of("1.20").looks.empty());
  EXPECT_EQ(bundle->layers_of("nope"), EntityLayers{});
}

TEST(EntityBundle, RefusesForeignDamagedAndInconsistentFiles) {
  // A correct magic with only three of the four version bytes, one byte short of the 12-byte
  // header.
  std::vector<std::uint8_t> eleven{'T', 'E', 'R', 'V', 'E', 'N', 'T', 'S', 1, 0, 0};
  EXPECT_EQ(message(eleven), "the file is not a baked block-asset file");
  // The header alone is accepted and the empty JSON text then fails. Searching at position 0
  // compares just the start of the message, which leaves the parser's own wording open.
  EXPECT_EQ(message(raw_file("")).rfind("the baked block-asset file is damaged: entity geometry: ", 0), 0u);
  EXPECT_EQ(message(raw_file(sample, 2)), "the baked block-asset file uses format 2, which this launcher cannot read");
  // With a single layer, position 1 is the first one out of range.
  EXPECT_EQ(message(raw_file(R"({"versions":[{"id":"a","layers":{"x":1}}],"layers":[[[1,1],[[0,0,0],[0,0,0]]]]})")),
            "the baked block-asset file is damaged: a version points past the layers");
  // Column 23 is the closing brace of the version object, where the parser finds that layers never
  // came.
  EXPECT_EQ(message(raw_file(R"({"versions":[{"id":"a"}],"layers":[]})")),
            "the baked block-asset file is damaged: entity geometry: missing field `layers` at line 1 column 23");
  // Text after the document is refused, whereas the trailing white space in the next case is
  // accepted.
  EXPECT_EQ(message(raw_file(R"({"versions":[],"layers":[]} x)"))
                .rfind("the baked block-asset file is damaged: entity geometry: ", 0),
            0u);
  EXPECT_EQ(message(raw_file(std::string(R"({"versions":[],"layers":[]})") + " \t\r\n")), "(read)");
  // No bytes at all decompress to empty content without a zstd error, so it is the header check
  // that refuses them.
  EXPECT_EQ(EntityBundle::read({}).error(), ContainerError::not_baked());
}

}  // namespace
}  // namespace tervane_block_assets::entity
