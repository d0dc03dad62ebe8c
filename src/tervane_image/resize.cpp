#include "tervane_image/resize.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tervane_image {
namespace {

constexpr double support = 3.0;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  double a = x * std::numbers::pi;
  return std::sin(a) / a;
}

double lanczos3(double x) { return std::abs(x) < support ? sinc(x) * sinc(x / support) : 0.0; }

// The source range and normalised weights of one output position.
struct Taps {
  std::size_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> taps_for(std::uint32_t source, std::uint32_t target) {
  double ratio = static_cast<double>(source) / target;
  double scale = std::max(ratio, 1.0);
  double reach = support * scale;
  std::vector<Taps> all(target);
  for (std::uint32_t out = 0; out < target; ++out) {
    double centre = (out + 0.5) * ratio;
    auto left = static_cast<std::int64_t>(std::floor(centre - reach));
    left = std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(source) - 1);
    auto right = static_cast<std::int64_t>(std::ceil(centre + reach));
    right = std::clamp<std::int64_t>(right, left + 1, source);
    auto& taps = all[out];
    taps.first = static_cast<std::size_t>(left);
    double sum = 0.0;
    std::vector<double> raw;
    for (auto i = left; i < right; ++i) {
      double w = lanczos3((static_cast<double>(i) - (centre - 0.5)) / scale);
      raw.push_back(w);
      sum += w;
    }
    for (double w : raw) taps.weights.push_back(static_cast<float>(sum != 0.0 ? w / sum : 0.0));
  }
  return all;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// One RGBA pixel as four floats: each filter step is then one vector multiply-add.
using Pixel = float __attribute__((vector_size(16)));

Pixel to_pixel(const std::uint8_t* bytes) {
#if defined(__SSE2__)
  std::int32_t packed;
  std::memcpy(&packed, bytes, sizeof packed);
  const __m128i zero = _mm_setzero_si128();
  const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero));
#else
  return Pixel{static_cast<float>(bytes[0]), static_cast<float>(bytes[1]), static_cast<float>(bytes[2]),
               static_cast<float>(bytes[3])};
#endif
}

// Rounded (halves up) and clamped to 0..255.
void store_pixel(Pixel value, std::uint8_t* bytes) {
#if defined(__SSE2__)
  const __m128i whole = _mm_cvttps_epi32(_mm_add_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(0.5f)));
  const __m128i words = _mm_packs_epi32(whole, whole);
  const std::int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  std::memcpy(bytes, &packed, sizeof packed);
#else
  for (int c = 0; c < 4; ++c) {
    bytes[c] = static_cast<std::uint8_t>(std::min(std::max(value[c], 0.0f) + 0.5f, 255.0f));
  }
#endif
}

// Weights of a triangle filter from `from` samples to `to`, widened by the reduction ratio when
// shrinking so every source sample contributes. Each output's weights sit at `width` apart in one
// array, so the passes read them without chasing a vector per sample.
struct TriangleTaps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;
  std::size_t width = 0;
};

TriangleTaps triangle_taps(std::uint32_t from, std::uint32_t to) {
  const double scale = static_cast<double>(from) / to;
  const double radius = std::max(scale, 1.0);
  TriangleTaps taps;
  taps.width = static_cast<std::size_t>(std::ceil(2 * radius)) + 2;
  taps.first.resize(to);
  taps.count.resize(to);
  taps.weights.assign(taps.width * to, 0.0f);
  std::vector<double> raw;
  for (std::uint32_t x = 0; x < to; ++x) {
    const double centre = (x + 0.5) * scale;
    const auto left = static_cast<std::int64_t>(std::floor(centre - radius));
    const auto right = static_cast<std::int64_t>(std::ceil(centre + radius));
    const std::int64_t first = std::max<std::int64_t>(left, 0);
    const std::int64_t last = std::min<std::int64_t>(right, from - 1);
    raw.clear();
    double sum = 0;
    for (std::int64_t i = first; i <= last; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs((i + 0.5 - centre) / radius));
      raw.push_back(w);
      sum += w;
    }
    float* weights = taps.weights.data() + x * taps.width;
    if (sum <= 0) {
      // Only when the window holds no sample closer than the radius: take the nearest one.
      taps.first[x] = static_cast<std::uint32_t>(
          std::clamp<std::int64_t>(static_cast<std::int64_t>(centre), 0, static_cast<std::int64_t>(from) - 1));
      taps.count[x] = 1;
      weights[0] = 1.0f;
      continue;
    }
    // Zero weights at either end of the window are dropped.
    std::size_t begin = 0;
    std::size_t end = raw.size();
    while (raw[begin] == 0.0) ++begin;
    while (raw[end - 1] == 0.0) --end;
    taps.first[x] = static_cast<std::uint32_t>(first + static_cast<std::int64_t>(begin));
    taps.count[x] = static_cast<std::uint32_t>(end - begin);
    for (std::size_t k = begin; k < end; ++k) weights[k - begin] = static_cast<float>(raw[k] / sum);
  }
  return taps;
}

}  // namespace

