/*
 * Packs the quads of one meshed chunk into arrays of their own, then joins all chunks into the
 * three output layers. `ChunkFaces::from` first tests whether positions, normals and texture
 * coordinates are whole steps, then copies each accepted face into the next slot and records its
 * texture, corners and blending. `build_from_chunks` merges the chunks' metadata, makes the atlas,
 * resolves the texture names, sorts the faces into layers and gives each chunk its own range
 * there, so threads write without locks. A face's slot is counted, not stored, so each pass must
 * walk the records in the same order.
 */
#include "meshwright/mesher/chunk_faces.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "meshwright/mesher/parallel.hpp"
#include "meshwright/mesher/whole_steps.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
// The constructor and `reset` must agree on this choice, as mapped pages cannot go to operator
// delete.
#define MESHWRIGHT_MAPPED 1
#endif

namespace meshwright::mesher::element {

template <class T>
MappedArray<T>::MappedArray(std::size_t count) : count_(count) {
  // No constructor or destructor of T ever runs here: values begin as zero bytes and vanish with
  // their memory.
  static_assert(std::is_trivially_copyable_v<T>);
  // mmap refuses a length of zero, so an empty array maps nothing and keeps its null pointer.
  if (count == 0) return;
#ifdef MESHWRIGHT_MAPPED
  void* pages = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<T*>(pages);
#else
  data_ = static_cast<T*>(::operator new(count * sizeof(T)));
  std::memset(static_cast<void*>(data_), 0, count * sizeof(T));
#endif
}

template <class T>
MappedArray<T>::MappedArray(MappedArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}

template <class T>
MappedArray<T>& MappedArray<T>::operator=(MappedArray&& other) noexcept {
  // Without this test a self-assignment would release the very memory it is about to take over.
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

template <class T>
void MappedArray<T>::reset() noexcept {
  // Covers empty and moved-from arrays, and makes a second `reset` harmless. The count must last
  // until the release, since munmap needs the length.
  if (data_ == nullptr) return;
#ifdef MESHWRIGHT_MAPPED
  (void)munmap(data_, count_ * sizeof(T));
#else
  ::operator delete(data_);
#endif
  data_ = nullptr;
  count_ = 0;
}

// The member bodies live in this file, so other files can link only the element types listed here.
// A new one needs its own line.
template class MappedArray<std::array<std::int8_t, 3>>;
template class MappedArray<std::array<std::int16_t, 3>>;
template class MappedArray<std::array<std::uint16_t, 2>>;
template class MappedArray<std::array<float, 2>>;
template class MappedArray<std::array<float, 3>>;
template class MappedArray<std::array<float, 4>>;
template class MappedArray<FaceRecord>;

namespace {

// Exact: a whole step times a power of two.
template <class T, std::size_t N>
std::array<float, N> unstepped(const std::array<T, N>& value, float steps) {
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<float>(value[i]) / steps;
  return out;
}

}  // namespace

// The array that holds anything tells which form the chunk chose. A stored 40 reads back as 40 /
// 16 = 2.5 blocks.
std::array<float, 3> ChunkFaces::position(std::size_t i) const {
  return positions.size() != 0 ? positions[i] : unstepped(stepped_positions[i], kPositionSteps);
}
std::array<float, 3> ChunkFaces::normal(std::size_t i) const {
  return normals.size() != 0 ? normals[i] : unstepped(stepped_normals[i], 1);
}
std::array<float, 2> ChunkFaces::uv(std::size_t i) const {
  return uvs.size() != 0 ? uvs[i] : unstepped(stepped_uvs[i], kUvSteps);
}

ChunkFaces ChunkFaces::from(PartialMesh partial) {
  const auto& mesh = partial.mesh;
  // Both passes below use this one test, so the count that sizes the arrays matches the faces
  // written. The start is widened first, so that adding 4 cannot wrap in 32 bits.
  const auto fits = [&](const FaceTextureMapping& face) {
    return std::size_t{face.vertex_start} + 4 <= mesh.vertices.size() && face.index_start + 6 <= mesh.indices.size();
  };
  ChunkFaces chunk;
  chunk.faces = static_cast<std::size_t>(std::ranges::count_if(partial.face_textures, fits));
  // One value off the steps puts that attribute of the whole chunk into floats; the three
  // attributes are judged separately.
  bool whole_positions = true;
  bool whole_normals = true;
  bool whole_uvs = true;
  for (const auto& face : partial.face_textures) {
    if (!fits(face)) continue;
    for (std::uint32_t k = 0; k < 4; ++k) {
      const auto& v = mesh.vertices[face.vertex_start + k];
      // The limits keep a step within 16 signed bits, which reaches 32767 / 16 = 2047.9375 blocks
      // either way.
      for (float p : v.position) whole_positions = whole_positions && whole_step(p, kPositionSteps, -32767, 32767);
      for (float n : v.normal) whole_normals = whole_normals && whole_step(n, 1, -1, 1);
      // A coordinate of 1 is step 32768, one more than a signed 16-bit value holds, hence the
      // unsigned type.
      for (float t : v.uv) whole_uvs = whole_uvs && whole_step(t, kUvSteps, 0, 65535);
    }
  }
  const std::size_t vertices = chunk.faces * 4;
  if (whole_positions) {
    chunk.stepped_positions = MappedArray<std::array<std::int16_t, 3>>(vertices);
  } else {
    chunk.positions = MappedArray<std::array<float, 3>>(vertices);
  }
  if (whole_normals) {
    chunk.stepped_normals = MappedArray<std::array<std::int8_t, 3>>(vertices);
  } else {
    chunk.normals = MappedArray<std::array<float, 3>>(vertices);
  }
  if (whole_uvs) {
    chunk.stepped_uvs = MappedArray<std::array<std::uint16_t, 2>>(vertices);
  } else {
    chunk.uvs = MappedArray<std::array<float, 2>>(vertices);
  }
  chunk.colors = MappedArray<std::array<float, 4>>(chunk.faces * 4);
  chunk.records = MappedArray<FaceRecord>(chunk.faces);
  std::unordered_map<std::string, std::uint32_t> ids;
  // Neighbouring faces often share a texture, so a run of equal names costs one lookup. The
  // pointer refers into `partial.face_textures`, which stays untouched throughout the loop.
  const std::string* previous = nullptr;
  std::uint32_t id = 0;
  std::size_t at = 0;
  for (const auto& face : partial.face_textures) {
    if (!fits(face)) continue;
    if (!previous || *previous != face.texture) {
      previous = &face.texture;
      // The id is the name's place in `chunk.textures`, taken before the name is appended: the
      // first name gets 0, the next new one 1.
      auto [found, fresh] = ids.try_emplace(face.texture, static_cast<std::uint32_t>(chunk.textures.size()));
      if (fresh) chunk.textures.push_back(face.texture);
      id = found->second;
    }
    FaceRecord record{.texture = id, .blended = face.blended ? std::uint8_t{1} : std::uint8_t{0}};
    for (std::uint32_t k = 0; k < 4; ++k) {
      const auto& v = mesh.vertices[face.vertex_start + k];
      const std::size_t slot = at * 4 + k;
      if (whole_positions) {
        chunk.stepped_positions[slot] = stepped<std::int16_t>(v.position, kPositionSteps);
      } else {
        chunk.positions[slot] = v.position;
      }
      if (whole_normals) {
        chunk.stepped_normals[slot] = stepped<std::int8_t>(v.normal, 1);
      } else {
        chunk.normals[slot] = v.normal;
      }
      if (whole_uvs) {
        chunk.stepped_uvs[slot] = stepped<std::uint16_t>(v.uv, kUvSteps);
      } else {
        chunk.uvs[slot] = v.uv;
      }
      chunk.colors[slot] = v.color;
      // One such corner marks the whole face, and matters later only if the face is blended.
      if (v.color[3] < 0.99f) record.low_alpha = 1;
    }
    for (std::size_t i = 0; i < 6; ++i) {
      // Indices are kept relative to the quad; one outside its first three vertices counts as
      // corner 3. With vertex_start 8, the indices 8, 9, 10, 8, 10, 11 become corners 0, 1, 2, 0,
      // 2, 3, packed from the lowest bits up as 4 + 32 + 512 + 3072 = 3620.
      const std::uint32_t index = mesh.indices[face.index_start + i];
      const std::uint32_t corner =
          index >= face.vertex_start && index < face.vertex_start + 3 ? index - face.vertex_start : 3;
      record.corners = static_cast<std::uint16_t>(record.corners | corner << (2 * i));
    }
    chunk.records[at++] = record;
  }
  chunk.metadata.used_textures = std::move(partial.used_textures);
  chunk.metadata.dynamic_textures = std::move(partial.dynamic_textures);
  chunk.metadata.stand_ins = std::move(partial.stand_ins);
  return chunk;
}

namespace {

// What a chunk-local texture name comes to once the atlas is made.
struct Resolved {
  std::optional<atlas::builder::AtlasRegion> region;
  bool partial = false;
  bool dropped = false;  // a composed texture the atlas left out, with no stand-in
};

constexpr std::uint8_t kDropped = 3;

}  // namespace

Result<MesherOutput> MeshBuilder::build_from_chunks(std::vector<ChunkFaces> chunks,
                                                    std::optional<atlas::builder::TextureAtlas> ready) && {
  // The builder must hold the textures of every chunk before it makes the atlas, so the metadata
  // is merged ahead of `build_atlas`.
  std::vector<PartialMesh> metadata;
  metadata.reserve(chunks.size());
  for (auto& chunk : chunks) metadata.push_back(std::move(chunk.metadata));
  merge_metadata_only(metadata);
  metadata = {};
  auto atlas = build_atlas(std::move(ready));
  if (!atlas) return std::unexpected(atlas.error());
  const auto left_out = left_out_of(*atlas);

  // Each name once for the whole run, as the faces of one texture split alike in every chunk.
  std::optional<atlas::builder::AtlasRegion> missing;
  // Stays empty if the atlas has no such tile; a face that falls back to it then keeps its own
  // texture coordinates.
  if (auto found = atlas->regions.find(atlas::builder::kMissing); found != atlas->regions.end()) missing = found->second;
  std::map<std::string, Resolved, std::less<>> resolved;
  // For each chunk, its texture ids as pointers into `resolved`. Map entries do not move when
  // others are added, so the pointers stay good while the map fills.
  std::vector<std::vector<const Resolved*>> tables(chunks.size());
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    for (const auto& name : chunks[c].textures) {
      auto [entry, fresh] = resolved.try_emplace(name);
      if (fresh) {
        const std::string* drawn = &name;
        if (auto out = left_out.find(name); out != left_out.end()) {
          entry->second.dropped = out->second == nullptr;
          if (out->second) drawn = out->second;
        }
        if (!entry->second.dropped) {
          if (auto found = atlas->regions.find(*drawn); found != atlas->regions.end()) {
            entry->second.region = found->second;
          } else {
            std::fprintf(stderr, "Warning: no atlas region for texture '%s' \u2014 falling back to missing-texture tile\n",
                         drawn->c_str());
            entry->second.region = missing;
          }
          entry->second.partial = partially_transparent(pack_->get_texture(*drawn));
        }
      }
      tables[c].push_back(&entry->second);
    }
  }

  // The layer of every face (kept in its record's blended byte), and each chunk's place in the
  // three layers.
  std::vector<std::array<std::size_t, 3>> counts(chunks.size(), {0, 0, 0});
  // Each task writes only its own chunk's records and counts, and reads the shared tables.
  parallel_each(chunks.size(), [&](std::size_t c) {
    auto& chunk = chunks[c];
    for (std::size_t f = 0; f < chunk.faces; ++f) {
      auto& record = chunk.records[f];
      const Resolved& texture = *tables[c][record.texture];
      std::uint8_t layer = kDropped;
      // Unblended faces go to layer 0, opaque. Blended ones go to 2, transparent, if a corner has
      // low alpha or the texture is partially transparent, and otherwise to 1, cutout. The answer
      // overwrites `blended`, so this pass can run only once.
      if (!texture.dropped) layer = !record.blended ? 0 : (record.low_alpha || texture.partial) ? 2 : 1;
      record.blended = layer;
      if (layer != kDropped) ++counts[c][layer];
    }
  });
  // Running sums in chunk order: if two chunks have 3 and 2 opaque faces, they start at faces 0
  // and 3, and the second one fills vertices 12 to 19.
  std::vector<std::array<std::size_t, 3>> first(chunks.size(), {0, 0, 0});
  std::array<std::size_t, 3> totals{0, 0, 0};
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    for (std::size_t layer = 0; layer < 3; ++layer) {
      first[c][layer] = totals[layer];
      totals[layer] += counts[c][layer];
    }
  }

