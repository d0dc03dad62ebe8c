#include "tervane_ui/hero/carousel.hpp"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <future>
#include <span>
#include <vector>

#include "tervane_ui/hero/transition.hpp"
#include "tervane_ui/hero/wallpaper.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/pooled.hpp"
#include "tervane_ui/runtime/timers.hpp"

namespace tervane_ui::hero::hero_carousel {
namespace {

using namespace std::chrono_literals;
using director::HeroMode;
using director::ModeKind;
using raster::PixelGrid;
using raster::Rgb;
using scenes::scene::Kind;
using scenes::scene::Scene;

constexpr auto tick_interval = 50ms;
constexpr double most_width = 1120;
constexpr double pad_top = 46, pad_side = 40, pad_bottom = 88;
constexpr double copy_entrance_seconds = 0.7;

float ease_out_quint(float t) { return 1.0f - std::pow(1.0f - t, 5.0f); }

// The user's wallpaper picture, when one is chosen and still there.
std::optional<std::filesystem::path> wallpaper_picture() {
  const auto& wallpaper = kit::context().wallpaper;
  if (!wallpaper || !wallpaper->picture || wallpaper->picture_missing || wallpaper->bare) return std::nullopt;
  return wallpaper->picture;
}

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Scene scene_of(std::uint8_t index, std::uint8_t variant) {
  return Scene{static_cast<Kind>(std::min<std::uint8_t>(index, 4)), static_cast<std::uint8_t>(variant % 4)};
}

QColor white(float alpha) { return QColor::fromRgbF(1, 1, 1, alpha); }

struct SceneTexts {
  const char* eyebrow;
  const char* title;
  const char* caption;
};

constexpr std::array<SceneTexts, 5> scene_texts = {{
    {"hero-dawn-eyebrow", "hero-dawn-title", "hero-dawn-caption"},
    {"hero-caves-eyebrow", "hero-caves-title", "hero-caves-caption"},
    {"hero-redstone-eyebrow", "hero-redstone-title", "hero-redstone-caption"},
    {"hero-portal-eyebrow", "hero-portal-title", "hero-portal-caption"},
    {"hero-hearth-eyebrow", "hero-hearth-title", "hero-hearth-caption"},
}};

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

theme::spec::Color accent(std::uint8_t index) {
  static const std::array<theme::spec::Color, 5> colours = {
      theme::spec::Color::rgb(0xFF, 0xC3, 0x5C), theme::spec::Color::rgb(0xFF, 0xB0, 0x3A),
      theme::spec::Color::rgb(0xFF, 0x3E, 0x1E), theme::spec::Color::rgb(0x9A, 0x55, 0xF5),
      theme::spec::Color::rgb(0xFF, 0x9A, 0x3A)};
  return colours[std::min<std::size_t>(index, colours.size() - 1)];
}

std::uint64_t Mode::word() const {
  return std::uint64_t{kind} | (std::uint64_t{scene} << 8) | (std::uint64_t{flag} << 16) |
         (std::uint64_t{variant} << 24) | (std::uint64_t{std::bit_cast<std::uint32_t>(value)} << 32);
}

Mode Mode::of(std::uint64_t word) {
  return Mode{.kind = static_cast<std::uint8_t>(word & 0xFF),
              .scene = static_cast<std::uint8_t>((word >> 8) & 0xFF),
              .flag = static_cast<std::uint8_t>((word >> 16) & 0xFF),
              .variant = static_cast<std::uint8_t>((word >> 24) & 0xFF),
              .value = std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32))};
}

HeroMode hero_mode_of(const Mode& mode) {
  switch (mode.kind) {
    case 1: return HeroMode::loop(scene_of(mode.scene, mode.variant));
    case 2: return HeroMode::reveal(scene_of(mode.scene, mode.variant), mode.value);
    case 3: return HeroMode::still(scene_of(mode.scene, mode.variant), mode.value, mode.flag != 0);
    default: return HeroMode::slides();
  }
}

