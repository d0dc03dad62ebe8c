// How the studio opens its form dialogs (convert, replace, metadata, pack path) on the open file
// and feeds them the back end's answers; the methods are `StudioView`'s (launchers.cpp). What is
// worth computing apart lives here: which version's block catalogue the replace dialog offers,
// and the header's and Info tab's hooks wired to the view's launchers.
//
//   auto asked = launchers::replace_catalog(known, schematic_version, game_version);
//   launchers::fill(header_launchers, bodies);
//
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/schematic_studio/header.hpp"
#include "tervane_ui/schematic_studio/inspector.hpp"

namespace tervane_ui::schematic_studio::launchers {

struct CatalogAsk {
  std::string version;
  std::int32_t data_version = 0;  // the target the conversion check is made for
  friend bool operator==(const CatalogAsk&, const CatalogAsk&) = default;
};

// The target is the schematic's own data version when it records one that is not negative, else
// the game's version's, else the newest known; the version asked is the newest not above it, or
// the oldest when all are newer. None for an empty list.
std::optional<CatalogAsk> replace_catalog(const std::vector<std::pair<std::string, std::uint32_t>>& known,
                                          std::optional<std::int32_t> schematic, std::optional<std::uint32_t> game);

// Points the header's convert, PNG, metadata and replace entries and the Info tab's metadata key
// and sources section at the view's own launchers where the host set none.
void fill(Launchers& launchers, InspectorBodies& bodies);

}  // namespace tervane_ui::schematic_studio::launchers
