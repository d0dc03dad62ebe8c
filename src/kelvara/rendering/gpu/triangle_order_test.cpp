#include "kelvara/rendering/gpu/triangle_order.hpp"

#include <gtest/gtest.h>

#include <set>

#include "kelvara/rendering/camera.hpp"

namespace kelvara::rendering::gpu {
namespace triangle_order_test {

using meshwright::mesh_output::MeshLayer;

// One small triangle per centre, in the given order; a trailing index is left over.
MeshLayer triangles_at(const std::vector<std::array<float, 3>>& centres) {
  MeshLayer layer;
  for (const auto& [x, y, z] : centres) {
    const auto base = static_cast<std::uint32_t>(layer.positions.size());
    layer.positions.push_back({x - 0.1F, y, z});
    layer.positions.push_back({x + 0.1F, y, z});
    layer.positions.push_back({x, y + 0.1F, z});
    layer.indices.insert(layer.indices.end(), {base, base + 1, base + 2});
  }
  layer.indices.push_back(0);
  return layer;
}

// The triangle numbers in the order the indices list them.
std::vector<std::uint32_t> order_of(const std::vector<std::uint32_t>& indices) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) out.push_back(indices[i] / 3);
  return out;
}

TEST(TriangleOrder, SortsFarthestFirstAndWhatIsBehindTheEyeLast) {
  RenderCamera camera;
  camera.view.target = Vec3{0, 0, 0};
  const ViewProj vp = view_proj({-1, -1, -1}, {1, 1, 1}, camera, true, 1.0F);
  // The eye stands on +z near z = 5: triangle 1 lies behind it, 2 is nearest, 3 farthest.
  const TriangleOrder order(triangles_at({{0, 0, 0}, {0, 0, 40}, {0, 0, 2}, {0, 0, -30}}));
  EXPECT_EQ(order.triangles(), 4U);
  EXPECT_EQ(order_of(order.back_to_front(vp.view_proj.m)), (std::vector<std::uint32_t>{3, 0, 2, 1}));
}

TEST(TriangleOrder, PutsTrianglesOnTheEyePlaneLast) {
  // w is z for this matrix: at 0 and at 1e-7 the key is infinite, at 1e-5 it is finite.
  std::array<float, 16> matrix{};
  matrix[11] = 1;  // column 2, row 3: w = z
  matrix[14] = 1;  // column 3, row 2: z' = 1
  const TriangleOrder order(triangles_at({{0, 0, 1e-7F}, {0, 0, 1e-5F}, {0, 0, 0}, {0, 0, 3}}));
  const auto sorted = order_of(order.back_to_front(matrix));
  ASSERT_EQ(sorted.size(), 4U);
  EXPECT_EQ(sorted[0], 3U);
  EXPECT_EQ(sorted[1], 1U);
  EXPECT_EQ((std::set<std::uint32_t>{sorted[2], sorted[3]}), (std::set<std::uint32_t>{0, 2}));
}

}  // namespace triangle_order_test
}  // namespace kelvara::rendering::gpu
