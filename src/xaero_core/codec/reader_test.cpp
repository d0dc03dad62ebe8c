/*
 * Builds region data byte by byte with a chained writer, passes it to `decode_region`, or single
 * pixel records to `read_pixel`, and checks the resulting model, palettes and stop flags. The
 * bytes must come in the order the decoder reads them, as one too many or too few shifts
 * everything behind it. Whole regions are written as an optional header, then for each chunk a key
 * byte and 16 tile slots. The pixel tests pass the parameter word as an argument and share one Ctx
 * between calls, so its palettes keep growing.
 */
#include "xaero_core/codec/reader.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "xaero_core/codec/legacy.hpp"

namespace xaero_core::codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Writer {
  Bytes out;
  Writer& u8(std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // High byte first. u8 keeps only the low eight bits, so nothing needs masking: 0x1234 becomes
  // 0x12, 0x34.
  Writer& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
  Writer& i32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Writer& raw(const Bytes& b) {
    out.insert(out.end(), b.begin(), b.end());
    return *this;
  }
  // The length takes two bytes, so a text over 65,535 bytes would get a wrapped length.
  Writer& text(std::string_view s) {
    u16(static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    return *this;
  }
  // The byte 255 marks a header; header(8, 8) gives FF 00 08 00 08. Without it the data is decoded
  // as version 0.0.
  Writer& header(std::uint16_t major, std::uint16_t minor) { return u8(255).u16(major).u16(minor); }
  // An absent tile is one word of all ones where the first pixel's parameter word would stand.
  // Present and absent tiles of a chunk must add up to 16.
  Writer& absent_tiles(int n) {
    for (int i = 0; i < n; ++i) i32(0xFFFFFFFF);
    return *this;
  }
  // One tile of 256 pixels, each written by `pixel` (which writes the parameter word too).
  Writer& tile(const std::function<void(Writer&, int)>& pixel) {
    // Writes no trailer. Under minor 8 the caller must add the tile's byte, layer start and layer
    // depth, six bytes in all.
    for (int i = 0; i < 256; ++i) pixel(*this, i);
    return *this;
  }
};

CodecError error_of(const Bytes& data) {
  auto decoded = decode_region(data);
  EXPECT_FALSE(decoded.has_value());
  // Reading error() from a successful result is undefined, so some error is returned after the
  // expectation above has failed.
  return decoded ? CodecError::empty() : decoded.error();
}

TEST(DecodeRegion, HeaderAndVersions) {
  EXPECT_EQ(error_of({}), CodecError::empty());
  EXPECT_EQ(error_of({255, 0, 1}), CodecError::truncated_header());
  // Five bytes are a whole header for 8.8 below but not for 2.5, which needs more after the minor
  // number.
  EXPECT_EQ(error_of(Writer().header(2, 5).out), CodecError::truncated_header());
  EXPECT_EQ(error_of(Writer().header(9, 0).out), CodecError::unsupported_version(9, 0));
  // Major and minor each have their own ceiling: 0.9 is refused for its minor alone, although 8.8
  // decodes.
  EXPECT_EQ(error_of(Writer().header(0, 9).out), CodecError::unsupported_version(0, 9));
  EXPECT_EQ(CodecError::unsupported_version(9, 0).hint, "; update Tervanex to read this file");
  auto newest = decode_region(Writer().header(8, 8).out);
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->major, 8);
  EXPECT_EQ(newest->minor, 8);
  EXPECT_FALSE(newest->truncated);
  EXPECT_TRUE(newest->region.chunks.empty());
}

TEST(DecodeRegion, ChunkKeysAndEarlyStops) {
  auto lone_key = decode_region(Bytes{0x00});
  ASSERT_TRUE(lone_key.has_value());
  ASSERT_EQ(lone_key->region.chunks.size(), 1u);
  // The key byte was consumed before the first tile word was found missing. So `remaining` is 0
  // here too, and only `truncated` tells this from a clean end.
  EXPECT_TRUE(lone_key->truncated);
  EXPECT_EQ(lone_key->remaining, 0u);

  Writer w;
  w.u8(0x00).absent_tiles(16);
  // One key byte and 16 absent tiles of four bytes each.
  ASSERT_EQ(w.out.size(), 65u);
  auto clean = decode_region(w.out);
  ASSERT_TRUE(clean.has_value());
  EXPECT_FALSE(clean->truncated);
  EXPECT_EQ(clean->remaining, 0u);
  for (const auto& t : clean->region.chunks.at(0).second.tiles) EXPECT_FALSE(t.has_value());

  // The low half of a key is z, and 8 is past the last chunk, 7. The refused key counts as not
  // decoded, hence three bytes remaining.
  w.u8(0x08).u8(1).u8(2);
  auto bad_key = decode_region(w.out);
  ASSERT_TRUE(bad_key.has_value());
  EXPECT_TRUE(bad_key->truncated);
  EXPECT_EQ(bad_key->remaining, 3u);
  EXPECT_EQ(bad_key->region.chunks.size(), 1u);
}

TEST(DecodeRegion, LaterDuplicateChunkWins) {
  // A hostile file repeats one chunk of whole tiles: the region holds one chunk per key, the last,
  // while a state defined inside a replaced chunk keeps its palette number.
  const Bytes stone = legacy::synth_state_nbt("minecraft:stone");
  Writer w;
  w.header(1, 0);
  // Bit 0 says the pixel has a state and bit 21 that its record follows inline as a new palette
  // entry. The other 255 pixels are bare zero words.
  w.u8(0x12).tile([&](Writer& p, int i) { i == 0 ? p.i32(1u | (1u << 21)).raw(stone) : p.i32(0); }).absent_tiles(15);
  w.u8(0x21).absent_tiles(16);
  for (int copy = 0; copy < 2000; ++copy) {
    w.u8(0x12).tile([](Writer& p, int) { p.i32(0); }).absent_tiles(15);
  }
  // The last copy puts its tile in slot 3, and pixel 0 names state 0 by index, bit 21 being clear.
  // That entry was defined in the first copy, which has been replaced by now.
  w.u8(0x12).absent_tiles(3).tile([](Writer& p, int i) {
    p.i32(i == 0 ? 1u : 0u);
    if (i == 0) p.i32(0);
  });
  w.absent_tiles(12);
  auto decoded = decode_region(w.out);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_FALSE(decoded->truncated);
  EXPECT_EQ(decoded->remaining, 0u);
  const auto& chunks = decoded->region.chunks;
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].first, 0x12);
  EXPECT_EQ(chunks[1].first, 0x21);
  const model::TileChunk* last = decoded->region.chunk(1, 2);
  ASSERT_NE(last, nullptr);
  // Earlier copies filled slot 0, so finding it empty shows that a repeated chunk is replaced
  // whole, not merged tile by tile.
  EXPECT_FALSE(last->tiles[0].has_value());
  ASSERT_TRUE(last->tiles[3].has_value());
  EXPECT_EQ(last->tiles[3]->pixels[0].state, 0u);
  EXPECT_EQ(decoded->region.palettes.state_names, std::vector<std::string>{"minecraft:stone"});
  EXPECT_EQ(decoded->region.chunk(2, 2), nullptr);
}

