// Data version 3807 (1.20.5): the vault's key, the items it is to eject and the item it shows are
// walked.
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3807 {

void vault_walker(const types::Registry& r, types::NbtMap& vault, types::EncodedVersion from,
                  types::EncodedVersion to) {
  if (types::NbtMap* config = vault.get_map_mut("config"))
    walker::convert(r, r.item_stack, *config, "key_item", from, to);
  if (types::NbtMap* server = vault.get_map_mut("server_data"))
    walker::convert_list(r, r.item_stack, *server, "items_to_eject", from, to);
  if (types::NbtMap* shared = vault.get_map_mut("shared_data"))
    walker::convert(r, r.item_stack, *shared, "display_item", from, to);
}

}  // namespace kelvara::dataconverter::versions::v3807
