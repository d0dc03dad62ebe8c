// The saved block-replacement schemes and the recently used target blocks, one JSON file shared
// by every game. Reading never fails (a missing or damaged file is empty schemes); writing goes
// through a temporary sibling renamed over the file.
//
//   auto saved = schemes::read(layout.replace_schemes());
//   saved.used({"minecraft:stone", "minecraft:dirt"});
//   schemes::write(layout.replace_schemes(), saved);
//   auto stored = schemes::save(layout.replace_schemes(), mine);   // merged with what is stored
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tervane_json/record.hpp"

namespace tervane_core::worlds::schematic_ops::schemes {

// A property pair, stored as a JSON array of two strings.
struct PropertyPair {
  std::string name;
  std::string value;
  friend bool operator==(const PropertyPair&, const PropertyPair&) = default;
};

struct SchemeRow {
  std::string source;
  std::vector<PropertyPair> properties;
  std::string target;
  friend bool operator==(const SchemeRow&, const SchemeRow&) = default;
};

inline constexpr std::size_t kRecentLimit = 12;

struct ReplaceSchemes {
  std::map<std::string, std::vector<SchemeRow>> schemes;
  std::vector<std::string> recent;  // most recent first

  // Puts the targets just used in front (in row order, first occurrence kept), then the earlier
  // names not used again, at most `kRecentLimit` in all.
  void used(const std::vector<std::string>& targets);
  friend bool operator==(const ReplaceSchemes&, const ReplaceSchemes&) = default;
};

void json_read(tervane_json::Tag<PropertyPair>, tervane_json::Reader& in, PropertyPair& out);
void json_write(tervane_json::Writer& out, const PropertyPair& value);
tervane_json::Record<SchemeRow> json_record(tervane_json::Tag<SchemeRow>);
tervane_json::Record<ReplaceSchemes> json_record(tervane_json::Tag<ReplaceSchemes>);

ReplaceSchemes read(const std::filesystem::path& path);
std::expected<void, std::error_code> write(const std::filesystem::path& path, const ReplaceSchemes& schemes);

// `sent` laid over `stored`: the sender's schemes replace those of the same name, every other
// stored scheme stays (a sender never deletes one it did not know of); the sender's recent names
// come first, then the stored ones it lacks, at most `kRecentLimit`.
ReplaceSchemes merged(ReplaceSchemes stored, const ReplaceSchemes& sent);

// Reads, merges and writes under one lock for the whole process, so two studios saving at once
// both keep what they saved. Gives what is now stored.
std::expected<ReplaceSchemes, std::error_code> save(const std::filesystem::path& path, const ReplaceSchemes& sent);

}  // namespace tervane_core::worlds::schematic_ops::schemes
