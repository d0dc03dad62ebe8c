/*
 * Turns a FormatError into its display text by putting the prefix for its kind before the stored
 * detail.
 */
#include "kelvara/formats/error.hpp"

namespace kelvara::formats {

std::string FormatError::message() const {
  switch (kind_) {
    case Kind::Message: return detail_;
    case Kind::Io: return "io error: " + detail_;
    case Kind::NbtIo: return "NBT io error: " + detail_;
    case Kind::NbtStructure: return "NBT structure error: " + detail_;
  }
  return detail_;
}

}  // namespace kelvara::formats
