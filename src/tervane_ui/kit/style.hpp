// What every painted control reads while it paints: the application's look values (for the
// current tokens and the interface scale), rem lengths, the UI, monospace and seven-segment
// fonts, the embedded icons in a colour, and the box shadows Qt Widgets lacks (outer and inset,
// with blur and spread, the focus ring outside the box).
//
//   Body body = kit::body();                       // each paint, never cached
//   QFont label = kit::ui_font(kit::rem(0.875f), 500);
//   kit::paint_shadows(p, box, 4, tokens::key_shadow(body));
//   p.drawPixmap(at, kit::icon(assets::path(UiIcon::Plus), kit::qcolor(body.ink), {14, 14}, dpr));
//
// UI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/spec.hpp"
#include "tervane_ui/theme/tokens.hpp"

class QPainter;
class QWidget;

namespace tervane_ui::kit {

using theme::spec::Body;
using theme::spec::Color;
using theme::tokens::Shadow;

// The application's look values; until set, a light component theme without a look.
void use_context(const theme::look::Context* context);
const theme::look::Context& context();

// `Body::current` of the application's look values.
Body body();
// A length in rem: times the base font size (16 px at 100 %).
float rem(float value);

QColor qcolor(Color color);
// Qt's rendering of HSLA loses nothing we draw with; the alpha factor multiplies alpha.
QColor qcolor(Color color, float alpha_factor);
// A style sheet rule that sets a label's text colour.
QString colour_rule(Color color);

QFont ui_font(float pixel_size, int weight = 400);
QFont mono_font(float pixel_size, int weight = 400);
// "DSEG7 Classic": "8" lights every segment, "!" is a blank cell of full digit width.
QFont segment_font(float pixel_size);

// An embedded SVG icon drawn in `color` at `size` logical pixels.
QPixmap icon(std::string_view path, const QColor& color, QSizeF size, qreal device_pixel_ratio);

QPainterPath rounded(const QRectF& box, qreal radius);

// Paints the shadows of a box of that radius, in list order: outer ones outside the box only,
// inset ones inside it only.
void paint_shadows(QPainter& painter, const QRectF& box, qreal radius, std::span<const Shadow> shadows);

// Drops the shadow and icon pictures made so far: the next paints make them anew.
void forget_pictures();

// For a widget not yet painted: the shadows and icons its first paint will ask for, drawn ahead
// on the thread pool, so that the paint finds them drawn (it waits for one still being drawn).
// The window's first frame is then not the one thread's to draw alone. Going, it waits for the
// drawings still under way. Each drawing is made into an image of its own, touching none of the
// application's state; the program waits for the pool before its application goes. UI thread
// only.
//
//   ahead_->shadows(cap, 4, outer, devicePixelRatioF());   // in showEvent
//   ahead_->icon(path, ink, {16, 16}, devicePixelRatioF());
class DrawnAhead {
 public:
  DrawnAhead();
  ~DrawnAhead();
  DrawnAhead(const DrawnAhead&) = delete;
  DrawnAhead& operator=(const DrawnAhead&) = delete;

  void shadows(const QRectF& box, qreal radius, std::span<const Shadow> shadows, qreal device_pixel_ratio);
  void icon(std::string_view path, const QColor& color, QSizeF size, qreal device_pixel_ratio);

 private:
  struct Drawings;
  std::unique_ptr<Drawings> drawings_;
};

// The focus ring: `orange` at 70 % of its alpha, 2 px spread, no blur, outside the box.
Shadow focus_ring(const Body& body);

// Paints the focus ring around a box of that radius.
void paint_focus_ring(QPainter& painter, const QRectF& box, qreal radius, const Body& body);

// A box's shadows in paint order: the outer ones go under its fill, the inset ones over it.
struct ShadowLayers {
  std::vector<Shadow> outer;
  std::vector<Shadow> inner;
};
ShadowLayers split_shadows(std::span<const Shadow> shadows);

}  // namespace tervane_ui::kit
