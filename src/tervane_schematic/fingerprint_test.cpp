/*
 * Pins the fingerprint's byte stream and the differences it must ignore or notice. Some tests
 * assemble the expected bytes by hand and hash them with tervane_io directly, so a change of
 * layout fails even if the writers still agree with one another. Others build two schematics or
 * regions that differ in one respect and check whether the digests match.
 */
#include "tervane_schematic/fingerprint.hpp"

#include <gtest/gtest.h>

#include "tervane_io/hex.hpp"

namespace tervane_schematic::fingerprint {
namespace {

using kelvara::block_state::BlockState;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;
using tervane_io::DigestKind;
using tervane_io::Hasher;

// The copy is bounded by the source, so the digest must not be longer than the 32 bytes of Digest.
Digest sha256(const std::vector<std::uint8_t>& bytes) {
  auto out = tervane_io::digest(DigestKind::Sha256, bytes);
  Digest d{};
  std::copy(out.begin(), out.end(), d.begin());
  return d;
}

// A separate little-endian writer, so the expected streams do not lean on the code under test.
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Runs a writer against a fresh hasher. The written bytes are compared through their digest, in
// hex.
std::string hash_of(auto&& write) {
  Hasher hasher(DigestKind::Sha256);
  write(hasher);
  return std::move(hasher).finish_hex();
}

// Builds the same two cells either way, stone at at.x and stairs at at.x + 1. The flag changes
// only how they are stored: an extra palette entry and the order in which the properties are
// added.
Region stone_and_stairs(const std::string& name, kelvara::bounding_box::IVec3 at, bool reversed_properties) {
  Region region = Region::try_new(name, at, {2, 1, 1}).value();
  // An unused entry first, so the two layouts differ in palette order and content.
  if (reversed_properties) region.get_or_insert_in_palette(BlockState("minecraft:unused"));
  auto stairs =
      reversed_properties
          ? BlockState("minecraft:oak_stairs").with_property("half", "bottom").with_property("facing", "east")
          : BlockState("minecraft:oak_stairs").with_property("facing", "east").with_property("half", "bottom");
  region.set_block(at.x + 1, at.y, at.z, stairs);
  region.set_block(at.x, at.y, at.z, BlockState("minecraft:stone"));
  return region;
}

TEST(Fingerprint, TheWorkedRegionExampleHashesItsEightyThreeBytes) {
  Region region = Region::try_new("r", {0, 0, 0}, {1, 1, 1}).value();
  region.set_block(0, 0, 0, BlockState("minecraft:stone"));
  // The box of a single cell at the origin: min and max are both 0,0,0, which is six int32 zeros.
  std::vector<std::uint8_t> stream(24, 0);
  // One table entry, then the 15 bytes of its text with their length in front.
  put_u64(stream, 1);
  put_u64(stream, 15);
  for (char c : std::string("minecraft:stone")) stream.push_back(static_cast<std::uint8_t>(c));
  // One cell, whose four-byte table index is 0.
  put_u64(stream, 1);
  for (int i = 0; i < 4; ++i) stream.push_back(0);
  // No block entities and no entities. The total is 24 + 8 + 8 + 15 + 8 + 4 + 8 + 8 = 83.
  put_u64(stream, 0);
  put_u64(stream, 0);
  ASSERT_EQ(stream.size(), 83u);
  EXPECT_EQ(region_hash(region), sha256(stream));
}

// The untouched default region is not listed, so the region count is zero.
TEST(Fingerprint, AnEmptySchematicIsTheTagAndACountOfZero) {
  std::vector<std::uint8_t> stream;
  for (char c : std::string("tervane-schematic/fingerprint/1")) stream.push_back(static_cast<std::uint8_t>(c));
  put_u64(stream, 0);
  EXPECT_EQ(fingerprint(UniversalSchematic("s")).bytes, sha256(stream));
}

TEST(Fingerprint, NamesOrderMetadataAndPaletteLayoutLeaveNoTrace) {
  UniversalSchematic a("first");
  a.add_region(stone_and_stairs("north", {0, 0, 0}, false));
  a.add_region(stone_and_stairs("south", {5, 0, 0}, false));
  UniversalSchematic b("second");
  b.metadata.author = "someone";
  b.metadata.data_version = 3700;
  // The names are chosen so that sorting by name lists the region at x = 5 first here, but second
  // in the other schematic. Equality therefore needs the digests to be sorted.
  b.add_region(stone_and_stairs("z", {0, 0, 0}, true));
  b.add_region(stone_and_stairs("a", {5, 0, 0}, true));
  EXPECT_EQ(fingerprint(a), fingerprint(b));

  // Same names and cells as the first schematic, with one region a block higher, so only its box
  // can account for the difference.
  UniversalSchematic moved("first");
  moved.add_region(stone_and_stairs("north", {0, 1, 0}, false));
  moved.add_region(stone_and_stairs("south", {5, 0, 0}, false));
  EXPECT_NE(fingerprint(a), fingerprint(moved));
}

// The two regions differ in name alone and so have equal digests. The expected stream holds that
// digest twice after a count of 2; merging duplicates would fail here.
TEST(Fingerprint, TwoIdenticalRegionsBothEnter) {
  UniversalSchematic schematic("s");
  schematic.add_region(stone_and_stairs("a", {0, 0, 0}, false));
  schematic.add_region(stone_and_stairs("b", {0, 0, 0}, false));
  auto one = region_hash(schematic.other_regions.at("a"));
  Hasher hasher(DigestKind::Sha256);
  // The tag is spelled out again on purpose of the check: changing the constant in the
  // implementation fails this test.
  hasher.update("tervane-schematic/fingerprint/1");
  std::vector<std::uint8_t> rest;
  put_u64(rest, 2);
  rest.insert(rest.end(), one.begin(), one.end());
  rest.insert(rest.end(), one.begin(), one.end());
  hasher.update(rest);
  auto expected = std::move(hasher).finish();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fingerprint(schematic).bytes.begin()));
}

