/*
 * Pins the JSON form of provenance, transformation records and definition regions, comparing exact
 * text where output matters. Provenance goes through its own from_json and to_json, which also
 * validate. The other two go straight through the tervane_json reader, so their tests cover only
 * which shapes are accepted and which defaults are filled in.
 */
#include "kelvara/metadata.hpp"

#include <gtest/gtest.h>

#include "kelvara/definition_region.hpp"
#include "tervane_json/json.hpp"

namespace kelvara::metadata {
namespace {

TEST(Provenance, MinimalRecordRoundTrips) {
  // The null name reads as unset and the unknown key is skipped, so neither comes back in the
  // output.
  auto record =
      SchematicProvenance::from_json(R"({"schema_version":1,"source_id":"x","world_name":null,"extra":{"a":[1]}})");
  ASSERT_TRUE(record) << record.error();
  EXPECT_FALSE(record->world_name);
  EXPECT_EQ(*record->to_json(), R"({"schema_version":1,"source_id":"x"})");
}

TEST(Provenance, FieldsAreWrittenInOrderWithoutSpaces) {
  SchematicProvenance p;
  p.source_id = "s";
  p.world_bbox = ProvenanceBounds{{0, 0, 0}, {15, 63, 15}};
  p.origin = bounding_box::IVec3{0, 64, 0};
  p.extracted_at = 1700000000;
  // The keys are added in reverse to show that the map writes them sorted, a:y before b:x.
  p.attributes["b:x"] = "2";
  p.attributes["a:y"] = "1";
  EXPECT_EQ(*p.to_json(),
            R"({"schema_version":1,"source_id":"s","world_bbox":{"min":[0,0,0],"max":[15,63,15]},"origin":[0,64,0],)"
            R"("extracted_at":1700000000,"attributes":{"a:y":"1","b:x":"2"}})");
  EXPECT_EQ(*SchematicProvenance::from_json(*p.to_json()), p);
}

TEST(Provenance, ValidationRulesInOrder) {
  struct Case {
    const char* json;
    std::string error;
  };
  // The first case breaks two rules, version and empty id, and must report only the version. Each
  // of the others breaks a single rule.
  const Case cases[] = {
      {R"({"schema_version":2,"source_id":""})", "unsupported schematic provenance schema version 2"},
      {R"({"schema_version":1,"source_id":"   "})", "provenance source_id must not be empty"},
      {R"({"schema_version":1,"source_id":"s","world_bbox":{"min":[0,5,0],"max":[0,4,0]}})",
       "provenance bounds must be inclusive min <= max on every axis"},
      {R"({"schema_version":1,"source_id":"s","attributes":{"nocolon":"v"}})",
       "provenance attribute keys must be namespaced (contain ':')"},
  };
  for (const Case& c : cases) EXPECT_EQ(SchematicProvenance::from_json(c.json).error(), c.error) << c.json;
  // These are the narrowest inputs that still pass: a padded id, a bare colon as key, and below
  // them a one-block box given as arrays.
  EXPECT_TRUE(SchematicProvenance::from_json(R"({"schema_version":1,"source_id":" a ","attributes":{":":""}})"));
  EXPECT_EQ(SchematicProvenance::from_json(R"({"schema_version":1,"source_id":" a ","world_bbox":[[1,1,1],[1,1,1]]})")
                ->source_id,
            " a ");
  // A repeated key is refused outright; neither value wins.
  EXPECT_NE(SchematicProvenance::from_json(R"({"schema_version":1,"source_id":"a","source_id":"b"})")
                .error()
                .find("duplicate field"),
            std::string::npos);
  // Built in memory, so from_json never saw it; the error shows that to_json validates by itself.
  SchematicProvenance bad;
  bad.source_id = "s";
  bad.attributes["x"] = "y";
  EXPECT_EQ(bad.to_json().error(), "provenance attribute keys must be namespaced (contain ':')");
}

TEST(TransformationRecord, DefaultsAndRequiredFields) {
  // The text omits plan_schema_version, summary and verification, which fall back to 0 and empty
  // maps and then appear in the output.
  auto records = tervane_json::read<std::vector<TransformationRecord>>(
      R"([{"schema_version":1,"plan_name":"p","plan_id":"i","lossless":true,"quarantined":false}])");
  ASSERT_TRUE(records);
  EXPECT_EQ(records->front().plan_schema_version, 0u);
  EXPECT_EQ(*tervane_json::write_compact(*records),
            R"([{"schema_version":1,"plan_schema_version":0,"plan_name":"p","plan_id":"i","lossless":true,)"
            R"("quarantined":false,"summary":{},"verification":{}}])");
  // Here quarantined is missing, and it has no default.
  EXPECT_FALSE(tervane_json::read<TransformationRecord>(
      R"({"schema_version":1,"plan_name":"p","plan_id":"i","lossless":true})"));
}

TEST(DefinitionRegions, ShapeIsChecked) {
  using Definitions = std::map<std::string, definition_region::DefinitionRegion>;
  // An empty list of boxes is accepted, but the metadata key must be there even when its object is
  // empty.
  auto read = tervane_json::read<Definitions>(R"({"door":{"boxes":[],"metadata":{}}})");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->at("door").boxes.empty());
  EXPECT_FALSE(tervane_json::read<Definitions>(R"({"door":{"boxes":[]}})"));
  auto boxes = tervane_json::read<Definitions>(
      R"({"d":{"boxes":[{"min":[1,2,3],"max":[4,5,6]},[[1,2,3],[4,5,6]]],"metadata":{}}})");
  ASSERT_TRUE(boxes);
  // The object form and the array form of a box give the same value.
  EXPECT_EQ(boxes->at("d").boxes[0], boxes->at("d").boxes[1]);
  // A box without max is refused, so a corner is never filled in by default.
  EXPECT_FALSE(tervane_json::read<Definitions>(R"({"d":{"boxes":[{"min":[1,2,3]}],"metadata":{}}})"));
}

}  // namespace
}  // namespace kelvara::metadata
