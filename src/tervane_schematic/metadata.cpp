/*
 * Moves metadata between a schematic and the plain forms used to show and edit it: read joins the
 * stored fields with computed statistics, and apply writes an edit back.
 */
#include "tervane_schematic/metadata.hpp"

#include "tervane_schematic/document.hpp"
#include "tervane_schematic/stats.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_schematic::metadata {

// Missing texts become empty strings, while missing times and version stay unset.
Info read(const kelvara::universal_schematic::UniversalSchematic& schematic) {
  const auto summary = stats::stats(schematic);
  const auto& meta = schematic.metadata;
  Info info;
  info.created = meta.time_created;
  info.modified = meta.time_modified;
  info.name = meta.name.value_or("");
  info.author = meta.author.value_or("");
  info.description = meta.description.value_or("");
  info.data_version = document::recorded_data_version(schematic);
  info.block_total = summary.block_total;
  info.region_count = summary.regions.size();
  info.size = summary.size;
  return info;
}

std::expected<void, EditError> apply(kelvara::universal_schematic::UniversalSchematic& schematic,
                                     const MetadataEdit& edit, std::int64_t now) {
  const auto name = tervane_text::trim(edit.name);
  // Checked before the first write, so a refused edit leaves the schematic as it was.
  if (name.empty()) return std::unexpected(EditError{});
  auto& meta = schematic.metadata;
  meta.name = std::string(name);
  // A blank author is stored as an empty string, not cleared.
  meta.author = std::string(tervane_text::trim(edit.author));
  meta.description = edit.description;
  if (!meta.time_created) meta.time_created = now;
  meta.time_modified = now;
  return {};
}

}  // namespace tervane_schematic::metadata
