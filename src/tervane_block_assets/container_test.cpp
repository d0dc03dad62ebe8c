/*
 * Checks bundles from both ends: packs written by the library must read back equal, and files
 * built by hand must be refused with the right message. raw_bundle assembles header, index and
 * data byte by byte, so a test can spoil one part and leave the others sound; zstd then wraps the
 * result for Bundle::read. Damage to the header or index shows when the bundle opens, damage to a
 * document or image only later, when a pack is extracted.
 */
#include "tervane_block_assets/container.hpp"

#include <zstd.h>

#include <gtest/gtest.h>

#include "tervane_block_assets/detail/zstd.hpp"
#include "tervane_json/json.hpp"

namespace tervane_block_assets {
namespace {

// Fills width * height * 4 bytes with one value; another value gives another image and another
// hash.
Image pixels(std::uint8_t value, std::uint32_t width = 2, std::uint32_t height = 1) {
  return Image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, value)};
}

BakedPack sample_pack() {
  BakedPack pack;
  pack.meta.game_version = "1.21.4";
  pack.meta.sources.push_back({SourceKind::Archive, "ab", 1, 3, false});
  pack.assets.blockstates["minecraft:stone"] =
      tervane_json::read<BakedBlockstate>(R"({"variants":{"":[{"model":"minecraft:block/stone"}]}})").value();
  pack.assets.models["minecraft:block/stone"].textures["all"] = "minecraft:block/stone";
  Image stone = pixels(7);
  pack.assets.images[stone.hash()] = stone;
  pack.assets.textures["minecraft:block/stone"] = {stone.hash(), std::nullopt};
  // A second texture with the same image, so that sharing is put to the test.
  pack.assets.textures["minecraft:block/stone_copy"] = {stone.hash(), Animation{}};
  return pack;
}

std::vector<std::uint8_t> zstd(std::vector<std::uint8_t> raw) { return detail::compress(raw, 3).value(); }