GridLayout grid_layout(double w, double h) {
  w = std::max(w, 1.0);
  h = std::max(h, 1.0);
  GridLayout out;
  out.columns = std::clamp(static_cast<int>(std::round(w / 7.0)), 32, 190);
  out.cell_width = w / out.columns;
  out.rows = std::max(static_cast<int>(std::round(h / out.cell_width)), 12);
  out.cell_height = h / out.rows;
  out.band = static_cast<std::size_t>(std::min(out.rows / 3, static_cast<int>(std::round(88.0 / out.cell_height))));
  out.scene_rows = std::min(out.rows, std::max(out.rows - static_cast<int>(out.band) / 2, 8));
  return out;
}

Picture picture(const director::Shot& shot, double w, double h, const Rgb& page, bool translucent) {
  Picture out;
  out.layout = grid_layout(w, h);
  const auto columns = static_cast<std::size_t>(out.layout.columns);
  const auto rows = static_cast<std::size_t>(out.layout.scene_rows);
  out.grid = PixelGrid(columns, rows);
  scenes::scene::render(shot.current.scene, out.grid, shot.current.time, shot.glow);
  if (shot.outgoing) {
    PixelGrid before(columns, rows);
    scenes::scene::render(shot.outgoing->scene, before, shot.outgoing->time, 0);
    transition::composite(before, out.grid, shot.outgoing->progress);
  }
  if (shot.reveal < 1) transition::composite(transition::void_grid(columns, rows), out.grid, shot.reveal);
  if (shot.dimmed) {
    for (Rgb& cell : out.grid.cells) {
      const float luma = 0.2126f * cell[0] + 0.7152f * cell[1] + 0.0722f * cell[2];
      for (float& c : cell) c = (c + (luma - c) * 0.35f) * 0.55f;
    }
  }
  out.grid.apply_scrim(0.62f);
  out.grid.extend_to(static_cast<std::size_t>(out.layout.rows));
  out.grid.fade_bottom(out.layout.band, page);
  out.grid.fade_left(0, page);
  out.dissolve = {.bottom = out.layout.band, .left = 0, .page = page, .translucent = translucent};
  return out;
}

std::vector<raster::Rect> painted_rects(const Picture& picture) {
  std::vector<raster::Rect> rects = picture.grid.rects();
  const auto& fade = picture.dissolve;
  if (!fade.translucent) return rects;
  const std::uint32_t page = raster::pack(fade.page);
  const std::size_t fade_top = picture.grid.height - std::min(fade.bottom, picture.grid.height);
  std::erase_if(rects,
                [&](const raster::Rect& r) { return r.colour == page && !(r.row < fade_top && r.col >= fade.left); });
  return rects;
}

std::string hud_line(const director::Shot& shot, int columns, int scene_rows) {
  switch (shot.hud.kind) {
    case director::Hud::Kind::None: return {};
    case director::Hud::Kind::Scene: return scenes::scene::hud(shot.hud.scene, columns, scene_rows, shot.hud.clock);
    case director::Hud::Kind::Loading: {
      const director::Loading count = director::loading(columns, scene_rows, shot.reveal);
      return i18n::current_loader().format("hero-loading-hud", {{"loaded", static_cast<std::int64_t>(count.loaded)},
                                                                {"total", static_cast<std::int64_t>(count.total)}});
    }
  }
  return {};
}

namespace {

// A cell rectangle's area in logical pixels from the hero's top left corner.
QRectF cell_quad(const GridLayout& layout, const raster::Rect& r) {
  const double cw = layout.cell_width;
  const double ch = layout.cell_height;
  return {QPointF(cw * static_cast<double>(r.col), ch * static_cast<double>(r.row)),
          QPointF(cw * static_cast<double>(r.col + r.width), ch * static_cast<double>(r.row + r.height))};
}

void paint_cells(QPainter& p, const QRectF& box, const GridLayout& layout, std::span<const raster::Rect> rects) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setClipRect(box);
  for (const raster::Rect& r : rects)
    p.fillRect(cell_quad(layout, r).translated(box.topLeft()), QColor::fromRgb(r.colour));
}

// The overlay's column: the copy block, the HUD chip and the dots keep inside it.
QRectF overlay_inner(const QRectF& box) {
  const double width = std::min(box.width(), most_width);
  return {box.center().x() - width / 2 + pad_side, box.top() + pad_top, width - 2 * pad_side,
          box.height() - pad_top - pad_bottom};
}

