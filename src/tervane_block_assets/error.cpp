/*
 * Builds the sentences for the two error types from their kind and the values stored with it.
 * Which members count depends on the kind, so a kind and its wording must change together.
 */
#include "tervane_block_assets/error.hpp"

#include <fmt/format.h>

namespace tervane_block_assets {

// Both texts are taken now, so the error keeps no reference to the path or the error code.
BakeError BakeError::io(const std::filesystem::path& path, const std::error_code& error) {
  return {Kind::Io, path.string(), error.message()};
}

std::string BakeError::message() const {
  if (kind == Kind::Io) return fmt::format("{}: {}", path, detail);
  return fmt::format("not a readable resource archive: {}", detail);
}

// text is a message for Io and Damaged but a pack name for MissingPack; NotBaked uses neither text
// nor version.
std::string ContainerError::message() const {
  switch (kind) {
    case Kind::Io: return fmt::format("baked block assets: {}", text);
    case Kind::NotBaked: return "the file is not a baked block-asset file";
    case Kind::UnknownFormat:
      return fmt::format("the baked block-asset file uses format {}, which this launcher cannot read", version);
    case Kind::Damaged: return fmt::format("the baked block-asset file is damaged: {}", text);
    case Kind::MissingPack: return fmt::format("the baked block-asset file has no pack {}", text);
  }
  // Reached only if kind holds a value outside the enumerators, as each of them returns above.
  return {};
}

}  // namespace tervane_block_assets