// A decompressed bundle of an index text and a data area, with the header given.
std::vector<std::uint8_t> raw_bundle(std::string_view index, std::string_view data, std::uint32_t version = 1,
                                     std::optional<std::uint32_t> index_length = std::nullopt) {
  std::vector<std::uint8_t> out{'T', 'E', 'R', 'V', 'B', 'A', 'K', 'E'};
  detail::put_u32_le(out, version);
  // A length given by the caller may disagree with the real index, which the cut-short case needs.
  detail::put_u32_le(out, index_length.value_or(static_cast<std::uint32_t>(index.size())));
  out.insert(out.end(), index.begin(), index.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::string damage(const std::expected<Bundle, ContainerError>& bundle) {
  return bundle ? "(opened)" : bundle.error().message();
}

TEST(Bundles, RoundTripOnePackAndShareImages) {
  BakedPack pack = sample_pack();
  auto bytes = pack.to_bytes();
  ASSERT_TRUE(bytes);
  auto back = BakedPack::from_bytes(*bytes);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, pack);

  auto bundle = Bundle::read(*bytes);
  ASSERT_TRUE(bundle);
  // Two textures name the image, yet it is stored once.
  EXPECT_EQ(bundle->index().images.size(), 1u);
  EXPECT_EQ(bundle->pack("other").error().message(), "the baked block-asset file has no pack other");
  // The only document begins at offset 0, so its length alone cuts it out.
  std::string document(reinterpret_cast<const char*>(bundle->data().data()), bundle->index().packs.at("pack")[1]);
  // Empty optional maps are left out of the text altogether.
  EXPECT_EQ(document.find("tint_samples"), std::string::npos);
  EXPECT_EQ(document.find("parents"), std::string::npos);
  EXPECT_EQ(document.find("paintings"), std::string::npos);
  EXPECT_TRUE(bundle->catalog("pack")->has_block("minecraft:stone"));

  pack.assets.images[pixels(9).hash()] = pixels(9);  // no texture names it
  auto unreferenced = BakedPack::from_bytes(*pack.to_bytes());
  // The extra image was written, but reading collects images through textures, so it is not
  // returned.
  EXPECT_EQ(unreferenced->assets.images.size(), 1u);

  // from_bytes asks for the name "pack" and finds only "other".
  std::pair<std::string, const BakedPack*> other{"other", &pack};
  EXPECT_EQ(BakedPack::from_bytes(*write_bundle(std::span(&other, 1))).error(), ContainerError::missing_pack("pack"));
}

TEST(Bundles, PaintingsLargerThanTheGameAllowsAreLeftOut) {
  BakedPack pack = sample_pack();
  // The limit itself is allowed and one more on either side is not. All four are written; the two
  // too large are dropped on reading.
  pack.assets.paintings = {
      {"minecraft:kebab", {1, 1, "minecraft:painting/kebab"}},
      {"minecraft:largest", {max_painting_blocks, max_painting_blocks, "minecraft:painting/largest"}},
      {"x:wide", {4'294'967'295u, 1, "x:painting/wide"}},
      {"x:tall", {1, max_painting_blocks + 1, "x:painting/tall"}},
  };
  auto back = BakedPack::from_bytes(*pack.to_bytes());
  ASSERT_TRUE(back) << back.error().message();
  std::vector<std::string> kept;
  for (const auto& [name, painting] : back->assets.paintings) kept.push_back(name);
  EXPECT_EQ(kept, (std::vector<std::string>{"minecraft:kebab", "minecraft:largest"}));
}

TEST(Bundles, PacksComeInNameOrderBeforeTheImages) {
  BakedPack a = sample_pack();
  BakedPack b = sample_pack();
  b.assets.images[pixels(1).hash()] = pixels(1);
  // Given in the order b, a, so the offsets below show that the writer sorts.
  std::vector<std::pair<std::string, const BakedPack*>> packs{{"b", &b}, {"a", &a}};
  auto bundle = Bundle::read(*write_bundle(packs));
  ASSERT_TRUE(bundle);
  const Index& index = bundle->index();
  EXPECT_EQ(index.packs.at("a")[0], 0u);
  EXPECT_EQ(index.packs.at("b")[0], index.packs.at("a")[1]);
  std::uint64_t images_start = index.packs.at("b")[0] + index.packs.at("b")[1];
  std::uint64_t first = UINT64_MAX;
  for (const auto& [hash, range] : index.images) first = std::min(first, range[0]);
  EXPECT_EQ(first, images_start);
  EXPECT_EQ(index.images.size(), 2u);
  EXPECT_EQ(bundle->pack("a")->assets.images.size(), 1u);
}

TEST(Bundles, RefuseForeignAndDamagedFiles) {
  std::vector<std::uint8_t> seven{'T', 'E', 'R', 'V', 'B', 'A', 'K'};
  EXPECT_EQ(damage(Bundle::read({})), "the file is not a baked block-asset file");
  EXPECT_EQ(damage(Bundle::read(seven)), "the file is not a baked block-asset file");
  EXPECT_EQ(damage(Bundle::read(zstd(seven))), "the file is not a baked block-asset file");
  auto whole = zstd(raw_bundle(R"({"packs":{},"images":{}})", ""));
  // Cutting the zstd stream short gives the same answer as a foreign file.
  EXPECT_EQ(damage(Bundle::read(std::span(whole).first(whole.size() - 2))), "the file is not a baked block-asset file");
  // The index "{}" would not parse either, so this message shows that the version is checked
  // first.
  EXPECT_EQ(damage(Bundle::read(zstd(raw_bundle("{}", "", 2)))),
            "the baked block-asset file uses format 2, which this launcher cannot read");
  // The index claims four bytes of data for p; the cases below supply none, three and four.
  std::string index = R"({"packs":{"p":[0,4]},"images":{}})";
  EXPECT_EQ(damage(Bundle::read(zstd(raw_bundle(index, "", 1, index.size() + 1)))),
            "the baked block-asset file is damaged: the index is cut short");
  EXPECT_EQ(damage(Bundle::read(zstd(raw_bundle(index, "abc")))),
            "the baked block-asset file is damaged: the index points past the data");
  EXPECT_EQ(damage(Bundle::read(zstd(raw_bundle(index, "abcd")))), "(opened)");
  // Offset plus length would wrap to 1 and seem to fit in two bytes.
  EXPECT_EQ(damage(Bundle::read(zstd(raw_bundle(R"({"packs":{},"images":{"p":[18446744073709551615,2]}})", "ab")))),
            "the baked block-asset file is damaged: the index points past the data");
  EXPECT_EQ(damage(Bundle::read(zstd(raw_bundle(R"({"packs":{}})", "")))),
            "the baked block-asset file is damaged: the index: missing field `images` at line 1 column 12");
  // The file opens, as documents are not parsed until a pack is asked for; the first 45 characters
  // leave out the parser's own text.
  EXPECT_EQ(Bundle::read(zstd(raw_bundle(index, "abcd")))->pack("p").error().message().substr(0, 45),
            "the baked block-asset file is damaged: pack p");
}

TEST(Bundles, ImageRecordsAreCheckedAgainstTheirHashes) {
  Image stone = pixels(7);
  std::string hash = stone.hash().to_string();
  // Captures hash by reference, so assigning it further down changes the document and the index of
  // the next bundle.
  auto bundle_with = [&](const std::vector<std::uint8_t>& record) {
    std::string document =
        R"({"meta":{"sources":[]},"blockstates":{"s":{"variants":{"":[]}}},"models":{},"textures":{"t":{"image":")" +
        hash + R"("}}})";
    std::string data = document + std::string(record.begin(), record.end());
    std::string index = R"({"packs":{"p":[0,)" + std::to_string(document.size()) + R"(]},"images":{")" + hash +
                        R"(":[)" + std::to_string(document.size()) + "," + std::to_string(record.size()) + "]}}";
    // value() throws if the bundle does not open, so each case here is decided by pack or catalog.
    return Bundle::read(zstd(raw_bundle(index, data))).value();
  };
  auto record = stone.record();
  EXPECT_TRUE(bundle_with(record).pack("p"));
  auto flipped = record;
  flipped.back() ^= 1;
  EXPECT_EQ(bundle_with(flipped).pack("p").error().message(),
            "the baked block-asset file is damaged: image " + hash + " is damaged");
  // The same damaged record does not stop the catalogue, which reads no images.
  EXPECT_TRUE(bundle_with(flipped).catalog("p"));
  // Seven bytes cannot hold the two sizes.
  EXPECT_FALSE(bundle_with(std::vector<std::uint8_t>(record.begin(), record.begin() + 7)).pack("p"));
  // One byte more than the pixels need is refused as well.
  auto longer = record;
  longer.push_back(0);
  EXPECT_FALSE(bundle_with(longer).pack("p"));

  // An image without pixels is valid; its record is the eight size bytes alone.
  hash = Image{}.hash().to_string();
  EXPECT_TRUE(bundle_with(Image{}.record()).pack("p"));
  // 2^31 x 2^31 x 4 wraps to 0 in 64 bits: such a record of 8 bytes must not pass as that size.
  Image wrapping{0x80000000u, 0x80000000u, {}};
  hash = wrapping.hash().to_string();
  auto wrapped = bundle_with(wrapping.record()).pack("p");
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().message(), "the baked block-asset file is damaged: image " + hash + " is damaged");
  hash = std::string(64, '0');
  EXPECT_EQ(bundle_with(Image{}.record()).pack("p").error().message(),
            "the baked block-asset file is damaged: image " + hash + " is damaged");
}

TEST(Bundles, DecompressionStopsPastTheCap) {
  std::vector<std::uint8_t> raw(1000, 'x');
  auto compressed = zstd(raw);
  EXPECT_EQ(detail::decompress_capped(compressed, 1000)->size(), 1000u);
  EXPECT_EQ(detail::decompress_capped(compressed, 999)->size(), 1000u);  // cap + 1: refused by the caller
  // Output stops one byte past the cap, which is how a caller tells a full file from one that is
  // too large.
  EXPECT_EQ(detail::decompress_capped(compressed, 10)->size(), 11u);
  // An output that ends exactly on the decompressor's buffer size.
  std::vector<std::uint8_t> whole_chunks(ZSTD_DStreamOutSize() * 2, 'y');
  EXPECT_EQ(detail::decompress_capped(zstd(whole_chunks), whole_chunks.size())->size(), whole_chunks.size());
  auto two = compressed;
  // Two frames one after the other decompress as one stream, 1000 + 1000 bytes.
  two.insert(two.end(), compressed.begin(), compressed.end());
  EXPECT_EQ(detail::decompress_capped(two, 5000)->size(), 2000u);
}

}  // namespace
}  // namespace tervane_block_assets
