// Fuzz target of the asset catalogue reader: a release's catalogue names the files the install
// writes into the object store and, for old releases, copies under their own names. Whatever reads
// holds names that stay below a folder, lower-case 40-digit hashes and one size per hash, and
// lists each hash once among the unique objects.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>

#include "tervane_core/minecraft/install/assets.hpp"
#include "tervane_core/minecraft/install/files.hpp"

namespace fuzz_targets {

int asset_index_fuzz(const std::uint8_t* data, std::size_t size) {
  using tervane_core::minecraft::install::AssetIndex;
  const auto index = AssetIndex::decode_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!index) {
    (void)index.error().message();
    return 0;
  }
  std::map<std::string_view, std::uint64_t> sizes;
  for (const auto& [name, object] : index->objects) {
    const auto relative = tervane_core::minecraft::install::validate_protocol_path(name);
    if (!relative || relative->is_absolute() || relative->empty()) std::abort();
    for (const auto& part : *relative)
      if (part == "..") std::abort();
    if (object.hash.size() != 40) std::abort();
    for (const char c : object.hash)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
    if (object.relative_path() != std::filesystem::path(object.hash.substr(0, 2)) / object.hash) std::abort();
    if (const auto [known, added] = sizes.try_emplace(object.hash, object.size); !added && known->second != object.size)
      std::abort();
  }
  std::set<std::string_view> unique;
  for (const auto* object : index->unique_objects())
    if (!unique.insert(object->hash).second) std::abort();
  if (unique.size() != sizes.size()) std::abort();
  return 0;
}

}  // namespace fuzz_targets
