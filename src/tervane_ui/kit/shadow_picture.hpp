// The picture of a rounded box's shadows, worked out pixel by pixel. A blur is the stack of faint
// layers spread over the blur's width that the look has always drawn it with: outer shadows show
// outside the box only, inset ones inside it only. Filling each layer as a path with a clip cost
// about a third of a millisecond a picture, and a first window needs a dozen of them.
//
//   QImage picture = kit::shadow_picture({242, 65}, 1.0, QRectF(10.5, 10, 221, 44), 4, shadows);
//
// Any thread.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <span>

#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::kit {

// `pixels` is the picture's size in device pixels, `box` the box in the picture's logical
// coordinates (device pixels over `device_pixel_ratio`). Transparent where no shadow falls.
QImage shadow_picture(QSize pixels, qreal device_pixel_ratio, const QRectF& box, qreal radius,
                      std::span<const theme::tokens::Shadow> shadows);

}  // namespace tervane_ui::kit
