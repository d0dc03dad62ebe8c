/*
 * Checks the schematic reader and writer against each other and against hand-made tag trees.
 * Reader tests build a tree with the small helpers, compress it and inspect either the schematic
 * or the exact error text that comes back; writer tests build a schematic, save it and decode the
 * bytes again to look at single tags. Round trips join both directions, and one test reads a file
 * produced by a separate Java program. Error texts are compared literally in many places, so
 * rewording a message in the library breaks tests here.
 */
#include "kelvara/formats/litematic.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/testing/deflate.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace kelvara::formats::litematic {
namespace {

using block_state::BlockState;
using tervane_nbt::Tag;
using universal_schematic::UniversalSchematic;
using Bytes = std::vector<std::uint8_t>;
using Compound = Tag::Compound;

// One character outside the basic plane, four bytes in UTF-8. The modified UTF-8 of NBT strings
// stores such a character as two surrogates of three bytes each, so a text holding it survives a
// round trip only if both directions convert it.
const std::string kEmoji = "\xF0\x9F\x98\x80";

// The decoded tag tree of written bytes.
Tag tree_of(const Bytes& bytes) {
  // A parse failure is recorded without stopping the test, because gtest's fatal assertions cannot
  // be used in a function that returns a value. The caller then gets an empty Tag.
  auto tag = tervane_nbt::parse_maybe_gzip(bytes);
  EXPECT_TRUE(tag);
  return tag ? *tag : Tag();
}

Bytes gz(const Tag& root) { return tervane_nbt::testing::deflate_as(tervane_nbt::to_bytes(root), true); }

Tag xyz(std::int32_t x, std::int32_t y, std::int32_t z) {
  return Tag(Compound{{"x", Tag(x)}, {"y", Tag(y)}, {"z", Tag(z)}});
}

// A minimal file with one region named `name`.
Tag file_with(Compound region, std::string name = "R") {
  return Tag(Compound{{"Metadata", Tag(Compound{})}, {"Regions", Tag(Compound{{name, Tag(std::move(region))}})}});
}

// The defaults give one cell at the origin. Nothing is checked here: `words` are the packed cells
// as they will stand in the file, so a caller can pass too few longs, an empty palette or a
// negative size to see what the reader makes of it.
Compound region_of(Tag::List palette, Tag::LongArray words, Tag size = xyz(1, 1, 1), Tag position = xyz(0, 0, 0)) {
  return Compound{{"Position", std::move(position)},
                  {"Size", std::move(size)},
                  {"BlockStatePalette", Tag(std::move(palette))},
                  {"BlockStates", Tag(std::move(words))}};
}

Tag state(const char* name) { return BlockState(name).to_nbt(); }

// A file whose "Regions" hold `regions` in this order, as another tool writes them: the tag
// library's compound would sort them.
Bytes gz_in_order(Compound root, const std::vector<std::pair<std::string, Compound>>& regions) {
  // Serializes the root without its regions, reopens it and appends "Regions" by hand. `root` must
  // not hold a "Regions" key itself, or the bytes would carry the name twice.
  Bytes raw = tervane_nbt::to_bytes(Tag(std::move(root)));
  raw.pop_back();  // the root's end
  raw.push_back(static_cast<std::uint8_t>(tervane_nbt::Kind::Compound));
  tervane_nbt::write_name(raw, "Regions");
  for (const auto& [name, region] : regions) {
    raw.push_back(static_cast<std::uint8_t>(tervane_nbt::Kind::Compound));
    tervane_nbt::write_name(raw, name);
    // A compound's payload closes with its own end byte, so no end is added per region.
    tervane_nbt::write_payload(raw, Tag(region));
  }
  // Two end bytes: the first closes "Regions", the second closes the root that was reopened above.
  raw.push_back(0);
  raw.push_back(0);
  return tervane_nbt::testing::deflate_as(raw, true);
}

// The region names of written bytes, in the order the file holds them.
std::vector<std::string> written_region_order(const Bytes& bytes) {
  // Takes the order from the reader, which makes the first region of the file the default one and
  // lists the rest in `other_region_order`. The result is therefore only as good as the reader's
  // own order, which the test with hand-written bytes checks separately.
  auto read = from_litematic(bytes);
  // gtest evaluates the streamed message only when the expectation fails, so `error()` is not
  // called on a successful read.
  EXPECT_TRUE(read) << read.error().message();
  if (!read) return {};
  std::vector<std::string> names{read->default_region_name};
  names.insert(names.end(), read->other_region_order.begin(), read->other_region_order.end());
  return names;
}

// A schematic that fills nearly every part the format carries: all kinds of metadata, a definition
// region, block states with properties, a block entity with nested data, an entity, and two
// further regions, one of them without blocks.
UniversalSchematic sample() {
  UniversalSchematic s("Castle " + kEmoji);
  // The explicit length of 9 keeps the null character and what follows it; built from the bare
  // literal, the string would end after "an".
  s.metadata.author = std::string("an\0author", 9);
  s.metadata.description = "a description";
  s.metadata.time_created = 1700000000000;
  s.metadata.time_modified = 1700000005000;
  s.metadata.mc_version = 3700;
  s.metadata.test_spec = "spec text";
  metadata::SchematicProvenance provenance;
  provenance.source_id = "world:" + kEmoji;
  provenance.origin = bounding_box::IVec3{0, 64, 0};
  provenance.attributes["k:v"] = "x";
  s.metadata.provenance = provenance;
  s.metadata.transformation_history.push_back({1, 2, "plan", "id-1", true, false, {{"moved", 3}}, {{"hash", "ab"}}});
  s.definition_regions["door"] = {{{{1, 2, 3}, {4, 5, 6}}}, {{"role", "entry"}}};

  s.set_block(100, 64, -20, BlockState("minecraft:stone"));
  // `half` is set before `facing`, so the text compared after the read shows that properties come
  // back sorted by key and not in the order they were set.
  s.set_block(103, 66, -18,
              BlockState("minecraft:oak_stairs").with_property("half", "top").with_property("facing", "east"));
  s.set_block(101, 64, -20, BlockState("minecraft:chest").with_property("facing", "north"));
  auto chest = std::make_shared<nbt::NbtMap>();
  chest->set_string("CustomName", "Loot " + kEmoji);
  nbt::NbtMap item;
  item.set_string("id", "minecraft:diamond");
  item.set_i32("count", 3);
  chest->set_list("Items", {nbt::NbtValue(item)});
  // The position appears twice, as the key of the map and inside the block entity. Both are
  // absolute world coordinates and have to agree.
  s.default_region.block_entities.insert({101, 64, -20}, {"minecraft:chest", {101, 64, -20}, chest});
  entity::Entity stand;
  stand.id = "minecraft:armor_stand";
  stand.position = {101.5, 65.0, -19.25};
  stand.nbt.insert_or_assign("CustomName", entity::NbtValue(std::string("Guard ") + kEmoji));
  stand.nbt.insert_or_assign("Invisible", entity::NbtValue(true));
  s.default_region.entities.push_back(stand);

  // The column fills x 0, z 0 over all eight layers and the torch sits in the opposite top corner,
  // so the content already spans the whole 2x8x2 box and compacting has nothing to cut.
  auto tower = region::Region::try_new("Tower", {0, 0, 0}, {2, 8, 2});
  for (int y = 0; y < 8; ++y) tower->set_block(0, y, 0, BlockState("minecraft:cobblestone"));
  tower->set_block(1, 7, 1, BlockState("minecraft:torch"));
  s.add_region(std::move(*tower));
  // A region without a single block still has to be written and read back. It is added after
  // "Tower" although its name sorts first, which lets the order check tell insertion order from
  // alphabetical order.
  auto empty = region::Region::try_new("Annex", {-50, 0, 0}, {3, 3, 3});
  s.add_region(std::move(*empty));
  // The totals describe regions as stored and the writer stores them compacted, so a document
  // whose regions are already compact is what a file reads back as.
  s.default_region = s.default_region.to_compact();
  for (auto& [name, region] : s.other_regions) region = region.to_compact();
  return s;
}

TEST(Litematic, GeneratedFileRoundTripsByteForByte) {
  const UniversalSchematic original = sample();
  auto first = to_litematic(original);
  ASSERT_TRUE(first) << first.error().message();
  auto read = from_litematic(*first);
  ASSERT_TRUE(read) << read.error().message();
  auto second = to_litematic(*read);
  ASSERT_TRUE(second);
  // Equal bytes require that the reader loses nothing the writer stores and that the writer adds
  // nothing that changes between saves, such as the current time in place of the times already
  // set. The tree comparison after it helps to place a failure: if only the bytes differ, the
  // content is the same and the cause is order or compression.
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(tree_of(*first), tree_of(*second));

  const UniversalSchematic& s = *read;
  EXPECT_EQ(s.metadata.name, "Castle " + kEmoji);
  EXPECT_EQ(s.metadata.author, std::string("an\0author", 9));
  EXPECT_EQ(s.metadata.provenance, original.metadata.provenance);
  EXPECT_EQ(s.metadata.transformation_history, original.metadata.transformation_history);
  EXPECT_EQ(s.definition_regions, original.definition_regions);
  EXPECT_EQ(s.metadata.test_spec, "spec text");
  // `sample` sets only `mc_version`; the reader fills `data_version` from the number in the file.
  EXPECT_EQ(s.metadata.data_version, 3700);
  // The default region is written first and stays the default region.
  EXPECT_EQ(s.default_region_name, "Main");
  EXPECT_EQ(s.other_region_order, (std::vector<std::string>{"Tower", "Annex"}));
  EXPECT_EQ(s.other_regions.size(), 2u);
  ASSERT_NE(s.get_block(103, 66, -18), nullptr);
  // Properties come back in key order.
  EXPECT_EQ(s.get_block(103, 66, -18)->text(), "minecraft:oak_stairs[facing=east,half=top]");
  // Looked up on the schematic without naming a region: the block lies in "Tower", not in the
  // default region.
  EXPECT_EQ(s.get_block(1, 7, 1)->name, "minecraft:torch");
  const auto* chest = s.get_block_entity({101, 64, -20});
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->nbt->get_string("CustomName"), "Loot " + kEmoji);
  auto entities = s.get_entities_as_list();
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].position, (std::array<double, 3>{101.5, 65.0, -19.25}));
  // Booleans leave the entity tree as bytes.
  EXPECT_EQ(entities[0].nbt.at("Invisible"), entity::NbtValue(std::int8_t{1}));
}

