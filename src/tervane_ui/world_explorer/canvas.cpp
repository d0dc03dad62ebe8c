/*
 * Paints a map frame with QPainter: tiles first, then grid lines, rectangles and sprites, each
 * over the last. Tile and sprite pixels are turned into Qt images once and kept in two caches.
 * Each paint stamps the pictures it uses with its own number, and trimming afterwards drops those
 * with the oldest stamps. Routes are drawn by a separate function that keeps no state.
 */
#include "tervane_ui/world_explorer/canvas.hpp"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "tervane_map_render/scene.hpp"

namespace tervane_ui::world_explorer {

namespace {

using tervane_map_render::frame::Sprite;
using tervane_map_render::frame::Tile;

constexpr std::uint32_t side = 256;
constexpr std::uint32_t bordered = side + 2;

// Copies a tile into a picture one pixel larger on each side and swaps red and blue on the way.
// The border repeats the nearest edge pixel, so smooth scaling at a tile's edge samples its own
// colour. The input must hold 256 * 256 * 4 bytes, which paint checks before calling.
QImage tile_picture(const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> bgra(std::size_t{bordered} * bordered * 4);
  for (std::uint32_t y = 0; y < bordered; ++y) {
    // Signed, so that row 0 gives -1 and is clamped to 0 instead of wrapping round. Rows 0 and 1
    // both read source row 0, and row 257 reads row 255.
    const auto sy = std::clamp<std::int64_t>(std::int64_t{y} - 1, 0, side - 1);
    for (std::uint32_t x = 0; x < bordered; ++x) {
      const auto sx = std::clamp<std::int64_t>(std::int64_t{x} - 1, 0, side - 1);
      const auto* in = rgba.data() + (sy * side + sx) * 4;
      auto* out = bgra.data() + (std::size_t{y} * bordered + x) * 4;
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  return render_image(bordered, bordered, bgra);
}

// Scales the sprite to its size in device pixels and puts the opacity into its alpha, so alpha 200
// at 50 percent becomes 100. A sprite without pixels gives a null image.
QImage sprite_picture(const Sprite& sprite, std::uint32_t size, std::uint32_t percent) {
  if (!sprite.pixels) return {};
  auto scaled = tervane_map_render::scene::scale_to(*sprite.pixels, sprite.width, sprite.height, size);
  for (std::size_t i = 0; i + 3 < scaled.size(); i += 4) {
    std::swap(scaled[i], scaled[i + 2]);
    const auto alpha = std::lround(scaled[i + 3] * static_cast<double>(percent) / 100.0);
    scaled[i + 3] = static_cast<std::uint8_t>(std::min<long>(alpha, 255));
  }
  return render_image(size, size, scaled);
}

// Drops the least recently painted pictures until `keep` are left.
template <class Map>
void trim(Map& cache, std::size_t keep) {
  if (cache.size() <= keep) return;
  std::vector<std::pair<std::uint64_t, typename Map::iterator>> order;
  order.reserve(cache.size());
  for (auto it = cache.begin(); it != cache.end(); ++it) order.emplace_back(it->second.used, it);
  std::ranges::sort(order, [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto excess = cache.size() - keep;
  for (std::size_t i = 0; i < excess; ++i) cache.erase(order[i].second);
}

// Rounds a position to a whole device pixel: 10.4 at a ratio of 1.5 is 15.6 device pixels, which
// becomes 16, or about 10.67. The ratio must not be zero.
double snap(double value, double dpr) { return std::round(value * dpr) / dpr; }

struct GridContext {
  QPainter& painter;
  QRectF area;
  double dpr = 1;
  double centre_x = 0;
  double centre_z = 0;
  double scale = 1;
};

// Draws the lines at multiples of the spacing, in blocks, that fall inside the area, first the
// vertical ones and then the horizontal ones.
void paint_grid(const GridContext& grid, double spacing, double alpha) {
  const double w = grid.area.width();
  const double h = grid.area.height();
  // One device pixel thick: half a unit at a ratio of 2, and never more than one unit.
  const double line = 1 / std::max(grid.dpr, 1.0);
  const QColor colour(0, 0, 0, static_cast<int>(std::lround(alpha * 255)));
  const auto axis = [&](double centre, double half, double extent, bool vertical) {
    // Numbers of the first and last line in view. With centre 0, 800 pixels, scale 1 and spacing
    // 16, they run from -25 to 25, which is 51 lines.
    const auto first = static_cast<std::int64_t>(std::ceil((centre - half) / spacing));
    const auto last = static_cast<std::int64_t>(std::floor((centre + half) / spacing));
    // Past the limit the axis gets no lines at all instead of a part of them. The other axis is
    // judged on its own.
    if (last < first || static_cast<std::size_t>(last - first + 1) > grid_line_limit) return;
    for (auto k = first; k <= last; ++k) {
      const double at = std::round(grid.dpr * ((spacing * static_cast<double>(k) - centre) / grid.scale + extent / 2)) /
                        grid.dpr;
      if (vertical) {
        grid.painter.fillRect(QRectF(grid.area.x() + at, grid.area.y(), line, h), colour);
      } else {
        grid.painter.fillRect(QRectF(grid.area.x(), grid.area.y() + at, w, line), colour);
      }
    }
  };
  axis(grid.centre_x, w * grid.scale / 2, w, true);
  axis(grid.centre_z, h * grid.scale / 2, h, false);
}

}  // namespace

// Makes an opaque checkerboard of 16-pixel squares in two greys, 80 and 96. For a failed tile red
// is raised by 32, to 112 and 128, which tints the same pattern.
tervane_map_render::frame::Pixels placeholder_pattern(bool failed) {
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t{side} * side * 4);
  for (std::uint32_t i = 0; i < side * side; ++i) {
    const auto x = i % side;
    const auto y = i / side;
    const std::uint8_t v = ((y / 16) % 2) != ((x / 16) % 2) ? 96 : 80;
    auto* p = pixels->data() + std::size_t{i} * 4;
    p[0] = failed ? static_cast<std::uint8_t>(v + 32) : v;
    p[1] = v;
    p[2] = v;
    p[3] = 255;
  }
  return pixels;
}

QImage render_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra) {
  // A buffer that does not match the size gives a null image, so the row copies below cannot read
  // past its end.
  if (width == 0 || height == 0 || bgra.size() != std::size_t{width} * height * 4) return {};
  // Little-endian ARGB32 is blue, green, red, alpha in memory. Premultiplied once here so
  // every later paint blends without converting.
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(image.scanLine(static_cast<int>(y)), bgra.data() + std::size_t{y} * width * 4, std::size_t{width} * 4);
  }
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  return image;
}

void Painter::paint(QPainter& painter, const Frame& frame, QRectF area, double dpr, Stats& stats) {
  if (busy_) return;  // one paint at a time; a nested one would corrupt the use marks
  busy_ = true;
  const auto start = std::chrono::steady_clock::now();
  const auto paint_no = ++paints_;
  std::uint64_t made = 0;
  std::size_t tiles_painted = 0;
  std::size_t sprites_painted = 0;
  const double w = area.width();
  const double h = area.height();
  // Zero, negative and NaN scales all fail the comparison and become 1, so the divisions below
  // stay defined.
  const double scale = frame.scale > 0 ? frame.scale : 1;
  const QPointF o = area.topLeft();

  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const Tile& tile : frame.tiles) {
    const double ux = w / 2 + (tile.x - frame.centre_x) / scale;
    const double uy = h / 2 + (tile.z - frame.centre_z) / scale;
    const double vx = w / 2 + (tile.x + tile.span - frame.centre_x) / scale;
    const double vy = h / 2 + (tile.z + tile.span - frame.centre_z) / scale;
    // A tile out of view is skipped before the cache is touched, so its picture keeps its old
    // stamp and becomes a candidate for trimming.
    if (ux > w || uy > h || vx < 0 || vy < 0) continue;
    if (!tile.pixels || tile.pixels->size() != tervane_map_render::frame::tile_bytes) continue;
    // The key alone decides whether a picture is reused. Changed pixels under an old key would not
    // show until the picture is dropped.
    auto found = tiles_.find(tile.key);
    if (found == tiles_.end()) {
      found = tiles_.emplace(tile.key, Cached{tile_picture(*tile.pixels), 0}).first;
      ++made;
    }
    found->second.used = paint_no;
    // The inner 256 pixels onto the tile's rectangle; the border only feeds edge sampling.
    painter.drawImage(QRectF(o.x() + ux, o.y() + uy, vx - ux, vy - uy), found->second.image,
                      QRectF(1, 1, side, side));
    ++tiles_painted;
  }

