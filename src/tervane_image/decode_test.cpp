/*
 * Checks the decoders through decode_rgb and decode_rgba on pictures encoded in memory, so no
 * sample files are needed. The helpers write small JPEG, GIF and WebP files with the codec
 * libraries, and PNGs come from the shared test pictures. One group of tests compares decoded
 * pixels and errors for damaged data; another sets limits exactly at and one below what a picture
 * needs, to pin down where refusal starts. The last test compares the RGBA path with known pixels
 * and with the RGB path.
 */
#include "tervane_image/decode.hpp"

#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdlib>

#include <gtest/gtest.h>
#include <webp/encode.h>

#include "tervane_image/jpeg.hpp"
#include "tervane_image/test_pictures.hpp"

namespace tervane_image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_pictures::encode_png;

// A JPEG of smooth colour, baseline or progressive; progressive ones keep every coefficient
// of the picture in memory while they are decoded.
Bytes encode_test_jpeg(std::uint32_t width, std::uint32_t height, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The standard error handler exits the process on a fatal error, so the calls below need no
  // checks of their own.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer, libjpeg allocates the output itself and may replace it while it grows. The
  // pointer and size are final only after jpeg_finish_compress, and the memory is then the
  // caller's to free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // The progressive scan script is built from the component setup, so it must come after
  // jpeg_set_defaults.
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  Bytes row(static_cast<std::size_t>(width) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < height) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Red follows the column and green the row, both modulo 256: column 300 gives 44.
      row[3 * x] = static_cast<std::uint8_t>(x);
      row[3 * x + 1] = static_cast<std::uint8_t>(info.next_scanline);
      row[3 * x + 2] = 128;
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Write callback for giflib: UserData is the vector handed to EGifOpen, and returning the full
// length reports that everything was written.
int append_gif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A 4 x 3 screen with one frame of indices at (left, top); index 3 is transparent. Rows are
// given top to bottom and written in the interlaced pass order when asked.
Bytes encode_gif(int left, int top, int width, const std::vector<Bytes>& rows, bool interlaced) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_gif, &error);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // Selects GIF89a, the version that defines the graphics control extension used below for
  // transparency.
  EGifSetGifVersion(gif, true);
  // The screen is always 4 wide and 12 high, whatever the frame covers, so a decoded picture has
  // that size even when the frame is narrower.
  EGifPutScreenDesc(gif, 4, 12, 2, 0, map);
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, 3};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  // A graphics control block applies to the image that follows it, so it has to be written before
  // the image descriptor.
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  const int height = static_cast<int>(rows.size());
  EGifPutImageDesc(gif, left, top, width, height, interlaced, nullptr);
  std::vector<int> order;
  if (interlaced) {
    // The four GIF passes as first row and step. For 12 rows they give 0, 8, then 4, then 2, 6,
    // 10, then 1, 3, 5, 7, 9, 11. The encoder takes lines in the order they are stored, so the
    // shuffling has to happen here.
    for (auto [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
      for (int y = start; y < height; y += step) order.push_back(y);
    }
  } else {
    for (int y = 0; y < height; ++y) order.push_back(y);
  }
  for (int y : order) EGifPutLine(gif, const_cast<GifPixelType*>(rows[y].data()), width);
  // Closing writes the trailer and releases the encoder, so the bytes are complete only from here
  // on. The colour map made above is separate and is freed on its own.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

TEST(Codecs, decodes_png_forms_to_rgb) {
  // Grey with alpha: alpha dropped, grey spread to three channels.
  auto grey = decode_rgb(encode_png(2, 1, {10, 0, 200, 255}, {.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA}));
  ASSERT_TRUE(grey) << grey.error().message();
  EXPECT_EQ(grey->pixels, (Bytes{10, 10, 10, 200, 200, 200}));
  // At 3 pixels wide, the second interlace pass, which starts at column 4, holds no pixels, so the
  // decoder also has to cope with an empty pass.
  auto interlaced =
      decode_rgb(encode_png(3, 9, Bytes(3 * 9 * 3, 77), {.colour_type = PNG_COLOR_TYPE_RGB, .interlaced = true}));
  ASSERT_TRUE(interlaced) << interlaced.error().message();
  EXPECT_EQ(interlaced->pixels, Bytes(3 * 9 * 3, 77));
}

TEST(Codecs, round_trips_jpeg_and_webp) {
  RgbPicture picture{16, 16, {}};
  for (int i = 0; i < 256; ++i) picture.pixels.insert(picture.pixels.end(), {200, 100, 50});
  auto jpeg = encode_jpeg(picture, 92);
  ASSERT_TRUE(jpeg) << jpeg.error().message();
  auto back = decode_rgb(*jpeg);
  ASSERT_TRUE(back) << back.error().message();
  ASSERT_EQ(back->pixels.size(), picture.pixels.size());
  // JPEG is lossy, so even a flat colour may shift slightly; the lossless WebP below must match
  // exactly.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) EXPECT_NEAR(back->pixels[i], picture.pixels[i], 3);

  std::uint8_t* webp = nullptr;
  auto size = WebPEncodeLosslessRGB(picture.pixels.data(), 16, 16, 16 * 3, &webp);
  ASSERT_GT(size, 0u);
  auto decoded = decode_rgb(std::span<const std::uint8_t>(webp, size));
  // The encoded buffer is freed before the assertion, which would otherwise leave the function
  // early and leak it.
  WebPFree(webp);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->pixels, picture.pixels);
}