TEST(Litematic, ReadsAFileOfAnIndependentJavaWriter) {
  tervane_testkit::TempDir dir;
  const auto path = dir.path() / "java.litematic";
  // The Java runtime and the jar come from macros set by the build. The program gets the output
  // path as its only argument, and a nonzero result ends the test before the file is opened.
  const std::string command = std::string(KELVARA_JAVA) + " -jar " + KELVARA_JAVA_WRITER_JAR + " " + path.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  // Braces select the range constructor here, since stream iterators do not convert to bytes. The
  // iterators read raw characters and skip no whitespace, which binary data needs.
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  auto read = from_litematic(bytes);
  ASSERT_TRUE(read) << read.error().message();
  const UniversalSchematic& s = *read;
  EXPECT_EQ(s.metadata.name, "Java " + kEmoji + " build");
  EXPECT_EQ(s.metadata.description, std::string("nul:\0:done", 10));
  EXPECT_EQ(s.metadata.time_created, 1700000000000);
  EXPECT_EQ(s.metadata.time_modified, 1700000001000);
  EXPECT_EQ(s.metadata.mc_version, 3700);

  EXPECT_EQ(s.default_region_name, "Alpha");
  const region::Region& alpha = s.default_region;
  EXPECT_EQ(alpha.position, (bounding_box::IVec3{8, 0, 0}));
  EXPECT_EQ(alpha.size, (bounding_box::IVec3{3, 2, 2}));
  EXPECT_EQ(s.get_block(8, 0, 0)->text(), "minecraft:chest[facing=west]");
  EXPECT_EQ(s.get_block(9, 0, 0)->name, "minecraft:stone");
  EXPECT_EQ(s.get_block(10, 0, 0)->text(), "minecraft:oak_stairs[facing=north,half=top]");
  EXPECT_EQ(s.get_block(8, 1, 0)->text(), "minecraft:oak_sign[rotation=4]");
  EXPECT_EQ(s.get_block(10, 1, 1)->name, "minecraft:stone");
  EXPECT_EQ(s.get_block(9, 1, 1)->name, "minecraft:air");
  EXPECT_EQ(alpha.non_air_count, 6u);

  const auto* chest = s.get_block_entity({8, 0, 0});
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->id, "minecraft:chest");
  const auto* items = chest->nbt->get_list("Items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->front().as_map()->get_string("id"), "minecraft:diamond");
  const auto* sign = s.get_block_entity({8, 1, 0});
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->nbt->get_string("Text1"), "caf\xC3\xA9 " + kEmoji + std::string(" \0end", 5));

  ASSERT_EQ(alpha.entities.size(), 1u);
  const entity::Entity& stand = alpha.entities[0];
  EXPECT_EQ(stand.id, "minecraft:armor_stand");
  // The z of -0.75 lies outside the region, whose cells cover z 0 to 2. An entity is kept at its
  // position even when it stands beyond the box of its region.
  EXPECT_EQ(stand.position, (std::array<double, 3>{10.5, 1.25, -0.75}));
  EXPECT_EQ(stand.nbt.at("Health"), entity::NbtValue(20.0f));

  const region::Region& beta = s.other_regions.at("Beta");
  // This palette holds air in its second slot, so index 0 must not be taken for air when reading;
  // the reader has to find the air entry and record where it is.
  EXPECT_EQ(beta.air_index, 1u);
  EXPECT_EQ(s.get_block(0, 5, 0)->name, "minecraft:gold_block");
  EXPECT_EQ(s.get_block(1, 5, 0)->name, "minecraft:air");
  EXPECT_EQ(s.get_block(3, 5, 0)->name, "minecraft:gold_block");

  // What this writer makes of it reads back the same way.
  auto again = from_litematic(*to_litematic(s));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_block(10, 0, 0)->text(), "minecraft:oak_stairs[facing=north,half=top]");
  EXPECT_EQ(again->metadata.name, s.metadata.name);
}

