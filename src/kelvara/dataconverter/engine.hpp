#pragma once
// Data types (structured data converted as a compound: "BlockState", "Entity", ...) and value
// types (single values, mostly identifiers: "BlockName", "Biome", ...). The per-version modules
// describe each format change by registering converters, walkers and hooks at encoded versions;
// `convert` runs those between two versions. The direction is not an argument: it is the reverse
// flag of the calling thread's loss context, so a whole nested downgrade runs in reverse without
// walkers passing the direction on.
//
//   DataType entity("Entity");
//   entity.add_converter_for_id("Cow", 705, 0, [](NbtMap& m, EncodedVersion, EncodedVersion) {...});
//   entity.finalize();                      // done by the registry build
//   entity.convert(registry, data, end_point(704), end_point(705));
//
// Registration never checks or fails; conversion only reads the types and holds no lock.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelvara/dataconverter/types.hpp"

namespace kelvara::dataconverter::engine {

using types::Converter;
using types::ConverterFn;
using types::EncodedVersion;
using types::Hook;
using types::NbtMap;
using types::NbtValue;
using types::Registry;
using types::ValueConverter;
using types::ValueHook;
using types::Walker;

class DataType {
 public:
  explicit DataType(std::string_view name) : name(name) {}

  // The callback runs only on compounds whose string "id" equals `id` byte for byte.
  void add_converter_for_id(std::string_view id, std::int32_t version, std::int32_t step, ConverterFn fn);
  void add_reverse_converter_for_id(std::string_view id, std::int32_t version, std::int32_t step, ConverterFn fn);
  void add_walker(std::int32_t version, std::int32_t step, std::string_view id, Walker walker);
  void add_structure_walker(std::int32_t version, std::int32_t step, Walker walker);
  // Gives `target_id` the walkers `source_id` has at (version, step): the one floor list only.
  void copy_walkers(std::int32_t version, std::int32_t step, std::string_view source_id, std::string_view target_id);
  void add_structure_hook(std::int32_t version, std::int32_t step, Hook hook);

  // Cuts every conversion of this type just below (version, step), as the registry's breakpoints
  // cut whole conversions: for a converter there that lifts nested data to the top (a rider's
  // vehicle becomes the entity at 135). The lifted data must first reach the version below
  // through the walkers of its old layout; else it skips every converter below the cut and what
  // it carried passes them twice.
  void add_breakpoint(std::int32_t version, std::int32_t step);
  // Stable sort of both converter lists by encoded version; conversion relies on it.
  void finalize();

  // Piece by piece between the type's breakpoints.
  void convert(const Registry& registry, NbtMap& data, EncodedVersion from, EncodedVersion to) const;
  // One piece: hooks, the converters of the span and the walkers in force at its newer end.
  void convert_piece(const Registry& registry, NbtMap& data, EncodedVersion from, EncodedVersion to) const;

  std::vector<Converter> converters;
  std::vector<Converter> reverse_converters;
  std::string_view name;
  std::unordered_map<std::string, std::map<EncodedVersion, std::vector<Walker>>, nbt::SeededHash, std::equal_to<>>
      walkers{0, nbt::SeededHash{nbt::fresh_seed()}};
  std::map<EncodedVersion, std::vector<Walker>> structure_walkers;
  std::map<EncodedVersion, std::vector<Hook>> structure_hooks;
  std::vector<EncodedVersion> breakpoints;  // ascending once finalised
};

class MCValueType {
 public:
  explicit MCValueType(std::string_view name) : name(name) {}

  void add_structure_hook(std::int32_t version, std::int32_t step, ValueHook hook);
  void finalize();
  void convert(NbtValue& value, EncodedVersion from, EncodedVersion to) const;

  std::vector<ValueConverter> converters;
  std::vector<ValueConverter> reverse_converters;
  std::string_view name;
  std::map<EncodedVersion, std::vector<ValueHook>> structure_hooks;
};

// The id filter of `add_converter_for_id`, over any key ("id" for most types).
ConverterFn filter_by_key(std::string_view key, std::string_view value, ConverterFn fn);

// The drivers that cut a conversion at the breakpoints it crosses (ascending, no duplicates), so
// nested data passes through the layouts of the breakpoint versions. The step gets (piece from,
// piece to): forward pieces lowest first, reverse pieces highest first with from above to.
using PieceFn = std::function<void(EncodedVersion, EncodedVersion)>;
void walk_with_breakpoints(const std::vector<EncodedVersion>& breakpoints, EncodedVersion from, EncodedVersion to,
                           const PieceFn& step);
void walk_with_breakpoints_reverse(const std::vector<EncodedVersion>& breakpoints, EncodedVersion from,
                                   EncodedVersion to, const PieceFn& step);

}  // namespace kelvara::dataconverter::engine
