/*
 * Converts the mesher's internal result into its public form, with geometry as parallel arrays.
 * `mesh_to_layer` splits a mesh's vertices into one list per attribute, and `MeshOutput::from`
 * applies it to both meshes of each greedy material, while the three main layers move across as
 * they are. `merge` joins one layer onto the end of another.
 */
#include "meshwright/mesh_output.hpp"

namespace meshwright::mesh_output {

void MeshLayer::merge(const MeshLayer& other) {
  // Taken before the positions grow: with 8 vertices here, index 2 of `other` becomes 10.
  auto base = static_cast<std::uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  indices.reserve(indices.size() + other.indices.size());
  for (std::uint32_t index : other.indices) indices.push_back(index + base);
}

MeshLayer mesh_to_layer(const mesher::geometry::Mesh& mesh) {
  MeshLayer layer;
  layer.positions.reserve(mesh.vertices.size());
  layer.normals.reserve(mesh.vertices.size());
  layer.uvs.reserve(mesh.vertices.size());
  layer.colors.reserve(mesh.vertices.size());
  for (const auto& v : mesh.vertices) {
    layer.positions.push_back(v.position);
    layer.normals.push_back(v.normal);
    layer.uvs.push_back(v.uv);
    layer.colors.push_back(v.color);
  }
  // The vertices kept their order, so the indices hold without a shift.
  layer.indices = mesh.indices;
  return layer;
}

}  // namespace meshwright::mesh_output

namespace meshwright::mesh_output {

MeshOutput MeshOutput::from(mesher::MesherOutput output) {
  MeshOutput out{.opaque = std::move(output.opaque),
                 .cutout = std::move(output.cutout),
                 .transparent = std::move(output.transparent),
                 .atlas = std::move(output.atlas),
                 .animated_textures = std::move(output.animated_textures),
                 .bounds = output.bounds};
  // Mesh 0 of a material becomes its opaque layer, mesh 1 its translucent one.
  for (auto& material : output.greedy_materials)
    out.greedy_materials.push_back({material.texture, mesh_to_layer(material.meshes[0]),
                                    mesh_to_layer(material.meshes[1]), std::move(material.png)});
  return out;
}

}  // namespace meshwright::mesh_output
