// The error of every path that meshes a schematic: a kind and the text of its cause. `to_string`
// gives the sentence a person reads, such as "Meshing error: No blocks to mesh".
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace kelvara::meshing {

struct MeshError {
  enum class Kind : std::uint8_t { ResourcePack, Meshing, Export, Io };
  Kind kind = Kind::Meshing;
  std::string message;

  static MeshError meshing(std::string message) { return MeshError{Kind::Meshing, std::move(message)}; }
  std::string to_string() const;
  bool operator==(const MeshError&) const = default;
};

template <class T>
using MeshResult = std::expected<T, MeshError>;

}  // namespace kelvara::meshing
