/*
 * Checks that reading JSON Lines keeps the good records and counts the bad lines, and that one
 * record is written as one line.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_json {
namespace {

struct Entry {
  std::string kind;
  std::uint64_t started = 0;
  std::optional<std::string> instance_id;
};

Record<Entry> json_record(Tag<Entry>) {
  return Record<Entry>("struct FinishedTask")
      .field("kind", &Entry::kind)
      .field("started", &Entry::started)
      .field("instance_id", &Entry::instance_id, WriteNull);
}

TEST(JsonLines, reads_each_line_and_counts_the_unreadable_ones) {
  // Eight lines: two records, two blank lines that are not counted, and four unreadable ones,
  // namely an object without its required fields, a repeated key, trailing characters and plain
  // words.
  std::string text =
      "{\"kind\":\"download\",\"started\":1}\r\n"
      "\n"
      "   \t\n"
      "{}\n"
      "{\"kind\":\"install\",\"started\":2,\"kind\":\"x\"}\n"
      "{\"kind\":\"repair\",\"started\":3} trailing\n"
      "not json\n"
      "{\"kind\":\"update\",\"started\":4,\"instance_id\":\"g\"}";
  auto lines = read_lines<Entry>(text);
  ASSERT_EQ(lines.records.size(), 2u);
  EXPECT_EQ(lines.records[0].kind, "download");
  EXPECT_EQ(lines.records[1].instance_id, "g");
  EXPECT_EQ(lines.unreadable, 4u);
  EXPECT_TRUE(read_lines<Entry>("").records.empty());
}

TEST(JsonLines, writes_one_compact_line) {
  Entry entry{"download", 5, std::nullopt};
  // The absent instance_id is written as null because its field is declared with WriteNull.
  EXPECT_EQ(*write_line(entry), "{\"kind\":\"download\",\"started\":5,\"instance_id\":null}\n");
}

}  // namespace
}  // namespace tervane_json
