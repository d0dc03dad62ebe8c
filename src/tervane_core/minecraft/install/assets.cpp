/*
 * Turns the text of an asset catalogue into an AssetIndex and picks one object per distinct hash
 * from it. The JSON is first read into wire structs, then each record is checked and copied in
 * name order. The first failure ends decoding with an AssetIndexError, so a partly filled index is
 * never returned.
 */
#include "tervane_core/minecraft/install/assets.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "tervane_core/minecraft/install/files.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::minecraft::install {

namespace {

struct AssetObjectWire {
  std::string hash;
  std::uint64_t size = 0;
};

struct AssetIndexWire {
  std::map<std::string, AssetObjectWire> objects;
  bool virtual_ = false;
  bool map_to_resources = false;
};

tervane_json::Record<AssetObjectWire> json_record(tervane_json::Tag<AssetObjectWire>) {
  // There is no DefaultFields here, unlike the index below: an object without its size is refused,
  // while a catalogue of "{}" reads as empty.
  return tervane_json::Record<AssetObjectWire>("struct AssetObjectWire")
      .field("hash", &AssetObjectWire::hash)
      .field("size", &AssetObjectWire::size);
}

tervane_json::Record<AssetIndexWire> json_record(tervane_json::Tag<AssetIndexWire>) {
  using namespace tervane_json;
  return Record<AssetIndexWire>("struct AssetIndexWire", DefaultFields)
      .field("objects", &AssetIndexWire::objects)
      .field("virtual", &AssetIndexWire::virtual_)
      .field("map_to_resources", &AssetIndexWire::map_to_resources);
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::filesystem::path AssetObject::relative_path() const { return std::filesystem::path(hash.substr(0, 2)) / hash; }

std::expected<AssetIndex, AssetIndexError> AssetIndex::decode_json(std::string_view text) {
  auto wire = tervane_json::read<AssetIndexWire>(text);
  if (!wire) return std::unexpected(AssetIndexError::invalid_json(wire.error().message()));
  AssetIndex index;
  index.virtual_ = wire->virtual_;
  index.map_to_resources = wire->map_to_resources;
  std::unordered_map<std::string, std::uint64_t> sizes;
  sizes.reserve(wire->objects.size());
  for (auto& [name, record] : wire->objects) {
    if (auto safe = validate_protocol_path(name); !safe)
      return std::unexpected(AssetIndexError::unsafe_path(name, safe.error()));
    // The error quotes the hash as the document wrote it, before lower-casing.
    if (record.hash.size() != 40 || !std::ranges::all_of(record.hash, is_hex_digit))
      return std::unexpected(AssetIndexError::invalid_hash(name, record.hash));
    // Lower-casing comes before the size check, so "AA…" and "aa…" share one key in `sizes` and
    // one path in the object store.
    std::string hash = record.hash;
    for (char& c : hash)
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    auto [known, inserted] = sizes.try_emplace(hash, record.size);
    if (!inserted && known->second != record.size)
      return std::unexpected(AssetIndexError::conflicting_sizes(hash, known->second, record.size));
    // The wire map is already in byte order, so each name belongs at the end and the hint spares a
    // search.
    index.objects.emplace_hint(index.objects.end(), name, AssetObject{std::move(hash), record.size});
  }
  return index;
}

// The pointers lead into `objects`, so the index must outlive them and keep those entries.
std::vector<const AssetObject*> AssetIndex::unique_objects() const {
  std::vector<const AssetObject*> unique;
  std::unordered_set<std::string_view> seen;
  seen.reserve(objects.size());
  for (const auto& [name, object] : objects)
    if (seen.insert(object.hash).second) unique.push_back(&object);
  return unique;
}

}  // namespace tervane_core::minecraft::install
