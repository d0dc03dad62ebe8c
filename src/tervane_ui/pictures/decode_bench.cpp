// Decoding and fitting 200 mixed pictures (photos as JPEG, screenshots as PNG, WebP, GIF) into
// the standard cache's 2048 px against decoding the same bytes at full size with QImageReader,
// the platform's own decoder: the fitted path should cost at most 1.3 times as much.
//
//   tervane_ui_bench --benchmark_filter=mixed --benchmark_repetitions=5
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_image/test_animations.hpp"
#include "tervane_ui/pictures/decode.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A smooth picture with some grain, so the encoders have something like a photo to work on.
QImage scene(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      int grain = static_cast<int>(noise & 15);
      row[x] = qRgb((x * 255 / width + seed * 40 + grain) & 255, (y * 255 / height + grain) & 255,
                    static_cast<int>(128 + 100 * std::sin((x + y + seed) / 90.0)));
    }
  }
  return image;
}

Bytes encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return Bytes(data.begin(), data.end());
}

Bytes gif(int side, int seed) {
  std::vector<tervane_image::testing_pictures::GifFrame> frames(1);
  frames[0].indices.resize(std::size_t(side) * side);
  for (int i = 0; i < side * side; ++i)
    frames[0].indices[std::size_t(i)] = std::uint8_t((i % side + i / side + seed) & 255);
  return tervane_image::testing_pictures::encode_gif(side, side, frames);
}

// 200 pictures: five of each kind, each ten times.
const std::vector<Bytes>& pictures() {
  static const std::vector<Bytes> all = [] {
    std::vector<Bytes> kinds;
    for (int seed = 0; seed < 5; ++seed) {
      kinds.push_back(encoded(scene(3000, 2000, seed), "JPEG", 85));  // a photo
      kinds.push_back(encoded(scene(1920, 1080, seed), "PNG"));       // a screenshot
      kinds.push_back(encoded(scene(1200, 800, seed), "WEBP", 80));   // a gallery picture
      kinds.push_back(gif(400, seed));                                // an animated icon's first frame
    }
    std::vector<Bytes> out;
    for (int round = 0; round < 10; ++round) out.insert(out.end(), kinds.begin(), kinds.end());
    return out;
  }();
  return all;
}

void mixed_decode_and_fit(benchmark::State& state) {
  const auto& all = pictures();
  for (auto _ : state) {
    for (const Bytes& bytes : all) {
      auto picture = tervane_ui::pictures::decode(bytes, tervane_ui::pictures::PictureCache::frame_bytes_limit, 2048);
      if (!picture) state.SkipWithError(picture.error().text.c_str());
      benchmark::DoNotOptimize(picture);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(mixed_decode_and_fit)->Unit(benchmark::kMillisecond)->UseRealTime();

void mixed_qimagereader_full_size(benchmark::State& state) {
  const auto& all = pictures();
  for (auto _ : state) {
    for (const Bytes& bytes : all) {
      QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
      QBuffer buffer(&data);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer);
      QImage image = reader.read();
      if (image.isNull()) state.SkipWithError("QImageReader could not read a picture");
      benchmark::DoNotOptimize(image);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(mixed_qimagereader_full_size)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