TEST(DecodeRegion, PalettesHoldAtMostOneEntryPerRegionPixel) {
  // A whole region (64 chunks of 4,096 pixels) whose every pixel defines a palette entry decodes;
  // one more defining record ends decoding early, the entries before it kept.
  struct Case {
    const char* name;
    std::uint16_t major;
    std::uint32_t params;
    Bytes record;
    std::function<std::size_t(const model::Palettes&)> entries;
  };
  // Each record is the shortest that defines an entry: a single zero byte for a state (bits 0 and
  // 21), a zero-length name for a biome (bits 20 and 22).
  const std::vector<Case> cases = {
      {"states: one-byte records",
       1,
       1u | (1u << 21),
       {0x00},
       [](const model::Palettes& p) { return p.state_tags.size(); }},
      {"biomes: empty names",
       4,
       (1u << 20) | (1u << 22),
       {0x00, 0x00},
       [](const model::Palettes& p) { return p.biome_keys.size(); }},
  };
  for (const auto& c : cases) {
    Writer w;
    w.header(c.major, 8);
    for (std::uint32_t key = 0; key < 128; ++key) {
      // Skips keys whose x or z half is above 7, which leaves 8 x 8 = 64 keys.
      if ((key & 0x88) != 0) continue;
      w.u8(key);
      for (int t = 0; t < 16; ++t) w.tile([&](Writer& p, int) { p.i32(c.params).raw(c.record); }).u8(0).i32(0).u8(0);
    }
    auto whole = decode_region(w.out);
    ASSERT_TRUE(whole.has_value()) << c.name;
    EXPECT_FALSE(whole->truncated) << c.name;
    EXPECT_EQ(whole->region.chunks.size(), 64u) << c.name;
    EXPECT_EQ(c.entries(whole->region.palettes), 512u * 512u) << c.name;

    // Key 0x00 is repeated on purpose: replacing a chunk frees no palette entries, so this is
    // definition 262,145 and goes past the bound.
    w.u8(0x00).i32(c.params).raw(c.record);
    auto over = decode_region(w.out);
    ASSERT_TRUE(over.has_value()) << c.name;
    EXPECT_TRUE(over->truncated) << c.name;
    EXPECT_EQ(c.entries(over->region.palettes), 512u * 512u) << c.name;
  }
}