RgbPicture resize_lanczos3(const RgbPicture& source, std::uint32_t width, std::uint32_t height) {
  const std::size_t sw = source.width;
  auto horizontal = taps_for(source.width, width);
  auto vertical = taps_for(source.height, height);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;

  // Source rows resampled to the new width, kept only while an output row still needs them.
  // The windows of later output rows never start before those of earlier ones, and each is
  // read in order from its first row, so the kept rows are always consecutive from
  // `window_first`: a row is found by its offset, not by a search.
  std::deque<std::vector<float>> window;
  std::size_t window_first = 0;
  auto wide_row = [&](std::size_t y) -> const std::vector<float>& {
    if (y >= window_first && y - window_first < window.size()) return window[y - window_first];
    if (window.empty()) window_first = y;
    std::vector<float> out(stride);
    const auto* row = source.pixels.data() + y * sw * 3;
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto& taps = horizontal[x];
      float r = 0, g = 0, b = 0;
      for (std::size_t k = 0; k < taps.weights.size(); ++k) {
        const auto* p = row + (taps.first + k) * 3;
        float w = taps.weights[k];
        r += w * p[0];
        g += w * p[1];
        b += w * p[2];
      }
      out[x * 3] = r;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = b;
    }
    window.push_back(std::move(out));
    return window.back();
  };

  RgbPicture result{width, height, std::vector<std::uint8_t>(stride * height)};
  std::vector<float> sums(stride);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto& taps = vertical[y];
    while (!window.empty() && window_first < taps.first) {
      window.pop_front();
      ++window_first;
    }
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (std::size_t k = 0; k < taps.weights.size(); ++k) {
      const auto& row = wide_row(taps.first + k);
      float w = taps.weights[k];
      for (std::size_t i = 0; i < stride; ++i) sums[i] += w * row[i];
    }
    auto* out = result.pixels.data() + static_cast<std::size_t>(y) * stride;
    for (std::size_t i = 0; i < stride; ++i) out[i] = to_byte(sums[i]);
  }
  return result;
}

void resize_triangle_into(const RgbaPicture& source, std::uint32_t width, std::uint32_t height, PixelOrder order,
                          std::span<std::uint8_t> out, std::size_t stride) {
  if (width == 0 || height == 0 || stride < std::size_t{width} * 4 ||
      out.size() < stride * (height - 1) + std::size_t{width} * 4) {
    return;
  }
  const TriangleTaps across = triangle_taps(source.width, width);
  const TriangleTaps down = triangle_taps(source.height, height);
  // Rows resampled across, kept only while an output row still needs them (the taps of the
  // output rows move down monotonically), so memory stays a few rows wide. A ring of slots
  // indexed by source row: a window never spans more rows than the taps are wide.
  const std::size_t slots = down.width;
  std::vector<std::vector<Pixel>> rows(slots, std::vector<Pixel>(width));
  std::vector<std::int64_t> held(slots, -1);  // the source row each slot holds
  auto resample_across = [&](std::uint32_t y, std::vector<Pixel>& out) {
    const std::uint8_t* row = source.pixels.data() + static_cast<std::size_t>(y) * source.width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      const float* weights = across.weights.data() + x * across.width;
      const std::uint8_t* in = row + static_cast<std::size_t>(across.first[x]) * 4;
      Pixel sum{};
      for (std::uint32_t k = 0; k < across.count[x]; ++k, in += 4) sum += weights[k] * to_pixel(in);
      out[x] = sum;
    }
  };
  // An ARGB32 word holds blue, green, red, alpha from its lowest byte up on a little-endian
  // machine, alpha, red, green, blue in memory on a big-endian one.
  const bool argb = order == PixelOrder::Argb32;
  constexpr bool little_endian = std::endian::native == std::endian::little;
  std::vector<Pixel> sums(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    const float* weights = down.weights.data() + y * down.width;
    std::fill(sums.begin(), sums.end(), Pixel{});
    for (std::uint32_t k = 0; k < down.count[y]; ++k) {
      const std::uint32_t source_row = down.first[y] + k;
      const std::size_t slot = source_row % slots;
      if (held[slot] != source_row) {
        resample_across(source_row, rows[slot]);
        held[slot] = source_row;
      }
      const Pixel* in = rows[slot].data();
      const float weight = weights[k];
      for (std::uint32_t x = 0; x < width; ++x) sums[x] += weight * in[x];
    }
    std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * stride;
    if (!argb) {
      for (std::uint32_t x = 0; x < width; ++x) store_pixel(sums[x], row + static_cast<std::size_t>(x) * 4);
    } else if constexpr (little_endian) {
      for (std::uint32_t x = 0; x < width; ++x) {
        store_pixel(__builtin_shufflevector(sums[x], sums[x], 2, 1, 0, 3), row + static_cast<std::size_t>(x) * 4);
      }
    } else {
      for (std::uint32_t x = 0; x < width; ++x) {
        store_pixel(__builtin_shufflevector(sums[x], sums[x], 3, 0, 1, 2), row + static_cast<std::size_t>(x) * 4);
      }
    }
  }
}

RgbaPicture resize_triangle(const RgbaPicture& source, std::uint32_t width, std::uint32_t height) {
  RgbaPicture out{.width = width, .height = height, .pixels = {}};
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  resize_triangle_into(source, width, height, PixelOrder::Rgba, out.pixels, std::size_t{width} * 4);
  return out;
}

}  // namespace tervane_image
