// The pictures on the studio's cards, as the back end draws them: a schematic's preview drawn
// isometric on the thumbnail thread and encoded as a PNG with the export's encoder.
//
//   auto png = thumbnails::render_thumbnail(preview);   // 320 x 240, transparent around the build
//   auto kept = thumbnails::shown_size(decoded, 1.0);    // 164 x 123 of a 320 x 240 frame
#pragma once

#include <QImage>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tervane_core/worlds/schematic_assets/preview.hpp"

namespace tervane_ui::schematic_studio::thumbnails {

// Without a baked pack: why the bundle could not be had ("block asset index unreachable", ...)
// or "no block assets to draw with"; otherwise the scene's failure text or the picture.
std::expected<std::vector<std::uint8_t>, std::string> render_thumbnail(
    const tervane_core::worlds::schematic_assets::ModelPreview& preview);

// The largest box a picture is shown in: a catalogue card's picture box, in points.
inline constexpr int kShownWidth = 164;
inline constexpr int kShownHeight = 123;

// A decoded picture as it is kept: scaled once to fit the largest box it shows in at `ratio`
// device pixels per point, proportions kept, never enlarged (a full frame is four times a card's
// picture at one device pixel per point).
QImage shown_size(const QImage& decoded, double ratio);

// At program end: finishes the picture being drawn and ends the thumbnail thread.
void join_thumbnail_thread();

}  // namespace tervane_ui::schematic_studio::thumbnails
