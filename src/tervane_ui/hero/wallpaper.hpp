// The hero's fade into the page when it shows the user's wallpaper picture: on a see-through
// page a stack of 44 translucent 2 px strips below the cut, on an opaque page a dithered pixel
// dissolve in the page colour with the scenes' pixel grain.
//
//   for (const Quad& q : dissolve_quads(box, page)) painter.fillRect(q.box, q.colour);
#pragma once

#include <QColor>
#include <QRectF>
#include <array>
#include <vector>

class QImage;
class QPainter;

namespace tervane_ui::hero::wallpaper {

inline constexpr std::size_t fade_strips = 44;

// The opacity of strip layer k; stacked, the picture shows at 1 − s((j + 0.5)/44) in strip j.
std::array<float, fade_strips> fade_layers();

struct Quad {
  QRectF box;
  QColor colour;
};

// The opaque page's dissolve over `box`: per row a translucent full-width ramp plus dithered
// cells in the full page colour; nothing for a box under 1 px either way.
std::vector<Quad> dissolve_quads(const QRectF& box, const QColor& page);

// The whole view over `box` (the picture's height): the picture (none while it loads) scaled to
// cover with its two darkening shades, then its fade into the page. On a see-through page the
// cut is snapped to device pixels of `scale`.
void paint_view(QPainter& painter, const QRectF& box, const QImage* image, const QColor& page, double scale);

}  // namespace tervane_ui::hero::wallpaper
