/*
 * Checks region reading by building region files in memory and comparing what comes back with what
 * went in. Most tests turn an NBT tag into bytes, compress them, let `testing::region_file` lay
 * them out in sectors, and open the result through a `MemorySource`. From there a chunk is read
 * either as a tag tree or as a document in a buffer the caller reuses between calls. Damaged input
 * is written by hand or with false lengths, and the tests pin which error it gives. The last tests
 * decode a game-shaped region with packed and unpacked indices and require the same blocks, biomes
 * and surface columns from both.
 */
#include "tervane_anvil/region.hpp"

#include <zlib.h>

#include <map>

#include <gtest/gtest.h>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/surface.hpp"
#include "tervane_anvil/testing/region_writer.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/game_region.hpp"

namespace tervane_anvil {
namespace {

using tervane_nbt::Tag;
using testing::Bytes;
using testing::StoredChunk;

// The marker tells one chunk's content from another's, and calling again with the same number
// gives the equal tag to compare a read with.
Tag small_chunk(std::int32_t marker) {
  return Tag(Tag::Compound{{"DataVersion", Tag(std::int32_t{3700})}, {"marker", Tag(marker)}});
}

// Only for bytes that must open: a failed expectation does not stop the function, and the region
// is dereferenced right after it. Tests of a failing open call `Region::open` themselves. `x` and
// `z` are the region's own coordinates, which matter only where external chunk files are looked up
// by name.
Region open_bytes(Bytes bytes, std::int32_t x = 0, std::int32_t z = 0,
                  std::map<std::string, Bytes, std::less<>> externals = {}) {
  auto region = Region::open(std::make_unique<MemorySource>(std::move(bytes), std::move(externals)), x, z);
  EXPECT_TRUE(region.has_value());
  return std::move(*region);
}

// A read has three outcomes: an error, no chunk, or a tag. This holds only for the middle one, so
// an error is not mistaken for a missing chunk.
bool absent(const std::expected<std::optional<Tag>, Error>& chunk) { return chunk.has_value() && !chunk->has_value(); }

// When the chunk reads after all, the test is marked failed and a made-up error is returned, so
// callers can go on to `.kind()` or a comparison without asking a successful result for its error.
Error chunk_error(const Region& region, unsigned x, unsigned z) {
  auto chunk = region.chunk(x, z);
  EXPECT_FALSE(chunk.has_value());
  return chunk ? Error::corrupt("no error") : chunk.error();
}

TEST(Region, EveryCompressionKindReadsBack) {
  Bytes plain = tervane_nbt::to_bytes(small_chunk(1));
  // Kind 1 is gzip, 2 zlib, 3 uncompressed and 4 LZ4, each around the same document, so one
  // expected tag serves for all four. Chunk (31, 31) has the last of the 1,024 header entries: 31
  // * 32 + 31 = 1023.
  std::vector<StoredChunk> chunks = {
      {.x = 0, .z = 0, .compression = 1, .data = testing::deflate_as(plain, true)},
      {.x = 1, .z = 0, .compression = 2, .data = testing::deflate_as(plain, false)},
      {.x = 31, .z = 31, .compression = 3, .data = plain},
      {.x = 5, .z = 7, .compression = 4, .data = testing::lz4_stream(plain)},
  };
  Region region = open_bytes(testing::region_file(chunks));
  for (const auto& c : chunks) {
    auto chunk = region.chunk(c.x, c.z);
    // The streamed text is evaluated only when the assertion fails, so `error()` is not asked of a
    // chunk that was read.
    ASSERT_TRUE(chunk.has_value()) << c.x << "," << c.z << ": " << chunk.error().message();
    ASSERT_TRUE(chunk->has_value());
    EXPECT_EQ(**chunk, small_chunk(1));
  }
  EXPECT_TRUE(absent(region.chunk(2, 2)));
  // Coordinates inside a region run from 0 to 31; one past the edge is answered as no chunk, not
  // as an error.
  EXPECT_TRUE(absent(region.chunk(32, 0)));
}

TEST(Region, DocumentsShareOneGrowingBuffer) {
  Bytes plain = tervane_nbt::to_bytes(small_chunk(1));
  // 3 MiB of zeros inflate from a few KiB: far more than the first guess at the output's size.
  Tag big(Tag::Compound{{"zeros", Tag(Tag::ByteArray(3u << 20))}});
  Bytes big_plain = tervane_nbt::to_bytes(big);
  std::vector<StoredChunk> chunks = {
      {.x = 0, .z = 0, .compression = 2, .data = testing::deflate_as(big_plain, false)},
      {.x = 1, .z = 0, .compression = 1, .data = testing::deflate_as(plain, true)},
      {.x = 2, .z = 0, .compression = 3, .data = plain},
      {.x = 3, .z = 0, .compression = 4, .data = testing::lz4_stream(plain)},
      {.x = 4, .z = 0, .compression = 1, .data = testing::deflate_as(big_plain, true)},
  };
  Region region = open_bytes(testing::region_file(chunks));
  // The order of the chunks matters here: a big document, three small ones, then a big one again.
  // A small document read after a big one must come back with its own length, not that of the
  // buffer it left behind, and each is compared before the next call uses the buffer again.
  std::vector<std::uint8_t> buffer;
  for (const auto& c : chunks) {
    auto document = region.document(c.x, c.z, buffer);
    ASSERT_TRUE(document.has_value()) << c.x << ": " << document.error().message();
    ASSERT_TRUE(document->has_value());
    const Bytes& expected = c.x == 0 || c.x == 4 ? big_plain : plain;
    EXPECT_TRUE(std::ranges::equal(**document, expected)) << c.x;
  }
  EXPECT_TRUE(absent(region.chunk(9, 9)));
  auto missing = region.document(9, 9, buffer);
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

// A gzip header may carry its own checksum (flag FHCRC); zlib refuses a wrong one, and so must
// whole-buffer inflating.
TEST(Decompress, GzipHeaderChecksumIsChecked) {
  Bytes plain = tervane_nbt::to_bytes(small_chunk(4));
  Bytes gzip = testing::deflate_as(plain, true);
  // Rebuilds the gzip stream with a longer header. The optional fields must follow in the format's
  // order, the name before the checksum, and the flags must be set before the checksum is taken
  // because it covers them too.
  auto with_header_crc = [&](bool correct) {
    // The fixed part of a gzip header is 10 bytes. What follows it in `gzip`, the compressed data
    // and the trailer, is appended unchanged at the end.
    Bytes header(gzip.begin(), gzip.begin() + 10);
    header[3] |= 0x02 | 0x08;  // FHCRC, FNAME
    for (char c : std::string_view("chunk")) header.push_back(static_cast<std::uint8_t>(c));
    header.push_back(0);  // the name's end
    // The header checksum is the low 16 bits of the CRC-32 of the header so far, stored low byte
    // first.
    auto crc = static_cast<std::uint32_t>(crc32(0, header.data(), static_cast<uInt>(header.size())));
    // Flipping the lowest bit changes a byte that is stored; a flip above bit 15 would be lost and
    // leave the checksum correct.
    if (!correct) crc ^= 1;
    header.push_back(static_cast<std::uint8_t>(crc));
    header.push_back(static_cast<std::uint8_t>(crc >> 8));
    header.insert(header.end(), gzip.begin() + 10, gzip.end());
    return header;
  };
  EXPECT_EQ(decompress(1, with_header_crc(true)), plain);
  EXPECT_TRUE(tervane_nbt::parse_maybe_gzip(with_header_crc(true)).has_value());
  EXPECT_EQ(decompress(1, with_header_crc(false)).error().kind(), Error::Kind::Decode);
  EXPECT_FALSE(tervane_nbt::parse_maybe_gzip(with_header_crc(false)).has_value());  // zlib agrees
}

TEST(Region, EmptyFileHasNoChunksAndShortHeaderFails) {
  Region empty = open_bytes({});
  EXPECT_TRUE(absent(empty.chunk(0, 0)));
  // Zero bytes are a region without chunks, but 100 bytes are a header that stops short of its
  // 8,192.
  auto short_file = Region::open(std::make_unique<MemorySource>(Bytes(100, 1)), 0, 0);
  EXPECT_EQ(short_file.error(), Error::corrupt("region header is truncated"));
}

TEST(Region, LocationEntriesInsideTheHeaderOrWithoutSectorsAreAbsent) {
  // Three sectors of 4,096 bytes: two for the header and one that a valid entry could point to.
  Bytes file(3 * 4096, 0);
  // An entry is three bytes of sector offset, high byte first, then one byte of sector count. This
  // one claims five sectors from sector 1, which still belongs to the header.
  file[0] = 0x00, file[1] = 0x00, file[2] = 0x01, file[3] = 0x05;  // sector 1: inside the header
  file[4] = 0x00, file[5] = 0x00, file[6] = 0x02, file[7] = 0x00;  // no sectors
  Region region = open_bytes(file);
  EXPECT_TRUE(absent(region.chunk(0, 0)));
  EXPECT_TRUE(absent(region.chunk(1, 0)));
}

TEST(Region, LyingAndTruncatedChunksNameTheirFault) {
  Bytes plain = tervane_nbt::to_bytes(small_chunk(2));
  // Only one layer of compression is taken off, so what the reader sees is another gzip stream,
  // whose first byte is not that of a compound.
  Bytes nested_gzip = testing::deflate_as(testing::deflate_as(plain, true), true);
  // The declared length counts the compression byte, so 4,095 bytes of data make 4,096. That is
  // the most one sector is allowed, and 4,097 is refused. With 0xFFFFFFFF, a 32-bit sum with the 4
  // bytes of the length field would wrap to 3 and seem to fit.
  Region region = open_bytes(testing::region_file({
      {.x = 0, .z = 0, .compression = 3, .data = Bytes(4095, 0), .declared_length = 4096, .sectors = 1},
      {.x = 1, .z = 0, .compression = 3, .data = {}, .declared_length = 4097, .sectors = 1},
      {.x = 2, .z = 0, .compression = 3, .data = {}, .declared_length = 0xFFFFFFFF, .sectors = 1},
      {.x = 3, .z = 0, .compression = 0, .data = plain},
      {.x = 4, .z = 0, .compression = 5, .data = plain},
      {.x = 5, .z = 0, .compression = 127, .data = plain},
      {.x = 6, .z = 0, .compression = 1, .data = nested_gzip},
      {.x = 7, .z = 0, .compression = 2, .data = Bytes{0x78, 0x9C, 0x01, 0x02}},
  }));
  // Sector count 1 holds a length of 4,096 (decoding then fails on the zero bytes, not the length).
  EXPECT_EQ(chunk_error(region, 0, 0).kind(), Error::Kind::Decode);
  EXPECT_EQ(chunk_error(region, 1, 0), Error::corrupt("chunk length does not fit its sectors"));
  EXPECT_EQ(chunk_error(region, 2, 0), Error::corrupt("chunk length does not fit its sectors"));
  EXPECT_EQ(chunk_error(region, 3, 0), Error::unknown_compression(0));
  EXPECT_EQ(chunk_error(region, 4, 0), Error::unknown_compression(5));
  // 127 is 0x7F, the largest kind without the high bit, which marks a chunk kept in an external
  // file.
  EXPECT_EQ(chunk_error(region, 5, 0), Error::unknown_compression(127));
  EXPECT_EQ(chunk_error(region, 6, 0), Error::decode("root is not a compound"));
  // The data starts with a valid zlib header and then stops inside its first block, so inflating
  // is what fails.
  EXPECT_EQ(chunk_error(region, 7, 0).kind(), Error::Kind::Decode);
  // The region stays usable after failed chunks.
  EXPECT_EQ(chunk_error(region, 1, 0), Error::corrupt("chunk length does not fit its sectors"));
}

TEST(Region, ChunkCutByTheEndOfTheFile) {
  Bytes file(8192, 0);
  file[2] = 0x02, file[3] = 0x01;  // sector 2, one sector
  Bytes header_only = file;
  // A length of 16 and compression kind 2, then the end of the file: the length covers the kind
  // byte, so 15 bytes of data are missing.
  header_only.insert(header_only.end(), {0x00, 0x00, 0x00, 0x10, 0x02});
  EXPECT_EQ(chunk_error(open_bytes(header_only), 0, 0), Error::corrupt("chunk data is truncated"));
  Bytes cut_header = file;
  // Two bytes are not even a whole length field, which has a message of its own.
  cut_header.insert(cut_header.end(), {0x00, 0x00});
  EXPECT_EQ(chunk_error(open_bytes(cut_header), 0, 0), Error::corrupt("chunk header is truncated"));
}

TEST(Region, ExternalChunksAreNamedByAbsoluteCoordinates) {
  Bytes plain = tervane_nbt::to_bytes(small_chunk(3));
  // 0x82 is the external bit 0x80 with kind 2, zlib; the region file itself holds no data for the
  // chunk.
  Bytes file = testing::region_file({{.x = 1, .z = 0, .compression = 0x82, .data = {}}});
  // The file name uses the chunk's absolute coordinates: region x -1 and chunk x 1 give -1 * 32 +
  // 1 = -31.
  Region with_file = open_bytes(file, -1, 0, {{"c.-31.0.mcc", testing::deflate_as(plain, false)}});
  auto chunk = with_file.chunk(1, 0);
  ASSERT_TRUE(chunk.has_value());
  EXPECT_EQ(**chunk, small_chunk(3));
  // The same bytes with no external files: the header promises a chunk, so a missing file is an
  // error and not an absent chunk.
  Region without = open_bytes(file, -1, 0);
  EXPECT_EQ(chunk_error(without, 1, 0), Error::corrupt("external chunk file is missing"));
}

TEST(Region, SourceFailuresPassThrough) {
  struct Failing : Source {
    std::expected<Bytes, Error> read(std::uint64_t, std::size_t) override {
      return std::unexpected(Error::read("disk gone"));
    }
    std::expected<std::optional<Bytes>, Error> external(std::string_view) override { return std::nullopt; }
  };
  // The header read is the first to fail, and its error must come out of `open` unchanged rather
  // than as a truncated header.
  EXPECT_EQ(Region::open(std::make_unique<Failing>(), 0, 0).error(), Error::read("disk gone"));
}

// A source that only reads copies (as a file would) gives the same chunks as one that lends its
// bytes in place, and a read failing past the header still fails the chunk with its own text.
TEST(Region, SourcesThatOnlyCopyReadAlike) {
  struct Copying : Source {
    explicit Copying(Bytes file) : memory(std::move(file)) {}
    std::expected<Bytes, Error> read(std::uint64_t offset, std::size_t length) override {
      // Reads at offset 0, where the header lies, go on working; only those further into the file
      // fail.
      if (offset > 0 && failing) return std::unexpected(Error::read("disk gone"));
      return memory.read(offset, length);
    }
    std::expected<std::optional<Bytes>, Error> external(std::string_view) override { return std::nullopt; }
    MemorySource memory;
    bool failing = false;
  };
  Bytes file = testing::region_file(
      {{.x = 2, .z = 3, .compression = 2, .data = testing::deflate_as(tervane_nbt::to_bytes(small_chunk(7)), false)}});
  auto copying = std::make_unique<Copying>(file);
  // Taken before the pointer is moved: the region then owns the source, and this stays valid for
  // as long as the region lives.
  Copying* source = copying.get();
  auto region = Region::open(std::move(copying), 0, 0);
  ASSERT_TRUE(region.has_value());
  auto chunk = region->chunk(2, 3);
  ASSERT_TRUE(chunk.has_value() && chunk->has_value());
  EXPECT_EQ(**chunk, small_chunk(7));
  EXPECT_EQ(**chunk, **open_bytes(file).chunk(2, 3));
  // The chunk that was just read now fails, so this also shows that a second call goes back to the
  // source.
  source->failing = true;
  EXPECT_EQ(chunk_error(*region, 2, 3), Error::read("disk gone"));
}

TEST(Decompress, ChunksAreCappedAt16MiB) {
  Bytes exact(kMaxChunk, 0);
  EXPECT_EQ(decompress(3, exact)->size(), kMaxChunk);
  Bytes over(kMaxChunk + 1, 0);
  EXPECT_EQ(decompress(3, over).error(), Error::corrupt("chunk is too large"));
  // Zeros compress to far less than the cap, so it is the inflated size that has to be limited,
  // not the stored one.
  EXPECT_EQ(decompress(1, testing::deflate_as(over, true)).error(), Error::corrupt("chunk is too large"));
  EXPECT_EQ(decompress(2, testing::deflate_as(over, false)).error(), Error::corrupt("chunk is too large"));
  EXPECT_EQ(decompress(2, testing::deflate_as(exact, false))->size(), kMaxChunk);
}

TEST(RegionCoords, AcceptsOnlyTheGamesNames) {
  EXPECT_EQ(region_coords("r.-3.12.mca"), std::pair(-3, 12));
  EXPECT_EQ(region_coords("r.+1.2.mca"), std::pair(1, 2));
  // The lowest `int` is written as a difference because 2147483648 does not fit an `int` before
  // the minus is applied.
  EXPECT_EQ(region_coords("r.-2147483648.2147483647.mca"), std::pair(-2147483647 - 1, 2147483647));
  // Among these are too few or too many numbers, a number one past the 32-bit range, upper case,
  // two signs, a sign without digits, a space and the extension of external chunks.
  for (const char* bad : {"r.1.mca", "r.1.2.3.mca", "r.a.2.mca", "r..mca", "R.1.2.mca", "r.2147483648.0.mca",
                          "r.1.2.MCA", "r.+-1.2.mca", "r.-.2.mca", "r. 1.2.mca", "r.1.2.mcc", "r.mca"}) {
    EXPECT_EQ(region_coords(bad), std::nullopt) << bad;
  }
}

// The test kit's game-shaped region, which the decoding benchmark measures, holds what it claims:
// every chunk reads both ways alike, with 24 sections, palettes of a few dozen entries in places,
// biomes and heightmaps.
TEST(Region, TheGameShapedRegionDecodesAsTheGameWroteIt) {
  const Bytes bytes = tervane_testkit::game_shaped_region();
  // Built a second time, the region must be the same byte for byte, so results from separate runs
  // can be compared.
  EXPECT_EQ(bytes, tervane_testkit::game_shaped_region());
  Region region = open_bytes(bytes);
  std::size_t largest_palette = 0;
  std::vector<std::uint8_t> buffer;
  // A sample of 35 chunks, five rows of seven, spread over the region.
  for (unsigned z = 0; z < 32; z += 7) {
    for (unsigned x = 0; x < 32; x += 5) {
      auto root = region.chunk(x, z);
      ASSERT_TRUE(root.has_value() && root->has_value()) << x << ' ' << z;
      auto tree = Chunk::from_nbt(**root);
      auto in_place = Chunk::from_document(**region.document(x, z, buffer));
      ASSERT_TRUE(tree.has_value());
      EXPECT_TRUE(in_place == tree);
      EXPECT_EQ(tree->sections.size(), 24u);
      // 24 sections of 16 blocks from -64 reach up to y 319.
      EXPECT_EQ(tree->min_y, -64);
      EXPECT_TRUE(tree->heightmap(Heightmap::WorldSurface).has_value());
      EXPECT_TRUE(tree->biome(0, 70, 0).has_value());
      for (const Section& section : tree->sections) largest_palette = std::max(largest_palette, section.palette.size());
    }
  }
  // The largest palette of the whole sample counts, since only some sections need to be varied.
  EXPECT_GE(largest_palette, 20u);
}

// Decoded with its indices left packed, a chunk reads block for block and biome for biome as
// unpacked, and its surface alike, in the layout that fills whole words and in the older one whose
// values span them; a packed section too short for its blocks fails the chunk as unpacking it would.
TEST(Region, PackedSectionsReadAsUnpackedOnes) {
  const Bytes bytes = tervane_testkit::game_shaped_region();
  Region region = open_bytes(bytes);
  std::vector<std::uint8_t> buffer;
  for (const unsigned x : {0u, 9u, 31u}) {
    const auto document = region.document(x, x, buffer);
    ASSERT_TRUE(document.has_value() && document->has_value());
    // A packed chunk goes on reading from its document, so the bytes must outlive it; the copy
    // keeps them apart from the shared buffer.
    const std::vector<std::uint8_t> copy(document->value().begin(), document->value().end());
    auto unpacked = Chunk::from_document(copy);
    auto packed = Chunk::from_document(copy, Indices::Packed);
    ASSERT_TRUE(unpacked.has_value() && packed.has_value());
    ASSERT_EQ(packed->sections.size(), unpacked->sections.size());
    // These counts keep the comparison from being empty: if nothing were left packed, both chunks
    // would be decoded alike and agree trivially.
    std::size_t left_packed = 0;
    std::size_t left_unread = 0;
    std::size_t biomes_unread = 0;
    std::array<std::uint16_t, 4096> read{};
    for (std::size_t s = 0; s < packed->sections.size(); ++s) {
      const Section& a = packed->sections[s];
      const Section& b = unpacked->sections[s];
      EXPECT_EQ(a.is_empty(), b.is_empty());
      left_packed += a.packed && !a.indices ? 1 : 0;
      // A palette left in the document reads as the one decoded.
      left_unread += a.packed_palette ? 1 : 0;
      Palette room;
      EXPECT_EQ(a.names(room), b.palette) << s;
      // `read_names` gets a bare pointer and no length, so the room must be sized by
      // `palette_size` first.
      std::vector<std::string_view> names(a.palette_size());
      a.read_names(names.data());
      EXPECT_TRUE(std::ranges::equal(names, b.palette)) << s;
      a.read_indices(read.data());
      biomes_unread += a.packed_biomes ? 1 : 0;
      // Blocks are numbered by y, then z, then x: i = 1000 is x 8, y 3, z 14, as 3 * 256 + 14 * 16
      // + 8 = 1000.
      for (unsigned i = 0; i < 4096; ++i) {
        ASSERT_EQ(a.block(i % 16, i / 256, (i / 16) % 16), b.block(i % 16, i / 256, (i / 16) % 16)) << s << ' ' << i;
        // Without indices each block is the first palette entry, so `read_indices` must write
        // zeros over what the section before left in `read`.
        ASSERT_EQ(read[i], b.indices ? (*b.indices)[i] : 0) << s << ' ' << i;
        ASSERT_EQ(a.biome(i % 16, i / 256, (i / 16) % 16), b.biome(i % 16, i / 256, (i / 16) % 16)) << s << ' ' << i;
      }
    }
    EXPECT_GE(left_packed, 8u);
    EXPECT_GE(left_unread, 8u);
    EXPECT_GE(biomes_unread, 1u);
  }
  // The surface of every chunk, its biomes among them, from above and from deeper down.
  const auto clear = [](std::string_view name) { return name == "minecraft:short_grass" || name == "minecraft:snow"; };
  std::vector<std::optional<surface::Column>> from_packed;
  std::vector<std::optional<surface::Column>> from_unpacked;
  // Both chunks are used up before the next `document` call overwrites the buffer, so no copy is
  // needed here.
  for (unsigned i = 0; i < 1024; ++i) {
    const auto document = region.document(i % 32, i / 32, buffer);
    ASSERT_TRUE(document.has_value() && document->has_value());
    auto unpacked = Chunk::from_document(**document);
    auto packed = Chunk::from_document(**document, Indices::Packed);
    ASSERT_TRUE(unpacked.has_value() && packed.has_value());
    // Each limit starts the scan differently: from the very top, partway down a section in roof
    // mode, where nothing counts until air is met, and partway down a section below zero.
    for (const auto& [max_y, roof] : {std::pair{2147483647, false}, std::pair{40, true}, std::pair{-20, false}}) {
      surface::columns(*packed, max_y, roof, clear, from_packed);
      surface::columns(*unpacked, max_y, roof, clear, from_unpacked);
      ASSERT_EQ(from_packed, from_unpacked) << i << ' ' << max_y;
    }
    // This overload starts each column at the stored world surface height and runs `open_column`,
    // while the calls above run `column`, so both scans are compared.
    surface::columns(*packed, clear, from_packed);
    surface::columns(*unpacked, clear, from_unpacked);
    ASSERT_EQ(from_packed, from_unpacked) << i;
    // Numbered alike, one name to a number.
    std::map<std::uint32_t, std::string_view> named;
    for (std::size_t c = 0; c < 256; ++c) {
      if (!from_packed[c]) continue;
      ASSERT_EQ(from_packed[c]->entry, from_unpacked[c]->entry) << i << ' ' << c;
      // `try_emplace` keeps the first name seen for a number, and each later column with that
      // number must have the same one. The reverse is not asked: a name in two sections' palettes
      // has two numbers.
      ASSERT_EQ(named.try_emplace(from_packed[c]->entry, from_packed[c]->block).first->second, from_packed[c]->block);
    }
  }
  // Values spanning words, as before 1.16: 5 bits for 17 entries, 4,096 of them in 320 words.
  std::vector<std::string> palette(17);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = "test:block_" + std::to_string(i);
  std::vector<std::uint64_t> indices(4096);
  // 7 and 17 share no factor, so any 17 blocks in a row use every entry. Block 12 takes bits 60 to
  // 64, across the first two words, and is 84 % 17 = 16: its only set bit lies in the second word,
  // so a reader that dropped the carried part would get 0.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = (i * 7) % 17;
  // The data version decides the layout: 2230 has values spanning words, 3700 further down does
  // not.
  const auto document = tervane_nbt::to_bytes(testing::new_layout_chunk(2230, 0, {{.y = 4, .palette = palette, .indices = indices}}));
  auto packed = Chunk::from_document(document, Indices::Packed);
  ASSERT_TRUE(packed.has_value());
  ASSERT_TRUE(packed->sections.front().packed.has_value());
  EXPECT_TRUE(packed->sections.front().packed->spanning);
  for (unsigned i = 0; i < 4096; ++i) {
    // Compared with the input itself rather than with an unpacked chunk, so a mistake shared by
    // both ways of reading would show.
    ASSERT_EQ(packed->sections.front().block(i % 16, i / 256, (i / 16) % 16), palette[indices[i]]) << i;
  }
  // A name that is not plain ASCII is decoded with the section, as without packing.
  palette[3] = "test:caf\xC3\xA9";
  const auto accented = tervane_nbt::to_bytes(testing::new_layout_chunk(3700, 0, {{.y = 1, .palette = palette, .indices = indices}}));
  const auto accented_packed = Chunk::from_document(accented, Indices::Packed);
  const auto accented_unpacked = Chunk::from_document(accented);
  ASSERT_TRUE(accented_packed.has_value() && accented_unpacked.has_value());
  EXPECT_FALSE(accented_packed->sections.front().packed_palette.has_value());
  EXPECT_EQ(accented_packed->sections.front().palette, accented_unpacked->sections.front().palette);
  // Steps of 7 still meet the accented entry: i = 49 gives 343 % 17 = 3.
  for (unsigned i = 0; i < 4096; i += 7) {
    ASSERT_EQ(accented_packed->sections.front().block(i % 16, i / 256, (i / 16) % 16), palette[indices[i]]) << i;
  }
  // Cut short: one word fewer than the blocks need.
  auto tag = testing::new_layout_chunk(3700, 0, {{.y = 0, .palette = palette, .indices = indices}});
  auto& sections = *tag.get_if<tervane_nbt::Tag::Compound>()->at("sections").get_if<tervane_nbt::Tag::List>();
  auto& states = *sections.front().get_if<tervane_nbt::Tag::Compound>()->at("block_states").get_if<tervane_nbt::Tag::Compound>();
  // At 5 bits a word holds 12 values, so 4,096 blocks need 342 words; the 341 left hold 4,092,
  // four too few.
  states.at("data").get_if<tervane_nbt::Tag::LongArray>()->pop_back();
  const auto short_document = tervane_nbt::to_bytes(tag);
  // Equal outcomes alone would also hold if both succeeded, so the next check requires failure. It
  // must come from decoding, before a block is asked for.
  EXPECT_EQ(Chunk::from_document(short_document, Indices::Packed).has_value(),
            Chunk::from_document(short_document).has_value());
  EXPECT_FALSE(Chunk::from_document(short_document, Indices::Packed).has_value());
}

}  // namespace
}  // namespace tervane_anvil
