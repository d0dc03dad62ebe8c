/*
 * Converts a schematic to another data version and reports what was lost or approximated on the
 * way. The engine's own loss lines come first, then, for a move down or across the flattening, a
 * check of the converted blocks against a catalogue or the built-in block lists. `convert` counts
 * the cells of the old palettes before the engine changes the schematic in place, so that palette
 * lines can carry real counts. `report` takes a schematic that is already converted and goes
 * without those counts.
 */
#include "tervane_schematic/convert.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <tuple>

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
  // A block the target lacks gives one Lost line with its whole count, and its properties are not
  // looked at. For a block that exists, the unknown pairs are reported as Approximated.
  for (const auto& block : stats::stats(schematic).blocks) {
    if (!has_block(block.name)) {
      out.push_back({block.name, fmt::format("{} does not exist in data version {}", block.name, target),
                     "missing_block", block.count, target, Severity::Lost});
      continue;
    }
    // States with the same unknown pairs share one line.
    std::map<std::vector<std::string>, std::uint64_t> tallies;
    // If only `waterlogged=true` is unknown, a north-facing state with 3 cells and a south-facing
    // one with 4 fall under the same key and give one line counting 7.
    for (const auto& state : block.states) {
      std::vector<std::string> unknown;
      for (const auto& [key, value] : state.properties)
        if (unknown_pair(block.name, key, value)) unknown.push_back(fmt::format("{}={}", key, value));
      if (!unknown.empty()) tallies[std::move(unknown)] += state.count;
    }
    // The map is ordered by the pairs, so a block's lines come out in the same order on every run.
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
        // Null when the target lacks the key. Without a source catalogue such a key goes
        // unreported; a key the target has is judged by its value alone.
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
        // The order matters: `values` may be empty and is read only after that test.
        return !values || !list.allows(*values, value);
      },
      out);
}

constexpr std::int32_t kFlattening = 1450;

// Legacy block states the flattening tables do not cover stay as they were on the way up; the
// target catalogue names them.
bool crosses_the_flattening(std::int32_t from, std::int32_t target) {
  // The bound itself counts as the new side: 1449 to 1450 crosses, 1450 to 1500 does not, and
  // neither does any move down.
  return from < kFlattening && target >= kFlattening;
}

// The cells of each palette entry, region by region in the order the engine converts them.
struct PaletteCells {
  // Both vectors are indexed by palette index and have the same length.
  std::vector<std::string> names;
  std::vector<std::uint64_t> cells;
};

std::vector<PaletteCells> palette_cells(const kelvara::universal_schematic::UniversalSchematic& schematic) {
  std::vector<PaletteCells> out;
  auto take = [&](const kelvara::region::Region& region) {
    PaletteCells p;
    for (const auto& state : region.palette) p.names.push_back(state.name);
    p.cells.assign(region.palette.size(), 0);
    // An index beyond the palette is skipped, as it has no counter to add to.
    for (const auto index : region.blocks)
      if (index < p.cells.size()) ++p.cells[index];
    out.push_back(std::move(p));
  };
  // The default region goes first, then the others in their container's order.
  // `count_palette_lines` searches forward only and depends on this order.
  take(schematic.default_region);
  for (const auto& [name, region] : schematic.other_regions) take(region);
  return out;
}

// "palette[3] minecraft:stone > ..." gives 3 and "minecraft:stone".
std::optional<std::pair<std::size_t, std::string_view>> palette_segment(std::string_view path) {
  constexpr std::string_view head = "palette[";
  if (!path.starts_with(head)) return std::nullopt;
  path.remove_prefix(head.size());
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), index);
  // The number must be followed directly by "] ". A missing or overflowing number also means that
  // this is not a palette line.
  if (error != std::errc{} || !std::string_view(end, path.data() + path.size()).starts_with("] ")) return std::nullopt;
  std::string_view name(end + 2, path.data() + path.size());
  // Without " > " the rest of the path is the name. The result is a view into `path` and is valid
  // only as long as that string.
  return std::pair(index, name.substr(0, name.find(" > ")));
}

