/*
 * Renders an `Error` as English text, adding the detail from whichever field its kind fills in.
 */
#include "tervane_anvil/error.hpp"

namespace tervane_anvil {

std::string Error::message() const {
  switch (kind_) {
    case Kind::Read: return "region file could not be read: " + text_;
    case Kind::Corrupt: return "region file is damaged: " + text_;
    case Kind::UnknownCompression: return "unknown chunk compression " + std::to_string(compression_);
    case Kind::Decode: return "chunk could not be decoded: " + text_;
    case Kind::LegacyFormat:
      return "chunk was saved by a game from before 1.13 (data version " + std::to_string(data_version_) + ")";
  }
  // Reached only if `kind_` holds none of the enumerators, since the switch returns for each.
  return text_;
}

}  // namespace tervane_anvil
