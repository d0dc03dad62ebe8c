// The map's CPU painter: tiles, chunk and region grids, highlight rectangles, icons and routes
// drawn with QPainter. Each tile becomes a 258 x 258 picture whose one-pixel border repeats the
// edge, drawn so its inner 256 pixels fall exactly on the tile: sampling at the edges reads the
// tile's own border, so neighbouring tiles meet without seams. Pictures are cached by tile name
// and by (icon, device size, alpha), and both caches shrink after every paint to what it drew
// plus 64.
//
//   Painter painter;
//   painter.paint(qpainter, frame, area, device_pixel_ratio, stats);
#pragma once

#include <QImage>
#include <QRectF>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "tervane_map_render/frame.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_ui/world_explorer/stats.hpp"

class QPainter;

namespace tervane_ui::world_explorer {

inline constexpr std::size_t cache_headroom = 64;
inline constexpr std::size_t grid_line_limit = 601;
inline constexpr std::size_t route_point_limit = 4096;

// The 256 x 256 RGBA checkerboard of a tile not there yet; `failed` tints it red.
tervane_map_render::frame::Pixels placeholder_pattern(bool failed);

// A picture from exactly width x 4 x height bytes in blue, green, red, alpha order (not
// premultiplied); a null picture when the byte count differs.
QImage render_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra);

// A highlight, corners in pixels from the map area's top-left corner.
struct Rectangle {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  std::array<std::uint8_t, 4> rgba{};
};

struct Route {
  std::vector<tervane_plugin_api::map::MapPoint> points;
  std::array<std::uint8_t, 3> rgb{};
};

struct Frame {
  std::vector<tervane_map_render::frame::Tile> tiles;
  std::vector<tervane_map_render::frame::Sprite> sprites;
  std::vector<Rectangle> rectangles;
  double centre_x = 0;
  double centre_z = 0;
  double scale = 1;
  bool chunk_grid = false;
  bool region_lines = false;
};

class Painter {
 public:
  // Draws `frame` into `area` (window coordinates) of a surface with device-pixel ratio `dpr`.
  void paint(QPainter& painter, const Frame& frame, QRectF area, double dpr, Stats& stats);
  // Lets every cached picture go.
  void release();

  std::size_t cached_tiles() const { return tiles_.size(); }
  std::size_t cached_sprites() const { return sprites_.size(); }

 private:
  struct Cached {
    QImage image;
    std::uint64_t used = 0;
  };
  using SpriteKey = std::tuple<std::string, std::uint32_t, std::uint32_t>;  // name, device size, alpha %

  std::unordered_map<std::string, Cached> tiles_;
  std::map<SpriteKey, Cached> sprites_;
  std::uint64_t paints_ = 0;
  bool busy_ = false;
};

// Strokes routes two pixels wide over the map area, at most 4,096 points in all.
void paint_routes(QPainter& painter, std::span<const Route> routes, QRectF area, double centre_x, double centre_z,
                  double scale);

}  // namespace tervane_ui::world_explorer
