/*
 * Tests the bounded reader on byte sequences built by hand. `put_name` and `put_i32` append
 * big-endian pieces, `root` wraps them in an unnamed compound, and `read` or `error_of` runs the
 * reader and yields the value or the message. The cases cover each limit of the budget, broken
 * input, repeated names, text decoding and little-endian input.
 */
#include "kelvara/nbt/io.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace kelvara::nbt::io {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_name(Bytes& out, std::string_view name) {
  out.push_back(static_cast<std::uint8_t>(name.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

// Goes through unsigned so that the shifts also work for negative values; 500000000 becomes 1D CD
// 65 00.
void put_i32(Bytes& out, std::int32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
}

// A root compound holding `body` followed by its end tag.
Bytes root(const Bytes& body) {
  // The compound id, then a zero 16-bit length for the empty root name.
  Bytes out{10, 0, 0};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back(0);
  return out;
}

// The budget is taken by value, so a caller's budget can serve several reads, each starting from
// the same node count.
std::expected<NbtValue, IoError> read(const Bytes& bytes, ReadBudget budget = {}) {
  Cursor cursor(bytes);
  return read_nbt_with_limits(cursor, false, budget);
}

// Answers "read" on success, which lets the case table hold accepted and refused input side by
// side.
std::string error_of(const Bytes& bytes, ReadBudget budget = {}) {
  auto value = read(bytes, budget);
  return value ? std::string("read") : value.error().message;
}

TEST(BoundedReader, SmallestRootUsesOneNode) {
  ReadBudget budget;
  Bytes bytes{10, 0, 0, 0};
  Cursor cursor(bytes);
  auto value = read_nbt_with_limits(cursor, false, budget);
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->as_map()->empty());
  // The one node is the root itself; end tags are not payloads and cost nothing.
  EXPECT_EQ(budget.nodes_read, 1u);
}

TEST(BoundedReader, FailuresNameTheLimitOrFault) {
  Bytes list_of_end{9};
  put_name(list_of_end, "l");
  list_of_end.push_back(0);
  Bytes list_of_end_one = list_of_end;
  put_i32(list_of_end, 0);
  put_i32(list_of_end_one, 1);
  Bytes negative{7};
  put_name(negative, "b");
  // No elements follow the count: the length has to be refused before the reader looks for them.
  // The same holds for the count of 5 below.
  put_i32(negative, -1);
  Bytes long_name{1};
  put_name(long_name, "abcde");
  long_name.push_back(1);
  // Three ints and the root make four nodes, one more than `three_nodes` allows.
  Bytes three_ints;
  for (char c : {'a', 'b', 'c'}) {
    three_ints.push_back(3);
    put_name(three_ints, std::string(1, c));
    put_i32(three_ints, 1);
  }
  Bytes collection{11};
  put_name(collection, "i");
  put_i32(collection, 5);

  struct Case {
    const char* name;
    Bytes bytes;
    ReadBudget budget;
    std::string error;
  };
  ReadBudget small_strings;
  small_strings.max_string_bytes = 4;
  ReadBudget three_nodes;
  three_nodes.max_nodes = 3;
  ReadBudget short_collections;
  short_collections.max_collection_len = 4;
  const Case cases[] = {
      {"string root", Bytes{8, 0, 0, 0, 0}, {}, "Root tag must be compound"},
      {"empty list of end", root(list_of_end), {}, "read"},
      {"list of one end", root(list_of_end_one), {}, "Unknown tag id: 0"},
      {"negative length", root(negative), {}, "negative NBT collection length"},
      {"long name", root(long_name), small_strings, "NBT string limit exceeded"},
      {"three ints", root(three_ints), three_nodes, "NBT node limit exceeded"},
      {"collection", root(collection), short_collections, "NBT collection limit exceeded"},
      {"cut short", Bytes{10, 0, 0, 3, 0, 1, 'a', 0}, {}, "failed to fill whole buffer"},
      {"unknown id", root(Bytes{13, 0, 1, 'x'}), {}, "Unknown tag id: 13"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.bytes, c.budget), c.error) << c.name;

  // Each entry takes 8 bytes: id, two length bytes, one letter and four value bytes. Two entries
  // plus the root use exactly the three nodes allowed.
  Bytes two_ints(three_ints.begin(), three_ints.begin() + 2 * 8);
  EXPECT_TRUE(read(root(two_ints), three_nodes));
}

TEST(BoundedReader, DepthLimitAllowsSixtyFourLevels) {
  auto nested = [](int levels) {
    Bytes body;
    for (int i = 0; i < levels; ++i) {
      body.push_back(10);
      put_name(body, "c");
    }
    // One end tag for each nested compound; `root` adds its own.
    body.insert(body.end(), static_cast<std::size_t>(levels), 0);
    return root(body);
  };
  // The root is at depth 0, so the innermost of 64 nested compounds is at depth 64, equal to the
  // default limit. One more level crosses it.
  EXPECT_TRUE(read(nested(64)));
  EXPECT_EQ(error_of(nested(65)), "NBT depth limit exceeded");
}

TEST(BoundedReader, RepeatedNamesKeepTheLastValue) {
  Bytes body;
  for (std::int32_t v : {1, 2}) {
    body.push_back(3);
    put_name(body, "a");
    put_i32(body, v);
  }
  auto value = read(root(body));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->as_map()->get_i32("a"), 2);
}