TEST(LitematicReader, RegionsAndPositions) {
  // A negative size extends the region downwards from its Position. With Position 10 and size -3
  // the cells are x 8, 9 and 10, so the region is stored with its low corner 10 - 3 + 1 = 8 and
  // the positive size 3.
  Compound region = region_of({state("minecraft:air"), state("minecraft:stone")}, {-1}, xyz(-3, 2, 2), xyz(10, 0, 0));
  region["TileEntities"] =
      Tag(Tag::List{Tag(Compound{{"id", Tag("minecraft:chest")}, {"x", Tag(0)}, {"y", Tag(0)}, {"z", Tag(0)}})});
  region["Entities"] =
      Tag(Tag::List{Tag(Compound{{"id", Tag("pig")}, {"Pos", Tag(Tag::List{Tag(0.5), Tag(0.0), Tag(0.0)})}})});
  Compound second = region_of({state("minecraft:stone")}, {0});
  // Both fields have the wrong kind, a number as the name and a text as the data version. The
  // reader treats them as absent instead of failing, as the last two expectations show.
  Tag file(Compound{{"Metadata", Tag(Compound{{"Name", Tag(std::int32_t{1})}})},
                    {"MinecraftDataVersion", Tag("3700")},
                    {"Regions", Tag(Compound{{"A", Tag(region)}, {"B", Tag(second)}})}});
  auto read = from_litematic(gz(file));
  ASSERT_TRUE(read) << read.error().message();
  const region::Region& a = read->default_region;
  EXPECT_EQ(read->default_region_name, "A");
  EXPECT_EQ(a.position, (bounding_box::IVec3{8, 0, 0}));
  EXPECT_EQ(a.size, (bounding_box::IVec3{3, 2, 2}));
  // Block entity offsets count from the low corner of the box: 8 + 0 = 8.
  EXPECT_NE(a.get_block_entity({8, 0, 0}), nullptr);
  ASSERT_EQ(a.entities.size(), 1u);
  // Entity offsets count from the declared Position, not from the low corner: 10 + 0.5 = 10.5,
  // where the corner would give 8.5. The two origins differ only when a size is negative, so a
  // change that merges them goes unnoticed with positive sizes.
  EXPECT_EQ(a.entities[0].position[0], 10.5);
  EXPECT_TRUE(read->other_regions.contains("B"));
  EXPECT_FALSE(read->metadata.name);
  EXPECT_FALSE(read->metadata.mc_version);
}

