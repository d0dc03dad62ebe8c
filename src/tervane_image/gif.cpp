#include "tervane_image/gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tervane_image {
namespace {

struct GifInput {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

int gif_read_bytes(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  auto available = input->bytes.size() - input->offset;
  auto count = std::min<std::size_t>(available, static_cast<std::size_t>(std::max(length, 0)));
  std::memcpy(out, input->bytes.data() + input->offset, count);
  input->offset += count;
  return static_cast<int>(count);
}

struct GifReader {
  GifFileType* gif = nullptr;
  ~GifReader() {
    if (gif) DGifCloseFile(gif, nullptr);
  }
};

PictureError gif_error(int code) {
  const char* text = GifErrorString(code);
  return PictureError(text ? std::string(text) : std::string("the GIF data is damaged"));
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
      if (extension_code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        transparent = (block[1] & 0x01) ? block[4] : -1;
      }
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    const auto& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0 ||
        static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) > options.pixel_budget) {
      return std::unexpected(PictureError("the GIF frame size is not valid"));
    }
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours) return std::unexpected(PictureError("the GIF has no colour table"));
    RgbPicture picture{static_cast<std::uint32_t>(screen_width), static_cast<std::uint32_t>(screen_height), {}};
    picture.pixels.assign(static_cast<std::size_t>(screen_width) * screen_height * 3, 0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // Interlaced frames arrive in four passes; map each line read to its row.
    std::vector<int> order;
    if (frame.Interlace) {
      for (auto [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int y = start; y < frame.Height; y += step) order.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.Height; ++y) order.push_back(y);
    }
    for (int row : order) {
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

}  // namespace tervane_image