QFont hud_font() {
  QFont font = kit::mono_font(kit::rem(0.75f));
  // The HUD's lines use none of the face's code ligatures: set without the shaper, they look the
  // same and the face's ligature tables are never read.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

void paint_hud(QPainter& p, const QRectF& inner, const QFont& font, const QString& text) {
  p.setFont(font);
  const QFontMetricsF metrics(font);
  const QRectF chip(inner.right() - metrics.horizontalAdvance(text) - 16, inner.top(),
                    metrics.horizontalAdvance(text) + 16, metrics.height() + 6);
  QPainterPath path;
  path.addRoundedRect(chip, 3, 3);
  p.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.28f));
  p.setPen(white(0.62f));
  p.drawText(chip, Qt::AlignCenter, text);
}

}  // namespace

// The first frame's cells, worked out and drawn into a picture of their own on a thread from the
// moment the hero is laid out, so the first paint only lays that picture on: plain values in, a
// picture out. The hero waits for the drawing when it goes, so none outlives the application. What
// it was drawn for decides whether the first paint may show it. The cells are opaque and drawn
// without smoothing, so laying them on at whole device pixels gives the pixels filling them there
// would. No text is drawn on the thread: a face loaded there holds Qt's font database while the
// window's own first text waits for it.
struct HeroCarousel::FirstFrame {
  ~FirstFrame() {
    if (cells.valid()) cells.wait();
  }
  QSize size;
  qreal ratio = 1;
  Backdrop backdrop;
  director::Shot shot;
  GridLayout layout;
  std::future<QImage> cells;  // transparent between the cells
};

HeroCarousel::HeroCarousel(QWidget* parent)
    : QWidget(parent), timers_(&runtime::default_timers()), seconds_(seconds_now) {
  setObjectName(QStringLiteral("home-hero"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMouseTracking(true);
}

HeroCarousel::~HeroCarousel() = default;

HeroCarousel::Backdrop HeroCarousel::backdrop() const {
  const theme::spec::Color background = kit::context().component.colors.background;
  const theme::spec::Rgb page = theme::spec::to_rgb(background);
  return {.page = {page.r, page.g, page.b}, .translucent = background.a < 1};
}

void HeroCarousel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the first frame is drawn ahead: it is the one the window waits for, and later frames
  // come on the tick with the thread's cost in their budget.
  if (painted_ || first_frame_ || width() <= 0 || height() <= 0 || wallpaper_picture()) return;
  // At a fractional scale the hero's place in the window can fall between device pixels.
  const qreal ratio = devicePixelRatioF();
  if (ratio != std::floor(ratio)) return;
  auto frame = std::make_unique<FirstFrame>();
  frame->size = size();
  frame->ratio = ratio;
  frame->backdrop = backdrop();
  frame->shot = director_.frame(seconds_(), platform::motion_reduced());
  frame->layout = grid_layout(width(), height());
  // On one of the pool's threads, made ahead and idle by now: a thread of its own took a
  // while to start.
  auto drawn = std::make_shared<std::promise<QImage>>();
  frame->cells = drawn->get_future();
  runtime::start_pooled(
      [drawn, shot = frame->shot, size = size(), ratio, look = frame->backdrop, layout = frame->layout] {
        const auto rects = painted_rects(picture(shot, size.width(), size.height(), look.page, look.translucent));
        QImage cells(size * ratio, QImage::Format_ARGB32_Premultiplied);
        cells.setDevicePixelRatio(ratio);
        cells.fill(Qt::transparent);
        {
          QPainter p(&cells);
          const QRectF box(QPointF(0, 0), QSizeF(size));
          paint_cells(p, box, layout, rects);
        }
        drawn->set_value(std::move(cells));
      });
  first_frame_ = std::move(frame);
}

std::unique_ptr<HeroCarousel::FirstFrame> HeroCarousel::take_first_frame(const Backdrop& look) {
  std::unique_ptr<FirstFrame> frame = std::move(first_frame_);
  if (!frame || frame->size != size() || frame->ratio != devicePixelRatioF() || frame->backdrop.page != look.page ||
      frame->backdrop.translucent != look.translucent) {
    return nullptr;
  }
  return frame;
}

void HeroCarousel::set_mode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (director_.set_mode(hero_mode_of(mode), platform::motion_reduced())) update();
}

void HeroCarousel::set_hover(bool hovered) {
  if (director_.set_glow(hovered, platform::motion_reduced())) update();
}

