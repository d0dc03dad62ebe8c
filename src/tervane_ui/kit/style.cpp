#include "tervane_ui/kit/style.hpp"

#include <QByteArray>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/kit/shadow_picture.hpp"
#include "tervane_ui/runtime/pooled.hpp"
#include "tervane_ui/theme/qt_theme.hpp"

namespace tervane_ui::kit {
namespace {

const theme::look::Context*& context_slot() {
  static const theme::look::Context* slot = nullptr;
  return slot;
}

QString family_or(const std::string& family, const char* fallback) {
  return QString::fromStdString(family.empty() ? std::string(fallback) : family);
}

// A picture cache's key: the exact numbers the picture is drawn from, byte for byte. Every paint
// works one out, and formatting them as text cost more than the rest of a key's repaint.
class PictureKey {
 public:
  template <typename Value>
  PictureKey& operator<<(const Value& value) {
    static_assert(std::is_trivially_copyable_v<Value>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  PictureKey& operator<<(std::string_view text) {
    *this << text.size();
    bytes_.append(text.data(), static_cast<qsizetype>(text.size()));
    return *this;
  }
  PictureKey& operator<<(const theme::spec::Color& color) { return *this << color.h << color.s << color.l << color.a; }
  QByteArray take() { return std::move(bytes_); }

 private:
  QByteArray bytes_;
};

// Pictures asked for ahead of a first paint, by cache key, while the thread pool draws them.
// Touched on the UI thread only; the futures carry the pictures across.
QHash<QByteArray, std::shared_future<QImage>>& drawn_ahead() {
  static QHash<QByteArray, std::shared_future<QImage>> pending;
  return pending;
}

std::optional<QImage> take_drawn_ahead(const QByteArray& key) {
  auto found = drawn_ahead().find(key);
  if (found == drawn_ahead().end()) return std::nullopt;
  QImage picture = found->get();
  drawn_ahead().erase(found);
  return picture;
}

// Where a box's shadow picture goes and what it holds. The same few boxes repaint all the time:
// each (size, radius, shadows, pixel ratio) is worked out once into a picture and reused.
struct ShadowPlace {
  QByteArray key;
  QPointF at;     // the picture's top left in the painter's coordinates
  QSize pixels;   // the picture's size
  QRectF inside;  // the box within the picture
};

ShadowPlace shadow_place(const QRectF& box, qreal radius, std::span<const Shadow> shadows, qreal dpr) {
  qreal extent = 1;
  for (const Shadow& s : shadows) {
    if (!s.inset) extent = std::max<qreal>(extent, std::max(std::abs(s.x), std::abs(s.y)) + s.spread + s.blur + 1);
  }
  extent = std::ceil(extent);
  QPointF origin(std::floor(box.left()), std::floor(box.top()));
  QPointF fraction = box.topLeft() - origin;
  PictureKey key;
  key << 's' << box.width() << box.height() << fraction.x() << fraction.y() << radius << dpr;
  for (const Shadow& s : shadows) key << s.color << s.x << s.y << s.blur << s.spread << s.inset;
  const QSizeF size(box.width() + 2 * extent + 1, box.height() + 2 * extent + 1);
  return {.key = key.take(),
          .at = origin - QPointF(extent, extent),
          .pixels =
              QSize(static_cast<int>(std::ceil(size.width() * dpr)), static_cast<int>(std::ceil(size.height() * dpr))),
          .inside = QRectF(QPointF(extent, extent) + fraction, box.size())};
}

QHash<QByteArray, QPixmap>& shadow_pictures() {
  static QHash<QByteArray, QPixmap> cache;
  return cache;
}

}  // namespace

void use_context(const theme::look::Context* context) { context_slot() = context; }

const theme::look::Context& context() {
  static const theme::look::Context fallback;
  const theme::look::Context* slot = context_slot();
  return slot != nullptr ? *slot : fallback;
}

Body body() { return Body::current(context()); }

float rem(float value) {
  float base = context().component.font_size;
  return value * (base > 0 ? base : 16.0f);
}

QColor qcolor(Color color) { return theme::to_qcolor(color); }

QColor qcolor(Color color, float alpha_factor) { return theme::to_qcolor(color.with_alpha(color.a * alpha_factor)); }

QString colour_rule(Color color) { return QStringLiteral("color: %1").arg(qcolor(color).name(QColor::HexArgb)); }

namespace {

// `family`, then the theme's faces for the scripts it lacks (the Simplified Chinese face in
// Chinese): left to the system, Han text takes its first CJK face, whose glyph forms may be
// Japanese, and costs a face loaded for that alone.
QFont themed_font(const QString& family, float pixel_size, int weight) {
  assets::await_fonts();
  QStringList families{family};
  for (const auto& extra : context().component.fallback_families) families << QString::fromStdString(extra);
  QFont font(family);
  font.setFamilies(families);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
  font.setWeight(static_cast<QFont::Weight>(weight));
  // Unhinted, as the Mac sets text: every face and size then loads without FreeType's
  // auto-hinter, which the window's first frame would otherwise wait for.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace

QFont ui_font(float pixel_size, int weight) {
  return themed_font(family_or(context().component.font_family, "Space Grotesk"), pixel_size, weight);
}

QFont mono_font(float pixel_size, int weight) {
  return themed_font(QString::fromStdString(theme::tokens::mono_font()), pixel_size, weight);
}

QFont segment_font(float pixel_size) {
  assets::await_fonts();
  QFont font(QStringLiteral("DSEG7 Classic"));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
  return font;
}

namespace {

QHash<QByteArray, QPixmap>& icon_pictures() {
  static QHash<QByteArray, QPixmap> cache;
  return cache;
}

QByteArray icon_key(std::string_view path, const QColor& color, QSizeF size, qreal device_pixel_ratio) {
  return (PictureKey() << 'i' << path << color.rgba64() << size.width() << size.height() << device_pixel_ratio).take();
}

// Qt's SVG renderer and a painter on an image of its own, none of the application's state: the
// thread pool draws icons ahead with it too.
QImage icon_picture(std::string_view path, const QColor& color, QSizeF size, qreal device_pixel_ratio) {
  QImage picture(static_cast<int>(std::ceil(size.width() * device_pixel_ratio)),
                 static_cast<int>(std::ceil(size.height() * device_pixel_ratio)), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(device_pixel_ratio);
  picture.fill(Qt::transparent);
  if (auto bytes = assets::Assets::load(path)) {
    QByteArray svg(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    svg.replace("currentColor", color.name(QColor::HexRgb).toUtf8());
    QSvgRenderer renderer(svg);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
  }
  return picture;
}

}  // namespace

QPixmap icon(std::string_view path, const QColor& color, QSizeF size, qreal device_pixel_ratio) {
  const QByteArray key = icon_key(path, color, size, device_pixel_ratio);
  if (auto found = icon_pictures().find(key); found != icon_pictures().end()) return *found;
  std::optional<QImage> picture = take_drawn_ahead(key);
  if (!picture) picture = icon_picture(path, color, size, device_pixel_ratio);
  return *icon_pictures().insert(key, QPixmap::fromImage(std::move(*picture)));
}

QPainterPath rounded(const QRectF& box, qreal radius) {
  QPainterPath path;
  qreal r = std::min<qreal>(radius, std::min(box.width(), box.height()) / 2);
  path.addRoundedRect(box, r, r);
  return path;
}

void paint_shadows(QPainter& painter, const QRectF& box, qreal radius, std::span<const Shadow> shadows) {
  if (box.isEmpty() || shadows.empty()) return;
  const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const ShadowPlace place = shadow_place(box, radius, shadows, dpr);
  auto found = shadow_pictures().find(place.key);
  if (found == shadow_pictures().end()) {
    if (shadow_pictures().size() > 512) shadow_pictures().clear();
    std::optional<QImage> picture = take_drawn_ahead(place.key);
    if (!picture) picture = shadow_picture(place.pixels, dpr, place.inside, radius, shadows);
    found = shadow_pictures().insert(place.key, QPixmap::fromImage(std::move(*picture)));
  }
  painter.drawPixmap(place.at, *found);
}

void forget_pictures() {
  shadow_pictures().clear();
  icon_pictures().clear();
}

struct DrawnAhead::Drawings {
  std::vector<std::pair<QByteArray, std::shared_future<QImage>>> asked;

  void draw(QByteArray key, std::function<QImage()> drawing) {
    if (drawn_ahead().contains(key)) return;
    auto task = std::make_shared<std::packaged_task<QImage()>>(std::move(drawing));
    std::shared_future<QImage> picture = task->get_future().share();
    drawn_ahead().insert(key, picture);
    runtime::start_pooled([task] { (*task)(); });
    asked.emplace_back(std::move(key), std::move(picture));
  }
};

DrawnAhead::DrawnAhead() : drawings_(std::make_unique<Drawings>()) {}

DrawnAhead::~DrawnAhead() {
  for (auto& [key, picture] : drawings_->asked) {
    picture.wait();
    // Not painted after all: the picture goes too.
    drawn_ahead().remove(key);
  }
}

void DrawnAhead::shadows(const QRectF& box, qreal radius, std::span<const Shadow> shadows, qreal device_pixel_ratio) {
  if (box.isEmpty() || shadows.empty()) return;
  ShadowPlace place = shadow_place(box, radius, shadows, device_pixel_ratio);
  if (shadow_pictures().contains(place.key)) return;
  drawings_->draw(place.key,
                  [place, radius, list = std::vector<Shadow>(shadows.begin(), shadows.end()), device_pixel_ratio] {
                    return shadow_picture(place.pixels, device_pixel_ratio, place.inside, radius, list);
                  });
}

void DrawnAhead::icon(std::string_view path, const QColor& color, QSizeF size, qreal device_pixel_ratio) {
  if (path.empty() || size.isEmpty()) return;
  QByteArray key = icon_key(path, color, size, device_pixel_ratio);
  if (icon_pictures().contains(key)) return;
  drawings_->draw(std::move(key), [path = std::string(path), color, size, device_pixel_ratio] {
    return icon_picture(path, color, size, device_pixel_ratio);
  });
}

Shadow focus_ring(const Body& body) { return {body.orange.with_alpha(body.orange.a * 0.7f), 0, 0, 0, 2, false}; }

void paint_focus_ring(QPainter& painter, const QRectF& box, qreal radius, const Body& body) {
  const Shadow ring = focus_ring(body);
  paint_shadows(painter, box, radius, std::span<const Shadow>(&ring, 1));
}

ShadowLayers split_shadows(std::span<const Shadow> shadows) {
  ShadowLayers layers;
  for (const auto& s : shadows) (s.inset ? layers.inner : layers.outer).push_back(s);
  return layers;
}

}  // namespace tervane_ui::kit
