// The JSON forms of the baked records: pack meta, stamps, paintings, blockstates, models,
// textures and animations. Each case reads a text, and when it reads, writes it back.
#include <gtest/gtest.h>

#include "tervane_block_assets/pack.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/comma_locale.hpp"

namespace tervane_block_assets {
namespace {

// Compares with `written`, not with `text`, because reading normalises: unknown keys go, defaults
// vanish and keys fall into field order. A failed read returns from this helper alone, so the
// calling test still runs its later cases.
template <class T>
void expect_round_trip(std::string_view text, std::string_view written) {
  auto value = tervane_json::read<T>(text);
  ASSERT_TRUE(value) << text << ": " << value.error().message();
  EXPECT_EQ(*tervane_json::write_compact(*value), written) << text;
}

// A text that reads after all gives "(read)", which matches no expected reason, so the comparison
// fails with a clear value and no missing error is touched.
template <class T>
std::string failure(std::string_view text) {
  auto value = tervane_json::read<T>(text);
  return value ? std::string("(read)") : value.error().reason();
}

// Fixes the written form of each record, where a changed default or field order would alter the
// bytes of every baked pack. The cases pair noisy input with its shortest equal output.
TEST(Records, WriteOnlyWhatDiffersFromTheDefaults) {
  struct Case {
    std::string_view text, written;
  };
  // The first case drops an unknown key, the second keeps every value that differs from its
  // default, and the third drops a null `sha1` and a zero `blocks`.
  for (
      auto [text, written] : std::vector<Case>{
          {R"({"sources":[],"extra":1})", R"({"sources":[]})"},
          {R"({"data_version":4189,"game_version":"1.21.4","sources":[{"kind":"archive","unreadable":true}],"skipped":["a: b"]})",
           R"({"data_version":4189,"game_version":"1.21.4","sources":[{"kind":"archive","unreadable":true}],"skipped":["a: b"]})"},
          {R"({"sources":[{"kind":"directory","sha1":null,"blocks":0}]})", R"({"sources":[{"kind":"directory"}]})"},
      })
    expect_round_trip<PackMeta>(text, written);
  auto stamp = tervane_json::read<SourceStamp>(R"({"kind":"archive"})");
  EXPECT_EQ(*stamp, (SourceStamp{SourceKind::Archive, std::nullopt, 0, 0, false}));

  expect_round_trip<BakedVariant>(R"({"model":"minecraft:block/stone"})", R"({"model":"minecraft:block/stone"})");
  // Weight 1 and x 0 are the defaults and vanish. The next case keeps weight 0, because the
  // default there is 1 and leaving it out would read back as 1.
  expect_round_trip<BakedVariant>(R"({"weight":1,"x":0,"uvlock":true,"model":"m"})", R"({"model":"m","uvlock":true})");
  expect_round_trip<BakedVariant>(R"({"model":"m","weight":0,"y":270})", R"({"model":"m","y":270,"weight":0})");
  // `apply` stays even when empty, while a null `when` counts as absent and is not written.
  expect_round_trip<BakedCase>(R"({"apply":[]})", R"({"apply":[]})");
  expect_round_trip<BakedCase>(R"({"when":null,"apply":[{"model":"m"}]})", R"({"apply":[{"model":"m"}]})");
  // The single key tells which of the two forms a blockstate has, so it is written even when
  // nothing stands under it.
  expect_round_trip<BakedBlockstate>(R"({"variants":{}})", R"({"variants":{}})");
  expect_round_trip<BakedBlockstate>(R"({"multipart":[]})", R"({"multipart":[]})");
  expect_round_trip<BakedBlockstate>(R"({"variants":{"facing=north":[{"model":"a"}],"":[{"model":"b"}]}})",
                                     R"({"variants":{"":[{"model":"b"}],"facing=north":[{"model":"a"}]}})");
  expect_round_trip<Condition>(R"({"properties":{}})", R"({"properties":{}})");
  expect_round_trip<Condition>(R"({"any":[]})", R"({"any":[]})");
  // Conditions nest, each level under one key. Properties come back sorted, and "low|tall" stays
  // one string: the reader does not split it.
  expect_round_trip<Condition>(R"({"all":[{"any":[{"properties":{"north":"low|tall","b":"1"}}]}]})",
                               R"({"all":[{"any":[{"properties":{"b":"1","north":"low|tall"}}]}]})");

  expect_round_trip<BakedModel>(R"({})", R"({})");
  expect_round_trip<BakedModel>(R"({"ambient_occlusion":false})", R"({"ambient_occlusion":false})");
  // The two model records spell this key differently. A parent model knows `ambientocclusion`, so
  // the spelling with an underscore is an unknown key there and is dropped.
  expect_round_trip<ParentModel>(R"({"ambient_occlusion":false})", R"({})");
  // In a parent model the flag is optional, so an explicit true is kept apart from an unset one.
  // In a baked model true is the plain default.
  expect_round_trip<ParentModel>(R"({"parent":"builtin/generated","ambientocclusion":true})",
                                 R"({"parent":"builtin/generated","ambientocclusion":true})");
  // Whole numbers come back with ".0" because corners are floats. Empty `faces` is still written,
  // since the reader refuses an element without it.
  expect_round_trip<BakedElement>(R"({"faces":{},"to":[16,16,16],"from":[0,0,0],"shade":true,"light_emission":0})",
                                  R"({"from":[0.0,0.0,0.0],"to":[16.0,16.0,16.0],"faces":{}})");
  // 0.1 must come back as 0.1, not as the longer digits of the float widened to a double. Faces
  // follow direction order, so `down` precedes `east`. A tint index of -1 is a set value and
  // stays, while the null texture and the unknown `shade` leave `east` as an empty object.
  expect_round_trip<BakedElement>(
      R"({"from":[0.1,0,0],"to":[1,1,1],"rotation":{"origin":[8,8,8],"angles":[0,45,0]},"faces":{"east":{"texture":null,"shade":1},"down":{"uv":[0,0,16,16],"cullface":"down","rotation":0,"tintindex":-1}}})",
      R"({"from":[0.1,0.0,0.0],"to":[1.0,1.0,1.0],"rotation":{"origin":[8.0,8.0,8.0],"angles":[0.0,45.0,0.0]},"faces":{"down":{"uv":[0.0,0.0,16.0,16.0],"cullface":"down","tintindex":-1},"east":{}}})");
  // All three vectors are written even at their defaults, because the reader requires each of
  // them.
  expect_round_trip<DisplayTransform>(
      R"({"rotation":[0,0,0],"translation":[0,0,0],"scale":[1,1,1]})",
      R"({"rotation":[0.0,0.0,0.0],"translation":[0.0,0.0,0.0],"scale":[1.0,1.0,1.0]})");

  // A content hash is 64 hex digits in JSON, so a run of one letter is enough to make a valid one.
  std::string hash(64, 'a');
  expect_round_trip<BakedTexture>(R"({"image":")" + hash + R"(","animation":null})", R"({"image":")" + hash + R"("})");
  expect_round_trip<Animation>(R"({"frametime":1})", R"({"frametime":1})");
  // Inside a frame pair the null is kept: the pair is an array, so dropping it would change its
  // length.
  expect_round_trip<Animation>(R"({"frametime":2,"interpolate":true,"frames":[[0,null],[3,5]]})",
                               R"({"frametime":2,"interpolate":true,"frames":[[0,null],[3,5]]})");
  // A record also reads from an array, its items taken in field order, but it is written back as
  // an object.
  expect_round_trip<PaintingVariant>(R"([2,1,"minecraft:painting/kebab"])",
                                     R"({"width":2,"height":1,"texture":"minecraft:painting/kebab"})");
}

// Checks the exact reason for each refusal, so a text refused for some other cause than the one
// intended also fails the test.
TEST(Records, RefuseWhatTheReaderCannotTrust) {
  struct Case {
    std::string_view what;
    std::string got, expected;
  };
  // A repeated key is refused even when both values agree. 1.5 is a wrong type for a width, while
  // -1 is a whole number out of range, hence the two wordings. "[1]" is taken as a model in array
  // form, so its 1 lands on the first field, `ambient_occlusion`, and the message asks for a
  // boolean.
  for (const auto& [what, got, expected] : std::vector<Case>{
           {"meta without sources", failure<PackMeta>("{}"), "missing field `sources`"},
           {"unknown kind", failure<SourceStamp>(R"({"kind":"folder"})"),
            "unknown variant `folder`, expected `archive` or `directory`"},
           {"kind twice", failure<SourceStamp>(R"({"kind":"archive","kind":"archive"})"), "duplicate field `kind`"},
           {"painting without texture", failure<PaintingVariant>(R"({"width":1,"height":1})"),
            "missing field `texture`"},
           {"fractional width", failure<PaintingVariant>(R"({"width":1.5,"height":1,"texture":"t"})"),
            "invalid type: floating point `1.5`, expected u32"},
           {"negative width", failure<PaintingVariant>(R"({"width":-1,"height":1,"texture":"t"})"),
            "invalid value: integer `-1`, expected u32"},
           {"both forms", failure<BakedBlockstate>(R"({"variants":{},"multipart":[]})"),
            "expected enum BakedBlockstate as a map with a single key"},
           {"neither form", failure<BakedBlockstate>(R"({"cases":[]})"),
            "unknown variant `cases`, expected `variants` or `multipart`"},
           {"bare string", failure<BakedBlockstate>(R"("variants")"),
            "invalid type: string \"variants\", expected enum BakedBlockstate"},
           {"unknown condition", failure<Condition>(R"({"OR":[]})"),
            "unknown variant `OR`, expected one of `any`, `all`, `properties`"},
           {"element without faces", failure<BakedElement>(R"({"from":[0,0,0],"to":[1,1,1]})"),
            "missing field `faces`"},
           {"element without to", failure<BakedElement>(R"({"from":[0,0,0],"faces":{}})"), "missing field `to`"},
           {"rotation without angles", failure<Rotation>(R"({"origin":[8,8,8]})"), "missing field `angles`"},
           {"display without scale", failure<DisplayTransform>(R"({"rotation":[0,0,0],"translation":[0,0,0]})"),
            "missing field `scale`"},
           {"three uv numbers", failure<BakedFace>(R"({"uv":[0,0,16]})"), "invalid length 3, expected 4 numbers"},
           {"four corner numbers", failure<BakedElement>(R"({"from":[0,0,0,0],"to":[1,1,1],"faces":{}})"),
            "invalid length 4, expected 3 numbers"},
           {"light 256", failure<BakedElement>(R"({"from":[0,0,0],"to":[1,1,1],"faces":{},"light_emission":256})"),
            "invalid value: integer `256`, expected u8"},
           {"null shade", failure<BakedElement>(R"({"from":[0,0,0],"to":[1,1,1],"faces":{},"shade":null})"),
            "invalid type: null, expected a boolean"},
           {"top is no JSON direction", failure<BakedFace>(R"({"cullface":"top"})"),
            "unknown variant `top`, expected one of `down`, `up`, `north`, `south`, `west`, `east`"},
           {"wrong model type", failure<BakedModel>("[1]"), "invalid type: integer `1`, expected a boolean"},
           {"animation without frametime", failure<Animation>(R"({"interpolate":true})"), "missing field `frametime`"},
           {"numeric interpolate", failure<Animation>(R"({"frametime":1,"interpolate":1})"),
            "invalid type: integer `1`, expected a boolean"},
           {"short hash", failure<BakedTexture>(R"({"image":"abc"})"), "`abc` is not a content hash"},
       })
    EXPECT_EQ(got, expected) << what;
}

TEST(ContentHashes, CoverShapeAndReadBackInEitherCase) {
  Image empty;
  // Pins the hash of an empty image. The relative checks below would still pass if the hash
  // function changed, but the keys of packs already written would no longer match.
  EXPECT_EQ(empty.hash().to_string(), "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc");
  std::vector<std::uint8_t> eight{1, 2, 3, 4, 5, 6, 7, 8};
  // Eight bytes are two pixels of four bytes, so 1 by 2 and 2 by 1 hold the same data. Only
  // hashing the width and height as well keeps their keys apart.
  EXPECT_NE((Image{1, 2, eight}).hash(), (Image{2, 1, eight}).hash());
  EXPECT_EQ((Image{2, 1, eight}).hash(), (Image{2, 1, eight}).hash());

  ContentHash hash = Image{2, 1, eight}.hash();
  std::string text = hash.to_string();
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(ContentHash::from_str(text), hash);
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ContentHash::from_str(upper), hash);
  // One digit short (63), one too many (65), and the right length with a letter that is not hex.
  for (std::string bad : {text.substr(1), text + "0", "g" + text.substr(1)})
    EXPECT_EQ(ContentHash::from_str(bad).error(), "`" + bad + "` is not a content hash");
  // The text is 64 bytes long, so it gets past the length check. Its last byte opens a two-byte
  // UTF-8 character that never ends. Index 1 is its place within the last pair of digits, not
  // within the whole text.
  EXPECT_EQ(ContentHash::from_str(std::string(62, '0') + "0\xC3").error(),
            "incomplete utf-8 byte sequence from index 1");
}

// The program runs under the user's locale (Qt sets it from the environment); a decimal comma
// there must not cut 0.1 to 0 in a baked pack.
TEST(Records, FloatsWriteTheSameUnderACommaDecimalLocale) {
  BakedElement element;
  // 2.5 and -7.25 are exact in binary and 0.1 is not, so both kinds of float are covered.
  element.from = {0.1F, 2.5F, -7.25F};
  element.to = {16, 16, 16};
  std::expected<std::string, tervane_json::JsonError> written;
  {
    // Only the write runs inside this scope. The result is declared outside it, so the checks come
    // after the locale object is gone.
    tervane_testkit::CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale could be made";
    written = tervane_json::write_compact(element);
  }
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, R"({"from":[0.1,2.5,-7.25],"to":[16.0,16.0,16.0],"faces":{}})");
}

