// Resizing: Lanczos resampling (radius 3) of RGB pictures and a triangle (linear) filter of RGBA
// pictures, each one separable pass per direction.
//
// Rows are resampled across first and kept only while the output still needs them, so
// memory stays a few rows wide whatever the source height.
//
// Each output pixel weighs the source pixels within three source-scaled units of its centre by
// sinc(x)·sinc(x/3), widening the window by the reduction ratio when shrinking so that every
// source pixel contributes; weights are normalised per output pixel and results rounded and
// clamped to 0..255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tervane_image/picture.hpp"

namespace tervane_image {

RgbPicture resize_lanczos3(const RgbPicture& source, std::uint32_t width, std::uint32_t height);

// The picture scaled to `width` x `height` with a linear (triangle) filter, widened by the
// reduction ratio when shrinking so that every source pixel contributes.
RgbaPicture resize_triangle(const RgbaPicture& source, std::uint32_t width, std::uint32_t height);

// How four bytes of a pixel lie in memory: red, green, blue, alpha; or one native 32-bit word
// 0xAARRGGBB, as Qt's ARGB32 images hold them.
enum class PixelOrder : std::uint8_t { Rgba, Argb32 };

// The same, written straight into `out`: `height` rows of `width` pixels in `order`, `stride`
// bytes apart (at least `width` * 4). Nothing is written when `out` is too small for them.
void resize_triangle_into(const RgbaPicture& source, std::uint32_t width, std::uint32_t height, PixelOrder order,
                          std::span<std::uint8_t> out, std::size_t stride);

}  // namespace tervane_image
