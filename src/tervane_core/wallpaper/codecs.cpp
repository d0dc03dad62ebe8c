/*
 * Turns PNG, JPEG, WebP and GIF bytes into packed 8-bit RGB, and RGB back into JPEG. decode_rgb
 * has recognise name the format from the leading bytes and hands over to one decoder, which reads
 * the header, puts the size through within_budget and only then allocates the pixels with blank.
 * Failures end as text in a std::expected: libpng and libjpeg deliver theirs by a jump, libwebp
 * and giflib by return values. Library state belongs to small structs whose destructors release it
 * in the frame of the public or per-format function.
 */
#include "tervane_core/wallpaper/codecs.hpp"

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <webp/decode.h>

#include "tervane_core/wallpaper/detail/png_reader.hpp"

namespace tervane_core::wallpaper {
namespace {

constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Callers pass sides of at most 32 bits, so the 64-bit product cannot overflow. A picture of
// exactly the budget passes; the message rounds the budget down to whole megapixels.
std::expected<void, std::string> within_budget(std::uint64_t width, std::uint64_t height, std::uint64_t budget) {
  if (width == 0 || height == 0) return std::unexpected(std::string("the picture has no pixels"));
  if (width * height > budget) {
    return std::unexpected(fmt::format("the picture is {} x {} pixels, more than the {} megapixels allowed", width,
                                       height, budget / 1'000'000));
  }
  return {};
}

// All pixels start black, which decode_gif relies on for the parts its frame leaves out. The
// product is widened to size_t before multiplying, as two 32-bit sides could overflow.
RgbPicture blank(std::uint32_t width, std::uint32_t height) {
  RgbPicture picture{width, height, {}};
  picture.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
  return picture;
}

// libpng and libjpeg report a failure by jumping back to a `setjmp`. Objects of the frame
// that called `setjmp` and changed after it are indeterminate once the jump lands, so a vector
// among them may leak its buffer or free a stale one. Each decoder therefore calls `setjmp` in
// a small function of its own whose frame holds nothing that changes; everything the run
// changes sits in a `...Run` struct in the caller's frame.

// --- PNG -------------------------------------------------------------------------------------

struct PngRun {
  RgbPicture picture;
  // Pointers into picture.pixels, one a row; the pixels must not be reallocated once these are
  // set.
  std::vector<png_bytep> rows;
  std::string failure;
};

// Kept out of line so that the frame with the `setjmp` stays apart from the caller's, where `run`
// lives. Returns false with run.failure set, whether by a jump or by a check of its own.
[[gnu::noinline]] bool run_png(detail::PngReader& reader, std::uint64_t budget, PngRun& run) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) {
    run.failure = reader.message();
    return false;
  }
  png_read_info(png, info);
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  if (auto fits = within_budget(width, height, budget); !fits) {
    run.failure = fits.error();
    return false;
  }

  // Together these bring every PNG layout to three 8-bit samples: palettes, low-depth grey and
  // transparency are expanded, 16-bit samples scaled to 8, alpha removed and grey tripled. They
  // only register the request, and png_read_update_info below puts it into effect.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Has to be asked for before png_read_update_info; png_read_image then merges all passes of an
  // interlaced file into the same rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below leave exactly width * 3 bytes a row, so a wider layout would write past
  // them.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 3) {
    run.failure = "unexpected PNG sample layout";
    return false;
  }
  run.picture = blank(width, height);
  run.rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    run.rows[y] = run.picture.pixels.data() + static_cast<std::size_t>(y) * width * 3;
  }
  png_read_image(png, run.rows.data());
  return true;
}

std::expected<RgbPicture, std::string> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  detail::PngReader reader(bytes);
  if (!reader.ready()) return std::unexpected(std::string("out of memory"));
  PngRun run;
  if (!run_png(reader, budget, run)) return std::unexpected(std::move(run.failure));
  // The move is spelled out because a member of a local is not moved from implicitly on return.
  return std::move(run.picture);
}

// --- JPEG ------------------------------------------------------------------------------------

struct JpegError {
  // Must stay the first member: jpeg_fail gets a pointer to this manager and casts it to the whole
  // JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  // In bytes; 0 means no limit was set, and jpeg_fail then keeps libjpeg's own text for memory
  // errors.
  std::uint64_t memory_limit = 0;
};

