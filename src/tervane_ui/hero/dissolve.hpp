// How the hero's picture meets the page below it: the rows and columns that fade into the page
// colour, and whether the page is see-through (then the fully faded cells are left unpainted).
#pragma once

#include <cstddef>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::dissolve {

struct PageDissolve {
  std::size_t bottom = 0;  // rows of the bottom fade band
  std::size_t left = 0;    // columns of the left fade band
  raster::Rgb page{};      // the page colour
  bool translucent = false;
};

}  // namespace tervane_ui::hero::dissolve