TEST(Codecs, draws_the_first_gif_frame_on_its_screen) {
  std::vector<Bytes> rows(12, Bytes{0, 3});
  // The left column cycles through red, green and blue, so neighbouring rows differ and a wrongly
  // ordered interlaced frame shows up. The right column holds the transparent index 3.
  for (int y = 0; y < 12; ++y) rows[y][0] = static_cast<std::uint8_t>(y % 3);
  for (bool interlaced : {false, true}) {
    auto decoded = decode_rgb(encode_gif(2, 0, 2, rows, interlaced));
    ASSERT_TRUE(decoded) << decoded.error().message();
    ASSERT_EQ(decoded->width, 4u);
    ASSERT_EQ(decoded->height, 12u);
    for (std::uint32_t y = 0; y < 12; ++y) {
      const auto* row = decoded->pixels.data() + y * 4 * 3;
      Bytes expected(12, 0);  // uncovered and transparent pixels stay black
      const std::uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
      // The frame starts at column 2, so its coloured pixel begins at byte 2 x 3 = 6 of the row.
      // Columns 0 and 1 lie outside the frame and column 3 is transparent.
      std::copy(colours[y % 3], colours[y % 3] + 3, expected.begin() + 6);
      EXPECT_EQ(Bytes(row, row + 12), expected) << "row " << y << (interlaced ? " interlaced" : "");
    }
  }
}

// The pixel buffer exists when the decoder jumps back from the damaged data; under the
// sanitizer build a leak of it fails the run.
TEST(Codecs, damaged_png_pixels_fail_and_leave_nothing_behind) {
  const Bytes damaged =
      testing_pictures::scramble_pixels(encode_png(4, 3, Bytes(4 * 3 * 3, 90), {.colour_type = PNG_COLOR_TYPE_RGB}));
  auto decoded = decode_rgb(damaged);
  ASSERT_FALSE(decoded);
  EXPECT_FALSE(decoded.error().message().empty());
}

TEST(Codecs, refuses_a_truncated_jpeg) {
  const Bytes whole = encode_test_jpeg(256, 256, false);
  // Shows that the full file decodes, so the failure below comes from the cut alone.
  ASSERT_TRUE(decode_rgb(whole));
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 3 / 5));
  auto decoded = decode_rgb(cut);
  ASSERT_FALSE(decoded);
  // This is libjpeg's own warning text: the library would carry on with filler pixels, and the
  // decoder has to turn the warning into an error.
  EXPECT_EQ(decoded.error().message(), "Premature end of JPEG file");
}

TEST(Codecs, decodes_a_jpeg_at_the_smallest_fast_scale_that_covers_the_fitted_size) {
  struct Case {
    std::uint32_t width, height, box_width, box_height, decoded_width, decoded_height;
  };
  // The fitted size keeps the picture's proportions: 1024 x 512 in a 256 x 256 box becomes 256 x
  // 128. The last two columns are the size the decoder should return, which may be larger than the
  // fitted one.
  for (const Case& c : {Case{1024, 512, 256, 256, 256, 128},   // 2/8 fits exactly
                        Case{1000, 500, 300, 300, 500, 250},   // 3/8 would cover 300 x 150; 4/8 is the first vector-coded
                        Case{800, 600, 2560, 1600, 800, 600},  // already within: full size
                        Case{64, 64, 1, 1, 8, 8}}) {           // never below 1/8
    auto decoded =
        decode_rgb(encode_test_jpeg(c.width, c.height, false), {.fit_width = c.box_width, .fit_height = c.box_height});
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(decoded->width, c.decoded_width) << c.width << " x " << c.height;
    EXPECT_EQ(decoded->height, c.decoded_height) << c.width << " x " << c.height;
    EXPECT_EQ(decoded->pixels.size(), std::size_t{decoded->width} * decoded->height * 3);
  }
}

