// A libpng read structure over bytes in memory or an open file, shared by the PNG decoder and
// the shrinking PNG reader. libpng reports a failure by jumping back to the
// caller's `setjmp(png_jmpbuf(reader.png()))`; the reader keeps the decoder's text for it:
//
//   detail::PngReader reader(bytes);
//   if (!reader.ready()) return fail("out of memory");
//   if (setjmp(png_jmpbuf(reader.png()))) return fail(reader.message());
//   png_read_info(reader.png(), reader.info());
//
// Warnings are dropped. The reader is not movable: libpng holds its address.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <span>

namespace tervane_image::detail {

class PngReader {
 public:
  // Reads `bytes`, which must outlive the reader.
  explicit PngReader(std::span<const std::uint8_t> bytes);
  // Reads from `file`, which stays open and must outlive the reader.
  explicit PngReader(std::FILE* file);
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // False when libpng could not make its structures (out of memory).
  bool ready() const noexcept { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const noexcept { return png_; }
  png_infop info() const noexcept { return info_; }
  // The decoder's text for the failure that jumped back.
  const char* message() const noexcept { return message_; }

 private:
  static void read_bytes(png_structp png, png_bytep out, png_size_t length);
  static void fail(png_structp png, png_const_charp message);
  static void ignore_warning(png_structp png, png_const_charp message);
  void create();

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  char message_[256] = {};
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace tervane_image::detail