  const GridContext grid{painter, area, dpr, frame.centre_x, frame.centre_z, scale};
  // At scale 4 a chunk of 16 blocks is 4 pixels wide. Farther out the lines would crowd together,
  // so they are left out.
  if (frame.chunk_grid && scale <= 4) paint_grid(grid, 16, 0.35);
  if (frame.region_lines) paint_grid(grid, 512, 0.65);

  for (const auto& rect : frame.rectangles) {
    // The corners may come in either order. Both are snapped, so the sides fall on whole device
    // pixels.
    const double x0 = snap(std::min(rect.x0, rect.x1), dpr);
    const double y0 = snap(std::min(rect.y0, rect.y1), dpr);
    const double x1 = snap(std::max(rect.x0, rect.x1), dpr);
    const double y1 = snap(std::max(rect.y0, rect.y1), dpr);
    if (x1 < 0 || y1 < 0 || x0 > w || y0 > h) continue;
    painter.fillRect(QRectF(o.x() + x0, o.y() + y0, x1 - x0, y1 - y0),
                     QColor(rect.rgba[0], rect.rgba[1], rect.rgba[2], rect.rgba[3]));
  }

  for (const Sprite& sprite : frame.sprites) {
    const double display = sprite.size;
    const double left = snap(sprite.x - display / 2, dpr);
    const double top = snap(sprite.y - display / 2, dpr);
    if (left + display < 0 || top + display < 0 || left > w || top > h) continue;
    // NaN is tested first because clamping would pass it on, and it has no meaningful rounding.
    const double opacity = std::isnan(sprite.opacity) ? 0.0 : std::clamp(static_cast<double>(sprite.opacity), 0.0, 1.0);
    const auto percent = static_cast<std::uint32_t>(std::min<long>(std::lround(opacity * 100), 255));
    // The picture is made in device pixels: a display size of 16 at a ratio of 1.5 gives 24. The
    // minimum of 1 keeps a tiny sprite from asking for an empty picture.
    const auto size = static_cast<std::uint32_t>(std::max<long>(std::lround(dpr * display), 1));
    // Size and opacity are part of the key, since both are baked into the picture. Rounding
    // opacity to whole percents keeps a fade to at most 101 pictures for each size.
    SpriteKey key{sprite.key, size, percent};
    auto found = sprites_.find(key);
    if (found == sprites_.end()) {
      found = sprites_.emplace(std::move(key), Cached{sprite_picture(sprite, size, percent), 0}).first;
      ++made;
    }
    found->second.used = paint_no;
    // A sprite without a picture is cached as a null image too, so it is not converted again on
    // each paint.
    if (!found->second.image.isNull()) {
      painter.drawImage(QRectF(o.x() + left, o.y() + top, display, display), found->second.image);
    }
    ++sprites_painted;
  }
  painter.restore();