TEST(Codecs, refuses_a_jpeg_that_needs_more_memory_than_allowed) {
  // 1024 x 1024 progressive: 3 MB of coefficients, held whole while decoding.
  const Bytes progressive = encode_test_jpeg(1024, 1024, true);
  auto refused = decode_rgb(progressive, {.jpeg_memory = 1 << 20});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the picture needs more than 1 MB of memory to decode");
  // The same bytes pass under the default of 256 MB, so the refusal above is due to the lowered
  // limit.
  EXPECT_TRUE(decode_rgb(progressive));
}

TEST(Codecs, refuses_unknown_and_damaged_pictures) {
  auto unknown = decode_rgb(Bytes{'B', 'M', 0, 0});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(), "the picture format is not supported (use PNG, JPEG, WebP or GIF)");
  // These have valid leading bytes but next to nothing behind them, so recognise() accepts them
  // and the refusal must come from the decoders.
  for (Bytes damaged : {Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, Bytes{'G', 'I', 'F', '8', '9', 'a', 1},
                        Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}}) {
    EXPECT_FALSE(decode_rgb(damaged));
  }
  EXPECT_FALSE(encode_jpeg(RgbPicture{}, 92));
}

// A flat picture with every sample at 70. The encoding is lossless, so tests can expect exactly
// that value back.
Bytes encode_test_webp(std::uint32_t width, std::uint32_t height) {
  const Bytes rgb(std::size_t{width} * height * 3, 70);
  std::uint8_t* webp = nullptr;
  const auto size = WebPEncodeLosslessRGB(rgb.data(), static_cast<int>(width), static_cast<int>(height),
                                          static_cast<int>(width * 3), &webp);
  Bytes out(webp, webp + size);
  WebPFree(webp);
  return out;
}

TEST(DecodeLimits, every_format_is_refused_on_its_declared_size) {
  const std::vector<Bytes> gif_rows(12, Bytes{0, 1});
  struct Format {
    const char* name;
    Bytes bytes;
    std::uint32_t width, height;
  };
  // The GIF counts with its 4 x 12 screen, although its frame is only 2 wide.
  const Format formats[] = {
      {"png", encode_png(30, 20, Bytes(30 * 20 * 4, 5)), 30, 20},
      {"jpeg", encode_test_jpeg(30, 20, false), 30, 20},
      {"webp", encode_test_webp(30, 20), 30, 20},
      {"gif", encode_gif(0, 0, 2, gif_rows, false), 4, 12},
  };
  for (const auto& format : formats) {
    const std::uint64_t pixels = std::uint64_t{format.width} * format.height;
    ASSERT_TRUE(decode_rgba(format.bytes)) << format.name;
    // Each set of options breaks a single limit by one. For the 30 x 20 pictures that is 599
    // pixels, width 29, height 19 or 1799 bytes; the limits not named keep their defaults.
    for (const DecodeOptions& options :
         {DecodeOptions{.pixel_budget = pixels - 1}, DecodeOptions{.max_width = format.width - 1},
          DecodeOptions{.max_height = format.height - 1}, DecodeOptions{.max_bytes = pixels * 3 - 1}}) {
      auto refused = decode_rgb(format.bytes, options);
      ASSERT_FALSE(refused) << format.name;
      EXPECT_EQ(refused.error().kind(), PictureError::Kind::TooLarge) << format.name << ": " << refused.error();
      EXPECT_EQ(refused.error().width(), format.width) << format.name;
      EXPECT_EQ(refused.error().height(), format.height) << format.name;
    }
    // Limits equal to the picture's own size let it through, so together with the loop above this
    // fixes them as inclusive.
    EXPECT_TRUE(
        decode_rgb(format.bytes, {.max_width = format.width, .max_height = format.height, .max_bytes = pixels * 3}))
        << format.name;
    auto file = decode_rgb(format.bytes, {.max_input_bytes = format.bytes.size() - 1});
    ASSERT_FALSE(file) << format.name;
    EXPECT_EQ(file.error().kind(), PictureError::Kind::FileTooLarge) << format.name;
    EXPECT_EQ(file.error().message(), "the file is too large");
  }
}

