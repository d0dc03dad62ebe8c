/*
 * Maps the provenance and transformation records to JSON and checks provenance against its rules.
 * The json_record functions tie JSON keys to members, and tervane_json uses these tables for both
 * reading and writing, nested bounds included. to_json validates before it writes and from_json
 * after it parses, so neither hands out a provenance that breaks a rule. Every failure comes back
 * as a message string. Transformation records have only a field table here and no validation step.
 */
#include "kelvara/metadata.hpp"

#include "tervane_json/json.hpp"

namespace kelvara::metadata {
namespace {

// Unicode white space, as trimmed from both ends of a source id.
bool blank(std::string_view text) {
  // Entries are one to three bytes long and are matched as whole prefixes. None is a prefix of
  // another, so their order does not change the result.
  static constexpr std::string_view spaces[] = {" ",
                                                "\t",
                                                "\n",
                                                "\v",
                                                "\f",
                                                "\r",
                                                "\xC2\x85",
                                                "\xC2\xA0",
                                                "\xE1\x9A\x80",
                                                "\xE2\x80\x80",
                                                "\xE2\x80\x81",
                                                "\xE2\x80\x82",
                                                "\xE2\x80\x83",
                                                "\xE2\x80\x84",
                                                "\xE2\x80\x85",
                                                "\xE2\x80\x86",
                                                "\xE2\x80\x87",
                                                "\xE2\x80\x88",
                                                "\xE2\x80\x89",
                                                "\xE2\x80\x8A",
                                                "\xE2\x80\xA8",
                                                "\xE2\x80\xA9",
                                                "\xE2\x80\xAF",
                                                "\xE2\x81\x9F",
                                                "\xE3\x80\x80"};
  // Stripping from the front alone is enough, because text is blank exactly when this empties it.
  // Three spaces take three rounds and give true; " a " loses one space, then stops at the letter
  // and gives false. Empty text is blank at once.
  while (!text.empty()) {
    bool stripped = false;
    for (std::string_view space : spaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        stripped = true;
        // The text has changed, so the search starts again from the first entry.
        break;
      }
    }
    if (!stripped) return false;
  }
  return true;
}

}  // namespace

tervane_json::Record<ProvenanceBounds> json_record(tervane_json::Tag<ProvenanceBounds>) {
  // Field order matters beyond the output: a box can also be read from an array, where
  // [[1,1,1],[1,1,1]] fills min and then max.
  return tervane_json::Record<ProvenanceBounds>("struct ProvenanceBounds")
      .field("min", &ProvenanceBounds::min)
      .field("max", &ProvenanceBounds::max);
}

tervane_json::Record<SchematicProvenance> json_record(tervane_json::Tag<SchematicProvenance>) {
  using namespace tervane_json;
  // Keys are written in this order. The optional members are left out when unset, and null reads
  // as unset. A text without attributes reads as an empty map, and an empty map is not written.
  // schema_version must be present in the text even though the member starts at 1.
  return Record<SchematicProvenance>("struct SchematicProvenance")
      .field("schema_version", &SchematicProvenance::schema_version)
      .field("source_id", &SchematicProvenance::source_id)
      .field("world_name", &SchematicProvenance::world_name)
      .field("map_name", &SchematicProvenance::map_name)
      .field("dimension", &SchematicProvenance::dimension)
      .field("snapshot_id", &SchematicProvenance::snapshot_id)
      .field("world_bbox", &SchematicProvenance::world_bbox)
      .field("origin", &SchematicProvenance::origin)
      .field("partition_id", &SchematicProvenance::partition_id)
      .field("stable_build_id", &SchematicProvenance::stable_build_id)
      .field("extracted_at", &SchematicProvenance::extracted_at)
      .field("config_hash", &SchematicProvenance::config_hash)
      .field("profile_hash", &SchematicProvenance::profile_hash)
      .field("attributes", &SchematicProvenance::attributes, Default);
}

tervane_json::Record<TransformationRecord> json_record(tervane_json::Tag<TransformationRecord>) {
  using namespace tervane_json;
  // KeepEmpty makes empty maps appear as {}, unlike the provenance attributes. A missing
  // plan_schema_version reads as 0 and is still written back as 0. The fields without Default are
  // required.
  return Record<TransformationRecord>("struct TransformationRecord")
      .field("schema_version", &TransformationRecord::schema_version)
      .field("plan_schema_version", &TransformationRecord::plan_schema_version, Default)
      .field("plan_name", &TransformationRecord::plan_name)
      .field("plan_id", &TransformationRecord::plan_id)
      .field("lossless", &TransformationRecord::lossless)
      .field("quarantined", &TransformationRecord::quarantined)
      .field("summary", &TransformationRecord::summary, Default | KeepEmpty)
      .field("verification", &TransformationRecord::verification, Default | KeepEmpty);
}

// Stops at the first broken rule, so the order of the checks decides which message a record with
// several faults gets.
std::expected<void, std::string> SchematicProvenance::validate() const {
  if (schema_version != 1) {
    return std::unexpected("unsupported schematic provenance schema version " + std::to_string(schema_version));
  }
  // The id is only tested, not trimmed: " a " passes and keeps its spaces.
  if (blank(source_id)) return std::unexpected(std::string("provenance source_id must not be empty"));
  // Equal corners pass, since an inclusive box with min == max still holds one block. A box from y
  // 5 to y 4 fails. Without a box there is nothing to check.
  if (world_bbox && (world_bbox->max.x < world_bbox->min.x || world_bbox->max.y < world_bbox->min.y ||
                     world_bbox->max.z < world_bbox->min.z)) {
    return std::unexpected(std::string("provenance bounds must be inclusive min <= max on every axis"));
  }
  for (const auto& [key, value] : attributes) {
    // A colon anywhere is enough, so even the key ":" passes.
    if (key.find(':') == std::string::npos) {
      return std::unexpected(std::string("provenance attribute keys must be namespaced (contain ':')"));
    }
  }
  return {};
}

std::expected<std::string, std::string> SchematicProvenance::to_json() const {
  // Members are public and may have changed since the record was read or built, so the rules are
  // checked again before writing.
  if (auto valid = validate(); !valid) return std::unexpected(valid.error());
  auto text = tervane_json::write_compact(*this);
  if (!text) return std::unexpected(text.error().message());
  return std::move(*text);
}

std::expected<SchematicProvenance, std::string> SchematicProvenance::from_json(std::string_view text) {
  // Parse errors such as a repeated key are reported first; the rules run only on a text that
  // parsed.
  auto record = tervane_json::read<SchematicProvenance>(text);
  if (!record) return std::unexpected(record.error().message());
  if (auto valid = record->validate(); !valid) return std::unexpected(valid.error());
  return std::move(*record);
}

}  // namespace kelvara::metadata