// Engine lines of palette entries become one line per entry and loss, counting the entry's cells;
// an entry no cell uses is left out. Other lines stand for one place each.
void count_palette_lines(std::vector<Loss>& lines, const std::vector<PaletteCells>& regions) {
  // Engine lines do not say which region they mean, so it is worked out from their order and
  // checked against the entry's name. Lines are moved to a new list, since some are dropped.
  std::vector<Loss> out;
  std::set<std::tuple<std::size_t, std::size_t, std::string, std::string>> seen;
  std::size_t region = 0;
  std::optional<std::size_t> last_index;
  bool left_the_palette = false;
  for (auto& line : lines) {
    // The name points into `line.location`, so it has to be used before the line is moved.
    const auto segment = palette_segment(line.location);
    if (!segment) {
      left_the_palette = true;
      out.push_back(std::move(line));
      continue;
    }
    const auto [index, name] = *segment;
    // Indexes do not fall within one region: after 2 and 5, an index of 1 starts the search at the
    // next region. Other lines in between do the same. An equal index stays, as one entry can have
    // several losses.
    std::size_t at = (left_the_palette || (last_index && index < *last_index)) ? region + 1 : region;
    while (at < regions.size() && !(index < regions[at].names.size() && regions[at].names[index] == name)) ++at;
    if (at >= regions.size()) {  // not a palette entry of these regions: keep the line as it came
      out.push_back(std::move(line));
      continue;
    }
    // Updated on a match only, so an unmatched line leaves the search position as it was.
    region = at;
    last_index = index;
    left_the_palette = false;
    // The count below already covers all the entry's cells, so a repeated line would count them
    // twice. The data version is not part of the key; the first line's is kept.
    if (!seen.emplace(at, index, line.message, line.kind).second) continue;
    line.count = regions[at].cells[index];
    if (line.count > 0) out.push_back(std::move(line));
  }
  lines = std::move(out);
}

// With a null `cells`, palette lines stay as the engine gave them, each with a count of 1.
Conversion build_report(const kelvara::universal_schematic::UniversalSchematic& converted, std::int32_t from,
                        std::int32_t target, std::vector<kelvara::dataconverter::loss::LossEntry> engine,
                        std::optional<Catalogs> catalogs, const std::vector<PaletteCells>* cells);

}  // namespace

Conversion report(const kelvara::universal_schematic::UniversalSchematic& converted, std::int32_t from,
                  std::int32_t target, std::vector<kelvara::dataconverter::loss::LossEntry> engine,
                  std::optional<Catalogs> catalogs) {
  return build_report(converted, from, target, std::move(engine), catalogs, nullptr);
}

namespace {

Conversion build_report(const kelvara::universal_schematic::UniversalSchematic& converted, std::int32_t from,
                        std::int32_t target, std::vector<kelvara::dataconverter::loss::LossEntry> engine,
                        std::optional<Catalogs> catalogs, const std::vector<PaletteCells>* cells) {
  Conversion out;
  out.from = from;
  out.to = target;
  // From 3000 to 2000 is Backward, from 2000 to 3000 Forward.
  out.direction = target < from ? Direction::Backward : target == from ? Direction::Same : Direction::Forward;
  for (auto& entry : engine)
    out.losses.push_back({std::move(entry.path), std::move(entry.message),
                          std::string(kelvara::dataconverter::loss::kind_text(entry.kind)), 1, entry.data_version,
                          entry.approximated ? Severity::Approximated : Severity::Lost});
  if (cells) count_palette_lines(out.losses, *cells);
  // Other moves up, and a conversion to the same version, are reported from the engine's lines
  // alone.
  if (out.direction == Direction::Backward || crosses_the_flattening(from, target)) {
    if (catalogs)
      check_catalogue(converted, target, *catalogs, out.losses);
    else
      check_reference(converted, target, out.losses);
  }
  // The greater severity comes first. The sort is stable, so within one severity the engine's
  // lines stay ahead of those from the block check.
  std::stable_sort(out.losses.begin(), out.losses.end(),
                   [](const Loss& a, const Loss& b) { return a.severity > b.severity; });
  return out;
}

}  // namespace

Conversion convert(kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
                   std::optional<Catalogs> catalogs) {
  // The version and the palette cells must be read before the engine runs. Afterwards the
  // schematic could already record the target version, and the old names and counts would be gone.
  const std::int32_t from = document::recorded_data_version(schematic).value_or(kDefaultDataVersion);
  const auto cells = palette_cells(schematic);
  auto engine = schematic.convert_to_data_version(target);
  return build_report(schematic, from, target, std::move(engine), catalogs, &cells);
}

std::expected<std::pair<std::vector<std::uint8_t>, Conversion>, document::Error> to_bytes_for_data_version(
    const kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
    std::optional<Catalogs> catalogs) {
  // Conversion works in place, so it runs on a copy and the caller's schematic stays as it was.
  auto copy = schematic;
  Conversion report = convert(copy, target, catalogs);
  auto bytes = document::to_litematic_bytes(copy);
  // If writing fails, only the error is returned and the finished report is dropped.
  if (!bytes) return std::unexpected(bytes.error());
  return std::pair{std::move(*bytes), std::move(report)};
}

}  // namespace tervane_schematic::convert
