#pragma once
// The editable metadata of a schematic with its headline statistics, and the edit of name,
// author and description the studio saves.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "kelvara/universal_schematic.hpp"

namespace tervane_schematic::metadata {

struct Info {
  std::optional<std::int64_t> created;  // milliseconds since the Unix epoch in files we write
  std::optional<std::int64_t> modified;
  std::string name;
  std::string author;
  std::string description;
  std::optional<std::int32_t> data_version;
  std::uint64_t block_total = 0;
  std::uint64_t region_count = 0;
  kelvara::bounding_box::IVec3 size;
};

struct MetadataEdit {
  std::string name;
  std::string author;
  std::string description;
};

// The only refusal of an edit: "the name must not be empty".
struct EditError {
  std::string message() const { return "the name must not be empty"; }
  friend bool operator==(const EditError&, const EditError&) = default;
};

Info read(const kelvara::universal_schematic::UniversalSchematic& schematic);
// Name and author are trimmed; the description is kept as given. `now` becomes the modification
// time, and the creation time when the schematic has none. An empty name changes nothing.
std::expected<void, EditError> apply(kelvara::universal_schematic::UniversalSchematic& schematic,
                                     const MetadataEdit& edit, std::int64_t now);

}  // namespace tervane_schematic::metadata
