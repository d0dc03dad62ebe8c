/*
 * Checks how a player block comes to its skin and model: a default chosen from the uuid, or a
 * custom picture carried as text in the block's properties. Most tests walk a table of inputs and
 * expected results, where an empty optional stands for a missing input or a refusal. The small
 * builders make the packs, blocks and pictures in memory, and the custom skin test sends generated
 * PNGs through the same text forms that the two decoder tests check on their own.
 */
#include "meshwright/mesher/entity/skin.hpp"

#include <gtest/gtest.h>

#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_image/png.hpp"

namespace meshwright::mesher::entity::skin {
namespace {

using types::InputBlock;

// The ari texture marks which set of defaults the pack can serve: the uuid with h = 1 expects slim
// ari when it is there and slim alex when it is not.
resource_pack::ResourcePack pack_with_ari(bool ari) {
  auto pack = testing::tiny_pack();
  if (ari) pack.add_texture("minecraft", "entity/player/slim/ari", testing::filled(64, 64, {1, 2, 3, 255}));
  return pack;
}

InputBlock player(std::optional<std::string> uuid) {
  auto block = InputBlock::make("entity:player");
  if (uuid) block.properties.emplace("uuid", *uuid);
  return block;
}

// Path and model are checked side by side because they have to agree: a skin under slim/ drawn on
// the wide model would have its arms mapped wrongly. The h = -1 row covers a negative hash, and
// the malformed uuids must still give a default instead of failing.
TEST(PlayerSkin, TheUuidPicksTheDefaultSkin) {
  const struct {
    std::optional<std::string> uuid;
    bool ari;
    std::string skin;
    std::string model;
  } cases[] = {
      {"00000000-0000-0000-0000-000000000000", true, "entity/player/slim/alex", "player_slim"},   // h = 0
      {"00000000-0000-0001-0000-000000000000", true, "entity/player/slim/ari", "player_slim"},    // h = 1
      {"00000000-0000-0000-0000-0000ffffffff", true, "entity/player/wide/zuri", "player"},        // h = -1
      {"00000000-0000-0001-0000-000000000000", false, "entity/player/slim/alex", "player_slim"},  // old pack
      {"00000000-0000-0000-0000-000000000000", false, "entity/player/wide/steve", "player"},
      {" 3000000-0000-0000-0000-00000000000 ", true, "entity/player/slim/alex", "player_slim"},  // not 32 digits
      {"xx8x0000-0000-0000-0000-00000000000 ", true, "entity/player/wide/steve", "player"},
      {"xyz-ghij-klmn", true, "entity/player/wide/steve", "player"},
      {std::nullopt, true, "entity/player/wide/steve", "player"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uuid.value_or("absent"));
    auto pack = pack_with_ari(c.ari);
    EXPECT_EQ(player_skin_fallback_path(player(c.uuid), pack), c.skin);
    EXPECT_EQ(player_model(player(c.uuid), pack), c.model);
  }
}

// The property can turn a wide default slim, but "false" does not turn a slim default wide. The
// blocks are copied before with_property so that wide_default enters both of its checks unchanged.
TEST(PlayerSkin, SlimIsKeptWhenSlimSaysFalse) {
  auto pack = pack_with_ari(true);
  auto slim_default = player("00000000-0000-0001-0000-000000000000");
  EXPECT_EQ(player_model(InputBlock(slim_default).with_property("slim", "false"), pack), "player_slim");
  auto wide_default = player("00000000-0000-0000-0000-0000ffffffff");
  EXPECT_EQ(player_model(InputBlock(wide_default).with_property("slim", "true"), pack), "player_slim");
  EXPECT_EQ(player_model(InputBlock(wide_default).with_property("slim", "false"), pack), "player");
}

// The bytes are picked to hit both letters in which the two alphabets differ: fb ff bf splits into
// the six-bit values 62 63 62 63, written +/+/ or -_-_. "QQ" holds twelve bits, 16 and 16, of
// which the first eight make 0x41 and the last four are dropped. A character from neither alphabet
// fails the whole text, whereas too few bits give an empty result.
TEST(PlayerSkin, Base64IsReadLeniently) {
  const std::vector<std::uint8_t> bytes{0xfb, 0xff, 0xbf, 0x00, 0x10};
  const struct {
    std::string_view text;
    std::optional<std::vector<std::uint8_t>> bytes;
  } cases[] = {
      {"+/+/ABA=", bytes},
      {"-_-_ABA", bytes},             // URL-safe
      {"+/+/\nAB\r\nA=\t= ", bytes},  // breaks and padding anywhere
      {"+/+/AB*A", std::nullopt},
      {"QQ", std::vector<std::uint8_t>{'A'}},
      {"Q", std::vector<std::uint8_t>{}},  // six bits: no whole byte
      {"", std::vector<std::uint8_t>{}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_base64_lenient(c.text), c.bytes) << c.text;
}

// A plus sign may take the place of a pair's first digit, so "+f10" reads as 0f and 10, but it may
// not come second. White space around the text is ignored; an odd digit count fails.
TEST(PlayerSkin, HexIsReadInPairs) {
  const struct {
    std::string_view text;
    std::optional<std::vector<std::uint8_t>> bytes;
  } cases[] = {
      {" 0aFf\n", std::vector<std::uint8_t>{0x0a, 0xff}},
      {"+f10", std::vector<std::uint8_t>{0x0f, 0x10}},
      {"abc", std::nullopt},
      {"0g", std::nullopt},
      {"f+", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_hex_lenient(c.text), c.bytes) << c.text;
}

std::vector<std::uint8_t> skin_png(std::uint32_t width, std::uint32_t height) {
  auto picture = testing::filled(width, height, {7, 8, 9, 255});
  return *tervane_image::encode_png(width, height, picture.pixels);
}

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Three bytes make one 24-bit group, cut into four letters from the top. With r bytes left,
// letters 0 to r are real and the rest is padding: the single byte 0x41 gives "QQ==".
std::string base64_of(const std::vector<std::uint8_t>& bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) group |= std::uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) group |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k) out += k <= (bytes.size() - i) ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    // Breaks the line after every tenth group, that is 40 letters, so larger pictures also test
    // that the decoder skips line breaks.
    if (i % 30 == 27) out += '\n';
  }
  return out;
}