// Litematica lists regions in the order they were placed; the first is the schematic's main one.
TEST(LitematicReader, TheFileOrderOfRegionsDecidesTheDefaultAndIsWrittenBack) {
  std::vector<std::pair<std::string, Compound>> regions;
  // These names are in no sorted order, so a reader or writer that passes the regions through a
  // sorted map returns another sequence and another default region.
  for (const char* name : {"t", "e", "L", "i"}) regions.emplace_back(name, region_of({state("minecraft:stone")}, {0}));
  auto read = from_litematic(gz_in_order(Compound{{"Metadata", Tag(Compound{})}}, regions));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->default_region_name, "t");
  EXPECT_EQ(read->other_region_order, (std::vector<std::string>{"e", "L", "i"}));
  auto written = to_litematic(*read);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(written_region_order(*written), (std::vector<std::string>{"t", "e", "L", "i"}));
}

// A text that is not modified UTF-8 says which field held it.
TEST(LitematicReader, ABadTextNamesItsField) {
  // `field` is the path expected in the message. Entries of a list add no index to it, so a bad
  // block name inside the palette is reported as BlockStatePalette/Name.
  struct Case {
    Compound root;
    const char* field;
  };
  Compound in_palette = region_of({state("minecraft:XXXX")}, {0});
  const Case cases[] = {
      {Compound{{"Metadata", Tag(Compound{{"Name", Tag("XXXX")}})}}, "Metadata/Name"},
      {Compound{{"Metadata", Tag(Compound{})}, {"Regions", Tag(Compound{{"R", Tag(in_palette)}})}},
       "Regions/R/BlockStatePalette/Name"},
  };
  for (const Case& c : cases) {
    Bytes raw = tervane_nbt::to_bytes(Tag(c.root));
    const auto at = std::search(raw.begin(), raw.end(), std::begin("XXXX"), std::end("XXXX") - 1);
    ASSERT_NE(at, raw.end());
    // Four bytes replace four, so the length stored before the string stays right and only the
    // text is bad. The byte 0xFF occurs in no valid UTF-8 sequence, modified or not.
    std::fill(at, at + 4, std::uint8_t{0xFF});
    auto read = from_litematic(tervane_nbt::testing::deflate_as(raw, true));
    ASSERT_FALSE(read) << c.field;
    EXPECT_NE(read.error().message().find(std::string("in field \"") + c.field + "\""), std::string::npos)
        << read.error().message();
  }
}

TEST(LitematicReader, PalettesAndPackedCells) {
  Tag::List five{state("minecraft:stone"), state("minecraft:dirt"), state("minecraft:glass"), state("minecraft:sand"),
                 state("minecraft:clay")};
  // 60 cells of 3 bits need 3 longs.
  auto short_array = from_litematic(gz(file_with(region_of(five, {0, 0}, xyz(3, 4, 5)), "R")));
  EXPECT_EQ(short_array.error().message(), "region R: BlockStates holds 2 longs, 3 needed");
  // Four entries need two bits per cell: 64 cells take 128 bits, exactly two longs. The needed
  // count is a minimum, so the array with a third, unused long is accepted too.
  Tag::List four(five.begin(), five.begin() + 4);
  EXPECT_TRUE(from_litematic(gz(file_with(region_of(four, {0, 0}, xyz(4, 4, 4))))));
  EXPECT_TRUE(from_litematic(gz(file_with(region_of(four, {0, 0, 0}, xyz(4, 4, 4))))));

  // Cell value 7 with five entries and no air: a sixth entry, air, is appended.
  auto beyond = from_litematic(gz(file_with(region_of(five, {7}))));
  ASSERT_TRUE(beyond);
  // Five entries are packed in three bits, which can hold values up to 7. The cell is rewritten
  // from 7 to 5, the index of the appended air, so the stored index names a real entry.
  EXPECT_EQ(beyond->default_region.palette.size(), 6u);
  EXPECT_EQ(beyond->default_region.blocks[0], 5u);
  EXPECT_EQ(beyond->default_region.non_air_count, 0u);

  // An empty palette is no error: the cell's value 0 names no entry, and the cell reads as air.
  auto empty_palette = from_litematic(gz(file_with(region_of({}, {0}))));
  ASSERT_TRUE(empty_palette);
  EXPECT_EQ(empty_palette->get_block(0, 0, 0)->name, "minecraft:air");

  // Entries that are not compounds become air in their own slot. Dropping them instead would shift
  // the later entries and give cells the wrong block. A compound without a name is handled the
  // same way below.
  auto int_entries = from_litematic(gz(file_with(region_of({Tag(std::int32_t{1}), Tag(std::int32_t{2})}, {1}))));
  ASSERT_TRUE(int_entries);
  EXPECT_EQ(int_entries->default_region.palette[1].name, "minecraft:air");
  auto unnamed = from_litematic(gz(file_with(region_of({state("minecraft:stone"), Tag(Compound{})}, {1}))));
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->default_region.palette[1].name, "minecraft:air");
}

