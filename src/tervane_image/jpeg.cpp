#include "tervane_image/jpeg.hpp"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace tervane_image {
namespace {

// libjpeg reports a failure by jumping back to a `setjmp`: as for libpng, each run calls
// `setjmp` in a small function whose frame holds nothing that changes, and everything the run
// changes sits in a `...Run` struct in the caller's frame.

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  std::uint64_t memory_limit = 0;
};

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
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(info);
}

// The smallest scale n/8 at which the picture still covers its size fitted into the box, of the
// scales 1/8, 2/8, 4/8 and 8/8: libjpeg has vector code for their transforms only, and at 6/8 the
// chroma of a subsampled picture goes through a 12 x 12 transform that costs more than decoding
// at full size and resizing a larger picture.
void choose_scale(jpeg_decompress_struct& info, std::uint32_t box_width, std::uint32_t box_height) {
  const std::uint32_t width = info.image_width;
  const std::uint32_t height = info.image_height;
  if (box_width == 0 || box_height == 0 || (width <= box_width && height <= box_height)) return;
  const double scale = std::min(static_cast<double>(box_width) / width, static_cast<double>(box_height) / height);
  auto side = [&](std::uint32_t v) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(v * scale)));
  };
  const std::uint32_t target_width = side(width);
  const std::uint32_t target_height = side(height);
  info.scale_denom = 8;
  for (unsigned n = 1; n <= 8; n *= 2) {
    info.scale_num = n;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width >= target_width && info.output_height >= target_height) return;
  }
}

struct JpegRun {
  JpegError error;
  jpeg_decompress_struct info{};
  bool created = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> cmyk_row;
  std::optional<PictureError> failure;
  ~JpegRun() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

// Decodes to `channels` bytes a pixel: 3 (RGB) or 4 (RGBA, opaque), the latter written by libjpeg
// itself rather than copied from RGB afterwards.
[[gnu::noinline]] bool run_jpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options, unsigned channels,
                                JpegRun& run) {
  jpeg_decompress_struct* info = &run.info;
  info->err = jpeg_std_error(&run.error.manager);
  run.error.manager.error_exit = jpeg_fail;
  run.error.manager.emit_message = jpeg_warn;
  run.error.memory_limit = options.jpeg_memory;
  if (setjmp(run.error.jump)) {
    run.failure.emplace(run.error.message);
    return false;
  }
  jpeg_create_decompress(info);
  run.created = true;
  info->mem->max_memory_to_use = static_cast<long>(options.jpeg_memory);
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(info, TRUE);
  if (auto fits = admit(info->image_width, info->image_height, channels, options); !fits) {
    run.failure.emplace(fits.error());
    return false;
  }
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : (channels == 4 ? JCS_EXT_RGBA : JCS_RGB);
  choose_scale(*info, options.fit_width, options.fit_height);
  jpeg_start_decompress(info);
  const std::uint32_t width = info->output_width;
  const std::uint32_t height = info->output_height;
  run.width = width;
  run.height = height;
  run.pixels.assign(static_cast<std::size_t>(width) * height * channels, 0);
  if (cmyk) run.cmyk_row.resize(static_cast<std::size_t>(width) * 4);
  // Adobe writes CMYK inverted; such files are nearly all CMYK JPEGs in the wild.
  const bool inverted = info->saw_Adobe_marker;
  while (info->output_scanline < height) {
    auto* out = run.pixels.data() + static_cast<std::size_t>(info->output_scanline) * width * channels;
    JSAMPROW row = cmyk ? run.cmyk_row.data() : out;
    jpeg_read_scanlines(info, &row, 1);
    if (!cmyk) continue;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned k = run.cmyk_row[4 * x + 3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = run.cmyk_row[4 * x + c];
        out[channels * x + c] = static_cast<std::uint8_t>(inverted ? v * k / 255 : (255 - v) * (255 - k) / 255);
      }
      if (channels == 4) out[4 * x + 3] = 0xFF;
    }
  }
  jpeg_finish_decompress(info);
  return true;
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
  return true;
}

}  // namespace

std::expected<RgbPicture, PictureError> decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  JpegRun run;
  if (!run_jpeg(bytes, options, 3, run)) return std::unexpected(std::move(*run.failure));
  return RgbPicture{run.width, run.height, std::move(run.pixels)};
}

std::expected<RgbaPicture, PictureError> decode_jpeg_rgba(std::span<const std::uint8_t> bytes,
                                                          const DecodeOptions& options) {
  JpegRun run;
  if (!run_jpeg(bytes, options, 4, run)) return std::unexpected(std::move(*run.failure));
  return RgbaPicture{.width = run.width, .height = run.height, .pixels = std::move(run.pixels)};
}

std::expected<std::vector<std::uint8_t>, PictureError> encode_jpeg(const RgbPicture& picture, int quality) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
    return std::unexpected(PictureError("the picture to encode is empty or malformed"));
  }
  JpegWriter writer;
  if (!run_jpeg_encoder(picture, quality, writer)) return std::unexpected(PictureError(std::move(writer.failure)));
  return std::vector<std::uint8_t>(writer.buffer, writer.buffer + writer.size);
}

}  // namespace tervane_image
