// The two steps of picking a block under a pixel: the camera ray through the pixel (in grid
// coordinates, where cell n spans [n, n + 1)) and a voxel walk along it that stops at the first
// cell `accept` takes.
//
//   auto ray = pick::camera_ray(camera, bounds_min, bounds_max, 640, 480, 320.5F, 240.5F);
//   auto cell = ray ? pick::march(*ray, box_min, box_max, is_solid) : std::nullopt;
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "kelvara/rendering/camera.hpp"

namespace tervane_schematic_render::pick {

using Cell = std::array<std::int32_t, 3>;
using kelvara::rendering::Vec3;

struct Ray {
  Vec3 origin{};
  Vec3 direction{};  // not normalised
};

// Nothing when the pixel's ray is degenerate (a singular matrix, an eye at infinity).
std::optional<Ray> camera_ray(const kelvara::rendering::RenderCamera& camera, const Vec3& bounds_min,
                              const Vec3& bounds_max, std::uint32_t width, std::uint32_t height, float x, float y);

// The first cell of the inclusive box `min`..`max` along the ray that `accept` takes.
std::optional<Cell> march(const Ray& ray, const Cell& min, const Cell& max,
                          const std::function<bool(const Cell&)>& accept);

}  // namespace tervane_schematic_render::pick
