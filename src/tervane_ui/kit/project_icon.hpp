// The square icon of a content project: its picture from the web, covering a rounded frame,
// and the project's generated placeholder while the picture loads, when it failed and when
// there is no address — the same placeholder for the same seed, with no spinner or error mark.
//
//   auto* icon = project_icon(project.icon_url, fnv1a(project.id), colors, 48);
//
// UI thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"

namespace tervane_ui::kit {

// The cover parameters of a seed's placeholder: scheme [1, 2, 3, 4, 0][seed mod 5] and
// orientation (seed div 5) mod 4.
struct PlaceholderLook {
  std::uint8_t scheme = 0;
  std::uint8_t orientation = 0;
  bool operator==(const PlaceholderLook&) const = default;
};
PlaceholderLook placeholder_look(std::uint32_t seed);

// Paints the placeholder of the seed over `box`.
void paint_placeholder(QPainter& painter, const QRectF& box, std::uint32_t seed, const KitColors& colors, float scale);

// `size` × `size` px, corners of size ÷ 6, the picture from the standard cache unless another
// is given.
QWidget* project_icon(std::optional<std::string> address, std::uint32_t seed, const KitColors& colors, int size,
                      pictures::PictureCache* cache = nullptr);
// Turns an icon made by `project_icon` into another project's, in its cache, size and corners.
void show_project_icon(QWidget* icon, std::optional<std::string> address, std::uint32_t seed, const KitColors& colors);

}  // namespace tervane_ui::kit