// Replaces libjpeg's default error_exit, which ends the process. The message is written before the
// jump, since the `setjmp` side reads it from the same JpegError. The shift turns bytes into MB:
// 256 << 20 is reported as 256.
[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  const int code = info->err->msg_code;
  if (error->memory_limit != 0 && (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)) {
    std::snprintf(error->message, sizeof error->message, "the picture needs more than %llu MB of memory to decode",
                  static_cast<unsigned long long>(error->memory_limit >> 20));
  } else {
    info->err->format_message(info, error->message);
  }
  std::longjmp(error->jump, 1);
}

// Warnings are dropped, except the end of the data coming early: libjpeg would go on with grey
// rows, and such a picture is as damaged as a truncated PNG.
void jpeg_warn(j_common_ptr info, int level) {
  // libjpeg passes a level of -1 for a warning and 0 or more for trace messages.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(info);
}

// The smallest scale n/8 at which the picture still covers its size fitted into the box.
void choose_scale(jpeg_decompress_struct& info, std::uint32_t box_width, std::uint32_t box_height) {
  const std::uint32_t width = info.image_width;
  const std::uint32_t height = info.image_height;
  // Without a box, or with a picture that already fits, the full-size scale set by
  // jpeg_read_header stays.
  if (box_width == 0 || box_height == 0 || (width <= box_width && height <= box_height)) return;
  // Example: 6000 x 4000 into 2560 x 1600 gives min(0.427, 0.4) = 0.4 and a target of 2400 x 1600.
  // At 3/8 the output is 2250 x 1500, too small; at 4/8 it is 3000 x 2000, which is taken.
  const double scale = std::min(static_cast<double>(box_width) / width, static_cast<double>(box_height) / height);
  auto side = [&](std::uint32_t v) {
    // A very long, thin picture could round to 0 on its short side, hence the floor of 1.
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(v * scale)));
  };
  const std::uint32_t target_width = side(width);
  const std::uint32_t target_height = side(height);
  info.scale_denom = 8;
  // Ends at n = 8 at the latest: the scale is below 1 here, so full size covers the target.
  for (unsigned n = 1; n <= 8; ++n) {
    info.scale_num = n;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width >= target_width && info.output_height >= target_height) return;
  }
}

struct JpegRun {
  // `info.err` points into this member, so a JpegRun must stay where it is once run_jpeg has
  // started.
  JpegError error;
  jpeg_decompress_struct info{};
  // Set only after jpeg_create_decompress has returned, so that the destructor leaves a struct
  // that was never set up alone.
  bool created = false;
  RgbPicture picture;
  std::vector<std::uint8_t> cmyk_row;
  std::string failure;
  ~JpegRun() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

[[gnu::noinline]] bool run_jpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options, JpegRun& run) {
  jpeg_decompress_struct* info = &run.info;
  // The error manager goes in before jpeg_create_decompress, which can already report a failure
  // through it, and the `setjmp` comes before the first call that may jump.
  info->err = jpeg_std_error(&run.error.manager);
  run.error.manager.error_exit = jpeg_fail;
  run.error.manager.emit_message = jpeg_warn;
  run.error.memory_limit = options.jpeg_memory;
  if (setjmp(run.error.jump)) {
    run.failure = run.error.message;
    return false;
  }
  jpeg_create_decompress(info);
  run.created = true;
  // The memory manager is made by jpeg_create_decompress, so the limit can only be set after it.
  info->mem->max_memory_to_use = static_cast<long>(options.jpeg_memory);
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(info, TRUE);
  // Measured on the full size in the header, even when choose_scale would make the output smaller.
  if (auto fits = within_budget(info->image_width, info->image_height, options.pixel_budget); !fits) {
    run.failure = fits.error();
    return false;
  }
  // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so these files are read
  // as CMYK and converted by hand below.
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Needs the size from the header and must come before jpeg_start_decompress, which fixes the
  // output size read next.
  choose_scale(*info, options.fit_width, options.fit_height);
  jpeg_start_decompress(info);
  const std::uint32_t width = info->output_width;
  const std::uint32_t height = info->output_height;
  run.picture = blank(width, height);
  if (cmyk) run.cmyk_row.resize(static_cast<std::size_t>(width) * 4);
  // Adobe writes CMYK inverted; such files are nearly all CMYK JPEGs in the wild.
  const bool inverted = info->saw_Adobe_marker;
  // jpeg_read_scanlines advances output_scanline, so `out` is worked out before the call and the
  // loop needs no counter.
  while (info->output_scanline < height) {
    auto* out = run.picture.pixels.data() + static_cast<std::size_t>(info->output_scanline) * width * 3;
    // RGB rows land straight in the picture; CMYK rows pass through a buffer of four bytes a
    // pixel.
    JSAMPROW row = cmyk ? run.cmyk_row.data() : out;
    jpeg_read_scanlines(info, &row, 1);
    if (!cmyk) continue;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned k = run.cmyk_row[4 * x + 3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = run.cmyk_row[4 * x + c];
        // Inverted samples count light, so 255 with k = 255 gives 255, and k = 0 gives black.
        // Plain samples count ink: v = 0 with k = 0 gives 255, and k = 255 gives black.
        out[3 * x + c] = static_cast<std::uint8_t>(inverted ? v * k / 255 : (255 - v) * (255 - k) / 255);
      }
    }
  }
  jpeg_finish_decompress(info);
  return true;
}

