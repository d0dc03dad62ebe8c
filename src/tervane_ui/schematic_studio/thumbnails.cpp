/*
 * Turns a schematic's preview into PNG bytes, with missing assets or a failed drawing handed back
 * as text, and scales decoded pictures down to the size they are shown at.
 */
#include "tervane_ui/schematic_studio/thumbnails.hpp"

#include <cmath>
#include <variant>

#include "tervane_core/worlds/schematic_assets/error.hpp"
#include "tervane_ui/schematic_studio/export.hpp"
#include "tervane_schematic_render/thumbnail.hpp"

namespace tervane_ui::schematic_studio::thumbnails {

std::expected<std::vector<std::uint8_t>, std::string> render_thumbnail(
    const tervane_core::worlds::schematic_assets::ModelPreview& preview) {
  if (!preview.baked) {
    // Without a pack the reason the bundle stayed away says more than a missing pack does.
    if (const auto* away = std::get_if<tervane_core::worlds::schematic_assets::BundleUnreachable>(&preview.plan.problem))
      return std::unexpected(std::string(tervane_core::worlds::schematic_assets::text_of(*away)));
    return std::unexpected(std::string("no block assets to draw with"));
  }
  // A preview without entity layers is drawn with empty ones, so their absence is no failure.
  auto frame = tervane_schematic_render::thumbnail::render(preview.bytes, *preview.baked,
                                                           preview.entities.value_or(
                                                               tervane_block_assets::entity::EntityLayers{}));
  if (!frame) return std::unexpected(png_export::scene_text(frame.error()));
  return png_export::encode_png(std::move(*frame));
}

QImage shown_size(const QImage& decoded, double ratio) {
  // Rounding up keeps a fractional size from falling short: at ratio 1.5 the height 184.5 becomes
  // 185.
  const QSize box(static_cast<int>(std::ceil(kShownWidth * ratio)), static_cast<int>(std::ceil(kShownHeight * ratio)));
  // Both sides must fit: 400 x 100 at ratio 1 is low enough but too wide, so it becomes 164 x 41.
  if (decoded.width() <= box.width() && decoded.height() <= box.height()) return decoded;
  return decoded.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void join_thumbnail_thread() { tervane_schematic_render::thumbnail::join(); }

}  // namespace tervane_ui::schematic_studio::thumbnails
