#pragma once
// A definition region: a named set of boxes with free text metadata, kept with a schematic and
// written into its file as JSON ({"boxes":[...],"metadata":{...}} per name).

#include <map>
#include <string>
#include <vector>

#include "kelvara/bounding_box.hpp"
#include "tervane_json/record.hpp"

namespace kelvara::definition_region {

struct DefinitionRegion {
  std::vector<bounding_box::BoundingBox> boxes;
  std::map<std::string, std::string> metadata;
  friend bool operator==(const DefinitionRegion&, const DefinitionRegion&) = default;
};

tervane_json::Record<DefinitionRegion> json_record(tervane_json::Tag<DefinitionRegion>);

}  // namespace kelvara::definition_region
