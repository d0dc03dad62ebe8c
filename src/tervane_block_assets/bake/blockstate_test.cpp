#include "tervane_block_assets/bake/blockstate.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_block_assets::bake {
namespace {

// The baked JSON of a game blockstate document, or its failure text.
std::string baked(std::string_view document) {
  auto parsed = tervane_json::parse(document);
  if (!parsed) return "unparsed: " + parsed.error().message();
  auto result = bake_blockstate(parsed->ref());
  if (!result) return result.error();
  return *tervane_json::write_compact(*result);
}

TEST(StateKeys, SortByPropertyNameAndKeepEverythingElse) {
  struct Case {
    std::string_view key, normalised;
  };
  for (auto [key, normalised] : std::vector<Case>{{"half=top,facing=north", "facing=north,half=top"},
                                                  {",,facing=north,", "facing=north"},
                                                  {"", ""},
                                                  {"snowy", "snowy"},
                                                  {"facing=north, half=top", " half=top,facing=north"},
                                                  {"b=2,a=1,a=0", "a=1,a=0,b=2"}})
    EXPECT_EQ(state_key(key), normalised) << key;
}

TEST(BlockstateBaking, BakesVariantsAndMultipartsOfTheGame) {
  struct Case {
    std::string_view document, result;
  };
  for (
      auto [document, result] : std::vector<Case>{
          {R"({"variants":{"a=1,b=2":{"model":"x"},"b=2,a=1":{"model":"y"}}})",
           R"({"variants":{"a=1,b=2":[{"model":"minecraft:y"}]}})"},
          {R"({"variants":{"":[]}})", R"({"variants":{"":[]}})"},
          {R"({"variants":{"":{"model":"m:a","x":90.9,"y":-90,"uvlock":"yes","weight":0}}})",
           R"({"variants":{"":[{"model":"m:a","x":90,"y":-90,"weight":0}]}})"},
          {R"({"variants":{"":{"model":"a","x":"90","y":1e20,"weight":-1}}})",
           R"({"variants":{"":[{"model":"minecraft:a","y":2147483647}]}})"},
          {R"({"variants":{"":[{"model":"a","weight":2.5},{"model":"b","weight":4294967298}]}})",
           R"({"variants":{"":[{"model":"minecraft:a"},{"model":"minecraft:b","weight":2}]}})"},
          {R"({"variants":[],"multipart":[{"apply":{"model":"a"}}]})",
           R"({"multipart":[{"apply":[{"model":"minecraft:a"}]}]})"},
          {R"({"multipart":[{"when":{"OR":[]},"apply":[]}]})", R"({"multipart":[{"when":{"any":[]},"apply":[]}]})"},
          {R"({"multipart":[{"when":{"AND":[{"n":3,"up":true,"side":"low|tall","f":0.5}]},"apply":[]}]})",
           R"({"multipart":[{"when":{"all":[{"properties":{"f":"0.5","n":"3","side":"low|tall","up":"true"}}]},"apply":[]}]})"},
          {R"({"multipart":[{"when":{"OR":"x"},"apply":[]}]})",
           R"({"multipart":[{"when":{"properties":{"OR":"x"}},"apply":[]}]})"},
          {R"({"variants":[]})", "neither `variants` nor `multipart`"},
          {R"({"variants":{"":[1]}})", "a variant without `model`"},
          {R"({"multipart":[{"when":{"a":"1"}}]})", "a case without `apply`"},
          {R"({"multipart":[7]})", "a case without `apply`"},
          {R"({"multipart":[{"when":"a","apply":[]}]})", "a condition that is not an object"},
          {R"({"multipart":[{"when":{"OR":[],"b":"1"},"apply":[]}]})", "condition `OR` is not a value"},
          {R"({"multipart":[{"when":{"or":[]},"apply":[]}]})", "condition `or` is not a value"},
          {R"({"multipart":[{"when":{"OR":[{"a":null}]}}]})", "condition `a` is not a value"},
      })
    EXPECT_EQ(baked(document), result) << document;
}

}  // namespace
}  // namespace tervane_block_assets::bake