// Files that must be refused under the default limits, each with its exact message.
TEST(LitematicReader, StructureAndLimitFailures) {
  struct Case {
    const char* name;
    Tag file;
    std::string message;
  };
  Tag no_metadata(Compound{{"Regions", Tag(Compound{})}});
  Compound zero = region_of({}, {0}, xyz(0, 1, 1));
  // The block states are required even though an empty palette is accepted: without them there are
  // no cells to decode.
  Compound no_states = region_of({}, {0});
  no_states.erase("BlockStates");
  const Case cases[] = {
      {"no metadata", no_metadata, "NBT structure error: missing key \"Metadata\""},
      {"zero size", file_with(zero), "dimensions must be positive"},
      {"no block states", file_with(no_states), "NBT structure error: missing key \"BlockStates\""},
      {"too wide", file_with(region_of({}, {0}, xyz(16385, 1, 1))), "dimension limit exceeded"},
  };
  for (const Case& c : cases) {
    auto read = from_litematic(gz(c.file));
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().message(), c.message) << c.name;
  }
  // An empty "Regions" is valid, unlike a missing "Metadata". The result is a schematic whose
  // default region has the usual name.
  auto empty = from_litematic(gz(Tag(Compound{{"Metadata", Tag(Compound{})}, {"Regions", Tag(Compound{})}})));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->default_region_name, "Main");
}

TEST(LitematicReader, HostileInputsFailNamingTheLimit) {
  // One set of limits serves the whole table below, so each of those inputs has to reach the limit
  // it is named after before it breaks another. The cases with their own limits object would
  // collide with these.
  limits::DecodeLimits tight;
  tight.max_regions = 1;
  tight.max_palette_entries = 1;
  tight.max_entities = 0;
  tight.max_volume = 8;
  Compound two_entries = region_of({state("minecraft:air"), state("minecraft:stone")}, {0});
  Compound with_entity = region_of({}, {0});
  with_entity["Entities"] = Tag(Tag::List{Tag(Compound{})});
  Compound with_tile = region_of({}, {0});
  // The two entries carry neither id nor position, and still count against a limit of one.
  with_tile["TileEntities"] = Tag(Tag::List{Tag(Compound{}), Tag(Compound{})});
  limits::DecodeLimits one_tile;
  one_tile.max_block_entities = 1;
  EXPECT_EQ(from_litematic_bounded(gz(file_with(with_tile)), one_tile).error().message(),
            "block-entity limit exceeded");
  // Each region has 6 cells and stays under 10; only their sum of 12 is too much. The volume limit
  // therefore applies to every region and again to the total, with its own message.
  limits::DecodeLimits small_total;
  small_total.max_volume = 10;
  Tag two_small(Compound{{"Metadata", Tag(Compound{})},
                         {"Regions", Tag(Compound{{"a", Tag(region_of({}, {0}, xyz(6, 1, 1)))},
                                                  {"b", Tag(region_of({}, {0}, xyz(6, 1, 1)))}})}});
  EXPECT_EQ(from_litematic_bounded(gz(two_small), small_total).error().message(), "total volume limit exceeded");
  // The root, "Regions" and the region itself are already three nested compounds, one more than
  // allowed.
  limits::DecodeLimits shallow;
  shallow.max_nbt_depth = 2;
  EXPECT_EQ(from_litematic_bounded(gz(file_with(region_of({}, {0}))), shallow).error().message(),
            "io error: NBT depth limit exceeded");

  Tag two_regions(Compound{{"Metadata", Tag(Compound{})},
                           {"Regions", Tag(Compound{{"a", Tag(region_of({}, {0}))}, {"b", Tag(region_of({}, {0}))}})}});
  // In the volume case 3 * 3 * 1 = 9 cells exceed the 8 allowed. The huge region has a size whose
  // magnitude does not fit in 32 bits, so it must be computed in a wider type; its BlockStates are
  // empty, yet the dimension error comes first, before any cells are looked at.
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  const Case cases[] = {
      {"regions", gz(two_regions), "region limit exceeded"},
      {"palette", gz(file_with(two_entries)), "palette limit exceeded"},
      {"entities", gz(file_with(with_entity)), "entity limit exceeded"},
      {"volume", gz(file_with(region_of({}, {0}, xyz(3, 3, 1)))), "volume limit exceeded"},
      {"huge declared region", gz(file_with(region_of({}, {}, xyz(-2147483648, 1, 1)))), "dimension limit exceeded"},
      {"not gzip", Bytes{1, 2, 3}, "io error: incorrect header check"},
  };
  for (const Case& c : cases) {
    auto read = from_litematic_bounded(c.bytes, tight);
    ASSERT_FALSE(read) << c.name;
    // Only the start of the message is compared, which leaves room for detail after the expected
    // text.
    EXPECT_EQ(read.error().message().substr(0, c.message.size()), c.message) << c.name;
  }
  // A gzip bomb stops at the inflation limit.
  Bytes zeros(4 << 20, 0);
  // 4 MiB of zeros compress to very little, while the limit is 1 MiB of output. The error names
  // the byte limit although the zeros are no schematic either.
  limits::DecodeLimits small;
  small.max_decompressed_bytes = 1 << 20;
  EXPECT_EQ(from_litematic_bounded(tervane_nbt::testing::deflate_as(zeros, true), small).error().message(),
            "decompressed byte limit exceeded");
}

TEST(LitematicWriter, VersionsByDataVersion) {
  // The rows sit on the edges where the layout changes: 1630 and 1631 separate version 4 from 5,
  // and 3119 and 3120 separate files without a SubVersion from files with one. With no game
  // version set, the writer uses 4790 and the newest layout.
  struct Case {
    std::optional<std::int32_t> mc;
    std::int32_t version;
    std::optional<std::int32_t> sub;
  };
  const Case cases[] = {{std::nullopt, 7, 1},    {3119, 6, std::nullopt}, {3120, 6, 1},           {3837, 7, 1},
                        {2860, 6, std::nullopt}, {1631, 5, std::nullopt}, {1630, 4, std::nullopt}};
  for (const Case& c : cases) {
    UniversalSchematic s("v");
    s.metadata.mc_version = c.mc;
    const Tag root = tree_of(*to_litematic(s));
    EXPECT_EQ(*root.get("Version")->get_if<std::int32_t>(), c.version);
    EXPECT_EQ(root.get("SubVersion") != nullptr, c.sub.has_value());
    EXPECT_EQ(*root.get("MinecraftDataVersion")->get_if<std::int32_t>(), c.mc.value_or(4790));
    // Below 1631 the total volume is a long and the list of pending fluid ticks is left out. An
    // unset version is not legacy, because it is written as 4790.
    const bool legacy = c.mc && *c.mc < 1631;
    EXPECT_EQ(root.at({"Metadata", "TotalVolume"})->kind(), legacy ? tervane_nbt::Kind::Long : tervane_nbt::Kind::Int);
    EXPECT_EQ(root.at({"Regions", "Main", "PendingFluidTicks"}) == nullptr, legacy);
  }
}