TEST(BoundedReader, DeclaredCountsReserveOnlyWhatTheInputCanHold) {
  // A list of 500 million longs in a few bytes: the reader must fail on the missing bytes
  // without first reserving gigabytes for the count.
  for (std::uint8_t element : {std::uint8_t{4}, std::uint8_t{10}, std::uint8_t{9}}) {
    Bytes list{9};
    put_name(list, "l");
    list.push_back(element);
    // The count is below the default collection limit, so only the missing bytes can stop the
    // read. After it just the root's end tag is left: a long fails at once, a nested list takes
    // that byte as its element id and then lacks a count, and a compound takes it as its end,
    // leaving the second element to fail.
    put_i32(list, 500000000);
    EXPECT_EQ(error_of(root(list)), "failed to fill whole buffer");
  }
  Bytes longs{12};
  put_name(longs, "a");
  put_i32(longs, 500000000);
  EXPECT_EQ(error_of(root(longs)), "failed to fill whole buffer");
}

TEST(BoundedReader, ReadsTheGamesModifiedUtf8AndRefusesMalformedBytes) {
  // "a", NUL as C0 80, then U+1F600 as a surrogate pair.
  const Bytes text{'a', 0xC0, 0x80, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80};
  Bytes good{8};
  put_name(good, "s");
  good.push_back(0);
  good.push_back(static_cast<std::uint8_t>(text.size()));
  good.insert(good.end(), text.begin(), text.end());
  auto value = read(root(good));
  ASSERT_TRUE(value) << value.error().message;
  // The explicit length 6 is needed because the text contains a NUL: "a", NUL and four bytes of
  // UTF-8.
  EXPECT_EQ(value->as_map()->get_string("s"), std::string_view("a\0\xF0\x9F\x98\x80", 6));

  Bytes bad{8};
  put_name(bad, "s");
  bad.insert(bad.end(), {0, 2, 'a', 0x80});
  // The offset counts from the start of the text, not of the file.
  EXPECT_EQ(error_of(root(bad)), "invalid modified UTF-8 byte at offset 1");
}

TEST(BoundedReader, LittleEndianReadsLengthsAndNumbersReversed) {
  // The name length 1, 0 and the value 7, 0, 0, 0 have their low byte first. Read as big-endian,
  // the name would claim 256 bytes and the input would run out.
  const Bytes bytes{10, 0, 0, 3, 1, 0, 'n', 7, 0, 0, 0, 0};
  ReadBudget budget;
  Cursor cursor(bytes);
  auto value = read_nbt_with_limits(cursor, true, budget);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->as_map()->get_i32("n"), 7);
}

}  // namespace
}  // namespace kelvara::nbt::io
