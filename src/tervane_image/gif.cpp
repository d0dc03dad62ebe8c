/*
 * Decodes GIF data from memory through giflib, either to the first frame as RGB or to a run of
 * composed RGBA frames passed to a callback. Both decoders open the data, check the screen size
 * before allocating pixels, then walk the records in stream order. Graphic control extensions set
 * state that the next image uses, so they must be read before it. The animation decoder keeps one
 * canvas across frames: it draws a frame, hands the canvas over, and only then applies the frame's
 * disposal.
 */
#include "tervane_image/gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace tervane_image {
namespace {

struct GifInput {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

// Returns fewer bytes than asked once the data runs out, which giflib treats as a read failure.
// The offset only grows by what was copied, so it stays within the span.
int gif_read_bytes(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  auto available = input->bytes.size() - input->offset;
  auto count = std::min<std::size_t>(available, static_cast<std::size_t>(std::max(length, 0)));
  std::memcpy(out, input->bytes.data() + input->offset, count);
  input->offset += count;
  return static_cast<int>(count);
}

struct GifReader {
  // Closes the decoder on every return path. It is declared after the GifInput in both decoders,
  // so it is destroyed while the input that giflib points to still exists.
  GifFileType* gif = nullptr;
  ~GifReader() {
    if (gif) DGifCloseFile(gif, nullptr);
  }
};

PictureError gif_error(int code) {
  // giflib gives null for a code it does not know, hence the fallback text.
  const char* text = GifErrorString(code);
  return PictureError(text ? std::string(text) : std::string("the GIF data is damaged"));
}

// The rows of a frame in the order they are stored: interlaced frames arrive in four passes.
std::vector<int> row_order(const GifImageDesc& frame) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(frame.Height));
  if (frame.Interlace) {
    // Each pair is a pass's first row and step. A height of 10 gives 0, 8, then 4, then 2, 6, then
    // 1, 3, 5, 7, 9.
    for (auto [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
      for (int y = start; y < frame.Height; y += step) order.push_back(y);
    }
  } else {
    for (int y = 0; y < frame.Height; ++y) order.push_back(y);
  }
  return order;
}

// Checked apart from the screen, since a frame may be larger than it and sizes the line buffer and
// row list. The product is taken in 64 bits because two 16-bit sides can overflow an int.
bool frame_size_valid(const GifImageDesc& frame, const DecodeOptions& options) {
  return frame.Width > 0 && frame.Height > 0 &&
         static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) <= options.pixel_budget;
}

// What a graphic control extension says about the next frame.
struct Control {
  // -1 means no transparent colour: pixel indices run from 0 to 255, so it matches none.
  int transparent = -1;
  int disposal = DISPOSAL_UNSPECIFIED;
  std::chrono::milliseconds delay{0};
};

// The part of a frame's rectangle that lies on the screen.
struct Area {
  std::uint64_t left = 0, top = 0, right = 0, bottom = 0;
};

// Clamps both edges to the screen, so left <= right and top <= bottom hold even for a frame wholly
// outside. On a screen 10 wide, a frame at 8 with width 5 covers 8 to 10, the end being exclusive.
Area on_screen(const GifImageDesc& frame, std::uint64_t width, std::uint64_t height) {
  auto clip = [](int from, int length, std::uint64_t limit) {
    auto start = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(from, 0)), limit);
    auto end = std::min<std::uint64_t>(start + static_cast<std::uint64_t>(std::max(length, 0)), limit);
    return std::pair{start, end};
  };
  auto [left, right] = clip(frame.Left, frame.Width, width);
  auto [top, bottom] = clip(frame.Top, frame.Height, height);
  return {left, top, right, bottom};
}

// Reads the frame whose descriptor was just read and draws it on the screen.
std::expected<void, PictureError> draw_frame(GifFileType* gif, const Control& control, RgbaPicture& screen) {
  const GifImageDesc& frame = gif->Image;
  // A frame's own colour table takes precedence over the one shared by the whole file.
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours) return std::unexpected(PictureError("the GIF has no colour table"));
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  for (int row : row_order(frame)) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    auto y = static_cast<std::uint64_t>(frame.Top) + static_cast<std::uint64_t>(row);
    // The line has already been read, which keeps the compressed stream in step for the next
    // record. Skipping rather than stopping also matters for interlaced frames, where a later pass
    // returns to rows nearer the top.
    if (y >= screen.height) continue;
    for (int x = 0; x < frame.Width; ++x) {
      auto sx = static_cast<std::uint64_t>(frame.Left) + static_cast<std::uint64_t>(x);
      int index = line[static_cast<std::size_t>(x)];
      // A skipped pixel keeps what earlier frames left on the canvas. The last test keeps the
      // lookup inside tables with fewer than 256 colours.
      if (sx >= screen.width || index == control.transparent || index >= colours->ColorCount) continue;
      const auto& c = colours->Colors[index];
      auto* out = screen.pixels.data() + (y * screen.width + sx) * 4;
      out[0] = c.Red;
      out[1] = c.Green;
      out[2] = c.Blue;
      out[3] = 0xFF;
    }
  }
  return {};
}

// Zeroes alpha as well as colour, so the area becomes transparent rather than black.
void clear(RgbaPicture& screen, const Area& area) {
  for (std::uint64_t y = area.top; y < area.bottom; ++y) {
    auto* row = screen.pixels.data() + (y * screen.width + area.left) * 4;
    std::fill(row, row + (area.right - area.left) * 4, std::uint8_t{0});
  }
}

}  // namespace

