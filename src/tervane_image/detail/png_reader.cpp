/*
 * Feeds libpng from a byte span or an open file, and turns its errors into a stored message plus a
 * jump to the caller's setjmp.
 */
#include "tervane_image/detail/png_reader.hpp"

#include <cstring>

namespace tervane_image::detail {

PngReader::PngReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  create();
  if (png_) png_set_read_fn(png_, this, read_bytes);
}

PngReader::PngReader(std::FILE* file) {
  create();
  if (png_) png_init_io(png_, file);
}

PngReader::~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }

void PngReader::create() {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, fail, ignore_warning);
  if (png_) info_ = png_create_info_struct(png_);
}

void PngReader::read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  // The offset never passes the size, so the subtraction cannot wrap. With 10 bytes, offset 8 and
  // length 3, 2 < 3 raises the error.
  if (reader->bytes_.size() - reader->offset_ < length) png_error(png, "the PNG data ends early");
  std::memcpy(out, reader->bytes_.data() + reader->offset_, length);
  reader->offset_ += length;
}

void PngReader::fail(png_structp png, png_const_charp message) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(reader->message_, sizeof reader->message_, "%s", message);
  // The text is copied first, because the jump does not return here.
  png_longjmp(png, 1);
}

void PngReader::ignore_warning(png_structp, png_const_charp) {}

}  // namespace tervane_image::detail