TEST(DecodeRegion, HeaderlessDataUsesOldIdsAndColourTypes) {
  // Bit 0: old block id follows; colour type 1 in bits 2-3: a biome byte follows; height 64.
  const std::uint32_t params = 1u | (1u << 2) | (64u << 12);
  Writer w;
  // Old ids 8 and 9 both map to water, so the 256 pixels enter one state name between them.
  w.u8(0x00).tile([&](Writer& p, int i) { p.i32(params).i32(i % 2 == 0 ? 8 : 9).u8(4); }).absent_tiles(15);
  auto decoded = decode_region(w.out);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_FALSE(decoded->truncated);
  const auto& tile = *decoded->region.chunk(0, 0)->tiles[0];
  ASSERT_EQ(tile.pixels.size(), 256u);
  const auto& palettes = decoded->region.palettes;
  EXPECT_EQ(palettes.state_names, std::vector<std::string>{"minecraft:water"});
  EXPECT_EQ(palettes.biome_names, std::vector<std::string>{"minecraft:forest"});
  EXPECT_EQ(tile.pixels[7].state, 0u);
  EXPECT_EQ(tile.pixels[7].biome, 0u);
  EXPECT_EQ(tile.pixels[7].height, 64);
  // Headerless tiles carry no layer fields, so these are the defaults of `Tile`.
  EXPECT_EQ(tile.layer_start, 2147483647);
  EXPECT_EQ(tile.layer_depth, 32);
}

TEST(DecodeRegion, NewestVersionPalettesOverlaysAndTrailer) {
  // An unnamed NBT compound holding one string: key length 2, "id", then value length 15 for
  // "minecraft:stone". The zero pushed last closes the compound.
  Bytes modern_state{0x0A, 0x00, 0x00, 0x08, 0x00, 0x02, 'i', 'd', 0x00, 0x0F};
  for (char c : std::string_view("minecraft:stone")) modern_state.push_back(static_cast<std::uint8_t>(c));
  modern_state.push_back(0x00);
  // The parts follow in a fixed order whatever their bit numbers: state (bits 0, 21), height byte
  // (6), extra byte (24), overlays (1), then biome name (20, 22).
  const std::uint32_t first = 1u | (1u << 21) | (1u << 6) | (1u << 24) | (1u << 1) | (1u << 20) | (1u << 22);
  Writer w;
  w.header(8, 8).u8(0x00).tile([&](Writer& p, int i) {
    if (i == 0) {
      p.i32(first).raw(modern_state).u8(200).u8(0x5A);
      // Overlays share the state palette with pixels but mark an inline record with bit 10 instead
      // of 21.
      p.u8(2).i32(1u | (1u << 10)).raw(modern_state).i32(0);  // two overlays, the second without state
      p.text("minecraft:meadow");
    } else {
      p.i32(1u | (1u << 20)).i32(i == 1 ? 99 : 0).i32(0);  // plain indexes, one beyond the palette
    }
  });
  // The tile's trailer; 0xFFFFFF9C is -100 as a signed 32-bit number.
  w.u8(0x33).i32(0xFFFFFF9C).u8(16).absent_tiles(15);
  auto decoded = decode_region(w.out);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_FALSE(decoded->truncated);
  EXPECT_EQ(decoded->remaining, 0u);
  const auto& palettes = decoded->region.palettes;
  // Inline states are not merged even when equal, because later records refer to them by position.
  EXPECT_EQ(palettes.state_names, (std::vector<std::string>{"minecraft:stone", "minecraft:stone"}));
  EXPECT_EQ(palettes.biome_names, std::vector<std::string>{"minecraft:meadow"});
  EXPECT_EQ(palettes.state_tags[0][6], 'N');  // "id" rewritten to "Name"
  const auto& tile = *decoded->region.chunk(0, 0)->tiles[0];
  const auto& p0 = tile.pixels[0];
  EXPECT_EQ(p0.state, 0u);
  EXPECT_TRUE(p0.has_height_byte);
  // The height bits of the parameter word are zero here, so 200 can only come from the height
  // byte.
  EXPECT_EQ(p0.height, 200);
  EXPECT_TRUE(p0.has_extra_byte);
  EXPECT_EQ(p0.extra_byte, 0x5A);
  ASSERT_EQ(p0.overlays.size(), 2u);
  EXPECT_EQ(p0.overlays[0].state, 1u);
  EXPECT_EQ(p0.overlays[0].opacity, std::nullopt);
  EXPECT_EQ(p0.overlays[1].state, std::nullopt);
  EXPECT_EQ(p0.biome, 0u);
  EXPECT_EQ(tile.pixels[1].state, 99u);
  EXPECT_EQ(tile.tile_byte, 0x33);
  EXPECT_EQ(tile.layer_start, -100);
  EXPECT_EQ(tile.layer_depth, 16);
}

