/*
 * Streams a PictureError as its message alone, without kind or size.
 */
#include "tervane_image/picture.hpp"

#include <ostream>

namespace tervane_image {

std::ostream& operator<<(std::ostream& out, const PictureError& error) { return out << error.message(); }

}  // namespace tervane_image
