/*
 * Builds the JSON record that ties both members of a DefinitionRegion to their keys, each
 * registered with KeepEmpty.
 */
#include "kelvara/definition_region.hpp"

namespace kelvara::definition_region {

tervane_json::Record<DefinitionRegion> json_record(tervane_json::Tag<DefinitionRegion>) {
  using namespace tervane_json;
  return Record<DefinitionRegion>("struct DefinitionRegion")
      .field("boxes", &DefinitionRegion::boxes, KeepEmpty)
      .field("metadata", &DefinitionRegion::metadata, KeepEmpty);
}

}  // namespace kelvara::definition_region