void HeroCarousel::choose_slide(std::size_t i) {
  director_.choose_slide(i, platform::motion_reduced());
  update();
}

void HeroCarousel::enterEvent(QEnterEvent*) {
  director_.set_paused(true);
  update();
}

void HeroCarousel::leaveEvent(QEvent*) {
  director_.set_paused(false);
  hovered_dot_.reset();
  update();
}

void HeroCarousel::mousePressEvent(QMouseEvent* event) {
  const auto boxes = dot_boxes(rect());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].contains(event->position())) {
      choose_slide(i);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void HeroCarousel::mouseMoveEvent(QMouseEvent* event) {
  const auto boxes = dot_boxes(rect());
  std::optional<std::size_t> over;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].contains(event->position())) over = i;
  }
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (over != hovered_dot_) {
    hovered_dot_ = over;
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void HeroCarousel::tick() {
  ticking_ = true;
  QPointer<HeroCarousel> weak(this);
  timers_->after(tick_interval, [weak] {
    if (!weak) return;
    if (weak->director_.animating(weak->seconds_(), platform::motion_reduced())) weak->update();
    weak->tick();
  });
}

void HeroCarousel::paintEvent(QPaintEvent*) {
  if (!ticking_) tick();
  // The wallpaper stops the scenes' clocks: no frame is taken, so they resume where they were.
  if (const auto wallpaper = wallpaper_picture()) {
    paint_wallpaper(*wallpaper);
    return;
  }
  showed_wallpaper_ = false;
  // The HUD chip shows from the hero's second frame on, asked for at once: its face is loaded for
  // the chip alone, in Chinese with the CJK face at its metrics and the system's fallbacks, which
  // the window's first frame would wait about a millisecond for.
  const bool chip = painted_;
  painted_ = true;
  const Backdrop look = backdrop();
  const QRectF box = rect();
  QPainter p(this);
  if (auto first = take_first_frame(look)) {
    shot_ = first->shot;
    columns_ = first->layout.columns;
    scene_rows_ = first->layout.scene_rows;
    const QImage cells = first->cells.get();
    p.drawImage(box.topLeft(), cells);
    // Its megabytes go back to the system once the frame is shown, not while it is drawn.
    QMetaObject::invokeMethod(
        this, [cells] { (void)cells; }, Qt::QueuedConnection);
  } else {
    shot_ = director_.frame(seconds_(), platform::motion_reduced());
    const Picture made = picture(shot_, box.width(), box.height(), look.page, look.translucent);
    columns_ = made.layout.columns;
    scene_rows_ = made.layout.scene_rows;
    paint_cells(p, box, made.layout, painted_rects(made));
  }
  if (chip) {
    hud_ = hud_line(shot_, columns_, scene_rows_);
  } else {
    hud_.clear();
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
  }
  paint_overlay(p, box);
}

void HeroCarousel::paint_wallpaper(const std::filesystem::path& picture) {
  showed_wallpaper_ = true;
  hud_.clear();
  const auto answer = pictures::caches().large().load(pictures::Source::file(picture.string()), this);
  const auto* loaded = std::get_if<std::shared_ptr<const pictures::Picture>>(&answer);
  const QImage* image = loaded != nullptr && !(*loaded)->frames.empty() ? &(*loaded)->frames.front().image : nullptr;
  QPainter p(this);
  wallpaper::paint_view(p, rect(), image, kit::qcolor(kit::context().component.colors.background), devicePixelRatioF());
}

std::vector<QRectF> HeroCarousel::dot_boxes(const QRectF& box) const {
  // The wallpaper view shows no dots.
  if (director_.mode().kind != ModeKind::Slides || showed_wallpaper_) return {};
  const double inner_right = box.center().x() + std::min(box.width(), most_width) / 2 - pad_side;
  const double bottom = box.bottom() - pad_bottom;
  std::vector<QRectF> boxes;
  double right = inner_right;
  for (std::size_t n = 4; n-- > 0;) {
    const double bar = n == director_.slides().index ? 30 : 10;
    const double width = bar + 6;
    boxes.insert(boxes.begin(), QRectF(right - width, bottom - 24, width, 24));
    right -= width + 2;
  }
  return boxes;
}

void HeroCarousel::paint_overlay(QPainter& p, const QRectF& box) {
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF inner = overlay_inner(box);
  if (!hud_.empty()) paint_hud(p, inner, hud_font(), q(hud_));
  if (director_.mode().kind != ModeKind::Slides) {
    copy_slide_.reset();
    return;
  }

  // The copy block at the lower left, entering anew with every slide.
  const bool reduced = platform::motion_reduced();
  const double now = seconds_();
  if (copy_slide_ != shot_.slide) {
    copy_slide_ = shot_.slide;
    copy_start_ = now;
  }
  const float entered =
      reduced ? 1.0f : std::clamp(static_cast<float>((now - copy_start_) / copy_entrance_seconds), 0.0f, 1.0f);
  copy_entrance_ = ease_out_quint(entered);
  // A copy block not yet entering is invisible: its faces and lines are laid out from the next
  // frame on (the window's first frame is one of these).
  if (copy_entrance_ > 0) paint_copy(p, inner);
  paint_dots(p, box, reduced);
}

void HeroCarousel::paint_copy(QPainter& p, const QRectF& inner) {
  p.save();
  p.setOpacity(copy_entrance_);
  p.translate(0, (1.0 - copy_entrance_) * 8);
  const Scene scene = shot_.current.scene;
  const SceneTexts& texts = scene_texts[scene.index()];
  const QFont caption_font = kit::ui_font(kit::rem(0.875f));
  const QFont title_font = kit::ui_font(kit::rem(1.75f), 600);
  const QFont eyebrow_font = kit::ui_font(kit::rem(0.75f), 600);
  const double copy_width = std::min(470.0, inner.width() * 0.6);
  const QString caption = q(i18n::text(texts.caption));
  const QString title = q(i18n::text(texts.title));
  const QRectF caption_box =
      QFontMetricsF(caption_font).boundingRect(QRectF(0, 0, copy_width, 1000), Qt::TextWordWrap, caption);
  QFontMetricsF title_metrics(title_font);
  const QRectF title_box = title_metrics.boundingRect(QRectF(0, 0, copy_width, 1000), Qt::TextWordWrap, title);
  const double title_lines = std::max(1.0, std::round(title_box.height() / title_metrics.lineSpacing()));
  double y = inner.bottom() - caption_box.height();
  p.setFont(caption_font);
  p.setPen(white(0.74f));
  p.drawText(QRectF(inner.left(), y, copy_width, caption_box.height()), Qt::TextWordWrap, caption);
  y -= 6 + 36 * title_lines;
  p.setFont(title_font);
  p.setPen(white(1));
  p.drawText(QRectF(inner.left(), y, copy_width, 36 * title_lines), Qt::TextWordWrap | Qt::AlignVCenter, title);
  p.setFont(eyebrow_font);
  const double eyebrow_height = QFontMetricsF(eyebrow_font).height();
  y -= 6 + eyebrow_height;
  p.fillRect(QRectF(inner.left(), y + eyebrow_height / 2 - 4, 8, 8),
             kit::qcolor(accent(static_cast<std::uint8_t>(scene.index()))));
  p.setPen(white(0.78f));
  p.drawText(QRectF(inner.left() + 16, y, copy_width - 16, eyebrow_height), Qt::AlignVCenter,
             q(i18n::text(texts.eyebrow)));
  p.restore();
}

void HeroCarousel::paint_dots(QPainter& p, const QRectF& box, bool reduced) {
  const auto boxes = dot_boxes(box);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const bool current = i == director_.slides().index;
    p.setOpacity(hovered_dot_ == i ? 0.85 : 1.0);
    const QRectF bar(boxes[i].left() + 3, boxes[i].top() + 9, current ? 30 : 10, 6);
    QPainterPath path;
    path.addRoundedRect(bar, 1, 1);
    p.fillPath(path, white(current ? 0.28f : 0.40f));
    if (current) {
      const double fill = reduced ? 1.0 : shot_.dot_fill;
      p.save();
      p.setClipPath(path);
      p.fillRect(QRectF(bar.left(), bar.top(), bar.width() * fill, bar.height()), white(0.92f));
      p.restore();
    }
  }
  p.setOpacity(1);
}

}  // namespace tervane_ui::hero::hero_carousel
