/*
 * Checks the text parser from the outside, through `parse_snbt_compound` alone: which kind each
 * spelling gives, that the locale does not matter, how a list is told from a typed array, and
 * which texts are refused. Expected values are compared as whole tags, so a right number of the
 * wrong kind fails too.
 */
#include "tervane_nbt/snbt.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/comma_locale.hpp"

namespace tervane_nbt {
namespace {

TEST(Snbt, ReadsEveryKindBySuffix) {
  // In raw literals the backslashes reach the parser, which has to undo the escapes itself.
  auto tag = parse_snbt_compound(
      R"({b:1b, s:-2s, i:3, l:4L, f:0.5f, d:1.5, d2:2d, t:true, w:north, q:"a \"q\" b", q2:'x,y',)"
      R"( ba:[B;1b,2b], ia:[I;1,-2], la:[L;3L], list:[{id:"minecraft:stone",Count:5b}], "odd key":{}})");
  ASSERT_TRUE(tag) << tag.error();
  EXPECT_EQ(*tag->get("b"), Tag(std::int8_t{1}));
  EXPECT_EQ(*tag->get("s"), Tag(std::int16_t{-2}));
  EXPECT_EQ(*tag->get("i"), Tag(std::int32_t{3}));
  EXPECT_EQ(*tag->get("l"), Tag(std::int64_t{4}));
  EXPECT_EQ(*tag->get("f"), Tag(0.5f));
  EXPECT_EQ(*tag->get("d"), Tag(1.5));
  EXPECT_EQ(*tag->get("d2"), Tag(2.0));
  EXPECT_EQ(*tag->get("t"), Tag(std::int8_t{1}));
  EXPECT_EQ(*tag->get("w"), Tag("north"));
  EXPECT_EQ(*tag->get("q"), Tag("a \"q\" b"));
  EXPECT_EQ(*tag->get("q2"), Tag("x,y"));
  EXPECT_EQ(*tag->get("ba"), Tag(Tag::ByteArray{1, 2}));
  EXPECT_EQ(*tag->get("ia"), Tag(Tag::IntArray{1, -2}));
  EXPECT_EQ(*tag->get("la"), Tag(Tag::LongArray{3}));
  EXPECT_EQ(*tag->at({"list"})->get_if<Tag::List>()->front().get("Count"), Tag(std::int8_t{5}));
  EXPECT_NE(tag->get("odd key"), nullptr);
}

// The program runs under the user's locale; a decimal comma there must not turn 1.5 into text.
TEST(Snbt, DecimalsReadTheSameUnderACommaDecimalLocale) {
  // Declared outside the block so that the result outlives `comma` and is compared after it is
  // gone.
  std::expected<Tag, std::string> tag;
  {
    tervane_testkit::CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale could be made";
    tag = parse_snbt_compound("{f:0.5f, d:1.5d, bare:2.25, e:1e3}");
  }
  ASSERT_TRUE(tag) << tag.error();
  EXPECT_EQ(*tag->get("f"), Tag(0.5f));
  EXPECT_EQ(*tag->get("d"), Tag(1.5));
  EXPECT_EQ(*tag->get("bare"), Tag(2.25));
  EXPECT_EQ(*tag->get("e"), Tag(1000.0));
}

TEST(Snbt, AListsFirstStringMayStartWithASemicolon) {
  // In c the character after the quote is a backslash, and the escape leaves a bare ";" as the
  // text.
  auto tag = parse_snbt_compound(R"({a:[";x", "y"], b:[';'], c:["\;"]})");
  ASSERT_TRUE(tag) << tag.error();
  EXPECT_EQ(*tag->get("a"), Tag(Tag::List{Tag(";x"), Tag("y")}));
  EXPECT_EQ(*tag->get("b"), Tag(Tag::List{Tag(";")}));
  EXPECT_EQ(*tag->get("c"), Tag(Tag::List{Tag(";")}));
}

TEST(Snbt, RefusesMalformedText) {
  // Among these, {a} lacks its colon, [1,2b] mixes kinds, [1] is no compound and Q names no array
  // type.
  for (const char* text : {"", "{", "{a}", "{a:1,}", "{a:[1,2b]}", "{a:\"x}", "{a:1} b", "[1]", "{a:[Q;1]}"}) {
    EXPECT_FALSE(parse_snbt_compound(text)) << text;
  }
  // The space is skipped before the colon is missed, so the position is that of the '1', the
  // fourth character.
  EXPECT_EQ(parse_snbt_compound("{a 1}").error(), "expected ':' at character 4");
  EXPECT_FALSE(parse_snbt_compound(std::string(600, '{') + std::string(600, '}')));
}

}  // namespace
}  // namespace tervane_nbt