  MesherOutput out;
  std::array<mesh_output::MeshLayer*, 3> layers{&out.opaque, &out.cutout, &out.transparent};
  // One attribute at a time, each chunk's copy of it returned as soon as every chunk has written
  // it: the run holds its faces about once, not twice, while they move into the layers.
  const auto fill = [&](auto member, auto read, auto drop) {
    // Sized before the threads start, because they write through raw pointers that a later growth
    // would invalidate.
    for (std::size_t layer = 0; layer < 3; ++layer) (layers[layer]->*member).resize(totals[layer] * 4);
    parallel_each(chunks.size(), [&](std::size_t c) {
      auto& chunk = chunks[c];
      // A fresh copy for each attribute, so a face lands in the same slot of every list.
      auto at = first[c];
      for (std::size_t f = 0; f < chunk.faces; ++f) {
        const auto& record = chunk.records[f];
        if (record.blended == kDropped) continue;
        auto* into = (layers[record.blended]->*member).data() + at[record.blended]++ * 4;
        const Resolved& texture = *tables[c][record.texture];
        for (std::size_t k = 0; k < 4; ++k) into[k] = read(chunk, f * 4 + k, texture);
      }
    });
    for (auto& chunk : chunks) drop(chunk);
  };
  fill(
      &mesh_output::MeshLayer::positions,
      [](const ChunkFaces& chunk, std::size_t i, const Resolved&) { return chunk.position(i); },
      [](ChunkFaces& chunk) {
        chunk.positions.reset();
        chunk.stepped_positions.reset();
      });
  fill(
      &mesh_output::MeshLayer::normals,
      [](const ChunkFaces& chunk, std::size_t i, const Resolved&) { return chunk.normal(i); },
      [](ChunkFaces& chunk) {
        chunk.normals.reset();
        chunk.stepped_normals.reset();
      });
  fill(
      &mesh_output::MeshLayer::colors,
      [](const ChunkFaces& chunk, std::size_t i, const Resolved&) { return chunk.colors[i]; },
      [](ChunkFaces& chunk) { chunk.colors.reset(); });
  fill(
      &mesh_output::MeshLayer::uvs,
      [](const ChunkFaces& chunk, std::size_t i, const Resolved& texture) {
        const auto uv = chunk.uv(i);
        const auto& region = texture.region;
        if (!region) return uv;
        // Maps the face's own coordinates into its tile: with a tile from 0.25 to 0.5, a u of 0.5
        // becomes 0.25 + 0.5 * 0.25 = 0.375.
        return std::array<float, 2>{region->u_min + uv[0] * (region->u_max - region->u_min),
                                    region->v_min + uv[1] * (region->v_max - region->v_min)};
      },
      [](ChunkFaces& chunk) {
        chunk.uvs.reset();
        chunk.stepped_uvs.reset();
      });
  for (std::size_t layer = 0; layer < 3; ++layer) layers[layer]->indices.resize(totals[layer] * 6);
  parallel_each(chunks.size(), [&](std::size_t c) {
    auto& chunk = chunks[c];
    auto at = first[c];
    for (std::size_t f = 0; f < chunk.faces; ++f) {
      const auto& record = chunk.records[f];
      if (record.blended == kDropped) continue;
      const std::size_t face = at[record.blended]++;
      auto* into = layers[record.blended]->indices.data() + face * 6;
      // Faces lie four vertices apart in a layer, so face 3 starts at vertex 12 and its packed
      // corner 2 becomes index 14.
      const auto base = static_cast<std::uint32_t>(face * 4);
      for (std::size_t i = 0; i < 6; ++i) into[i] = base + (record.corners >> (2 * i) & 3U);
    }
  });
  chunks.clear();

  // The map is empty because these chunks carry no greedy faces.
  out.greedy_materials = finalize_greedy_materials({}, *pack_, mesher_->config.ao_strength);
  out.animated_textures = collect_dynamic_animated(*atlas);
  // Moved last, as the animated textures above are collected from it.
  out.atlas = std::move(*atlas);
  return out;
}

}  // namespace meshwright::mesher::element