TEST(ReadPixel, HeightRules) {
  Ctx ctx;
  Bytes none;
  // An empty reader is enough, as these parameter words ask for no further bytes.
  Rd rd(none);
  auto minor4 = read_pixel(rd, (0x40u << 12), Version{.major = 5, .minor = 4}, ctx);
  EXPECT_EQ(minor4->height, 64);
  // Height is a signed 12-bit number: low eight bits at 12 to 19, high four at 24 to 27. All ones
  // give 0xFFF, which is -1.
  auto negative = read_pixel(rd, (0xFFu << 12) | (0xFu << 24), Version{.major = 1, .minor = 3}, ctx);
  EXPECT_EQ(negative->height, -1);
  // At minor 4 the high four bits sit one place up, at 25 to 28, leaving bit 24 for the extra
  // byte.
  auto high_bits_moved = read_pixel(rd, (0xFFu << 12) | (0xFu << 25), Version{.major = 5, .minor = 4}, ctx);
  EXPECT_EQ(high_bits_moved->height, -1);
}

TEST(ReadPixel, OldOverlaysAndNumberedBiomes) {
  Ctx ctx;
  // Minor 0: overlay bit 1 adds 4 bytes, bit 3 an opacity; major 4 biome by number (bits 22, 23).
  Bytes data = Writer().u8(1).i32((1u << 1) | (1u << 3)).i32(0xAAAAAAAA).i32(7).i32(177).out;
  Rd rd(data);
  auto pixel = read_pixel(rd, (1u << 1) | (1u << 20) | (1u << 22) | (1u << 23), Version{.major = 4, .minor = 0}, ctx);
  ASSERT_TRUE(pixel.has_value());
  // All 17 bytes are used: overlay count, overlay word, four skipped bytes, opacity 7 and biome
  // number 177.
  EXPECT_EQ(rd.left(), 0u);
  EXPECT_EQ(pixel->overlays[0].opacity, 7);
  EXPECT_EQ(ctx.palettes.biome_names[*pixel->biome], "minecraft:meadow");
  Rd again(data);
  read_pixel(again, (1u << 1) | (1u << 20) | (1u << 22) | (1u << 23), Version{.major = 4, .minor = 0}, ctx);
  EXPECT_EQ(ctx.palettes.biome_names.size(), 2u);  // numbered biomes are not shared
}

TEST(DecodeRegion, CutTileIsDroppedAndTheChunkKept) {
  Writer w;
  w.u8(0x00).absent_tiles(1).i32(1u << 6).u8(10);
  // With the pixel above this makes 100 whole pixels of five bytes each.
  for (int i = 1; i < 100; ++i) w.i32(1u << 6).u8(10);
  w.i32(1u << 6);  // the 101st pixel lacks its height byte
  auto decoded = decode_region(w.out);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->truncated);
  EXPECT_EQ(decoded->remaining, 0u);
  ASSERT_EQ(decoded->region.chunks.size(), 1u);
  // A tile is kept only with all 256 pixels, so the 100 finished ones are dropped with it.
  for (const auto& t : decoded->region.chunks[0].second.tiles) EXPECT_FALSE(t.has_value());
}

}  // namespace
}  // namespace xaero_core::codec
