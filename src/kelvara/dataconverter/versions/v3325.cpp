// Data version 3325 (1.19.4): the block and text display entities are walked; the item display's
// walker is the plain items walker the build registers.
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3325 {

void block_display_walker(const types::Registry& r, types::NbtMap& display, types::EncodedVersion from,
                          types::EncodedVersion to) {
  walker::convert(r, r.block_state, display, "block_state", from, to);
}

void text_display_walker(const types::Registry& r, types::NbtMap& display, types::EncodedVersion from,
                         types::EncodedVersion to) {
  walker::convert(r, r.text_component, display, "text", from, to);
}

}  // namespace kelvara::dataconverter::versions::v3325
