#pragma once
// Litematica bytes to the schematic model and back, with every failure as one text, and the two
// region rules every schematic service shares: the order in which regions take precedence and
// whether any of them overlap.
//
//   auto schematic = load_litematic(bytes);
//   if (!schematic) show(schematic.error().message());
//   for (const Region* region : regions_in_precedence(*schematic)) ...
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "kelvara/universal_schematic.hpp"

namespace tervane_schematic::document {

using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;

// A failed read or write; the message is the schematic library's text, unchanged.
class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }
  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string message_;
};

// Reads under the reader's default decode limits.
std::expected<UniversalSchematic, Error> load_litematic(std::span<const std::uint8_t> bytes);
// gzip level 3.
std::expected<std::vector<std::uint8_t>, Error> to_litematic_bytes(const UniversalSchematic& schematic);

// The default region unless it is still the untouched empty 1x1x1 placeholder, then the named
// regions by ascending name (bytewise).
std::vector<const Region*> regions_in_precedence(const UniversalSchematic& schematic);
// Whether the inclusive boxes of any two of the regions share a cell.
bool regions_overlap(std::span<const Region* const> regions);

// The recorded data version: the second field counts whenever present.
std::optional<std::int32_t> recorded_data_version(const UniversalSchematic& schematic);

}  // namespace tervane_schematic::document
