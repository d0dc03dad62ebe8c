#include "tervane_image/resize.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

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

// Halves away from zero, as lround, without its call on every sample.
std::uint8_t rounded_byte(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<std::uint8_t>(value + 0.5);  // NOLINT(bugprone-incorrect-roundings): positive here
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// Weights of a triangle filter from `from` samples to `to`, widened by the reduction ratio when
// shrinking so every source sample contributes.
struct Tap {
  std::size_t first;
  std::vector<double> weights;
};

std::vector<Tap> taps(std::uint32_t from, std::uint32_t to) {
  const double scale = static_cast<double>(from) / to;
  const double radius = std::max(scale, 1.0);
  std::vector<Tap> out(to);
  for (std::uint32_t x = 0; x < to; ++x) {
    const double centre = (x + 0.5) * scale;
    const auto left = static_cast<std::int64_t>(std::floor(centre - radius));
    const auto right = static_cast<std::int64_t>(std::ceil(centre + radius));
    const std::int64_t first = std::max<std::int64_t>(left, 0);
    const std::int64_t last = std::min<std::int64_t>(right, from - 1);
    Tap tap{static_cast<std::size_t>(first), {}};
    double sum = 0;
    for (std::int64_t i = first; i <= last; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs((i + 0.5 - centre) / radius));
      tap.weights.push_back(w);
      sum += w;
    }
    if (sum <= 0) {
      // Only when the window holds no sample closer than the radius: take the nearest one.
      const auto nearest = static_cast<std::size_t>(
          std::clamp<std::int64_t>(static_cast<std::int64_t>(centre), 0, static_cast<std::int64_t>(from) - 1));
      tap = Tap{nearest, {1.0}};
    } else {
      for (double& w : tap.weights) w /= sum;
    }
    out[x] = std::move(tap);
  }
  return out;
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

RgbaPicture resize_triangle(const RgbaPicture& source, std::uint32_t width, std::uint32_t height) {
  const auto across = taps(source.width, width);
  const auto down = taps(source.height, height);
  // Rows resampled across, kept only while an output row still needs them (the taps of the
  // output rows move down monotonically), so memory stays a few rows wide.
  std::deque<std::vector<double>> rows;
  std::vector<std::vector<double>> spare;
  std::size_t first_row = 0;  // the source row of rows.front()
  auto resample_across = [&](std::size_t y) {
    std::vector<double> out;
    if (!spare.empty()) {
      out = std::move(spare.back());
      spare.pop_back();
    }
    out.assign(static_cast<std::size_t>(width) * 4, 0.0);
    const std::uint8_t* row = source.pixels.data() + y * source.width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      double* sample = out.data() + static_cast<std::size_t>(x) * 4;
      const auto& tap = across[x];
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const std::uint8_t* in = row + (tap.first + k) * 4;
        for (int c = 0; c < 4; ++c) sample[c] += tap.weights[k] * in[c];
      }
    }
    return out;
  };
  RgbaPicture out{.width = width, .height = height, .pixels = {}};
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  std::vector<double> sums(static_cast<std::size_t>(width) * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto& tap = down[y];
    while (!rows.empty() && first_row < tap.first) {
      spare.push_back(std::move(rows.front()));
      rows.pop_front();
      ++first_row;
    }
    if (rows.empty()) first_row = tap.first;
    while (first_row + rows.size() < tap.first + tap.weights.size()) {
      rows.push_back(resample_across(first_row + rows.size()));
    }
    // Each sample adds its taps in order, as a column-by-column pass would.
    std::fill(sums.begin(), sums.end(), 0.0);
    for (std::size_t k = 0; k < tap.weights.size(); ++k) {
      const double* in = rows[tap.first + k - first_row].data();
      const double weight = tap.weights[k];
      for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += weight * in[i];
    }
    std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::size_t i = 0; i < sums.size(); ++i) row[i] = rounded_byte(sums[i]);
  }
  return out;
}

}  // namespace tervane_image