// The first frame drawn on the logical screen; uncovered and transparent pixels stay black.
std::expected<RgbPicture, PictureError> decode_gif(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  GifInput input{bytes};
  int code = 0;
  GifReader reader;
  reader.gif = DGifOpen(&input, gif_read_bytes, &code);
  if (!reader.gif) return std::unexpected(gif_error(code));
  GifFileType* gif = reader.gif;
  auto screen_width = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
  auto screen_height = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
  if (auto fits = admit(screen_width, screen_height, 3, options); !fits) return std::unexpected(fits.error());

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return std::unexpected(PictureError("the GIF holds no picture"));
    if (type == EXTENSION_RECORD_TYPE) {
      int extension_code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &extension_code, &block) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      // The first byte of a block is its length, so at least 4 data bytes must follow before the
      // fields at 1 to 4 are read.
      if (extension_code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        transparent = (block[1] & 0x01) ? block[4] : -1;
      }
      // The remaining sub-blocks must be consumed up to the null block, or the next record would
      // be read from the middle of this extension.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    const auto& frame = gif->Image;
    if (!frame_size_valid(frame, options)) return std::unexpected(PictureError("the GIF frame size is not valid"));
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours) return std::unexpected(PictureError("the GIF has no colour table"));
    RgbPicture picture{static_cast<std::uint32_t>(screen_width), static_cast<std::uint32_t>(screen_height), {}};
    picture.pixels.assign(static_cast<std::size_t>(screen_width) * screen_height * 3, 0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (int row : row_order(frame)) {
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      auto y = static_cast<std::uint64_t>(frame.Top) + static_cast<std::uint64_t>(row);
      if (y >= screen_height) continue;
      for (int x = 0; x < frame.Width; ++x) {
        auto sx = static_cast<std::uint64_t>(frame.Left) + static_cast<std::uint64_t>(x);
        int index = line[static_cast<std::size_t>(x)];
        if (sx >= screen_width || index == transparent || index >= colours->ColorCount) continue;
        const auto& c = colours->Colors[index];
        auto* out = picture.pixels.data() + (y * screen_width + sx) * 3;
        out[0] = c.Red;
        out[1] = c.Green;
        out[2] = c.Blue;
      }
    }
    return picture;
  }
}

std::expected<std::size_t, PictureError> decode_gif_frames(std::span<const std::uint8_t> bytes,
                                                           const DecodeOptions& options, const FrameSink& frame) {
  GifInput input{bytes};
  int code = 0;
  GifReader reader;
  reader.gif = DGifOpen(&input, gif_read_bytes, &code);
  if (!reader.gif) return std::unexpected(gif_error(code));
  GifFileType* gif = reader.gif;
  auto width = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
  auto height = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
  if (auto fits = admit(width, height, 8, options); !fits) return std::unexpected(fits.error());

  RgbaPicture screen{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  screen.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  std::vector<std::uint8_t> restore;  // the screen before a frame that asks to be undone
  std::size_t handed = 0;
  // After the first frame a failure ends the animation where it broke.
  auto fail = [&](PictureError error) -> std::expected<std::size_t, PictureError> {
    // Errors before the first frame reach the caller; later ones return the number of frames
    // already handed over.
    if (handed == 0) return std::unexpected(std::move(error));
    return handed;
  };
  Control control;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail(gif_error(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int extension_code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &extension_code, &block) == GIF_ERROR) return fail(gif_error(gif->Error));
      if (extension_code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        control.transparent = (block[1] & 0x01) ? block[4] : -1;
        // Bits 2 to 4 hold the disposal and bit 0 the transparency flag: 0x09 means disposal 2
        // with a transparent colour.
        control.disposal = (block[1] >> 2) & 0x07;
        // The delay is stored low byte first in hundredths of a second: bytes 0x2C, 0x01 make 300,
        // so 3000 ms.
        control.delay = std::chrono::milliseconds(10 * (block[2] | (block[3] << 8)));
      }
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return fail(gif_error(gif->Error));
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return fail(gif_error(gif->Error));
    if (!frame_size_valid(gif->Image, options)) return fail(PictureError("the GIF frame size is not valid"));
    Area area = on_screen(gif->Image, width, height);
    // The copy must be taken before drawing, as draw_frame changes the canvas in place.
    if (control.disposal == DISPOSE_PREVIOUS) restore = screen.pixels;
    if (auto drawn = draw_frame(gif, control, screen); !drawn) return fail(std::move(drawn.error()));
    // Counted before the callback runs, so the frame at which the caller stops is included in the
    // result.
    ++handed;
    if (!frame(screen, control.delay)) break;
    if (control.disposal == DISPOSE_BACKGROUND) {
      clear(screen, area);
    } else if (control.disposal == DISPOSE_PREVIOUS && !restore.empty()) {
      // Swapping avoids a second copy; the discarded canvas left in restore is overwritten before
      // its next use.
      screen.pixels.swap(restore);
    }
    // A control extension covers one frame only, so a following frame without its own gets no
    // delay, transparency or disposal.
    control = {};
  }
  if (handed == 0) return std::unexpected(PictureError("the GIF holds no picture"));
  return handed;
}

}  // namespace tervane_image
