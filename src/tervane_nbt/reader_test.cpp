#include "tervane_nbt/reader.hpp"

#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_nbt/inflate.hpp"
#include "tervane_nbt/testing/deflate.hpp"
#include "tervane_nbt/writer.hpp"

namespace tervane_nbt {
namespace {

// The largest single allocation made while `watching` is set, through the replaced global
// operator new below: shows what a lying count makes the reader ask for.
std::atomic<bool> watching{false};
std::atomic<std::size_t> largest_allocation{0};

}  // namespace
}  // namespace tervane_nbt

void* operator new(std::size_t size) {
  if (tervane_nbt::watching.load(std::memory_order_relaxed)) {
    std::size_t seen = tervane_nbt::largest_allocation.load(std::memory_order_relaxed);
    while (size > seen && !tervane_nbt::largest_allocation.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
// Out of line, so that the compiler pairs each inlined `new` with `delete` rather than with free.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tervane_nbt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A document `0A 00 00 <body>`: the root compound with an empty name.
Bytes doc(const Bytes& body) {
  Bytes out{0x0A, 0x00, 0x00};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

using testing::deflate_as;

// A root compound holding one byte array "a" of `n` bytes: exactly n + 12 bytes.
Bytes document_of_size(std::size_t total) {
  std::size_t n = total - 12;
  Bytes out{0x0A, 0x00, 0x00, 0x07, 0x00, 0x01, 'a'};
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.resize(out.size() + n, 0x55);
  out.push_back(0x00);
  return out;
}

Tag sample() {
  return Tag(Tag::Compound{
      {"byte", Tag(std::int8_t{-5})},
      {"short", Tag(std::int16_t{-300})},
      {"int", Tag(std::int32_t{123456789})},
      {"long", Tag(std::int64_t{-1234567890123456789})},
      {"float", Tag(1.5f)},
      {"double", Tag(-2.25)},
      {"bytes", Tag(Tag::ByteArray{1, -2, 3})},
      {"text", Tag("caf\xC3\xA9 \xF0\x9F\x98\x80")},
      {"list", Tag(Tag::List{Tag("a"), Tag("b")})},
      {"empty list", Tag(Tag::List{})},
      {"nested", Tag(Tag::Compound{{"inner", Tag(Tag::List{Tag(Tag::Compound{}), Tag(Tag::Compound{})})}})},
      {"ints", Tag(Tag::IntArray{-1, 0, 2147483647})},
      {"longs", Tag(Tag::LongArray{-1, 9223372036854775807})},
  });
}

TEST(Parse, EveryKindAndEveryCompressionReadsBack) {
  Bytes plain = to_bytes(sample());
  EXPECT_EQ(parse(plain), sample());
  EXPECT_EQ(parse_maybe_gzip(plain), sample());
  EXPECT_EQ(parse_maybe_gzip(deflate_as(plain, true)), sample());
  Bytes zlib = deflate_as(plain, false);
  EXPECT_EQ(zlib[0], 0x78);
  EXPECT_EQ(parse_maybe_gzip(zlib), sample());
  EXPECT_EQ(parse_zlib(zlib), sample());
}

TEST(Parse, FailuresNameTheirCause) {
  struct Case {
    const char* name;
    Bytes input;
    NbtError expected;
  };
  std::vector<Case> cases = {
      {"empty", {}, NbtError::truncated()},
      {"name length missing", {0x0A}, NbtError::truncated()},
      {"list root", {0x09, 0x00, 0x00}, NbtError::not_a_compound()},
      {"unknown entry id", doc({0x0D, 0x00, 0x01, 'x'}), NbtError::bad_tag(13)},
      {"list of ends", doc({0x09, 0x00, 0x01, 'l', 0x00, 0x00, 0x00, 0x00, 0x01}), NbtError::bad_tag(0)},
      {"lying byte array", doc({0x07, 0x00, 0x01, 'a', 0x7F, 0xFF, 0xFF, 0xFF, 0x01}), NbtError::truncated()},
      {"lying long array", doc({0x0C, 0x00, 0x01, 'a', 0x7F, 0xFF, 0xFF, 0xFF, 0x01}), NbtError::truncated()},
      {"lying list", doc({0x09, 0x00, 0x01, 'l', 0x03, 0x7F, 0xFF, 0xFF, 0xFF, 0x00}), NbtError::truncated()},
      {"missing end", doc({0x01, 0x00, 0x01, 'b', 0x05}), NbtError::truncated()},
      {"short string", doc({0x08, 0x00, 0x01, 's', 0x00, 0x05, 'a'}), NbtError::truncated()},
      {"gzip cut short", Bytes{0x1F, 0x8B, 0x08, 0x00}, NbtError::truncated()},
      {"damaged zlib", Bytes{0x78, 0x9C, 0xFF, 0xFF, 0xFF}, NbtError::truncated()},
  };
  for (const auto& c : cases) {
    auto result = parse_maybe_gzip(c.input);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
  EXPECT_EQ(NbtError::bad_tag(13).message(), "unknown tag type 13");
  EXPECT_EQ(NbtError::truncated().message(), "data ends unexpectedly");
  EXPECT_EQ(NbtError::too_deep().message(), "nesting is too deep");
  EXPECT_EQ(NbtError::too_large().message(), "document is too large");
  EXPECT_EQ(NbtError::not_a_compound().message(), "root is not a compound");
}

TEST(Parse, EmptyAndNegativeListsNeedNoValidElementId) {
  auto zero = parse(doc({0x09, 0x00, 0x01, 'l', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(*zero->get("l"), Tag(Tag::List{}));
  auto negative = parse(doc({0x09, 0x00, 0x01, 'l', 0x63, 0xFF, 0xFF, 0xFF, 0xFB, 0x00}));
  ASSERT_TRUE(negative.has_value());
  EXPECT_EQ(*negative->get("l"), Tag(Tag::List{}));
  auto negative_array = parse(doc({0x0B, 0x00, 0x01, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
  ASSERT_TRUE(negative_array.has_value());
  EXPECT_EQ(*negative_array->get("a"), Tag(Tag::IntArray{}));
}

TEST(Parse, LyingListCountsClaimNoStorage) {
  // A list of compounds declaring 2^31 - 1 elements whose first fails, before 1 MiB of padding.
  Bytes input = doc({0x09, 0x00, 0x01, 'l', 0x0A, 0x7F, 0xFF, 0xFF, 0xFF, 0x0D, 0x00, 0x00});
  input.resize(input.size() + (1u << 20), 0x00);
  largest_allocation = 0;
  watching = true;
  auto result = parse(input);
  watching = false;
  EXPECT_EQ(result.error(), NbtError::bad_tag(13));
  EXPECT_LT(largest_allocation.load(), 4096u);
}

TEST(Parse, NestingStopsAfter128Levels) {
  auto nested = [](int levels) {
    Bytes body;
    for (int i = 0; i < levels; ++i) body.insert(body.end(), {0x0A, 0x00, 0x00});
    body.insert(body.end(), static_cast<std::size_t>(levels) + 1, 0x00);
    return doc(body);
  };
  EXPECT_TRUE(parse(nested(128)).has_value());
  EXPECT_EQ(parse(nested(129)).error(), NbtError::too_deep());
}

TEST(Parse, LaterDuplicateKeyWinsAndTrailingBytesAreIgnored) {
  auto tag = parse(doc({0x01, 0x00, 0x01, 'k', 0x01, 0x01, 0x00, 0x01, 'k', 0x02, 0x00, 0xDE, 0xAD}));
  ASSERT_TRUE(tag.has_value());
  EXPECT_EQ(*tag->get("k"), Tag(std::int8_t{2}));
}

TEST(Parse, CompressionIsChosenFromTheFirstTwoBytes) {
  EXPECT_EQ(parse_maybe_gzip(Bytes{0x0A}).error(), NbtError::truncated());             // one byte: plain
  EXPECT_EQ(parse_maybe_gzip(Bytes{0x78, 0x9C}).error(), NbtError::truncated());       // zlib header only
  EXPECT_EQ(parse_maybe_gzip(Bytes{0x78, 0x00}).error(), NbtError::not_a_compound());  // fails the check
}

// A stream that inflates past the limit grows its buffer to the limit and one byte more, never to
// twice the limit: growing a vector by resize alone would double it for that last byte.
TEST(Inflate, ABombCostsNoBufferPastTheLimit) {
  constexpr std::size_t limit = 1 << 20;
  for (const std::size_t size : {limit, 3 * limit}) {
    const auto stream = deflate_as(Bytes(size, 0x00), false, Z_BEST_SPEED);
    largest_allocation = 0;
    watching = true;
    const auto inflated = inflate(stream, Wrapper::Zlib, limit);
    watching = false;
    EXPECT_EQ(inflated.has_value(), size <= limit) << size;
    EXPECT_LE(largest_allocation.load(), limit + 1) << size;
  }
}

TEST(Parse, InflatedDocumentsAreCappedAt64MiB) {
  // One document serves both sides of the cap: a byte after the root's end mark is ignored by the
  // parser but still counts as inflated output.
  // The fastest level keeps 64 MiB quick to compress.
  Bytes document = document_of_size(kMaxInflated);
  auto at_cap = parse_maybe_gzip(deflate_as(document, true, Z_BEST_SPEED));
  ASSERT_TRUE(at_cap.has_value());
  EXPECT_EQ(at_cap->get("a")->get_if<Tag::ByteArray>()->size(), kMaxInflated - 12);
  document.push_back(0x00);
  EXPECT_EQ(parse_maybe_gzip(deflate_as(document, false, Z_BEST_SPEED)).error(),
            NbtError::too_large());  // zlib, same cap
}

TEST(ReaderString, ModifiedUtf8DecodesUnitByUnit) {
  struct Case {
    Bytes bytes;
    std::string text;
  };
  std::vector<Case> cases = {
      {{0xC0, 0x80}, std::string("\0", 1)}, {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
      {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD"}, {{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, "\xF0\x9F\x98\x80"},
      {{'a', 0xC3}, "a\xEF\xBF\xBD"},       {{0xC3, 0xA9}, "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    Bytes input{0x00, static_cast<std::uint8_t>(c.bytes.size())};
    input.insert(input.end(), c.bytes.begin(), c.bytes.end());
    Reader reader(input);
    EXPECT_EQ(reader.string(), c.text);
    EXPECT_EQ(reader.position(), input.size());
  }
}

}  // namespace
}  // namespace tervane_nbt
