#include "tervane_schematic/convert.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "kelvara/dataconverter/version_blocks.hpp"
#include "tervane_schematic/stats.hpp"

namespace tervane_schematic::convert {

namespace {

using tervane_block_assets::BlockCatalog;

// `has_block(name)` and `unknown(name, key, value)` answer for the target version.
template <class HasBlock, class Unknown>
void check_blocks(const kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
                  HasBlock&& has_block, Unknown&& unknown_pair, std::vector<Loss>& out) {
  for (const auto& block : stats::stats(schematic).blocks) {
    if (!has_block(block.name)) {
      out.push_back({block.name, fmt::format("{} does not exist in data version {}", block.name, target),
                     "missing_block", block.count, target, Severity::Lost});
      continue;
    }
    // States with the same unknown pairs share one line.
    std::map<std::vector<std::string>, std::uint64_t> tallies;
    for (const auto& state : block.states) {
      std::vector<std::string> unknown;
      for (const auto& [key, value] : state.properties)
        if (unknown_pair(block.name, key, value)) unknown.push_back(fmt::format("{}={}", key, value));
      if (!unknown.empty()) tallies[std::move(unknown)] += state.count;
    }
    for (const auto& [pairs, count] : tallies)
      out.push_back(
          {fmt::format("{}[{}]", block.name, fmt::join(pairs, ",")),
           fmt::format("data version {} does not know {}; the default is used", target, fmt::join(pairs, ", ")),
           "unknown_property", count, target, Severity::Approximated});
  }
}

void check_catalogue(const kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
                     const Catalogs& catalogs, std::vector<Loss>& out) {
  const BlockCatalog& to = catalogs.target;
  check_blocks(
      schematic, target, [&](const std::string& name) { return to.has_block(name); },
      [&](const std::string& name, const std::string& key, const std::string& value) {
        const auto* values = to.property(name, key);
        // A key the target lacks matters only when the source version is known to have it.
        return values ? !values->allows(value) : catalogs.source && catalogs.source->property(name, key) != nullptr;
      },
      out);
}

// Without a catalogue, the committed block lists of the releases decide; every key the target's
// list lacks for a block is reported, since the list names all the block's properties.
void check_reference(const kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
                     std::vector<Loss>& out) {
  const auto& list = kelvara::dataconverter::version_blocks::for_data_version(target);
  check_blocks(
      schematic, target, [&](const std::string& name) { return list.has_block(name); },
      [&](const std::string& name, const std::string& key, const std::string& value) {
        const auto values = list.property(name, key);
        return !values || !list.allows(*values, value);
      },
      out);
}

constexpr std::int32_t kFlattening = 1450;

// Legacy block states the flattening tables do not cover stay as they were on the way up; the
// target catalogue names them.
bool crosses_the_flattening(std::int32_t from, std::int32_t target) {
  return from < kFlattening && target >= kFlattening;
}

}  // namespace

Conversion report(const kelvara::universal_schematic::UniversalSchematic& converted, std::int32_t from,
                  std::int32_t target, std::vector<kelvara::dataconverter::loss::LossEntry> engine,
                  std::optional<Catalogs> catalogs) {
  Conversion out;
  out.from = from;
  out.to = target;
  out.direction = target < from ? Direction::Backward : target == from ? Direction::Same : Direction::Forward;
  for (auto& entry : engine)
    out.losses.push_back({std::move(entry.path), std::move(entry.message),
                          std::string(kelvara::dataconverter::loss::kind_text(entry.kind)), 1, entry.data_version,
                          entry.approximated ? Severity::Approximated : Severity::Lost});
  if (out.direction == Direction::Backward || crosses_the_flattening(from, target)) {
    if (catalogs)
      check_catalogue(converted, target, *catalogs, out.losses);
    else
      check_reference(converted, target, out.losses);
  }
  std::stable_sort(out.losses.begin(), out.losses.end(),
                   [](const Loss& a, const Loss& b) { return a.severity > b.severity; });
  return out;
}

Conversion convert(kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
                   std::optional<Catalogs> catalogs) {
  const std::int32_t from = document::recorded_data_version(schematic).value_or(kDefaultDataVersion);
  auto engine = schematic.convert_to_data_version(target);
  return report(schematic, from, target, std::move(engine), catalogs);
}

std::expected<std::pair<std::vector<std::uint8_t>, Conversion>, document::Error> to_bytes_for_data_version(
    const kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
    std::optional<Catalogs> catalogs) {
  auto copy = schematic;
  Conversion report = convert(copy, target, catalogs);
  auto bytes = document::to_litematic_bytes(copy);
  if (!bytes) return std::unexpected(bytes.error());
  return std::pair{std::move(*bytes), std::move(report)};
}

}  // namespace tervane_schematic::convert
