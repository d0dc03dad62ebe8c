#pragma once
// The descriptive records a schematic carries beside its blocks: the document metadata, where the
// content was taken from (`SchematicProvenance`) and the plans applied to it
// (`TransformationRecord`). The library keeps them and writes them back; it never fills them.
// Their JSON texts are compact, keys in field order, read strictly (unknown keys skipped,
// repeated or missing required fields refused).

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/bounding_box.hpp"
#include "tervane_json/record.hpp"
#include "tervane_nbt/tag.hpp"

namespace kelvara::metadata {

struct ProvenanceBounds {
  bounding_box::IVec3 min;
  bounding_box::IVec3 max;
  friend bool operator==(const ProvenanceBounds&, const ProvenanceBounds&) = default;
};

struct SchematicProvenance {
  std::uint32_t schema_version = 1;
  std::string source_id;
  std::optional<std::string> world_name;
  std::optional<std::string> map_name;
  std::optional<std::string> dimension;
  std::optional<std::string> snapshot_id;
  std::optional<ProvenanceBounds> world_bbox;
  std::optional<bounding_box::IVec3> origin;
  std::optional<std::string> partition_id;
  std::optional<std::string> stable_build_id;
  std::optional<std::int64_t> extracted_at;
  std::optional<std::string> config_hash;
  std::optional<std::string> profile_hash;
  std::map<std::string, std::string> attributes;  // every key namespaced (holds ':')

  // The first rule broken: schema version 1, a source id that is not blank, an inclusive world
  // box, namespaced attribute keys.
  std::expected<void, std::string> validate() const;
  std::expected<std::string, std::string> to_json() const;
  static std::expected<SchematicProvenance, std::string> from_json(std::string_view text);

  friend bool operator==(const SchematicProvenance&, const SchematicProvenance&) = default;
};

struct TransformationRecord {
  std::uint32_t schema_version = 0;
  std::uint32_t plan_schema_version = 0;
  std::string plan_name;
  std::string plan_id;
  bool lossless = false;
  bool quarantined = false;
  std::map<std::string, std::uint64_t> summary;
  std::map<std::string, std::string> verification;

  friend bool operator==(const TransformationRecord&, const TransformationRecord&) = default;
};

tervane_json::Record<ProvenanceBounds> json_record(tervane_json::Tag<ProvenanceBounds>);
tervane_json::Record<SchematicProvenance> json_record(tervane_json::Tag<SchematicProvenance>);
tervane_json::Record<TransformationRecord> json_record(tervane_json::Tag<TransformationRecord>);

struct Metadata {
  std::optional<std::string> name;
  std::optional<std::string> author;
  std::optional<std::string> description;
  std::optional<std::int64_t> time_created;  // milliseconds since the Unix epoch
  std::optional<std::int64_t> time_modified;
  std::optional<std::int32_t> mc_version;
  std::optional<std::int32_t> data_version;
  std::optional<std::string> test_spec;
  std::optional<SchematicProvenance> provenance;
  std::vector<TransformationRecord> transformation_history;
  // The file's other metadata keys ("PreviewImageData", "Software", ...), written back unchanged.
  tervane_nbt::Tag::Compound other_fields;

  friend bool operator==(const Metadata&, const Metadata&) = default;
};

}  // namespace kelvara::metadata