// A new schematic consists of one air cell, hence a volume of 1 with 0 blocks. Unset texts and
// times are still written, while the library's own optional compounds are left out; `at` gives
// null for a path that does not exist.
TEST(LitematicWriter, FreshSchematic) {
  const Tag root = tree_of(*to_litematic(UniversalSchematic("")));
  EXPECT_EQ(*root.at({"Metadata", "EnclosingSize"}), xyz(1, 1, 1));
  EXPECT_EQ(*root.at({"Metadata", "TotalVolume"}), Tag(std::int32_t{1}));
  EXPECT_EQ(*root.at({"Metadata", "TotalBlocks"}), Tag(std::int32_t{0}));
  EXPECT_EQ(*root.at({"Metadata", "RegionCount"}), Tag(std::int32_t{1}));
  EXPECT_EQ(*root.at({"Metadata", "Author"}), Tag(""));
  EXPECT_EQ(*root.at({"Metadata", "TimeCreated"}), *root.at({"Metadata", "TimeModified"}));
  EXPECT_EQ(root.at({"Metadata", "KelvaraProvenance"}), nullptr);
  EXPECT_EQ(root.at({"Metadata", "KelvaraDefinitions"}), nullptr);
  EXPECT_EQ(*root.at({"Regions", "Main", "BlockStatePalette"}), Tag(Tag::List{state("minecraft:air")}));
  EXPECT_EQ(*root.at({"Regions", "Main", "BlockStates"}), Tag(Tag::LongArray{0}));
}

// Fields of other tools (the preview image, the name of the program that made the file) are
// the player's: a save keeps them.
TEST(LitematicWriter, KeepsTheMetadataFieldsItDoesNotOwn) {
  Tag::IntArray preview(140 * 140, 0x7F3A2B1C);
  // TotalVolume claims 999 for a region of one cell, so the 1 found after the save can only have
  // been computed again. The other fields are split between those the library reads into its own
  // members, like the name, and those it merely carries along, including a nested compound and a
  // large array.
  const Compound meta{{"Name", Tag("House")},
                      {"Software", Tag("Litematica 0.19.50")},
                      {"PreviewImageData", Tag(preview)},
                      {"TotalVolume", Tag(std::int32_t{999})},
                      {"Custom", Tag(Compound{{"k", Tag("v")}})}};
  auto read = from_litematic(gz(Tag(Compound{
      {"Metadata", Tag(meta)}, {"Regions", Tag(Compound{{"R", Tag(region_of({state("minecraft:stone")}, {0}))}})}})));
  ASSERT_TRUE(read) << read.error().message();
  const Tag root = tree_of(*to_litematic(*read));
  EXPECT_EQ(*root.at({"Metadata", "Software"}), Tag("Litematica 0.19.50"));
  ASSERT_NE(root.at({"Metadata", "PreviewImageData"}), nullptr);
  EXPECT_EQ(*root.at({"Metadata", "PreviewImageData"}), Tag(preview));
  ASSERT_NE(root.at({"Metadata", "Custom", "k"}), nullptr);
  EXPECT_EQ(*root.at({"Metadata", "Custom", "k"}), Tag("v"));
  EXPECT_EQ(*root.at({"Metadata", "Name"}), Tag("House"));
  EXPECT_EQ(*root.at({"Metadata", "TotalVolume"}), Tag(std::int32_t{1}));  // the library's own
  // A file without the field, or a schematic made here, gets none: a save adds no field of its own.
  EXPECT_EQ(tree_of(*to_litematic(UniversalSchematic("new"))).at({"Metadata", "Software"}), nullptr);
  auto bare = from_litematic(gz(Tag(Compound{{"Metadata", Tag(Compound{{"Name", Tag("Hut")}})},
                                             {"Regions", Tag(Compound{{"R", Tag(region_of({state("minecraft:stone")}, {0}))}})}})));
  ASSERT_TRUE(bare) << bare.error().message();
  EXPECT_EQ(tree_of(*to_litematic(*bare)).at({"Metadata", "Software"}), nullptr);
}

