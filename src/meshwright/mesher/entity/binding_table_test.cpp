/*
 * Checks the compiled-in table against pinned counts, and checks parse_table on small documents
 * written in the tests. The helper with_row wraps the members of one row in a complete document,
 * so a case spells out just the keys it is about. Transforms of such rows are resolved with
 * steps_in against the parsed document, because steps would look in the process-wide table
 * instead.
 */
#include "meshwright/mesher/entity/binding_table.hpp"

#include <string>

#include <gtest/gtest.h>

namespace meshwright::mesher::entity::bindings {
namespace {

// A document with one binding row whose body is `row` (JSON members without braces).
std::string with_row(const std::string& row) {
  // The "mob" transform holds a single step, which the named-transform test counts. "nothing",
  // "renderers" and the row's "match" are left out here, so the reader has to accept a document
  // without them.
  return R"({"format": 1, "transforms": {"mob": [{"translate": [8, 24, 8]}]}, "bindings": [{)" + row + "}]}";
}

// The sizes and the two end rows are pinned to the compiled-in document, so adding or removing
// rows there needs matching numbers here. Comparing addresses shows that a second call returns the
// same object, not another parse.
TEST(BindingTable, EmbeddedDocumentHoldsTheListedContent) {
  const BindingTable& t = table();
  EXPECT_EQ(&t, &table());
  EXPECT_EQ(t.format, 1u);
  EXPECT_EQ(t.transforms.size(), 10u);
  EXPECT_EQ(t.nothing.size(), 3u);
  EXPECT_EQ(t.renderers.size(), 22u);
  // A renderer name may own several rows, so rows are summed apart from names: 22 names hold 25
  // rows.
  std::size_t renderer_rows = 0;
  for (const auto& [name, rows] : t.renderers) renderer_rows += rows.size();
  EXPECT_EQ(renderer_rows, 25u);
  // ASSERT stops the test here on a wrong count, before front() and back() could touch an empty
  // vector.
  ASSERT_EQ(t.bindings.size(), 71u);
  EXPECT_EQ(t.bindings.front().patterns, std::vector<std::string>{"block:chest"});
  EXPECT_EQ(t.bindings.back().patterns, std::vector<std::string>{"entity:happy_ghast"});
}

// Lookup takes the first row whose conditions hold, so a row without conditions would hide a later
// row with the same patterns. The check compares neighbours with identical pattern lists, and the
// earlier one must carry a condition.
TEST(BindingTable, ConditionalRowsOfAFamilyComeBeforeItsGeneralRow) {
  const auto& rows = table().bindings;
  // Written as i + 1 < size because size() - 1 would wrap around for an empty table.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].patterns != rows[i + 1].patterns) continue;
    EXPECT_FALSE(rows[i].when.empty()) << rows[i].patterns.front() << " row " << i;
  }
}

// The same key has opposite defaults: an absent "opaque" is true on a row but false on an overlay.
TEST(BindingTable, DefaultsOfAbsentKeys) {
  auto parsed = parse_table(with_row(R"("layers": [], "overlays": [{"layers": [], "texture": "x"}])"));
  ASSERT_TRUE(parsed) << parsed.error();
  const Binding& row = parsed->bindings.front();
  EXPECT_TRUE(row.opaque);
  EXPECT_FALSE(row.overlays.front().opaque);
  EXPECT_EQ(row.facing, Facing::None);
  EXPECT_FALSE(row.aim);
  // An absent transform gives an empty step list, which stands for identity.
  EXPECT_TRUE(row.steps_in(*parsed).empty());
}

TEST(BindingTable, ReadsEveryFormOfTheChoices) {
  auto parsed = parse_table(
      with_row(R"("layers": ["a#main", {"layer": "b#main", "bones": []}, {"layer": "c#main"}], "texture": ["x", "y"],)"
               R"("transform": [{"rotate": [0, 90, 0]}], "facing": {"six": null}, "aim": {}, "tint": null,)"
               R"("when": {"k": "1", "k": ["2", "3"]}, "pose": {"lid": {"hide_faces": ["up"], "visible": false}})"));
  ASSERT_TRUE(parsed) << parsed.error();
  const Binding& row = parsed->bindings.front();
  EXPECT_EQ(row.layers[0].layer(), "a#main");
  ASSERT_TRUE(row.layers[1].part);
  // An empty bone list is kept apart from an absent one: [] selects no bones, while a missing key
  // means all of them.
  EXPECT_EQ(row.layers[1].part->bones, std::vector<std::string>{});
  EXPECT_FALSE(row.layers[2].part->bones);
  // The flag takes part in equality, so an array must also be remembered as an array.
  EXPECT_EQ(row.texture, (OneOrMany{{"x", "y"}, true}));
  ASSERT_EQ(row.steps_in(*parsed).size(), 1u);
  EXPECT_EQ(row.steps_in(*parsed)[0].kind, Step::Kind::Rotate);
  // The object form {"six": null} reads as the same value as the plain text "six".
  EXPECT_EQ(row.facing, Facing::Six);
  // An empty object still sets the option and fills it with zeros, whereas the null given for
  // "tint" leaves that option unset.
  ASSERT_TRUE(row.aim);
  EXPECT_EQ(row.aim->origin, (Vec3{0, 0, 0}));
  EXPECT_FALSE(row.tint);
  EXPECT_EQ(row.when.at("k"), (OneOrMany{{"2", "3"}, true}));  // a repeated map key keeps the last
  EXPECT_FALSE(row.pose.at("lid").visible);
}

TEST(BindingTable, NamedTransformsResolveByNameAndUnknownNamesGiveIdentity) {
  auto named = parse_table(with_row(R"("layers": [], "transform": "mob")"));
  auto unknown = parse_table(with_row(R"("layers": [], "transform": "unknown")"));
  // Both results must hold a table before the lines below dereference them.
  ASSERT_TRUE(named && unknown);
  EXPECT_EQ(named->bindings[0].steps_in(*named).size(), 1u);
  EXPECT_TRUE(unknown->bindings[0].steps_in(*unknown).empty());
}

// Each text must be refused with an error that contains the given part; the rest of the message is
// left open.
TEST(BindingTable, RefusesMalformedDocuments) {
  struct Case {
    std::string text;
    std::string message;  // a part of the error
  };
  // An unknown key directly in a row is reported by name, but inside a choice such as LayerRef the
  // failure is reported for the whole choice: "extra" in a layer gives the untagged enum message,
  // not the key.
  const std::vector<Case> cases = {
      {with_row(R"("match": ["block:x"])"), "missing field `layers`"},
      {with_row(R"("layers": null)"), "invalid type: null"},
      {with_row(R"("layers": [], "inflate": 1)"), "unknown field `inflate`"},
      {with_row(R"("layers": [], "pose": {"head": {"origin": [0, 0, 0]}})"), "unknown field `origin`"},
      {with_row(R"("layers": [], "texture": 3)"), "data did not match any variant of untagged enum OneOrMany"},
      {with_row(R"("layers": [], "texture": "a", "texture": "b")"), "duplicate field `texture`"},
      {with_row(R"("layers": [], "transform": [{"translate": [1, 2]}])"),
       "data did not match any variant of untagged enum TransformRef"},
      {with_row(R"("layers": [], "transform": [{"translate": [1, 2, 3], "scale": [1, 1, 1]}])"),
       "data did not match any variant of untagged enum TransformRef"},
      {with_row(R"("layers": [], "transform": ["rotate"])"),
       "data did not match any variant of untagged enum TransformRef"},
      {with_row(R"("layers": [{"layer": "a", "extra": 1}])"),
       "data did not match any variant of untagged enum LayerRef"},
      {with_row(R"("layers": [{"bones": []}])"), "data did not match any variant of untagged enum LayerRef"},
      {with_row(R"("layers": [], "facing": "north")"), "unknown variant `north`"},
      {R"({"format": 2, "bindings": []})", "binding table format 2"},
      {R"({"format": 1.0, "bindings": []})", "invalid type"},
      {R"({"format": -1, "bindings": []})", "invalid"},
      {R"({"format": 1, "bindings": []} x)", "trailing characters"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_table(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.error().find(c.message), std::string::npos) << c.text << "\n" << parsed.error();
  }
}

// Merging works per bone, not per field: the layer's "head" has just a scale, so the row's
// rotation {1, 2, 3} is gone afterwards, while "body", which the layer does not name, passes
// through.
TEST(BindingTable, LayerPoseReplacesWholeBoneEntries) {
  PoseMap row_pose{{"head", BonePose{.rotation = Vec3{1, 2, 3}}}, {"body", BonePose{.visible = false}}};
  LayerRef part{{}, LayerPart{.layer = "l", .pose = {{"head", BonePose{.scale = Vec3{2, 2, 2}}}}}};
  PoseMap merged = part.pose_over(row_pose);
  EXPECT_FALSE(merged.at("head").rotation);
  EXPECT_EQ(merged.at("head").scale, (Vec3{2, 2, 2}));
  EXPECT_FALSE(merged.at("body").visible);
  // A reference without a part has no poses of its own and returns the row's pose unchanged.
  EXPECT_EQ((LayerRef{"l", std::nullopt}.pose_over(row_pose)), row_pose);
}

}  // namespace
}  // namespace meshwright::mesher::entity::bindings
