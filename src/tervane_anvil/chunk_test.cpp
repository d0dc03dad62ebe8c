/*
 * Builds chunk trees and raw documents by hand and checks what Chunk makes of them: block names,
 * biomes, heightmaps, completeness and refusals. Small builders nest into one another, a palette
 * into a section and sections into a chunk of the newer or the older layout, and decode() takes
 * the finished tree through Chunk::from_nbt and compares Chunk::from_document on its bytes. Where
 * a tree cannot hold the input, as with a repeated key, the Entry helpers assemble the bytes and
 * the tree parsed from them supplies the expected result. Decodings with Indices::Packed leave
 * names in the document, so those tests keep its bytes in scope until the reads are done.
 */
#include "tervane_anvil/chunk.hpp"

#include <cstdlib>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tervane_anvil/testing/region_writer.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/writer.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the optionals read are asserted first
namespace tervane_anvil {
namespace {

using tervane_nbt::Tag;

std::vector<std::string> names(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("test:block_" + std::to_string(i));
  return out;
}

// Entry i is named "test:block_i", so a name read back from a section tells which palette index
// was used for it.
Tag palette_of(std::size_t n) {
  Tag::List list;
  for (const auto& name : names(n)) list.push_back(Tag(Tag::Compound{{"Name", Tag(name)}}));
  return Tag(std::move(list));
}

// Without `data` the section gets no "data" key at all, which is a different input from an empty
// array: the first is a uniform section, the second is refused as too short. `y` is narrowed to a
// signed byte, so callers stay within -128 to 127.
Tag new_section(std::int32_t y, Tag palette, std::optional<Tag::LongArray> data = std::nullopt) {
  Tag::Compound states{{"palette", std::move(palette)}};
  if (data) states.emplace("data", Tag(*data));
  return Tag(Tag::Compound{{"Y", Tag(static_cast<std::int8_t>(y))}, {"block_states", Tag(std::move(states))}});
}

// Newer layout: the fields sit in the root itself. `extra` is applied last and overwrites, so
// passing "sections" or "DataVersion" there would replace the value given by the other arguments.
Tag new_chunk(std::int32_t version, Tag::List sections, Tag::Compound extra = {}) {
  Tag::Compound root{{"DataVersion", Tag(version)}, {"sections", Tag(std::move(sections))}};
  for (auto& [k, v] : extra) root.insert_or_assign(k, v);
  return Tag(std::move(root));
}

// Older layout: apart from the version, the fields sit inside "Level", and its section list is
// spelled "Sections" with a capital.
Tag old_chunk(std::int32_t version, Tag::Compound level) {
  return Tag(Tag::Compound{{"DataVersion", Tag(version)}, {"Level", Tag(std::move(level))}});
}

// Decodes `root` from the tree, and checks that its document read in place decodes alike
// wherever the document holds the same tree (lists of mixed kinds cannot be written).
std::expected<Chunk, Error> decode(const Tag& root) {
  auto tree = Chunk::from_nbt(root);
  const auto document = tervane_nbt::to_bytes(root);
  // A failed parse compares unequal to `root` as well, so for a tree that does not survive the
  // round trip the in-place check is skipped silently and the caller tests the tree's decoding
  // alone. When it does run, whole results are compared, errors included.
  if (tervane_nbt::parse(document) == root) {
    EXPECT_TRUE(Chunk::from_document(document) == tree);
  }
  return tree;
}

TEST(Chunk, BlocksComeFromPackedPaletteIndices) {
  // One index per block of a 16 x 16 x 16 section. Seventeen names need indices up to 16 and
  // therefore five bits, which also leave room for the stray 20 set below.
  std::vector<std::uint64_t> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = i % 17;
  values[5] = 20;  // past the palette: clamped to the last entry
  // One version on each side of 2529: below it values run on across word boundaries, from it on
  // each word holds whole values and leaves its spare bits unused.
  for (int version : {2860, 2500}) {
    auto words = testing::pack(values, 5, version < 2529);
    // Spanning: 4096 * 5 / 64 = 320 words exactly. Not spanning: 12 values fit a word, and 4096 /
    // 12 rounds up to 342.
    EXPECT_EQ(words.size(), version < 2529 ? 320u : 342u);
    auto chunk =
        decode(new_chunk(version, {new_section(0, palette_of(17), Tag::LongArray(words.begin(), words.end()))}));
    ASSERT_TRUE(chunk.has_value()) << version;
    const Section& s = chunk->sections.at(0);
    // The index of a block is y * 256 + z * 16 + x. So (3, 0, 0) is value 3, (0, 1, 0) is value
    // 256 and names entry 1, and (0, 0, 1) is value 16 and names entry 16.
    EXPECT_EQ(s.block(3, 0, 0), "test:block_3");
    EXPECT_EQ(s.block(5, 0, 0), "test:block_16");
    EXPECT_EQ(s.block(0, 1, 0), "test:block_" + std::to_string(256 % 17));
    EXPECT_EQ(s.block(0, 0, 1), "test:block_" + std::to_string(16 % 17));
    // One word less is too few in both layouts: 319 spanning words hold 4083 whole values and 341
    // words of twelve hold 4092, short of 4096.
    words.pop_back();
    auto short_states =
        decode(new_chunk(version, {new_section(0, palette_of(17), Tag::LongArray(words.begin(), words.end()))}));
    EXPECT_EQ(short_states.error(), Error::corrupt("block states are too short")) << version;
  }
}

TEST(Chunk, UniformSectionsAndPaletteEntryForms) {
  // Three forms of entry: a bare string, a compound with no name, which reads as air, and a
  // compound named through "id". Strings and compounds in one list cannot be written as a
  // document, so this test exercises the tree decoding alone.
  Tag::List mixed_palette{Tag("minecraft:stone"), Tag(Tag::Compound{}), Tag(Tag::Compound{{"id", Tag("x:by_id")}})};
  auto chunk = decode(new_chunk(
      3000,
      {
          new_section(1, palette_of(1)), new_section(2, palette_of(2)),  // two names, no data: first entry everywhere
          new_section(3, Tag(std::move(mixed_palette))), new_section(4, Tag(Tag::List{})),  // empty palette: skipped
      }));
  ASSERT_TRUE(chunk.has_value());
  // Four sections go in and the one with the empty palette drops out. The rest come highest first,
  // so sections[0] is the one at y 3 and sections[2] the one at y 1.
  ASSERT_EQ(chunk->sections.size(), 3u);
  EXPECT_EQ(chunk->sections[2].block(15, 15, 15), "test:block_0");
  EXPECT_EQ(chunk->sections[1].block(7, 7, 7), "test:block_0");
  EXPECT_EQ(chunk->sections[0].palette, (Palette{"minecraft:stone", "minecraft:air", "x:by_id"}));
  EXPECT_FALSE(chunk->sections[0].is_empty());
  // Sections filled in by hand, without a decoding, to pin down is_empty(): a lone cave air counts
  // as empty, and so does a section with no palette entries.
  Section cave_air;
  cave_air.palette = {"minecraft:cave_air"};
  EXPECT_TRUE(cave_air.is_empty());
  EXPECT_TRUE(Section().is_empty());
  Section packed_air;
  packed_air.palette = {"minecraft:air", "x"};
  // Each index is 0 and picks air, yet the section does not count as empty: the answer does not
  // come from looking at the blocks, so a false must not be read as proof that one is solid.
  packed_air.indices.emplace(4096, 0);
  EXPECT_FALSE(packed_air.is_empty());
}

// Names read in place and names decoded from the format's own UTF-8, short and long, side by
// side in one palette, for blocks and for biomes alike.
TEST(Chunk, PaletteNamesKeepEveryFormOfText) {
  // 304 bytes in all, so the name's length needs both bytes of its two-byte prefix (0x0130),
  // unlike the short names beside it.
  const std::string long_name = "mod:" + std::string(300, 'x');
  const std::vector<std::string> texts = {"minecraft:polished_blackstone_bricks", "x:caf\xC3\xA9", "", long_name,
                                          "y:\xF0\x9F\x98\x80 and more"};
  Tag::List entries;
  for (const auto& text : texts) entries.push_back(Tag(Tag::Compound{{"Name", Tag(text)}}));
  Tag section = new_section(0, Tag(entries));
  Tag::List biome_entries;
  // Block palettes hold compounds with a "Name", biome palettes hold the strings directly. The
  // same texts go into both, since the two forms are laid out differently in the document.
  for (const auto& text : texts) biome_entries.push_back(Tag(text));
  std::get<Tag::Compound>(section.value()).emplace("biomes", Tag(Tag::Compound{{"palette", Tag(biome_entries)}}));
  auto chunk = decode(new_chunk(3000, {section}));
  ASSERT_TRUE(chunk.has_value());
  ASSERT_EQ(chunk->sections.size(), 1u);
  const Palette& blocks = chunk->sections[0].palette;
  ASSERT_TRUE(chunk->sections[0].biomes.has_value());
  const Palette& biomes = chunk->sections[0].biomes->palette;
  ASSERT_EQ(blocks.size(), texts.size());
  ASSERT_EQ(biomes.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(blocks[i], texts[i]);
    EXPECT_EQ(biomes[i], texts[i]);
  }
  // The biome palette comes without cell data, so its first entry stands for the whole section.
  EXPECT_EQ(chunk->biome(0, 0, 0), texts[0]);
}

// A character outside ASCII at every place of a name up to past 32 bytes, alone in a block or a
// biome palette of plain names (one such name anywhere sends the whole chunk to the index): read
// in place only while plain, else decoded as the tree decodes it. A four-byte character is stored
// as six bytes, which in place would be kept raw.
TEST(Chunk, NamesOutsideAsciiAreFoundAtAnyPlace) {
  for (std::size_t before = 0; before <= 34; ++before) {
    // Text after the character puts it at the end of the name, just before it or well inside, so
    // finding it cannot depend on the distance to the end.
    for (std::size_t after : {0u, 1u, 7u, 30u}) {
      const std::string text = std::string(before, 'a') + "\xF0\x9F\x98\x80" + std::string(after, 'b');
      for (bool in_biomes : {false, true}) {
        // Both palettes start with a plain name, so the name under test, pushed next, is the last
        // one and back() finds it in either palette.
        Tag::List blocks{Tag(Tag::Compound{{"Name", Tag(std::string(before + after, 'c'))}})};
        Tag::List biomes{Tag("minecraft:plains")};
        (in_biomes ? biomes : blocks).push_back(in_biomes ? Tag(text) : Tag(Tag::Compound{{"Name", Tag(text)}}));
        Tag section = new_section(0, Tag(blocks));
        std::get<Tag::Compound>(section.value()).emplace("biomes", Tag(Tag::Compound{{"palette", Tag(biomes)}}));
        auto chunk = decode(new_chunk(3000, {section}));
        ASSERT_TRUE(chunk.has_value()) << before;
        ASSERT_TRUE(chunk->sections.at(0).biomes.has_value());
        EXPECT_EQ(in_biomes ? chunk->sections[0].biomes->palette.back() : chunk->sections[0].palette.back(), text)
            << before << " " << after;
      }
    }
  }
}

TEST(Chunk, LegacyChunksAreRefused) {
  // The numeric form of a section: one byte per block in "Blocks" and no palette. `bare` has
  // neither this nor block states.
  Tag with_blocks(Tag::Compound{{"Y", Tag(std::int8_t{0})}, {"Blocks", Tag(Tag::ByteArray(4096))}});
  Tag bare(Tag::Compound{{"Y", Tag(std::int8_t{0})}});
  EXPECT_EQ(decode(old_chunk(1343, {{"Sections", Tag(Tag::List{with_blocks})}})).error(), Error::legacy_format(1343));
  EXPECT_EQ(decode(old_chunk(0, {{"Sections", Tag(Tag::List{with_blocks})}})).error(), Error::legacy_format(0));
  // At version 1000 a section without any blocks is enough for a refusal, with the chunk's version
  // in the error. At 2000 the same section is just dropped, which leaves a valid chunk with no
  // sections.
  EXPECT_EQ(decode(old_chunk(1000, {{"Sections", Tag(Tag::List{bare})}})).error(), Error::legacy_format(1000));
  auto skipped = decode(old_chunk(2000, {{"Sections", Tag(Tag::List{bare})}}));
  ASSERT_TRUE(skipped.has_value());
  EXPECT_TRUE(skipped->sections.empty());
}

TEST(Chunk, SectionsSortHighestFirstAndMinYFollowsYPos) {
  auto chunk = decode(
      new_chunk(3000, {new_section(3, palette_of(1)), new_section(-4, palette_of(1)), new_section(0, palette_of(1))}));
  ASSERT_TRUE(chunk.has_value());
  std::vector<std::int32_t> ys;
  for (const auto& s : chunk->sections) ys.push_back(s.y);
  EXPECT_EQ(ys, (std::vector<std::int32_t>{3, 0, -4}));
  // This chunk has no yPos. The answer agrees with its lowest section, -4 * 16 = -64, and the next
  // check gets the same number from yPos itself.
  EXPECT_EQ(chunk->min_y, -64);
  EXPECT_EQ(decode(new_chunk(3000, {}, {{"yPos", Tag(std::int32_t{-4})}}))->min_y, -64);
  // 200,000,000 * 16 is 3,200,000,000, more than 32 signed bits hold: the result stops at the
  // largest value instead of wrapping to a negative height.
  EXPECT_EQ(decode(new_chunk(3000, {}, {{"yPos", Tag(std::int32_t{200'000'000})}}))->min_y, 2147483647);
  // An older chunk without sections or yPos starts at 0, not at -64.
  EXPECT_EQ(decode(old_chunk(2000, {}))->min_y, 0);
  // A version of 2^40 does not fit 32 bits and reads as 0. The chunk has neither sections nor
  // "Level" and still decodes.
  EXPECT_EQ(decode(Tag(Tag::Compound{{"DataVersion", Tag(std::int64_t{1} << 40)}}))->data_version, 0);
}

// Sections of one y keep their file order, short lists and long ones alike, elements that are no
// sections drop out between them, and of two bad sections the first in the file is the one answered.
TEST(Chunk, EqualYKeepsFileOrderAndTheFirstBadSectionIsAnswered) {
  // A palette of a single name labels its section, so that two sections of one y can be told apart
  // after sorting.
  auto named = [](std::string name) { return Tag(Tag::List{Tag(Tag::Compound{{"Name", Tag(std::move(name))}})}); };
  const Tag bare(Tag::Compound{{"Y", Tag(std::int8_t{2})}});
  for (std::size_t extra : {0u, 70u, 300u}) {  // a list of more than 64 is read front to back
    // The y values run 1, 2 (bare), 0, 2 (bare), 1. Sorted by y with ties left in file order, and
    // the bare ones gone, this gives first, second, low; the fillers at -10 sort behind them.
    Tag::List sections{new_section(1, named("first")), bare, new_section(0, named("low")), bare,
                       new_section(1, named("second"))};
    for (std::size_t i = 0; i < extra; ++i) sections.push_back(new_section(-10, named("filler")));
    auto chunk = decode(new_chunk(3000, sections));
    ASSERT_TRUE(chunk.has_value()) << extra;
    ASSERT_EQ(chunk->sections.size(), 3 + extra);
    EXPECT_EQ(chunk->sections[0].palette.front(), "first") << extra;
    EXPECT_EQ(chunk->sections[1].palette.front(), "second") << extra;
    EXPECT_EQ(chunk->sections[2].palette.front(), "low") << extra;
  }
  // A data array that is present but empty is an error for two names, while a missing one gives
  // the first name everywhere.
  const Tag short_states = new_section(0, palette_of(2), Tag::LongArray{});
  const Tag numeric(Tag::Compound{{"Y", Tag(std::int8_t{1})}, {"Blocks", Tag(Tag::ByteArray(4096))}});
  const auto short_error = decode(new_chunk(3000, {short_states})).error();
  const auto numeric_error = decode(new_chunk(3000, {numeric})).error();
  // If the two errors were equal, the order checks below would pass whichever section was
  // answered.
  ASSERT_NE(short_error, numeric_error);
  // The bad sections keep their y (0 and 1) in both lists and only trade places, so the answer has
  // to follow file order and not height.
  EXPECT_EQ(decode(new_chunk(3000, {short_states, numeric})).error(), short_error);
  EXPECT_EQ(decode(new_chunk(3000, {numeric, short_states})).error(), numeric_error);
}

TEST(Chunk, HeightmapsUnpackByWordCount) {
  // Heights take nine bits. Without spanning, seven fit a word and 256 / 7 rounds up to 37 words;
  // spanning, 256 * 9 / 64 is 36 exactly. The two layouts can thus be told apart by the number of
  // words.
  std::vector<std::uint64_t> heights(256, 65);
  heights[1] = 0;
  auto words = testing::pack(heights, 9, false);
  ASSERT_EQ(words.size(), 37u);
  Tag::Compound maps{{"WORLD_SURFACE", Tag(Tag::LongArray(words.begin(), words.end()))}};
  auto chunk = decode(new_chunk(3000, {}, {{"yPos", Tag(std::int32_t{-4})}, {"Heightmaps", Tag(maps)}}));
  auto surface = chunk->heightmap(Heightmap::WorldSurface);
  ASSERT_TRUE(surface.has_value());
  // A stored height counts from the chunk's floor and points one above the block: 65 with min_y
  // -64 gives -64 + 65 - 1 = 0. A stored 0 means the column has no such block and reads as
  // nullopt, not as -65.
  EXPECT_EQ((*surface)[0], 0);
  EXPECT_EQ((*surface)[1], std::nullopt);
  EXPECT_FALSE(chunk->heightmap(Heightmap::MotionBlocking).has_value());

  auto spanning = testing::pack(heights, 9, true);
  ASSERT_EQ(spanning.size(), 36u);
  auto older = decode(old_chunk(
      2000, {{"Heightmaps",
              Tag(Tag::Compound{{"MOTION_BLOCKING", Tag(Tag::LongArray(spanning.begin(), spanning.end()))}})}}));
  // The same 65 in an older chunk, whose floor is 0, gives 0 + 65 - 1 = 64.
  EXPECT_EQ((*older->heightmap(Heightmap::MotionBlocking))[0], 64);
  // Thirty-seven words do not fit the spanning layout of version 2000. The map is then missing as
  // a whole, while the chunk around it still decodes.
  auto wrong_count =
      decode(old_chunk(2000, {{"Heightmaps", Tag(Tag::Compound{{"MOTION_BLOCKING", Tag(Tag::LongArray(37))}})}}));
  EXPECT_FALSE(wrong_count->heightmap(Heightmap::MotionBlocking).has_value());
}

TEST(Chunk, StatusDecidesCompleteness) {
  auto with_status = [](const char* status) {
    return decode(new_chunk(3000, {}, {{"Status", Tag(status)}}))->is_complete();
  };
  // The "minecraft:" prefix makes no difference to "full". Completeness begins before the last
  // status, as initialize_light already counts.
  EXPECT_TRUE(with_status("full"));
  EXPECT_TRUE(with_status("minecraft:full"));
  EXPECT_TRUE(with_status("minecraft:initialize_light"));
  EXPECT_FALSE(with_status("features"));
  EXPECT_FALSE(with_status("minecraft:noise"));
  // A chunk that gives no status is taken as complete.
  EXPECT_TRUE(decode(new_chunk(3000, {}))->is_complete());
}

TEST(Chunk, SectionBiomesAreFoundByCell) {
  // A section has 4 x 4 x 4 biome cells, each 4 blocks wide, with index y * 16 + z * 4 + x in
  // cells. Three names need two bits, so the 64 cells take two words.
  std::vector<std::uint64_t> cells(64, 0);
  cells[3 * 16] = 1;  // cell (x 0, z 0) of the top quarter
  cells[5] = 3;       // past the palette: clamped
  auto words = testing::pack(cells, 2, false);
  Tag biomes(Tag::Compound{{"palette", Tag(Tag::List{Tag("b:zero"), Tag("b:one"), Tag("b:two")})},
                           {"data", Tag(Tag::LongArray(words.begin(), words.end()))}});
  Tag section = new_section(-1, palette_of(1));
  std::get<Tag::Compound>(section.value()).emplace("biomes", biomes);
  auto chunk = decode(new_chunk(3000, {section}));
  ASSERT_TRUE(chunk.has_value());
  // Section -1 covers y -16 to -1. Block y -1 is the section's row 15, in cell layer 15 / 4 = 3,
  // which gives cell 48 and entry 1.
  EXPECT_EQ(chunk->biome(0, -1, 0), "b:one");
  EXPECT_EQ(chunk->biome(0, -16, 0), "b:zero");
  // x 5 and z 4 fall in cell column 1 and cell row 1, so the index is 0 * 16 + 1 * 4 + 1 = 5. Its
  // value 3 is clamped to entry 2.
  EXPECT_EQ(chunk->biome(5, -16, 4), "b:two");
  // An x outside 0 to 15, like a y where the chunk has no section, is answered with nullopt.
  EXPECT_EQ(chunk->biome(16, -1, 0), std::nullopt);
  EXPECT_EQ(chunk->biome(0, 0, 0), std::nullopt);
}

// Biomes of many names left in the document by a packed decoding read, cell by cell, as the
// decoded ones: with cells past the palette, without cells, with too few words, with a name
// outside ASCII, with more names than 16 bits of cells can reach, and in forms kept decoded.
TEST(Chunk, PackedBiomesReadAsDecodedOnes) {
  const auto texts = [](std::size_t n) {
    Tag::List list;
    for (std::size_t i = 0; i < n; ++i) list.push_back(Tag("b:biome_" + std::to_string(i)));
    return Tag(std::move(list));
  };
  // Cell i holds i * spread, cut to `bits` bits. With 2 bits and spread 5, cell 3 gets 15 % 4 = 3,
  // which is already past a palette of three names. `words` sets the final length: 64 cells of 2
  // bits pack into two words, and asking for one drops the last 32 cells.
  const auto cells = [](unsigned bits, std::size_t words, std::uint64_t spread) {
    std::vector<std::uint64_t> values(64);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = (i * spread) % (std::uint64_t{1} << bits);
    auto packed = testing::pack(values, bits, false);
    packed.resize(words);
    return Tag(Tag::LongArray(packed.begin(), packed.end()));
  };
  Tag::List accented = std::get<Tag::List>(texts(3).value());
  accented[1] = Tag("b:caf\xC3\xA9");
  // 70000 names need 17 bits, three cells to a word and so 22 words. The expected outcome of a
  // case is not stated anywhere: it is whatever the plain decoding of the same bytes yields, error
  // or success.
  const std::vector<std::pair<const char*, Tag::Compound>> cases = {
      {"one name", {{"palette", texts(1)}}},
      {"three names", {{"palette", texts(3)}, {"data", cells(2, 2, 5)}}},
      {"cells past the palette", {{"palette", texts(5)}, {"data", cells(3, 3, 7)}}},
      {"names without cells", {{"palette", texts(4)}}},
      {"one word too few", {{"palette", texts(3)}, {"data", cells(2, 1, 5)}}},
      {"cells that are no long array", {{"palette", texts(3)}, {"data", Tag(Tag::IntArray(8, 1))}}},
      {"a name outside ASCII", {{"palette", Tag(accented)}, {"data", cells(2, 2, 5)}}},
      {"more names than 16 bits reach", {{"palette", texts(70000)}, {"data", cells(17, 22, 9001)}}},
      {"names in compounds", {{"palette", palette_of(3)}, {"data", cells(2, 2, 5)}}},
      {"no palette", {{"data", cells(2, 2, 5)}}},
      {"an empty palette", {{"palette", Tag(Tag::List{})}, {"data", cells(2, 2, 5)}}},
  };
  for (const auto& [label, biomes] : cases) {
    Tag section = new_section(-1, palette_of(1));
    std::get<Tag::Compound>(section.value()).emplace("biomes", Tag(biomes));
    const auto document = tervane_nbt::to_bytes(new_chunk(3700, {section}));
    const auto decoded = Chunk::from_document(document);
    // The names of this chunk may still lie in `document`, which therefore has to outlive the
    // reads below.
    const auto packed = Chunk::from_document(document, Indices::Packed);
    ASSERT_EQ(packed.has_value(), decoded.has_value()) << label;
    if (!decoded) {
      EXPECT_EQ(packed.error(), decoded.error()) << label;
      continue;
    }
    const Section& a = packed->sections.at(0);
    const Section& b = decoded->sections.at(0);
    // has_biomes() is asked on both sides because a packed section may have biomes without its
    // decoded `biomes` being filled in. Below, `biomes` is therefore read from `b` alone.
    ASSERT_EQ(a.has_biomes(), b.has_biomes()) << label;
    if (!b.has_biomes()) continue;
    std::array<std::string_view, 64> read_packed;
    std::array<std::string_view, 64> read_decoded;
    // Writes one name for each of the 64 cells, so the caller's array must have room for all of
    // them.
    a.read_biome_cells(read_packed.data());
    b.read_biome_cells(read_decoded.data());
    EXPECT_EQ(read_packed, read_decoded) << label;
    // Steps of 3 save two thirds of the blocks and still reach every cell: a cell is four blocks
    // wide in x, and among four consecutive indices one is a multiple of 3.
    for (unsigned i = 0; i < 4096; i += 3) {
      const unsigned x = i % 16, y = i / 256, z = (i / 16) % 16;
      ASSERT_EQ(a.biome(x, y, z), b.biome(x, y, z)) << label << " " << i;
      ASSERT_EQ(b.biome(x, y, z), b.biomes->palette[b.biome_entry(x, y, z)]) << label << " " << i;
      // The section sits at y -1, so its row 0 is the chunk's y -16. The same cell is asked for
      // once through the section and once through the chunk.
      ASSERT_EQ(packed->biome(x, static_cast<std::int32_t>(y) - 16, z), decoded->biome(x, static_cast<std::int32_t>(y) - 16, z))
          << label << " " << i;
    }
  }
}

TEST(Chunk, OlderLayoutBiomeIds) {
  // 1024 ids are 64 layers of 4 x 4 cells, each four blocks high, for heights 0 to 255. ids[63 *
  // 16] is the corner cell of the top layer.
  std::vector<std::int32_t> ids(1024, 1);
  ids[63 * 16] = 175;
  auto chunk = decode(old_chunk(2000, {{"Biomes", Tag(Tag::IntArray(ids))}}));
  // y 300 lies above the last layer and is answered from it (63) instead of being refused. This
  // differs from biomes kept in sections, where a y without a section has no answer.
  EXPECT_EQ(chunk->biome(0, 300, 0), "minecraft:lush_caves");
  EXPECT_EQ(chunk->biome(0, 0, 0), "minecraft:plains");
  // 256 bytes are one id for each of the 16 x 16 columns, with no room for height.
  auto bytes = decode(old_chunk(1500, {{"Biomes", Tag(Tag::ByteArray(256, static_cast<std::int8_t>(-127)))}}));
  EXPECT_EQ(bytes->biome(3, 64, 3), "minecraft:sunflower_plains");  // byte 0x81 widens to 129
  auto odd = decode(old_chunk(2000, {{"Biomes", Tag(Tag::IntArray(512, 1))}}));
  // 512 ids match none of the sizes used above: the chunk decodes, but knows no biome.
  EXPECT_EQ(odd->biome(0, 0, 0), std::nullopt);
}

TEST(Chunk, InPlaceDecodingMatchesTheTreeForEveryWidth) {
  for (int version : {2500, 3000}) {
    // Seeded anew for each version, so both layouts are filled with the same sequence of values.
    std::mt19937 rng(5);
    Tag::List sections;
    std::int32_t y = -4;
    for (std::size_t size : {2u, 3u, 16u, 17u, 33u, 64u, 65u, 129u, 300u, 5000u, 70000u}) {
      std::vector<std::uint64_t> values(4096);
      for (auto& v : values) v = rng() % (size + 3);  // a few past the palette, to be clamped
      // Block indices take at least four bits, then as many as the last index needs: 2 to 16 names
      // give 4, 17 gives 5 (16 is 0b10000), 65 gives 7, 300 gives 9, 5000 gives 13 and 70000 gives
      // 17, more than a 16-bit index can hold.
      const unsigned bits = std::max(4u, static_cast<unsigned>(std::bit_width(size - 1)));
      auto words = testing::pack(values, bits, version < 2529);
      sections.push_back(new_section(y++, palette_of(size), Tag::LongArray(words.begin(), words.end())));
    }
    const Tag root = new_chunk(version, sections);
    auto tree = Chunk::from_nbt(root);
    // The bytes are a temporary that is gone after this statement, while `in_place` is compared
    // further down. A decoding without Indices::Packed must therefore leave nothing of its result
    // in the document.
    auto in_place = Chunk::from_document(tervane_nbt::to_bytes(root));
    ASSERT_TRUE(tree.has_value()) << version;
    EXPECT_TRUE(in_place == tree) << version;
  }
  // A document the tag reader refuses is refused with its words.
  EXPECT_EQ(Chunk::from_document(std::vector<std::uint8_t>{0x09}).error(), Error::decode("root is not a compound"));
  // No bytes at all is an error too, not an empty chunk.
  EXPECT_EQ(Chunk::from_document({}).error(), Error::decode("data ends unexpectedly"));
}

// A compound's entries written in the order given, names met twice included, which a tree cannot
// hold: the game's files come in any order.
struct Entry {
  // The number of the tag's kind, written ahead of the name.
  std::uint8_t id;
  std::string name;
  // The value's bytes alone; entries_payload() adds kind and name in front.
  std::vector<std::uint8_t> payload;
};

Entry entry(std::string name, const Tag& tag) {
  std::vector<std::uint8_t> payload;
  tervane_nbt::write_payload(payload, tag);
  return {static_cast<std::uint8_t>(tag.kind()), std::move(name), std::move(payload)};
}

// Writes kind, name and value of each entry as given, without sorting or looking for repeats, and
// closes with the zero byte that ends a compound. Nested compounds arrive with their own end byte
// already in their payload.
std::vector<std::uint8_t> entries_payload(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> out;
  for (const Entry& e : entries) {
    out.push_back(e.id);
    tervane_nbt::write_name(out, e.name);
    out.insert(out.end(), e.payload.begin(), e.payload.end());
  }
  out.push_back(0);
  return out;
}

Entry entry(std::string name, const std::vector<Entry>& entries) {
  return {static_cast<std::uint8_t>(tervane_nbt::Kind::Compound), std::move(name), entries_payload(entries)};
}

// A list states its element kind once, then a four-byte big-endian count, and its elements carry
// no kind or name. Just the lowest byte of the count is filled in, so `elements` may hold at most
// 255.
Entry compounds(std::string name, const std::vector<std::vector<Entry>>& elements) {
  std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(tervane_nbt::Kind::Compound), 0, 0, 0,
                                    static_cast<std::uint8_t>(elements.size())};
  for (const auto& element : elements) {
    const auto bytes = entries_payload(element);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
  }
  return {static_cast<std::uint8_t>(tervane_nbt::Kind::List), std::move(name), std::move(payload)};
}

std::vector<std::uint8_t> document(const std::vector<Entry>& entries) {
  // The root is a compound whose name has length zero: one byte of kind, two of length.
  std::vector<std::uint8_t> out{0x0A, 0x00, 0x00};
  const auto body = entries_payload(entries);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Documents in orders and with repeats a tree cannot show: in place they decode as their tree.
TEST(Chunk, InPlaceDecodingFollowsTheTreeInAnyEntryOrder) {
  std::vector<std::uint64_t> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = (i * 7) % 20;
  auto states = [&](int version) {
    auto words = testing::pack(values, 5, version < 2529);
    // The data comes before the palette, so a reader going front to back meets the indices before
    // it can know how many names there are, and with that how wide an index is.
    return entry("block_states", {entry("data", Tag(Tag::LongArray(words.begin(), words.end()))),
                                  entry("palette", palette_of(20))});
  };
  auto named = [](std::vector<Entry> fields) { return compounds("palette", {std::move(fields)}); };
  // `low` is packed with values spanning words and `high` without, so a version read too late or
  // taken from the wrong entry would unpack them differently. `high` also puts its Y after the
  // states, and as a wider integer.
  const std::vector<Entry> low{entry("Y", Tag(std::int8_t{-1})), states(2500)};
  const std::vector<Entry> high{states(3000), entry("Y", Tag(std::int32_t{5}))};
  const std::vector<std::pair<const char*, std::vector<Entry>>> cases = {
      {"version after spanning sections", {compounds("sections", {low}), entry("DataVersion", Tag(std::int16_t{2500}))}},
      {"version after sections", {compounds("sections", {high}), entry("DataVersion", Tag(std::int64_t{3000}))}},
      {"no version", {compounds("sections", {low})}},
      {"sections twice", {compounds("sections", {low}), entry("DataVersion", Tag(3000)), compounds("sections", {high})}},
      {"version twice", {entry("DataVersion", Tag(3000)), compounds("sections", {high}), entry("DataVersion", Tag(2500))}},
      {"name twice",
       {compounds("sections",
                  {{entry("Y", Tag(std::int8_t{0})),
                    entry("block_states", {named({entry("Name", Tag("a")), entry("Name", Tag("b"))})})}})}},
      {"name not text",
       {compounds("sections", {{entry("block_states", {named({entry("Name", Tag(1)), entry("id", Tag("b"))})})}})}},
      {"heightmap twice",
       {entry("Heightmaps", {entry("WORLD_SURFACE", Tag(Tag::LongArray(37, 1))),
                             entry("WORLD_SURFACE", Tag(Tag::LongArray(37, 2)))})}},
      {"key not ASCII", {entry("caf\xC3\xA9", Tag(1)), compounds("sections", {high})}},
      {"older layout beside newer", {compounds("sections", {high}), entry("Level", {entry("Status", Tag("full"))})}},
      {"legacy version after a bare section",
       {compounds("sections", {{entry("Y", Tag(std::int8_t{0}))}}), entry("DataVersion", Tag(1000))}},
      {"bad states after the version",
       {entry("DataVersion", Tag(3000)),
        compounds("sections", {{entry("block_states", {entry("data", Tag(Tag::LongArray(3))),
                                                      entry("palette", palette_of(20))})}})}},
  };
  for (const auto& [name, entries] : cases) {
    const auto bytes = document(entries);
    auto root = tervane_nbt::parse(bytes);
    ASSERT_TRUE(root.has_value()) << name;
    auto tree = Chunk::from_nbt(*root);
    // The tree settles what a repeated key or a late version means; the in-place decoding has to
    // agree, and also has to fail with the same error where the tree is refused.
    EXPECT_TRUE(Chunk::from_document(bytes) == tree) << name;
  }
}

// Palette entries laid out as the game writes them, a name and then its properties, and near
// misses of that layout: each decodes in place as its tree does, its names read alike when left
// in the document.
TEST(Chunk, InPlacePaletteEntriesFollowTheTreeInEveryLayout) {
  const Entry name = entry("Name", Tag("minecraft:oak_leaves"));
  const Entry properties = entry("Properties", {entry("distance", Tag("1")), entry("persistent", Tag("false"))});
  const std::vector<std::pair<const char*, std::vector<Entry>>> cases = {
      {"name alone", {name}},
      {"name and properties", {name, properties}},
      {"name and no properties", {name, entry("Properties", std::vector<Entry>{})}},
      {"properties first", {properties, name}},
      {"a key after the properties", {name, properties, entry("id", Tag("x:by_id"))}},
      {"the name again after the properties", {name, properties, entry("Name", Tag("x:again"))}},
      {"properties that are no compound", {name, entry("Properties", Tag("axis=y"))}},
      {"a property that is no text", {name, entry("Properties", {entry("level", Tag(std::int32_t{3}))})}},
      {"a property that holds more", {name, entry("Properties", {entry("nested", {entry("a", Tag("b"))})})}},
      {"a name that is not ASCII", {entry("Name", Tag("y:\xF0\x9F\x98\x80 and more")), properties}},
      {"a short name", {entry("Name", Tag("x")), properties}},
  };
  std::vector<std::uint64_t> values(4096);
  // Uses each of the three palette entries built below. Two bits would do for them, but four is
  // the least width for block indices.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = i % 3;
  const auto words = testing::pack(values, 4, false);
  for (const auto& [label, fields] : cases) {
    // The layout under test stands both before and after a plain entry. If its end were misjudged,
    // the stone after it or the last entry would be read wrongly.
    const Entry states =
        entry("block_states", {compounds("palette", {fields, {entry("Name", Tag("minecraft:stone"))}, fields}),
                               entry("data", Tag(Tag::LongArray(words.begin(), words.end())))});
    // Two sections share the very same palette bytes, so the second must come out right after an
    // identical first one.
    const auto bytes =
        document({entry("DataVersion", Tag(3700)), compounds("sections", {{entry("Y", Tag(std::int8_t{0})), states},
                                                                          {entry("Y", Tag(std::int8_t{1})), states}})});
    auto root = tervane_nbt::parse(bytes);
    ASSERT_TRUE(root.has_value()) << label;
    auto tree = Chunk::from_nbt(*root);
    ASSERT_TRUE(tree.has_value()) << label;
    EXPECT_TRUE(Chunk::from_document(bytes) == tree) << label;
    // Left in the document by a packed decoding, the names read back as the tree's.
    auto packed = Chunk::from_document(bytes, Indices::Packed);
    ASSERT_TRUE(packed.has_value()) << label;
    ASSERT_EQ(packed->sections.size(), tree->sections.size()) << label;
    for (std::size_t s = 0; s < packed->sections.size(); ++s) {
      // read_names() writes one view per palette entry, so the room has to be sized with
      // palette_size() first. `bytes` is still alive here, as the views may point into it.
      std::vector<std::string_view> read(packed->sections[s].palette_size());
      packed->sections[s].read_names(read.data());
      EXPECT_TRUE(std::ranges::equal(read, tree->sections[s].palette)) << label;
    }
  }
}

TEST(LegacyBiomeName, CoversTheTableAndItsGaps) {
  // Ids run from 0 to 175 with gaps such as 51 and 128. Past the end there is no name either, up
  // to 0xFFFFFFFF, which is what an id of -1 becomes when taken as unsigned.
  EXPECT_EQ(legacy_name(0), "minecraft:ocean");
  EXPECT_EQ(legacy_name(175), "minecraft:lush_caves");
  EXPECT_EQ(legacy_name(51), std::nullopt);
  EXPECT_EQ(legacy_name(128), std::nullopt);
  EXPECT_EQ(legacy_name(176), std::nullopt);
  EXPECT_EQ(legacy_name(0xFFFFFFFF), std::nullopt);
}

TEST(UnpackBits, SpanningValuesCrossWords) {
  // Thirteen values of five bits are 65 bits, one more than a word, so the last value needs both
  // words.
  std::vector<std::int64_t> words{static_cast<std::int64_t>(0xF000000000000000ull), 0x1};
  auto values = unpack_bits(words, 5, 13, true);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ((*values)[12], 0b11111u);  // bits 60..64: four high bits of word 0 and bit 0 of word 1
  // 26 values need 130 bits and two words have 128: the request is refused instead of giving the
  // 25 values that fit.
  EXPECT_EQ(unpack_bits(words, 5, 26, true).error(), Error::corrupt("block states are too short"));
}

// A chunk whose section list holds millions of empty compounds (a few MiB of end bytes) is
// decoded without asking room for millions of sections.
TEST(Chunk, AListOfEmptySectionsAsksNoRoomForThemAll) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#else
  constexpr std::uint32_t count = 8'000'000;  // 312 bytes a section: 2.5 GB if reserved
  // Root compound with a name of length zero, then an integer tag whose name is 11 bytes long.
  std::vector<std::uint8_t> bytes = {0x0A, 0, 0, 0x03, 0, 11};
  for (char c : std::string_view("DataVersion")) bytes.push_back(static_cast<std::uint8_t>(c));
  bytes.insert(bytes.end(), {0, 0, 0x0D, 0x89});  // 3465
  // A name outside plain ASCII sends the chunk down the document index's road as well.
  bytes.insert(bytes.end(), {0x01, 0, 2, 0xC3, 0xA9, 0x00, 0x09, 0, 8});
  for (char c : std::string_view("sections")) bytes.push_back(static_cast<std::uint8_t>(c));
  // The element kind is compound, and the count follows big-endian: 8,000,000 is 0x007A1200.
  bytes.insert(bytes.end(), {0x0A, static_cast<std::uint8_t>(count >> 24), static_cast<std::uint8_t>(count >> 16),
                             static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)});
  // An empty compound in a list is nothing but its end byte, so the whole list costs one byte a
  // section.
  bytes.resize(bytes.size() + count + 1, 0x00);  // every section ends at once, then the root
  // In a child, under an address-space limit a reservation for every element would break.
  const auto decode_within_a_gigabyte = [&bytes] {
    // The limit applies to the whole address space of the process, including what it has already
    // mapped, so the present size is looked up first. The status line gives it in kB, hence the
    // factor 1024.
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t used = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("VmSize:")) used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    // One GiB on top of the present size: ample for decoding a document of 8 MB, too little for
    // the 2.5 GB reservation.
    const rlim_t limit = used + (rlim_t{1} << 30);
    const rlimit address_space{limit, limit};
    setrlimit(RLIMIT_AS, &address_space);
    auto chunk = Chunk::from_document(bytes);
    // The empty sections must drop out, so success means a decoded chunk with none left. Exit code
    // 2 marks any other result, and a crash for lack of memory fails the expectation as well.
    std::exit(chunk && chunk->sections.empty() ? 0 : 2);
  };
  // The lowered limit stays with the child process that runs this statement, so later tests keep
  // their memory.
  EXPECT_EXIT(decode_within_a_gigabyte(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace tervane_anvil
// NOLINTEND(bugprone-unchecked-optional-access)
