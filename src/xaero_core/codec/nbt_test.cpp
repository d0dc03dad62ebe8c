/*
 * Builds tag records by hand from small helpers and checks what the skimmer copies, names, rejects
 * and rewrites. The helpers nest: `name` makes length-prefixed text, `entry` adds a type and
 * payload, and `compound_record` wraps entries in an unnamed root. Most tests then go through
 * `read`, whose default major of 7 selects the verbatim path; passing 8 selects the rewriting one.
 */
#include "xaero_core/codec/nbt.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace xaero_core::codec::nbt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry names and string payloads share this layout, a two-byte big-endian length and the text, so
// it is also used to build string values.
Bytes name(std::string_view n) {
  Bytes out;
  out.push_back(static_cast<std::uint8_t>(n.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(n.size()));
  for (char c : n) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

Bytes entry(std::uint8_t type, std::string_view n, const Bytes& payload) {
  Bytes out = name(n);
  out.insert(out.begin(), type);
  for (auto b : payload) out.push_back(b);
  return out;
}

// The three leading bytes are the compound type and a zero name length; the final zero is the end
// tag.
Bytes compound_record(std::initializer_list<Bytes> entries) {
  Bytes out(3, 0x00);
  out[0] = 0x0A;
  for (const auto& e : entries) {
    for (auto b : e) out.push_back(b);
  }
  out.push_back(0x00);
  return out;
}

// Flattens the result to an optional, as the failure type carries nothing to compare.
std::optional<Record> read(const Bytes& bytes, std::uint16_t major = 7) {
  Rd rd(bytes);
  auto record = read_state_nbt(rd, major);
  if (!record) return std::nullopt;
  return *record;
}

TEST(Skim, RecordsAreCopiedWithTheirFirstName) {
  // Two "Name" entries show that the first one wins. The list has element type 0 and count -1,
  // which is accepted as empty.
  Bytes record = compound_record({entry(8, "Name", name("minecraft:stone")), entry(8, "Name", name("minecraft:dirt")),
                                  entry(9, "list", {0x00, 0xFF, 0xFF, 0xFF, 0xFF}),
                                  entry(12, "longs", {0x00, 0x00, 0x00, 0x01, 1, 2, 3, 4, 5, 6, 7, 8})});
  Bytes with_tail = record;
  with_tail.push_back(0x42);
  Rd rd(with_tail);
  auto got = read_named_nbt(rd);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->bytes, record);
  EXPECT_EQ(got->name, "minecraft:stone");
  // The cursor must stop right after the record and leave the tail byte 0x42 unread.
  EXPECT_EQ(rd.pos(), record.size());

  // A lone end tag is a whole record, so 0x55 is not part of it.
  Bytes end{0x00, 0x55};
  Rd end_rd(end);
  auto single = read_named_nbt(end_rd);
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->bytes, Bytes{0x00});
  EXPECT_EQ(single->name, std::nullopt);
}

TEST(Skim, MalformedRecordsFail) {
  std::vector<std::pair<const char*, Bytes>> bad = {
      {"string runs past the end", compound_record({entry(8, "s", {0x00, 0x10, 'a'})})},
      {"list of end tags", compound_record({entry(9, "l", {0x00, 0x00, 0x00, 0x00, 0x03})})},
      {"negative byte array", compound_record({entry(7, "b", {0xFF, 0xFF, 0xFF, 0xFF})})},
      {"unknown type", compound_record({entry(13, "x", {})})},
      {"missing end tag", Bytes{0x0A, 0x00, 0x00, 0x01, 0x00, 0x01, 'b', 0x01}},
      {"empty", Bytes{}},
  };
  for (const auto& [what, bytes] : bad) {
    EXPECT_FALSE(read(bytes).has_value()) << what;
  }
  // These differ from the failing rows only in the count or the element type: a list with no
  // elements passes whatever element type it names, and a negative count means empty.
  EXPECT_TRUE(read(compound_record({entry(9, "l", {0x00, 0x00, 0x00, 0x00, 0x00})})).has_value());
  EXPECT_TRUE(read(compound_record({entry(9, "l", {0x03, 0xFF, 0xFF, 0xFF, 0xFF})})).has_value());
}

// Each inner compound adds two levels, so 256 of them reach exactly 512. A byte entry inside the
// innermost one would sit at 513, and so would the payload of a 257th compound.
TEST(Skim, NestingStopsAt512) {
  auto nested = [](int levels, bool inner_entry) {
    Bytes out{0x0A, 0x00, 0x00};
    for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x0A, 0x00, 0x00});
    if (inner_entry) out.insert(out.end(), {0x01, 0x00, 0x00, 0x01});
    // One end tag for each inner compound and one for the root.
    out.insert(out.end(), static_cast<std::size_t>(levels) + 1, 0x00);
    return out;
  };
  EXPECT_TRUE(read(nested(256, false)).has_value());
  EXPECT_FALSE(read(nested(256, true)).has_value());
  EXPECT_FALSE(read(nested(257, false)).has_value());
}

TEST(ReadStateNbt, Major8KeysAreRewritten) {
  Bytes modern = compound_record({entry(8, "id", name("minecraft:stone")), entry(10, "properties", {0x00})});
  auto got = read(modern, 8);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->bytes, compound_record({entry(8, "Name", name("minecraft:stone")), entry(10, "Properties", {0x00})}));
  EXPECT_EQ(got->name, "minecraft:stone");

  auto older = read(modern, 7);
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->bytes, modern);
  EXPECT_EQ(older->name, std::nullopt);

  // Holds old and new keys together. The older "Name" and "Properties" are dropped, "id" is
  // written as "Name" in its own place, and the unrelated entry stays.
  Bytes both = compound_record({entry(8, "Name", name("minecraft:dirt")), entry(10, "Properties", {0x00}),
                                entry(8, "id", name("minecraft:stone")), entry(1, "keep", {0x07})});
  auto merged = read(both, 8);
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(merged->bytes, compound_record({entry(8, "Name", name("minecraft:stone")), entry(1, "keep", {0x07})}));
  EXPECT_EQ(merged->name, "minecraft:stone");

  // The first input ends straight after the root name; the second declares a one-byte string and
  // has no byte for it.
  EXPECT_FALSE(read(Bytes{0x0A, 0x00, 0x00}, 8).has_value());
  EXPECT_FALSE(read(Bytes{0x0A, 0x00, 0x00, 0x08, 0x00, 0x02, 'i', 'd', 0x00, 0x01}, 8).has_value());
}

}  // namespace
}  // namespace xaero_core::codec::nbt