TEST(Fingerprint, BlockEntityPositionKeysAreSkippedOnlyAtTheTop) {
  auto region_with = [](const kelvara::nbt::NbtMap& data) {
    Region region = Region::try_new("r", {0, 0, 0}, {1, 1, 1}).value();
    region.set_block(0, 0, 0, BlockState("minecraft:chest"));
    region.block_entities.insert(
        {0, 0, 0},
        kelvara::region::BlockEntity("minecraft:chest", {0, 0, 0}, std::make_shared<const kelvara::nbt::NbtMap>(data)));
    return region_hash(region);
  };
  kelvara::nbt::NbtMap plain;
  plain.set_i32("Lock", 1);
  kelvara::nbt::NbtMap with_keys = plain;
  // The values are arbitrary and do not match the real position, which shows that the keys are
  // ignored whatever they hold.
  for (const char* key : {"x", "y", "z", "id", "Id"}) with_keys.set_i32(key, 7);
  with_keys.insert("Pos", kelvara::nbt::NbtValue::IntArray{1, 2, 3});
  EXPECT_EQ(region_with(plain), region_with(with_keys));
  kelvara::nbt::NbtMap upper = plain;
  // Skipping is case-sensitive: the upper-case Y is ordinary data and must change the digest.
  upper.set_i32("Y", 7);
  EXPECT_NE(region_with(plain), region_with(upper));
  // Both maps get a compound named inner, the first while it is empty and the second once it holds
  // x. Below the top level x counts.
  kelvara::nbt::NbtMap nested_plain = plain, nested_x = plain, inner;
  nested_plain.insert("inner", inner);
  inner.set_i32("x", 1);
  nested_x.insert("inner", inner);
  EXPECT_NE(region_with(nested_plain), region_with(nested_x));
}

TEST(Fingerprint, EntitiesSortByBitPatternAndKeepListOrderOnTies) {
  // Each pair gives an entity's x coordinate and a tag. The tag is not part of the sort key, so it
  // reveals the order in which tied entities were written.
  auto hash_entities = [](std::vector<std::pair<double, std::string>> list) {
    Region region = Region::try_new("r", {0, 0, 0}, {1, 1, 1}).value();
    for (auto& [x, tag] : list) {
      kelvara::entity::Entity e;
      e.id = "minecraft:pig";
      e.position = {x, 0.0, 0.0};
      e.nbt.emplace("Tag", tag);
      region.entities.push_back(e);
    }
    return region_hash(region);
  };
  // The two zeros compare equal as numbers but differ in the sign bit, so the digests must differ.
  EXPECT_NE(hash_entities({{0.0, "a"}}), hash_entities({{-0.0, "a"}}));
  // -1.0 sorts after 5.0 whatever the list order.
  EXPECT_EQ(hash_entities({{-1.0, "a"}, {5.0, "b"}}), hash_entities({{5.0, "b"}, {-1.0, "a"}}));
  // Equal position and id: the list order is the stream order.
  EXPECT_NE(hash_entities({{1.0, "a"}, {1.0, "b"}}), hash_entities({{1.0, "b"}, {1.0, "a"}}));
}

TEST(Fingerprint, ValueEncodings) {
  using kelvara::nbt::NbtValue;
  struct Case {
    NbtValue value;
    std::vector<std::uint8_t> bytes;
  };
  // Kind 12 and an eight-byte count of 2; the loop then adds 1 as 01 and seven zeros, and -1 as
  // eight FF bytes.
  std::vector<std::uint8_t> long_array = {12, 2, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) long_array.push_back(i < 8 ? (i == 0 ? 1 : 0) : 0xFF);
  for (const Case& c :
       {Case{NbtValue(std::int8_t{-1}), {1, 255}}, Case{NbtValue(NbtValue::LongArray{1, -1}), long_array},
        Case{NbtValue(std::string("ab")), {8, 2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}}}) {
    EXPECT_EQ(hash_of([&](Hasher& h) { write_value(h, c.value); }),
              tervane_io::digest_hex(DigestKind::Sha256, c.bytes));
  }
  // The entity model has a bool kind, which must come out as the byte kind with value 1.
  EXPECT_EQ(hash_of([](Hasher& h) { write_entity_value(h, kelvara::entity::NbtValue(true)); }),
            tervane_io::digest_hex(DigestKind::Sha256, std::vector<std::uint8_t>{1, 1}));
}

// 10 must print as 0a, not a, or the text would lose its fixed width. The last byte, at digits 62
// and 63, checks lower case.
TEST(Fingerprint, TextIsSixtyFourLowercaseDigitsWithLeadingZeros) {
  Fingerprint value;
  value.bytes[0] = 10;
  value.bytes[31] = 0xAB;
  const std::string text = value.text();
  EXPECT_EQ(text.size(), 64u);
  EXPECT_EQ(text.substr(0, 2), "0a");
  EXPECT_EQ(text.substr(62), "ab");
}

// half is stored first, yet facing must lead in the text. The second check covers a state without
// properties, which gets no brackets.
TEST(CanonicalState, SortsPropertiesWhateverTheStoredOrder) {
  auto state = BlockState("minecraft:oak_stairs").with_property("half", "bottom").with_property("facing", "east");
  EXPECT_EQ(canonical_state(state), "minecraft:oak_stairs[facing=east,half=bottom]");
  EXPECT_EQ(canonical_state(BlockState("minecraft:stone")), "minecraft:stone");
}

}  // namespace
}  // namespace tervane_schematic::fingerprint
