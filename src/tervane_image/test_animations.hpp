// Test fixtures for the animation tests: GIF files written in memory with giflib, WebP files
// (still, with an EXIF block, or animated) with libwebp and libwebpmux.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

#include "tervane_image/picture.hpp"

namespace tervane_image::testing_pictures {

// One full-canvas frame for `encode_gif`. `indices` must hold `width * height` entries, since the
// encoder copies whole rows without checking the length.
struct GifFrame {
  std::vector<std::uint8_t> indices;  // width x height colour indices
  // Hundredths of a second, the unit GIF stores, so the default is 100 ms.
  int delay_centiseconds = 10;
  int disposal = DISPOSAL_UNSPECIFIED;
  // Otherwise the palette index that is to be see-through.
  int transparent = NO_TRANSPARENT_COLOR;
};

// Palette entry i is (i, 255 - i, 0); 256 entries.
inline std::vector<std::uint8_t> encode_gif(int width, int height, const std::vector<GifFrame>& frames) {
  std::vector<std::uint8_t> out;
  // giflib calls this for each piece of output and treats a returned count other than `length` as
  // a failed write. `UserData` is the address of `out`, which must stay in place until the file is
  // closed.
  auto write = [](GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  // Graphics control extensions belong to GIF89a, and the version has to be chosen before the
  // screen descriptor writes the header.
  EGifSetGifVersion(gif, true);
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i) colours[static_cast<std::size_t>(i)] = {GifByteType(i), GifByteType(255 - i), 0};
  // giflib accepts only power-of-two palette sizes. The map is allocated here and freed below,
  // separately from the file.
  ColorMapObject* palette = GifMakeMapObject(256, colours.data());
  EGifPutScreenDesc(gif, width, height, 8, 0, palette);
  for (const GifFrame& frame : frames) {
    // Carries the frame's disposal, delay and transparent index. It applies to the image that
    // follows, so it must be written before the image descriptor.
    GraphicsControlBlock control{frame.disposal, false, frame.delay_centiseconds, frame.transparent};
    GifByteType extension[4];
    auto length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    // A null colour map makes the frame use the global palette.
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
      // `EGifPutLine` takes a mutable row, so each one is copied out of the const frame first.
      std::copy_n(frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row.begin());
      EGifPutLine(gif, row.data(), width);
    }
  }
  // Closing writes the trailer through `write` and frees `gif`, so `out` is complete only after
  // this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(palette);
  return out;
}

// Copies the bytes, so the caller can clear the `WebPData` straight afterwards.
inline std::vector<std::uint8_t> webp_bytes(const WebPData& data) { return {data.bytes, data.bytes + data.size}; }

// A lossless still WebP; with `orientation` set, in an extended file whose EXIF block declares it.
inline std::vector<std::uint8_t> encode_webp(const RgbaPicture& picture, int orientation = 0) {
  std::uint8_t* encoded = nullptr;
  std::size_t size =
      WebPEncodeLosslessRGBA(picture.pixels.data(), static_cast<int>(picture.width), static_cast<int>(picture.height),
                             static_cast<int>(picture.width * 4), &encoded);
  std::vector<std::uint8_t> plain(encoded, encoded + size);
  WebPFree(encoded);
  // 0 stands for no EXIF block, and the plain file is returned without going through the mux.
  if (orientation == 0) return plain;
  // Only the orientation byte varies between calls; the cast keeps the low eight bits of the
  // argument.
  const std::uint8_t exif[] = {
      'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, std::uint8_t(orientation), 0, 0, 0, 0, 0, 0};
  WebPMux* mux = WebPMuxNew();
  WebPData image{plain.data(), plain.size()};
  // The final 1 asks the mux to keep its own copy of the data.
  WebPMuxSetImage(mux, &image, 1);
  WebPData metadata{exif, sizeof exif};
  WebPMuxSetChunk(mux, "EXIF", &metadata, 1);
  WebPData assembled;
  WebPDataInit(&assembled);
  WebPMuxAssemble(mux, &assembled);
  auto out = webp_bytes(assembled);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

// An animated WebP: each frame shows for `delay_ms`.
inline std::vector<std::uint8_t> encode_webp_animation(const std::vector<RgbaPicture>& frames, int delay_ms) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  // The first frame sets the canvas, so `frames` must not be empty and the other frames must have
  // the same size, as its width also gives the import stride.
  const auto width = static_cast<int>(frames.front().width);
  const auto height = static_cast<int>(frames.front().height);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  // Start time of the next frame in milliseconds, counted from the beginning rather than from the
  // previous frame.
  int at = 0;
  for (const RgbaPicture& frame : frames) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Lossless encoding works on ARGB samples, so this is set before the import fills the picture.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPPictureImportRGBA(&picture, frame.pixels.data(), width * 4);
    WebPAnimEncoderAdd(encoder, &picture, at, &config);
    WebPPictureFree(&picture);
    at += delay_ms;
  }
  // The null frame marks the end and so gives the last frame its duration: two frames of 100 ms
  // start at 0 and 100, and this call passes 200.
  WebPAnimEncoderAdd(encoder, nullptr, at, nullptr);
  WebPData assembled;
  WebPDataInit(&assembled);
  WebPAnimEncoderAssemble(encoder, &assembled);
  auto out = webp_bytes(assembled);
  WebPDataClear(&assembled);
  WebPAnimEncoderDelete(encoder);
  return out;
}

}  // namespace tervane_image::testing_pictures