  // What this paint used carries the highest stamp and is at most the painted count, so trimming
  // removes only older pictures.
  trim(tiles_, tiles_painted + cache_headroom);
  trim(sprites_, sprites_painted + cache_headroom);

  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  stats.add(Counter::CanvasPaints, 1);
  stats.add(Counter::CanvasTiles, tiles_painted);
  stats.add(Counter::CanvasSprites, sprites_painted);
  stats.add(Counter::CanvasNewImages, made);
  stats.add(Counter::CanvasCpuTime, static_cast<std::uint64_t>(elapsed.count()));
  busy_ = false;
}

// Empties both caches. The next paint builds its pictures again from the frame's pixels.
void Painter::release() {
  tiles_.clear();
  sprites_.clear();
}

void paint_routes(QPainter& painter, std::span<const Route> routes, QRectF area, double centre_x, double centre_z,
                  double scale) {
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0)) return;
  const QPointF middle = area.topLeft() + QPointF(area.width() / 2, area.height() / 2);
  std::size_t budget = route_point_limit;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const auto& route : routes) {
    if (budget == 0) break;
    if (route.points.size() < 2) continue;
    // All routes share one budget of points. The route that exceeds what is left is drawn from its
    // start and cut off there, and later ones are not drawn.
    const auto count = std::min(route.points.size(), budget);
    budget -= count;
    // Only one point was left in the budget, which cannot make a line.
    if (count < 2) break;
    QPainterPath path;
    for (std::size_t i = 0; i < count; ++i) {
      const QPointF at = middle + QPointF((route.points[i].x - centre_x) / scale, (route.points[i].z - centre_z) / scale);
      if (i == 0) {
        path.moveTo(at);
      } else {
        path.lineTo(at);
      }
    }
    painter.setPen(QPen(QColor(route.rgb[0], route.rgb[1], route.rgb[2], 223), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
  painter.restore();
}

}  // namespace tervane_ui::world_explorer
