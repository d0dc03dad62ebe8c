// The faces of one chunk of a parallel meshing run, kept from the moment a pool thread has built
// them until the finish has split them into the output layers. Their arrays are mapped from the
// system, not taken from malloc: a pool thread's arena keeps what it once held, so faces built
// there and freed by the finish would otherwise stay resident for the rest of the program.
//
//   ChunkFaces faces = ChunkFaces::from(std::move(builder).into_partial());   // on the pool thread
//   ...                                                                      // every chunk done
//   auto output = std::move(main).build_from_chunks(std::move(chunks), atlas);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "meshwright/mesher/element.hpp"

namespace meshwright::mesher::element {

// `count` values of a trivially copyable type in their own pages, returned to the system when
// dropped. Contents start as zero bytes.
template <class T>
class MappedArray {
 public:
  MappedArray() = default;
  explicit MappedArray(std::size_t count);
  MappedArray(MappedArray&& other) noexcept;
  MappedArray& operator=(MappedArray&& other) noexcept;
  MappedArray(const MappedArray&) = delete;
  MappedArray& operator=(const MappedArray&) = delete;
  ~MappedArray() { reset(); }

  void reset() noexcept;
  std::size_t size() const noexcept { return count_; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }

 private:
  T* data_ = nullptr;
  std::size_t count_ = 0;
};

// One quad: its texture (an index into the chunk's names), its six indices as corners 0 to 3 in
// two bits each, and what decides its layer.
struct FaceRecord {
  std::uint32_t texture = 0;
  std::uint16_t corners = 0;
  std::uint8_t blended = 0;  // then, once the finish has sorted it, its layer: 0 to 2, or 3 dropped
  std::uint8_t low_alpha = 0;  // a corner's alpha below 0.99
};

// Whole steps of the compact forms: sixteenths of a block, and 2^-15 of a face's texture.
inline constexpr float kPositionSteps = 16;
inline constexpr float kUvSteps = 32768;

struct ChunkFaces {
  std::size_t faces = 0;
  // Four vertices a face, texture coordinates still within the face's own texture. Positions,
  // normals and texture coordinates are kept in whole steps (`stepped_*`) when every one of the
  // chunk's is exactly a whole step, which a cube's always are; otherwise as they came.
  MappedArray<std::array<float, 3>> positions;
  MappedArray<std::array<std::int16_t, 3>> stepped_positions;
  MappedArray<std::array<float, 3>> normals;
  MappedArray<std::array<std::int8_t, 3>> stepped_normals;
  MappedArray<std::array<float, 2>> uvs;
  MappedArray<std::array<std::uint16_t, 2>> stepped_uvs;
  MappedArray<std::array<float, 4>> colors;
  MappedArray<FaceRecord> records;
  std::vector<std::string> textures;
  // The chunk's texture names and composed textures, without its geometry.
  PartialMesh metadata;

  // Takes the faces whose vertices and indices lie within the mesh, in order. Greedy faces are
  // not taken: a greedy run finishes from its partial meshes.
  static ChunkFaces from(PartialMesh partial);

  // Vertex `i` as it came.
  std::array<float, 3> position(std::size_t i) const;
  std::array<float, 3> normal(std::size_t i) const;
  std::array<float, 2> uv(std::size_t i) const;
};

}  // namespace meshwright::mesher::element
