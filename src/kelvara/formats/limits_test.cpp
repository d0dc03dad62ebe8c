/*
 * Exercises the decode limits at their edges, first as plain arithmetic on sizes, then through
 * whole gzip streams built in memory. Small documents are compressed by the tag library's test
 * helper, the large one by a streaming helper here. Expected texts are compared word for word, so
 * a changed error message fails these tests too. The last test also reads the peak memory of the
 * whole process.
 */
#include "kelvara/formats/limits.hpp"

#include <zlib.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tervane_nbt/testing/deflate.hpp"

namespace kelvara::formats::limits {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tervane_nbt::testing::deflate_as;

// A success becomes "ok", so a check that wrongly passes shows up as a text mismatch instead of
// reading an error that is not there.
std::string message_of(const std::expected<std::uint64_t, FormatError>& r) { return r ? "ok" : r.error().message(); }

TEST(DecodeLimits, DimensionChecks) {
  const DecodeLimits limits;
  EXPECT_EQ(limits.check_dimensions(16384, 1, 1), 16384u);
  EXPECT_EQ(message_of(limits.check_dimensions(16385, 1, 1)), "dimension limit exceeded");
  EXPECT_EQ(message_of(limits.check_dimensions(0, 5, 5)), "dimensions must be positive");
  // Each side is allowed, but 16384 * 16384 * 3 = 805306368 passes the default volume of
  // 536870912; a depth of 2 would meet it exactly.
  EXPECT_EQ(message_of(limits.check_dimensions(16384, 16384, 3)), "volume limit exceeded");
  DecodeLimits wide;
  // Lifted so that the dimension check does not answer first and the multiplication itself has to
  // notice the overflow.
  wide.max_dimension = UINT64_MAX;
  EXPECT_EQ(message_of(wide.check_dimensions(INT64_MAX, INT64_MAX, 2)), "volume overflow");
}

TEST(DecodeLimits, InputChecks) {
  DecodeLimits limits;
  EXPECT_TRUE(limits.check_input(268435456));
  EXPECT_EQ(limits.check_input(300000000).error().message(), "input byte limit exceeded: 300000000 > 268435456");
  limits.max_entities = 0;
  EXPECT_TRUE(limits.check_input(1));
  limits.max_nbt_nodes = 0;
  EXPECT_EQ(limits.check_input(1).error().message(), "decode limits must be greater than zero");
}

TEST(ParseGzipNbt, ReadsWithinTheLimitsAndIgnoresTrailingBytes) {
  auto empty = parse_gzip_nbt(deflate_as({10, 0, 0, 0, 0xAA, 0xBB}, true), DecodeLimits{});
  ASSERT_TRUE(empty) << empty.error().message();
  EXPECT_TRUE(empty->get_if<tervane_nbt::Tag::Compound>()->empty());
  // A well-formed empty string tag with an empty name: only its kind makes it unfit as a root.
  auto string_root = parse_gzip_nbt(deflate_as({8, 0, 0, 0, 0}, true), DecodeLimits{});
  EXPECT_EQ(string_root.error().message(), "io error: Root tag must be compound");
  EXPECT_EQ(string_root.error().kind(), FormatError::Kind::Io);
  EXPECT_EQ(parse_gzip_nbt(Bytes{0x1F, 0x8B, 1, 2, 3}, DecodeLimits{}).error().kind(), FormatError::Kind::Io);
}

TEST(ParseGzipNbt, DecompressedLimitIsInclusive) {
  Bytes document{10, 0, 0, 0};
  document.resize(1000, 0);  // padding after the end tag is ignored
  DecodeLimits limits;
  limits.max_decompressed_bytes = 1000;
  EXPECT_TRUE(parse_gzip_nbt(deflate_as(document, true), limits));
  limits.max_decompressed_bytes = 999;
  EXPECT_EQ(parse_gzip_nbt(deflate_as(document, true), limits).error().message(), "decompressed byte limit exceeded");
  limits = DecodeLimits{};
  // The input limit also binds the inflated size: these bytes compress to far fewer than 900, yet
  // the error reports 1000.
  limits.max_input_bytes = 900;
  EXPECT_EQ(parse_gzip_nbt(deflate_as(document, true), limits).error().message(),
            "input byte limit exceeded: 1000 > 900");
}

// Gzip of `size` zero bytes, compressed a mebibyte at a time so that the plain bytes never exist.
Bytes gzip_of_zeros(std::size_t size) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::vector<Bytef> zeros(1 << 20, 0);
  Bytes out;
  std::vector<Bytef> buffer(1 << 16);
  for (std::size_t left = size;;) {
    const std::size_t take = std::min(left, zeros.size());
    left -= take;
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(take);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    // A full buffer may mean output is still pending, so it is drained before the next chunk
    // replaces `next_in`.
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      rc = deflate(&z, flush);
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (z.avail_out == 0);
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

// ThreadSanitizer backs every byte a program touches with shadow memory of its own, so the
// process's peak says little about what the reader held there.
#if defined(__SANITIZE_THREAD__)
constexpr bool peak_tells = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool peak_tells = false;
#else
constexpr bool peak_tells = true;
#endif
#else
constexpr bool peak_tells = true;
#endif

// The high-water mark, which never falls; Linux gives it in KiB.
long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ParseGzipNbt, OutputPastTheInputLimitIsCountedNotKept) {
  // 300 MB inflate within the decompressed limit but past the input limit, which alone refuses
  // them: only what that limit allows may be held while they are counted. The process's peak
  // shows what they cost.
  const Bytes bomb = gzip_of_zeros(300000000);
  DecodeLimits limits;
  limits.max_input_bytes = 16 << 20;
  // Taken once the compressed input exists, so building it is not charged to the parser.
  const long before = peak_kib();
  auto parsed = parse_gzip_nbt(bomb, limits);
  const long grown_mib = (peak_kib() - before) / 1024;
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().message(), "input byte limit exceeded: 300000000 > 16777216");
  if (peak_tells) EXPECT_LT(grown_mib, 64);

  // Both limits are now exceeded, and the decompressed one is reported.
  limits.max_decompressed_bytes = 299999999;
  EXPECT_EQ(parse_gzip_nbt(bomb, limits).error().message(), "decompressed byte limit exceeded");
  limits.max_decompressed_bytes = 300000000;
  // The missing checksum and length outrank the exceeded input limit, so the stream must be read
  // to its end before that limit is reported.
  const Bytes cut(bomb.begin(), bomb.end() - 8);  // without its trailer
  EXPECT_EQ(parse_gzip_nbt(cut, limits).error().kind(), FormatError::Kind::Io);
}

}  // namespace
}  // namespace kelvara::formats::limits
