#include "tervane_core/wallpaper/codecs.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <webp/decode.h>

#include "tervane_core/wallpaper/detail/png_reader.hpp"

namespace tervane_core::wallpaper {
namespace {

constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::expected<void, std::string> within_budget(std::uint64_t width, std::uint64_t height, std::uint64_t budget) {
  if (width == 0 || height == 0) return std::unexpected(std::string("the picture has no pixels"));
  if (width * height > budget) {
    return std::unexpected(fmt::format("the picture is {} x {} pixels, more than the {} megapixels allowed", width,
                                       height, budget / 1'000'000));
  }
  return {};
}

RgbPicture blank(std::uint32_t width, std::uint32_t height) {
  RgbPicture picture{width, height, {}};
  picture.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
  return picture;
}

// --- PNG -------------------------------------------------------------------------------------

std::expected<RgbPicture, std::string> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  detail::PngReader reader(bytes);
  if (!reader.ready()) return std::unexpected(std::string("out of memory"));
  png_structp png = reader.png();
  png_infop info = reader.info();

  // Everything with a destructor is declared before the jump target, so a decoder error
  // unwinds nothing by hand.
  RgbPicture picture;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) return std::unexpected(std::string(reader.message()));
  png_read_info(png, info);
  auto width = png_get_image_width(png, info);
  auto height = png_get_image_height(png, info);
  if (auto fits = within_budget(width, height, budget); !fits) return std::unexpected(fits.error());

  png_set_expand(png);
  png_set_scale_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 3) {
    return std::unexpected(std::string("unexpected PNG sample layout"));
  }
  picture = blank(width, height);
  rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = picture.pixels.data() + static_cast<std::size_t>(y) * width * 3;
  png_read_image(png, rows.data());
  return picture;
}

// --- JPEG ------------------------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

void jpeg_fail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

struct JpegReader {
  jpeg_decompress_struct info{};
  bool created = false;
  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

std::expected<RgbPicture, std::string> decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  JpegError error;
  JpegReader reader;
  reader.info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.emit_message = jpeg_quiet;
  RgbPicture picture;
  std::vector<std::uint8_t> cmyk_row;
  if (setjmp(error.jump)) return std::unexpected(std::string(error.message));
  jpeg_create_decompress(&reader.info);
  reader.created = true;
  jpeg_mem_src(&reader.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&reader.info, TRUE);
  auto width = reader.info.image_width;
  auto height = reader.info.image_height;
  if (auto fits = within_budget(width, height, budget); !fits) return std::unexpected(fits.error());
  bool cmyk = reader.info.jpeg_color_space == JCS_CMYK || reader.info.jpeg_color_space == JCS_YCCK;
  reader.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&reader.info);
  picture = blank(width, height);
  if (cmyk) cmyk_row.resize(static_cast<std::size_t>(width) * 4);
  // Adobe writes CMYK inverted; such files are nearly all CMYK JPEGs in the wild.
  bool inverted = reader.info.saw_Adobe_marker;
  while (reader.info.output_scanline < height) {
    auto* out = picture.pixels.data() + static_cast<std::size_t>(reader.info.output_scanline) * width * 3;
    JSAMPROW row = cmyk ? cmyk_row.data() : out;
    jpeg_read_scanlines(&reader.info, &row, 1);
    if (!cmyk) continue;
    for (std::uint32_t x = 0; x < width; ++x) {
      unsigned k = cmyk_row[4 * x + 3];
      for (int c = 0; c < 3; ++c) {
        unsigned v = cmyk_row[4 * x + c];
        out[3 * x + c] = static_cast<std::uint8_t>(inverted ? v * k / 255 : (255 - v) * (255 - k) / 255);
      }
    }
  }
  jpeg_finish_decompress(&reader.info);
  return picture;
}