// An armour stand on a floor with only air around its body: the region keeps its whole box, so
// a save of an unchanged schematic writes the regions it read. Cropping still trims empty space
// where no entity stands in it, and a region whose entities all stand in its content.
TEST(LitematicWriter, KeepsTheBoxWhereCroppingWouldCutAnEntitysSpace) {
  struct Case {
    const char* what;
    std::array<std::int32_t, 3> box;
    int filled_height;  // stone in every cell below this height and in front of `filled_depth`
    int filled_depth;
    std::array<double, 3> stand;
    std::array<std::int32_t, 3> written;
  };
  // In the first case cropping to the stone would leave a box one cell high and cut off the space
  // above the floor where the stand is. The second shows that the box is then kept whole, at
  // height 5, and not trimmed to the stand. In the third the stand is within the stone, so the
  // three empty layers from z 3 to 5 are cut.
  const std::vector<Case> cases{
      {"a stand on a floor", {3, 3, 3}, 1, 3, {1.5, 1.0, 1.5}, {3, 3, 3}},
      {"a stand on a floor under a tall empty box", {3, 5, 3}, 1, 3, {1.5, 1.0, 1.5}, {3, 5, 3}},
      {"a stand walled in by blocks", {3, 3, 6}, 3, 3, {1.5, 0.0, 1.5}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    UniversalSchematic s("stand");
    auto region = region::Region::try_new("Main", {0, 0, 0}, {c.box[0], c.box[1], c.box[2]});
    for (int x = 0; x < c.box[0]; ++x)
      for (int y = 0; y < c.filled_height; ++y)
        for (int z = 0; z < c.filled_depth; ++z) region->set_block(x, y, z, BlockState("minecraft:stone"));
    entity::Entity stand;
    stand.id = "minecraft:armor_stand";
    stand.position = c.stand;
    region->entities.push_back(stand);
    // The name equals that of the schematic's default region, so the added region takes its place
    // and is written as "Main". Other tests here rely on the same rule.
    s.add_region(std::move(*region));
    const Tag root = tree_of(*to_litematic(s));
    EXPECT_EQ(*root.at({"Regions", "Main", "Size"}), xyz(c.written[0], c.written[1], c.written[2])) << c.what;
    EXPECT_EQ(*root.at({"Metadata", "EnclosingSize"}), xyz(c.written[0], c.written[1], c.written[2])) << c.what;
    // Read back and saved again, the same bytes.
    auto read = from_litematic(*to_litematic(s));
    ASSERT_TRUE(read) << c.what;
    // `first` is saved from a schematic that was itself read, so the comparison shows that further
    // saves no longer change anything, the box included.
    auto first = to_litematic(*read);
    auto again = from_litematic(*first);
    ASSERT_TRUE(again);
    EXPECT_EQ(*to_litematic(*again), *first) << c.what;
  }
  // Empty layers no entity stands in are still cropped away.
  UniversalSchematic s("floor");
  auto region = region::Region::try_new("Main", {0, 0, 0}, {3, 6, 3});
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 3; ++z) region->set_block(x, 0, z, BlockState("minecraft:stone"));
  s.add_region(std::move(*region));
  EXPECT_EQ(*tree_of(*to_litematic(s)).at({"Regions", "Main", "Size"}), xyz(3, 1, 3));
}

// The save crops every region to its content; the totals must describe the regions written.
TEST(LitematicWriter, TotalsDescribeTheCroppedRegions) {
  UniversalSchematic s("crop");
  auto region = region::Region::try_new("Main", {0, 0, 0}, {3, 3, 3});
  // Stone fills x 0 and 1 of a box three cells wide. After the crop 2 * 3 * 3 = 18 cells remain; a
  // TotalVolume of 27 would mean that the totals were taken before cropping.
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) region->set_block(x, y, z, BlockState("minecraft:stone"));
  s.add_region(std::move(*region));
  const Tag root = tree_of(*to_litematic(s));
  EXPECT_EQ(*root.at({"Regions", "Main", "Size"}), xyz(2, 3, 3));
  EXPECT_EQ(*root.at({"Metadata", "TotalVolume"}), Tag(std::int32_t{18}));
  EXPECT_EQ(*root.at({"Metadata", "TotalBlocks"}), Tag(std::int32_t{18}));
}

TEST(LitematicWriter, AirComesFirstAndUnknownCellsAreAir) {
  UniversalSchematic s("p");
  auto r = region::Region::try_new("Main", {0, 0, 0}, {4, 1, 1});
  // Two different air states stand behind stone. The writer moves the first of them to slot 0 and
  // maps the second onto it, which leaves three entries: air with its property, stone, dirt.
  r->palette = {BlockState("minecraft:stone"), BlockState("minecraft:air").with_property("x", "1"),
                BlockState("minecraft:air"), BlockState("minecraft:dirt")};
  r->blocks = {0, 1, 2, 3};
  // Assigning `palette` and `blocks` directly bypasses `set_block`, so what the region derives
  // from them has to be rebuilt by hand: the palette index, the air count and the tight bounds.
  r->rebuild_palette_index();
  r->recount_air();
  r->rebuild_tight_bounds();
  s.add_region(std::move(*r));
  Tag root = tree_of(*to_litematic(s));
  // Refers into `root`, which is assigned again further down, so `palette` must not be used after
  // that point.
  const Tag::List& palette = *root.at({"Regions", "Main", "BlockStatePalette"})->get_if<Tag::List>();
  ASSERT_EQ(palette.size(), 3u);
  EXPECT_EQ(palette[0], BlockState("minecraft:air").with_property("x", "1").to_nbt());
  EXPECT_EQ(palette[1], state("minecraft:stone"));
  // stone 1, air 0, air 0, dirt 2 at two bits each.
  EXPECT_EQ(*root.at({"Regions", "Main", "BlockStates"}), Tag(Tag::LongArray{0b10000001}));

  // A cell that names no palette entry is written as air.
  s.default_region.blocks[0] = 99;
  root = tree_of(*to_litematic(s));
  // The first cell turns from 1 to 0 and the rest stays: dirt is still 2, now alone in bits 6 and
  // 7. Stone thus keeps its palette slot although no cell names it any more; without it dirt would
  // be 1 and the long 0b01000000.
  EXPECT_EQ(*root.at({"Regions", "Main", "BlockStates"}), Tag(Tag::LongArray{0b10000000}));
}