TEST(DecodeLimits, rgba_counts_the_rgb_decode_and_its_copy_for_formats_without_alpha) {
  const Bytes png = encode_png(16, 16, Bytes(16 * 16 * 4, 5));
  // PNG is charged 4 bytes a pixel: 256 pixels need 1024 bytes, and 1023 is one too few.
  EXPECT_TRUE(decode_rgba(png, {.max_bytes = 16 * 16 * 4}));
  EXPECT_FALSE(decode_rgba(png, {.max_bytes = 16 * 16 * 4 - 1}));
  const Bytes webp = encode_test_webp(16, 16);
  // WebP is charged 7 bytes a pixel, 3 for the RGB decode and 4 for the copy: 1792 bytes for 256
  // pixels. One less leaves room for only 255 whole pixels.
  EXPECT_TRUE(decode_rgba(webp, {.max_bytes = 16 * 16 * 7}));
  EXPECT_FALSE(decode_rgba(webp, {.max_bytes = 16 * 16 * 7 - 1}));
  // JPEG decodes straight to RGBA: no RGB copy to count.
  const Bytes jpeg = encode_test_jpeg(16, 16, false);
  EXPECT_TRUE(decode_rgba(jpeg, {.max_bytes = 16 * 16 * 4}));
  EXPECT_FALSE(decode_rgba(jpeg, {.max_bytes = 16 * 16 * 4 - 1}));
}

// Pixel data that would fail to decode stands behind each header: the size decides first.
TEST(DecodeLimits, the_size_is_checked_before_any_pixel_is_decoded) {
  const Bytes png = testing_pictures::scramble_pixels(
      encode_png(40, 30, Bytes(40 * 30 * 3, 90), {.colour_type = PNG_COLOR_TYPE_RGB}));
  const Bytes whole_jpeg = encode_test_jpeg(256, 256, false);
  // Half the file still contains the header with the declared size, while the pixel data ends
  // early.
  const Bytes jpeg(whole_jpeg.begin(), whole_jpeg.begin() + static_cast<std::ptrdiff_t>(whole_jpeg.size() / 2));
  for (const Bytes& damaged : {png, jpeg}) {
    ASSERT_FALSE(decode_rgba(damaged));
    // Without a limit the failure has another kind, so TooLarge below can only come from the size
    // check running ahead of the pixel decoding.
    EXPECT_NE(decode_rgba(damaged).error().kind(), PictureError::Kind::TooLarge);
    auto refused = decode_rgba(damaged, {.max_width = 20});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), PictureError::Kind::TooLarge) << refused.error();
  }
}

TEST(DecodeRgba, png_keeps_its_alpha_and_the_other_formats_come_back_opaque) {
  auto png = decode_rgba(encode_png(2, 1, {10, 0, 200, 128}, {.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA}));
  ASSERT_TRUE(png) << png.error();
  // The fully transparent first pixel keeps its grey of 10: colours are returned as stored, not
  // multiplied by alpha.
  EXPECT_EQ(png->pixels, (Bytes{10, 10, 10, 0, 200, 200, 200, 128}));
  auto webp = decode_rgba(encode_test_webp(2, 2));
  ASSERT_TRUE(webp) << webp.error();
  EXPECT_EQ(webp->pixels, (Bytes{70, 70, 70, 255, 70, 70, 70, 255, 70, 70, 70, 255, 70, 70, 70, 255}));
  // A JPEG decoded straight to RGBA has the RGB decode's colours, at any scale.
  const Bytes jpeg = encode_test_jpeg(64, 48, false);
  // The second set fits 64 x 48 into 24 x 24, giving 24 x 18, so the comparison also covers a JPEG
  // decoded at reduced scale.
  for (const DecodeOptions options : {DecodeOptions{}, DecodeOptions{.fit_width = 24, .fit_height = 24}}) {
    auto rgb = decode_rgb(jpeg, options);
    auto rgba = decode_rgba(jpeg, options);
    ASSERT_TRUE(rgb && rgba);
    ASSERT_EQ(rgba->width, rgb->width);
    ASSERT_EQ(rgba->pixels.size(), rgb->pixels.size() / 3 * 4);
    // The two indexes walk the same pixel in both pictures, 3 bytes at a time in RGB and 4 in
    // RGBA.
    for (std::size_t i = 0, j = 0; i < rgb->pixels.size(); i += 3, j += 4) {
      ASSERT_EQ(Bytes(rgba->pixels.begin() + j, rgba->pixels.begin() + j + 4),
                (Bytes{rgb->pixels[i], rgb->pixels[i + 1], rgb->pixels[i + 2], 255}))
          << i / 3;
    }
  }
}

}  // namespace
}  // namespace tervane_image
