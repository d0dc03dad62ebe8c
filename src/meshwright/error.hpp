// The one error of every fallible mesher operation: a kind and the text it carries. `to_string`
// gives the sentence a person reads, "{kind's wording}: {text}".
//
//   return std::unexpected(MesherError{MesherError::Kind::ModelResolution, "Model not found: x"});
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace meshwright {

struct MesherError {
  enum class Kind : std::uint8_t {
    Io,
    Zip,
    Json,
    Image,
    ResourceNotFound,
    InvalidResourcePack,
    ModelResolution,
    BlockstateResolution,
    TextureReference,
    CircularInheritance,
    AtlasBuild,
    Export,
  };
  Kind kind = Kind::Io;
  std::string message;

  std::string to_string() const;
  bool operator==(const MesherError&) const = default;
};

template <class T>
using Result = std::expected<T, MesherError>;

}  // namespace meshwright