TEST(LitematicWriter, PositionsBecomeRegionRelative) {
  UniversalSchematic s("rel");
  s.set_block(8, 0, 0, BlockState("minecraft:chest"));
  s.default_region.block_entities.insert({8, 0, 0}, {"minecraft:chest", {8, 0, 0}, std::make_shared<nbt::NbtMap>()});
  entity::Entity e;
  e.id = "minecraft:pig";
  e.position = {10.5, 0, 0};
  s.default_region.entities.push_back(e);
  const Tag root = tree_of(*to_litematic(s));
  const Tag& region = *root.at({"Regions", "Main"});
  // The written region starts at the chest, so 8 is subtracted from every x below: the block
  // entity goes from 8 to 0 and the pig from 10.5 to 2.5.
  EXPECT_EQ(*region.get("Position"), xyz(8, 0, 0));
  const Tag& tile = region.get("TileEntities")->get_if<Tag::List>()->front();
  EXPECT_EQ(*tile.get("x"), Tag(std::int32_t{0}));
  // The place of a block entity is stored twice, as x, y and z and as an int array, and both forms
  // must be relative to the region.
  EXPECT_EQ(*tile.get("Pos"), Tag(Tag::IntArray{0, 0, 0}));
  const Tag& pig = region.get("Entities")->get_if<Tag::List>()->front();
  EXPECT_EQ(*pig.get("Pos"), Tag(Tag::List{Tag(2.5), Tag(0.0), Tag(0.0)}));
}

// A schematic of old game data reads back as it was written: at its own data version, with the
// entity ids of its time, and with block entity data that the keys derived from its place and
// id do not enter.
TEST(Litematic, LegacyContentReadsBackAsWritten) {
  UniversalSchematic s("legacy");
  // `mc_version` stays unset, so the 99 found after the read can only come from `data_version`.
  s.metadata.data_version = 99;
  s.set_block(2, 0, 0, BlockState("minecraft:chest"));
  auto chest = std::make_shared<nbt::NbtMap>();
  chest->set_string("id", "Chest");
  s.default_region.block_entities.insert({2, 0, 0}, {"Chest", {2, 0, 0}, chest});
  entity::Entity horse;
  horse.id = "EntityHorse";
  horse.position = {0.5, 0, 0.5};
  s.default_region.entities.push_back(horse);

  auto read = from_litematic(*to_litematic(s));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->metadata.data_version, 99);
  ASSERT_EQ(read->default_region.entities.size(), 1u);
  EXPECT_EQ(read->default_region.entities[0].id, "EntityHorse");
  const auto* stored = read->default_region.get_block_entity({2, 0, 0});
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->position, (bounding_box::IVec3{2, 0, 0}));
  // The writer adds these keys to the stored compound. The reader has to take them out again, or a
  // plain load would leave the block entity with data it never had. The lowercase "id" was in the
  // data from the start and stays.
  EXPECT_FALSE(stored->nbt->has_key("x") || stored->nbt->has_key("y") || stored->nbt->has_key("z") ||
               stored->nbt->has_key("Pos") || stored->nbt->has_key("Id"));
  EXPECT_EQ(stored->nbt->get_string("id"), "Chest");

  // From the namespaced ids on, an id without a namespace gets one, as before.
  s.metadata.data_version = 705;
  read = from_litematic(*to_litematic(s));
  ASSERT_TRUE(read) << read.error().message();
  // Only the namespace is put in front; the old name itself is not translated to a newer one.
  EXPECT_EQ(read->default_region.entities[0].id, "minecraft:EntityHorse");
}

TEST(LitematicWriter, RefusesRegionsThatWouldNotReadBack) {
  // A block entity far outside the box stretches the cropped region past the dimension limit;
  // the writer says so instead of allocating billions of cells.
  UniversalSchematic s("far");
  // Cropping has to include block entities, so the region would run from x 0 to 2000000000. The
  // error names the region, as a save may hold several.
  s.set_block(0, 0, 0, BlockState("minecraft:stone"));
  s.default_region.block_entities.insert({2000000000, 0, 0},
                                         {"minecraft:chest", {2000000000, 0, 0}, std::make_shared<nbt::NbtMap>()});
  EXPECT_EQ(to_litematic(s).error().message(), "region Main: dimension limit exceeded");

  // Regions far apart are fine: only the extent of their content is needed.
  UniversalSchematic apart("apart");
  apart.set_block(0, 0, 0, BlockState("minecraft:stone"));
  auto remote = region::Region::try_new("Remote", {2000000000, 0, 0}, {1, 1, 1});
  remote->set_block(2000000000, 0, 0, BlockState("minecraft:stone"));
  apart.add_region(std::move(*remote));
  const Tag root = tree_of(*to_litematic(apart));
  // From 0 to 2000000000 inclusive is 2000000001 cells, which still fits in a 32-bit int. It is
  // only a number in the metadata: the two regions hold one cell each, so nothing of that size is
  // allocated.
  EXPECT_EQ(*root.at({"Metadata", "EnclosingSize"}), xyz(2000000001, 1, 1));
}

TEST(LitematicWriter, RefusesListsMixingKinds) {
  UniversalSchematic s("mixed");
  auto data = std::make_shared<nbt::NbtMap>();
  // An NBT list stores one element kind for all its entries, so a number and a text cannot share
  // one. The whole save fails with an error, and neither entry is dropped or converted.
  data->set_list("L", {nbt::NbtValue(std::int32_t{1}), nbt::NbtValue("two")});
  s.default_region.block_entities.insert({0, 0, 0}, {"minecraft:chest", {0, 0, 0}, data});
  EXPECT_EQ(to_litematic(s).error().kind(), FormatError::Kind::NbtIo);
}

}  // namespace
}  // namespace kelvara::formats::litematic
