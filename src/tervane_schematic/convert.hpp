#pragma once
// Conversion of a schematic to another game data version with one report of what is lost or
// approximated: the converter engine's entries (a palette entry's once per loss, counting its
// cells), and for a downgrade or a crossing of the flattening the blocks and property values the
// target version does not know, by its block catalogue or else by its committed block list.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "kelvara/universal_schematic.hpp"
#include "tervane_block_assets/catalog.hpp"
#include "tervane_schematic/document.hpp"

namespace tervane_schematic::convert {

// Ordered: Approximated < Lost.
enum class Severity : std::uint8_t { Approximated, Lost };
enum class Direction : std::uint8_t { Same, Forward, Backward };

struct Loss {
  std::string location;
  std::string message;
  std::string kind;  // the engine's kind texts, "missing_block" or "unknown_property"
  std::uint64_t count = 1;
  std::int32_t data_version = 0;
  Severity severity = Severity::Lost;
  friend bool operator==(const Loss&, const Loss&) = default;
};

struct Conversion {
  std::vector<Loss> losses;  // Lost lines first, each severity in report order
  std::int32_t from = 0;
  std::int32_t to = 0;
  Direction direction = Direction::Same;
};

struct Catalogs {
  const tervane_block_assets::BlockCatalog* source = nullptr;  // optional
  const tervane_block_assets::BlockCatalog& target;
};

// The version a schematic that records none is taken to have.
inline constexpr std::int32_t kDefaultDataVersion = 4790;

Conversion convert(kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
                   std::optional<Catalogs> catalogs);
// The report of a conversion the engine has made from `from` to `target`: its entries in order
// (one place each), and for a downgrade the check of the converted blocks.
Conversion report(const kelvara::universal_schematic::UniversalSchematic& converted, std::int32_t from,
                  std::int32_t target, std::vector<kelvara::dataconverter::loss::LossEntry> engine,
                  std::optional<Catalogs> catalogs);
// Converts a copy; `schematic` is left as it is, also when writing fails.
std::expected<std::pair<std::vector<std::uint8_t>, Conversion>, document::Error> to_bytes_for_data_version(
    const kelvara::universal_schematic::UniversalSchematic& schematic, std::int32_t target,
    std::optional<Catalogs> catalogs);

}  // namespace tervane_schematic::convert
