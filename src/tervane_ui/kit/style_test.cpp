/*
 * Checks that pictures drawn ahead on the thread pool give the same paint, pixel for pixel, as
 * pictures drawn during it, and that fonts carry the theme's fallback faces. The picture caches
 * and the look context outlive a test, so the tests clear or reset them around each step.
 */
#include "tervane_ui/kit/style.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::kit {
namespace {

const Shadow shadows[] = {{.color = theme::spec::Color{0, 0, 0, 0.3f}, .y = 4, .blur = 7, .spread = -1},
                          {.color = theme::spec::Color{0.1f, 0.5f, 0.5f, 0.5f}, .blur = 2, .inset = true}};
// Off the pixel grid by (0.5, 0.25): the fraction is part of the picture's key and of the box's
// place within the picture.
const QRectF box(10.5, 9.25, 61, 33);
const QColor tint(20, 120, 200, 200);

// A paint of the box's shadows with the icon over it.
QImage painted() {
  // An image's pixel ratio is 1 unless set. The drawings ahead must be asked for at that ratio
  // too, or their keys would not match the paint's.
  QImage canvas(90, 60, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  paint_shadows(painter, box, 6, shadows);
  painter.drawPixmap(QPointF(20, 15), icon(assets::path(assets::UiIcon::Plus), tint, {17, 17}, 1));
  return canvas;
}

TEST(DrawnAhead, APaintShowsWhatItWouldHaveDrawnItself) {
  testing::test_app();
  forget_pictures();
  const QImage drawn_in_the_paint = painted();
  // Without this the cached pixmaps would answer, and nothing would be drawn ahead.
  forget_pictures();
  QImage drawn_ahead;
  {
    DrawnAhead ahead;
    ahead.shadows(box, 6, shadows, 1);
    ahead.icon(assets::path(assets::UiIcon::Plus), tint, {17, 17}, 1);
    // Painted while `ahead` lives, since its destructor removes the pending pictures.
    drawn_ahead = painted();
  }
  EXPECT_EQ(drawn_ahead, drawn_in_the_paint);
  // Asked for and never painted: going, it waits for its drawings and drops them.
  forget_pictures();
  {
    DrawnAhead unpainted;
    unpainted.shadows(box, 6, shadows, 1);
    unpainted.icon(assets::path(assets::UiIcon::Plus), tint, {17, 17}, 1);
  }
  EXPECT_EQ(painted(), drawn_in_the_paint);
}

TEST(Typefaces, TheUiAndMonospaceFacesFallBackToTheThemesFaceForOtherScripts) {
  testing::test_app();
  theme::look::Context context;
  context.component.font_family = "Space Grotesk";
  context.component.fallback_families = {"Noto Sans CJK SC"};
  use_context(&context);
  const QFont ui = ui_font(14, 600);
  const QFont mono = mono_font(12);
  // The slot holds a bare pointer to the local `context`, so it is cleared before that goes.
  use_context(nullptr);
  EXPECT_EQ(ui.families(), QStringList({"Space Grotesk", "Noto Sans CJK SC"}));
  EXPECT_EQ(ui.weight(), QFont::DemiBold);
  EXPECT_EQ(mono.families(), QStringList({QString::fromStdString(theme::tokens::mono_font()), "Noto Sans CJK SC"}));
  EXPECT_EQ(mono.pixelSize(), 12);
}

}  // namespace
}  // namespace tervane_ui::kit
