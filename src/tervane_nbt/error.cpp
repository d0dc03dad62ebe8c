/*
 * Turns the error's kind into fixed text; a bad tag also gets its id in decimal.
 */
#include "tervane_nbt/error.hpp"

namespace tervane_nbt {

std::string NbtError::message() const {
  switch (kind_) {
    case Kind::Truncated: return "data ends unexpectedly";
    case Kind::BadTag: return "unknown tag type " + std::to_string(tag_id_);
    case Kind::TooDeep: return "nesting is too deep";
    case Kind::TooLarge: return "document is too large";
    case Kind::NotACompound: return "root is not a compound";
  }
  // Reached only if `kind_` holds a value outside the enumerators.
  return "data ends unexpectedly";
}

}  // namespace tervane_nbt