// Model files may say "bottom" and "top", which the JSON form of a direction refuses. Matching is
// by exact case.
TEST(Directions, ModelWordsAcceptBottomAndTop) {
  EXPECT_EQ(parse_direction("bottom"), Direction::Down);
  EXPECT_EQ(parse_direction("top"), Direction::Up);
  EXPECT_EQ(parse_direction("east"), Direction::East);
  EXPECT_EQ(parse_direction("Top"), std::nullopt);
  EXPECT_EQ(parse_direction(""), std::nullopt);
}

TEST(Packs, NamespacedAndTextureImages) {
  EXPECT_EQ(namespaced("block/stone"), "minecraft:block/stone");
  EXPECT_EQ(namespaced(""), "minecraft:");
  // A colon at the start or the end also counts as a namespace mark, so these names stay as they
  // are.
  for (std::string_view kept : {":a", "a:", "a:b:c"}) EXPECT_EQ(namespaced(kept), kept);

  BakedAssets assets;
  Image image{1, 1, {1, 2, 3, 4}};
  // The map key has to be the image's own hash, because that is what the texture entry below
  // refers to.
  assets.images[image.hash()] = image;
  assets.textures["minecraft:block/stone"] = {image.hash(), std::nullopt};
  // This texture names a hash that no image has, so the first lookup succeeds and the second one
  // misses.
  assets.textures["minecraft:block/lost"] = {Image{}.hash(), std::nullopt};
  ASSERT_NE(assets.texture_image("minecraft:block/stone"), nullptr);
  EXPECT_EQ(*assets.texture_image("minecraft:block/stone"), image);
  EXPECT_EQ(assets.texture_image("block/stone"), nullptr);
  EXPECT_EQ(assets.texture_image("minecraft:block/lost"), nullptr);
  EXPECT_EQ(assets.texture_image("minecraft:block/dirt"), nullptr);
}

}  // namespace
}  // namespace tervane_block_assets