// The bitwise CRC that PNG chunks carry. Subtracting the low bit from zero gives a mask of all
// ones or all zeros, which applies the polynomial without a branch.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffff;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose sound header alone claims the size; the picture data that follows is a token.
std::vector<std::uint8_t> declared_png(std::uint32_t width, std::uint32_t height) {
  // Starts from a real 1x1 picture, so that nothing but the patched fields differs from a valid
  // file.
  auto png = skin_png(1, 1);
  auto put = [&](std::size_t at, std::uint32_t value) {
    // PNG numbers are big-endian: the highest byte goes first.
    for (std::size_t i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  // Has to follow both size changes, as the checksum covers them. With a stale one the picture
  // could be refused for its checksum, and the size limit would go untested.
  put(29, crc32(png.data() + 12, 17));  // over the chunk type and its 13 bytes
  return png;
}

// The height column also tells whether a skin is expected at all. The 4096 and 4097 rows pin the
// limit on each side from both directions.
TEST(PlayerSkin, CustomSkinsDecodeFromBase64ThenHex) {
  const auto png = skin_png(64, 32);
  const struct {
    std::optional<std::string> base64;
    std::optional<std::string> hex;
    std::optional<std::uint32_t> height;
  } cases[] = {
      // An old half-height skin is brought into the square layout the model reads.
      {base64_of(png), std::nullopt, 64},
      {"not*base64", hex_of(png), 64},
      {std::nullopt, hex_of(skin_png(128, 64)), 128},
      {std::nullopt, hex_of(skin_png(64, 64)), 64},
      {base64_of({1, 2, 3}), hex_of(skin_png(8, 8)), 8},  // Base64 of no picture falls to the hex
      {std::nullopt, hex_of(png) + "0", std::nullopt},    // odd length
      {std::nullopt, std::nullopt, std::nullopt},
      // A header declaring 65,535 x 65,535 is refused before any pixel is held.
      {base64_of(declared_png(65535, 65535)), std::nullopt, std::nullopt},
      {std::nullopt, hex_of(skin_png(4097, 1)), std::nullopt},
      {std::nullopt, hex_of(skin_png(1, 4097)), std::nullopt},
      {std::nullopt, hex_of(skin_png(4096, 1)), 1},
  };
  for (const auto& c : cases) {
    auto block = player("00000000-0000-0000-0000-000000000000");
    if (c.base64) block.properties.emplace("skin_base64", *c.base64);
    if (c.hex) block.properties.emplace("skin", *c.hex);
    auto skin = skin_of(block);
    // Must be an ASSERT: past this point a present skin implies a present height, which the checks
    // below dereference.
    ASSERT_EQ(skin.has_value(), c.height.has_value()) << c.base64.value_or("") << " " << c.hex.value_or("");
    if (!skin) continue;
    EXPECT_EQ(skin->height, *c.height);
    EXPECT_EQ(skin->pixels.size(), std::size_t{skin->width} * skin->height * 4);
    EXPECT_FALSE(skin->is_animated);
    // The corner keeps the fill colour even where a 64x32 skin was extended to 64x64.
    EXPECT_EQ(testing::pixel_at(*skin, 0, 0), (std::array<std::uint8_t, 4>{7, 8, 9, 255}));
  }
}

}  // namespace
}  // namespace meshwright::mesher::entity::skin