std::expected<RgbPicture, std::string> decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  JpegRun run;
  if (!run_jpeg(bytes, options, run)) return std::unexpected(std::move(run.failure));
  return std::move(run.picture);
}

struct JpegWriter {
  JpegError error;
  jpeg_compress_struct info{};
  bool created = false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::string failure;
  ~JpegWriter() {
    if (created) jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

// Mirrors run_jpeg: error manager, `setjmp`, then the calls that can jump. The writer's
// memory_limit stays 0, so a failure carries libjpeg's own text.
[[gnu::noinline]] bool run_jpeg_encoder(const RgbPicture& picture, int quality, JpegWriter& writer) {
  writer.info.err = jpeg_std_error(&writer.error.manager);
  writer.error.manager.error_exit = jpeg_fail;
  writer.error.manager.emit_message = [](j_common_ptr, int) {};
  if (setjmp(writer.error.jump)) {
    writer.failure = writer.error.message;
    return false;
  }
  jpeg_create_compress(&writer.info);
  writer.created = true;
  // Given a null buffer, libjpeg allocates the output with malloc and stores address and length in
  // the writer; both are final once jpeg_finish_compress has returned.
  jpeg_mem_dest(&writer.info, &writer.buffer, &writer.size);
  writer.info.image_width = picture.width;
  writer.info.image_height = picture.height;
  writer.info.input_components = 3;
  writer.info.in_color_space = JCS_RGB;
  // Reads in_color_space, so that is set first, and resets the tables, so the quality comes after.
  jpeg_set_defaults(&writer.info);
  // TRUE limits the quantisation values to 8 bits, which baseline JPEG requires even at low
  // quality.
  jpeg_set_quality(&writer.info, quality, TRUE);
  jpeg_start_compress(&writer.info, TRUE);
  while (writer.info.next_scanline < writer.info.image_height) {
    // libjpeg takes rows as non-const pointers but only reads them when compressing.
    auto* row = const_cast<JSAMPLE*>(picture.pixels.data() +
                                     static_cast<std::size_t>(writer.info.next_scanline) * picture.width * 3);
    jpeg_write_scanlines(&writer.info, &row, 1);
  }
  jpeg_finish_compress(&writer.info);
  return true;
}

// --- WebP ------------------------------------------------------------------------------------

std::expected<RgbPicture, std::string> decode_webp(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  // Reads only the header, so the size can be checked before memory is claimed for the pixels.
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    return std::unexpected(std::string("the WebP data is damaged"));
  }
  if (features.has_animation) return std::unexpected(std::string("animated WebP pictures are not supported"));
  if (auto fits = within_budget(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                                budget);
      !fits) {
    return std::unexpected(fits.error());
  }
  auto picture = blank(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
  // Writes rows of width * 3 bytes, the unpadded layout of RgbPicture, and leaves alpha out.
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

// giflib's read callback. At the end of the data it returns fewer bytes than asked, which giflib
// takes as a read error; `offset` never passes the size, so the subtraction cannot wrap.
int gif_read_bytes(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  auto available = input->bytes.size() - input->offset;
  auto count = std::min<std::size_t>(available, static_cast<std::size_t>(std::max(length, 0)));
  std::memcpy(out, input->bytes.data() + input->offset, count);
  input->offset += count;
  return static_cast<int>(count);
}

// Closes the GIF on every way out of decode_gif, which has many early returns.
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
  // A negative side becomes 0 and is then refused by within_budget, instead of turning into a huge
  // unsigned number.
  auto screen_width = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
  auto screen_height = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
  if (auto fits = within_budget(screen_width, screen_height, budget); !fits) return std::unexpected(fits.error());

  // Palette index to skip, or -1 for none, which no 8-bit index can equal.
  int transparent = -1;
  // Walks the records up to the first image and returns from inside the loop; extensions on the
  // way only update `transparent`.
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return std::unexpected(std::string("the GIF holds no picture"));
    if (type == EXTENSION_RECORD_TYPE) {
      int extension_code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &extension_code, &block) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      // block[0] is the length of the data after it. Bit 0 of block[1] says whether block[4] holds
      // a transparent index.
      if (extension_code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        transparent = (block[1] & 0x01) ? block[4] : -1;
      }
      // The remaining sub-blocks have to be read through, until giflib yields null, before the
      // next record type can be read.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    const auto& frame = gif->Image;
    // The frame has a size of its own, independent of the screen checked above, and it sets the
    // size of `line` and `order`.
    if (frame.Width <= 0 || frame.Height <= 0 ||
        static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) > budget) {
      return std::unexpected(std::string("the GIF frame size is not valid"));
    }
    // A frame's own colour table takes precedence over the one for the whole file.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours) return std::unexpected(std::string("the GIF has no colour table"));
    auto picture = blank(static_cast<std::uint32_t>(screen_width), static_cast<std::uint32_t>(screen_height));
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // Interlaced frames arrive in four passes; map each line read to its row.
    std::vector<int> order;
    if (frame.Interlace) {
      // For 10 rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
      for (auto [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int y = start; y < frame.Height; y += step) order.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.Height; ++y) order.push_back(y);
    }
    for (int row : order) {
      // Lines come one after another from a compressed stream, so a row below the screen is still
      // read and only then dropped.
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      auto y = static_cast<std::uint64_t>(frame.Top) + static_cast<std::uint64_t>(row);
      if (y >= screen_height) continue;
      for (int x = 0; x < frame.Width; ++x) {
        auto sx = static_cast<std::uint64_t>(frame.Left) + static_cast<std::uint64_t>(x);
        int index = line[static_cast<std::size_t>(x)];
        // Clips the frame to the screen and leaves the pixel black when its index is transparent
        // or beyond the colour table.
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

// Each test checks the length first, so empty or short input falls through to the error. WebP
// needs 12 bytes: "RIFF", four bytes that are not looked at, then "WEBP" at offset 8.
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

// Only the JPEG decoder gets the full options. The other formats ignore the fit box and come back
// at full size, and a JPEG may still be larger than the box, so the caller has to do the final
// shrinking.
std::expected<RgbPicture, std::string> decode_rgb(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  const std::uint64_t pixel_budget = options.pixel_budget;
  auto format = recognise(bytes);
  if (!format) return std::unexpected(format.error());
  switch (*format) {
    case PictureFormat::Png: return decode_png(bytes, pixel_budget);
    case PictureFormat::Jpeg: return decode_jpeg(bytes, options);
    case PictureFormat::WebP: return decode_webp(bytes, pixel_budget);
    case PictureFormat::Gif: return decode_gif(bytes, pixel_budget);
  }
  return std::unexpected(std::string("the picture format is not supported"));
}

// The size check matters because run_jpeg_encoder computes row pointers from width and height
// alone.
std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(const RgbPicture& picture, int quality) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
    return std::unexpected(std::string("the picture to encode is empty or malformed"));
  }
  JpegWriter writer;
  if (!run_jpeg_encoder(picture, quality, writer)) return std::unexpected(std::move(writer.failure));
  // Copied out because the writer frees its buffer on return.
  return std::vector<std::uint8_t>(writer.buffer, writer.buffer + writer.size);
}

}  // namespace tervane_core::wallpaper
