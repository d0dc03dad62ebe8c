/*
 * Builds a project's icon as a picture view whose loading and failure states both paint a cover
 * generated from the project's seed. The seed picks scheme and orientation and also goes whole to
 * the cover painter. Reusing an icon for another project swaps both its source and its
 * placeholder, since the painter holds its own copy of seed and colours.
 */
#include "tervane_ui/kit/project_icon.hpp"

#include <QPainter>
#include <array>

#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/pictures/picture_view.hpp"

namespace tervane_ui::kit {

PlaceholderLook placeholder_look(std::uint32_t seed) {
  constexpr std::array<std::uint8_t, 5> schemes{1, 2, 3, 4, 0};
  // Seed 7 gives index 2, so scheme 3, and 7 / 5 = 1, so orientation 1. The pairs repeat after 20
  // seeds.
  return {schemes[seed % 5], static_cast<std::uint8_t>((seed / 5) % 4)};
}

void paint_placeholder(QPainter& painter, const QRectF& box, std::uint32_t seed, const KitColors& colors, float scale) {
  PlaceholderLook look = placeholder_look(seed);
  const theme::spec::Rgb tint = theme::spec::to_rgb(colors.display);
  const cover::Params params{
      .seed = seed,
      .palette = look.scheme,
      .accent = look.orientation,
      .background = {tint.r, tint.g, tint.b},
      .background_alpha = colors.display.a,
  };
  cover::paint(painter, box, params, scale);
}

namespace {

std::optional<pictures::Source> icon_source(std::optional<std::string> address) {
  // An empty address counts as none, so no web source is made from it.
  if (!address || address->empty()) return std::nullopt;
  return pictures::Source::web(std::move(*address));
}

void set_placeholder(pictures::PictureView& icon, std::uint32_t seed, const KitColors& colors) {
  // The pixel ratio is read at each paint through the view's pointer, so it follows the view to
  // another screen.
  auto placeholder = [seed, colors, view = &icon](QPainter& painter, const QRect& box) {
    painter.fillRect(box, qcolor(colors.display));
    paint_placeholder(painter, QRectF(box), seed, colors, static_cast<float>(view->devicePixelRatioF()));
  };
  icon.set_loading(placeholder);
  icon.set_fallback(placeholder);
}

}  // namespace

QWidget* project_icon(std::optional<std::string> address, std::uint32_t seed, const KitColors& colors, int size,
                      pictures::PictureCache* cache) {
  auto* icon = new pictures::PictureView(cache ? cache : &pictures::caches().standard(), icon_source(std::move(address)));
  icon->setObjectName(QStringLiteral("project-icon"));
  icon->setFixedSize(size, size);
  icon->set_radius(size / 6.0);
  icon->set_cover(true);
  set_placeholder(*icon, seed, colors);
  return icon;
}

void show_project_icon(QWidget* icon, std::optional<std::string> address, std::uint32_t seed, const KitColors& colors) {
  // The cast is unchecked: `icon` must come from `project_icon`.
  auto& view = *static_cast<pictures::PictureView*>(icon);
  view.set_source(icon_source(std::move(address)));
  set_placeholder(view, seed, colors);
  view.update();  // the same source may stand for another seed's placeholder
}

}  // namespace tervane_ui::kit
