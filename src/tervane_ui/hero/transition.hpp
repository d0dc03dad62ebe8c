// Scene changes: one pixel picture replaces another chunk by chunk (16×16 cells), in square
// rings spiralling out from the centre, each chunk darkening, switching cell by cell at random
// and glowing along its border while it changes. A loading picture starts from the void grid.
//
//   PixelGrid before = void_grid(cols, rows);
//   composite(before, picture, progress);   // picture now shows `before` where not yet loaded
//
// Plain computation on the UI thread.
#pragma once

#include <cstddef>
#include <vector>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::transition {

inline constexpr std::size_t chunk_size = 16;

// The position of each chunk (row by row) in the order the chunks appear.
std::vector<std::size_t> chunk_ranks(std::size_t across, std::size_t down);

// Rewrites `onto` so that it shows `from` where its chunks have not yet arrived at progress p.
// The grids have the same size.
void composite(const raster::PixelGrid& from, raster::PixelGrid& onto, float p);

// The dark grid a loading picture starts from, each chunk's corner cell marked.
raster::PixelGrid void_grid(std::size_t columns, std::size_t rows);

// How many chunks of a columns × rows grid have fully arrived at progress p.
std::size_t loaded_chunks(std::size_t columns, std::size_t rows, float p);
// The number of chunks of a columns × rows grid.
std::size_t chunk_count(std::size_t columns, std::size_t rows);

}  // namespace tervane_ui::hero::transition
