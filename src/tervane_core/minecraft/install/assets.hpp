// The asset catalogue of a release: asset names mapped to the SHA-1 and size of their content,
// which lives once per hash in the object store "objects/<first two hex digits>/<hash>".
//
//   auto index = AssetIndex::decode_json(text);          // AssetIndexError on a bad catalogue
//   for (const AssetObject* object : index->unique_objects())
//     fetch(objects_root / object->relative_path(), object->hash, object->size);
//
// A decoded index holds only safe relative names, lower-case 40-digit hashes and one size per
// hash.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/minecraft/install/errors.hpp"

namespace tervane_core::minecraft::install {

struct AssetObject {
  std::string hash;  // 40 lower-case hex digits
  std::uint64_t size = 0;

  // "<first two digits>/<hash>".
  std::filesystem::path relative_path() const;

  friend bool operator==(const AssetObject&, const AssetObject&) = default;
};

struct AssetIndex {
  std::map<std::string, AssetObject> objects;  // by name, byte order
  bool virtual_ = false;                       // "virtual": per-name copies under assets/virtual/<id>
  bool map_to_resources = false;               // per-name copies in the game's resources folder too

  static std::expected<AssetIndex, AssetIndexError> decode_json(std::string_view text);

  // One object per distinct hash, the one under the smallest name standing for the others.
  std::vector<const AssetObject*> unique_objects() const;
};

}  // namespace tervane_core::minecraft::install