struct JpegWriter {
  jpeg_compress_struct info{};
  bool created = false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~JpegWriter() {
    if (created) jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

// --- WebP ------------------------------------------------------------------------------------

std::expected<RgbPicture, std::string> decode_webp(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    return std::unexpected(std::string("the WebP data is damaged"));
  }
  if (features.has_animation) return std::unexpected(std::string("animated WebP pictures are not supported"));
  if (auto fits = within_budget(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height), budget); !fits) {
    return std::unexpected(fits.error());
  }
  auto picture = blank(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
  if (!WebPDecodeRGBInto(bytes.data(), bytes.size(), picture.pixels.data(), picture.pixels.size(),
                         static_cast<int>(picture.width * 3))) {
    return std::unexpected(std::string("the WebP data is damaged"));
  }
  return picture;
}

// --- GIF -------------------------------------------------------------------------------------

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

std::string gif_error(int code) {
  const char* text = GifErrorString(code);
  return text ? std::string(text) : std::string("the GIF data is damaged");
}

// The first frame drawn on the logical screen; uncovered and transparent pixels stay black.
std::expected<RgbPicture, std::string> decode_gif(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  GifInput input{bytes};
  int code = 0;
  GifReader reader;
  reader.gif = DGifOpen(&input, gif_read_bytes, &code);
  if (!reader.gif) return std::unexpected(gif_error(code));
  GifFileType* gif = reader.gif;
  auto screen_width = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
  auto screen_height = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
  if (auto fits = within_budget(screen_width, screen_height, budget); !fits) return std::unexpected(fits.error());

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return std::unexpected(std::string("the GIF holds no picture"));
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
        static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) > budget) {
      return std::unexpected(std::string("the GIF frame size is not valid"));
    }
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours) return std::unexpected(std::string("the GIF has no colour table"));
    auto picture = blank(static_cast<std::uint32_t>(screen_width), static_cast<std::uint32_t>(screen_height));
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

}  // namespace

std::expected<PictureFormat, std::string> recognise(std::span<const std::uint8_t> bytes) {
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
  };
  if (bytes.size() >= sizeof png_signature && std::memcmp(bytes.data(), png_signature, sizeof png_signature) == 0) {
    return PictureFormat::Png;
  }
  if (starts("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return PictureFormat::Gif;
  if (starts("RIFF") && starts("WEBP", 8)) return PictureFormat::WebP;
  return std::unexpected(std::string("the picture format is not supported (use PNG, JPEG, WebP or GIF)"));
}

std::expected<RgbPicture, std::string> decode_rgb(std::span<const std::uint8_t> bytes, std::uint64_t pixel_budget) {
  auto format = recognise(bytes);
  if (!format) return std::unexpected(format.error());
  switch (*format) {
    case PictureFormat::Png: return decode_png(bytes, pixel_budget);
    case PictureFormat::Jpeg: return decode_jpeg(bytes, pixel_budget);
    case PictureFormat::WebP: return decode_webp(bytes, pixel_budget);
    case PictureFormat::Gif: return decode_gif(bytes, pixel_budget);
  }
  return std::unexpected(std::string("the picture format is not supported"));
}

std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(const RgbPicture& picture, int quality) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
    return std::unexpected(std::string("the picture to encode is empty or malformed"));
  }
  JpegError error;
  JpegWriter writer;
  writer.info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.emit_message = jpeg_quiet;
  if (setjmp(error.jump)) return std::unexpected(std::string(error.message));
  jpeg_create_compress(&writer.info);
  writer.created = true;
  jpeg_mem_dest(&writer.info, &writer.buffer, &writer.size);
  writer.info.image_width = picture.width;
  writer.info.image_height = picture.height;
  writer.info.input_components = 3;
  writer.info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&writer.info);
  jpeg_set_quality(&writer.info, quality, TRUE);
  jpeg_start_compress(&writer.info, TRUE);
  while (writer.info.next_scanline < writer.info.image_height) {
    auto* row = const_cast<JSAMPLE*>(picture.pixels.data() +
                                     static_cast<std::size_t>(writer.info.next_scanline) * picture.width * 3);
    jpeg_write_scanlines(&writer.info, &row, 1);
  }
  jpeg_finish_compress(&writer.info);
  return std::vector<std::uint8_t>(writer.buffer, writer.buffer + writer.size);
}

}  // namespace tervane_core::wallpaper
