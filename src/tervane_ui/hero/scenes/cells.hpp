// Small colour and integer helpers shared by the hero scenes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::scenes::cells {

using raster::Rgb;

// 0xRRGGBB as channels in 0..1.
constexpr Rgb hex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f};
}

inline Rgb scaled(const Rgb& c, float k) noexcept { return {c[0] * k, c[1] * k, c[2] * k}; }
inline Rgb plus(const Rgb& a, const Rgb& b) noexcept { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Rgb times(const Rgb& a, const Rgb& b) noexcept { return {a[0] * b[0], a[1] * b[1], a[2] * b[2]}; }

// s²·(3 − 2s), for s already in 0..1.
inline float smoothstep(float s) noexcept { return s * s * (3.0f - 2.0f * s); }
inline float clamp01(float v) noexcept { return std::clamp(v, 0.0f, 1.0f); }
inline float fraction(float v) noexcept { return v - std::trunc(v); }
// Nearest integer, halves away from zero.
inline int round_int(float v) noexcept { return static_cast<int>(std::round(v)); }

// Integer division rounding toward minus infinity.
constexpr int floor_div(int a, int b) noexcept {
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int floor_mod(int a, int b) noexcept { return a - floor_div(a, b) * b; }

// The brightness of a light fraction b in 0..1: one fifth in the dark, 1 at full light.
inline float brightness(float b) noexcept { return std::pow(b / (4.0f - 3.0f * b), 0.6f) * 0.8f + 0.2f; }

}  // namespace tervane_ui::hero::scenes::cells
