// The picture types of the codecs and the failure every decoder reports.
//
//   RgbPicture rgb{16, 16, std::vector<std::uint8_t>(16 * 16 * 3, 0)};
//   if (!decoded && decoded.error().kind() == PictureError::Kind::TooLarge) refuse(decoded.error().width());
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace tervane_image {

// Three bytes a pixel, row by row, no padding.
struct RgbPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const RgbPicture&) const = default;
};

// Four bytes a pixel (RGBA), row by row, no padding.
struct RgbaPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const RgbaPicture&) const = default;
};

enum class PictureFormat : std::uint8_t { Png, Jpeg, WebP, Gif };

// A decoder's failure. The text is the decoder's own; callers with their own sentences map by
// kind (a picture past a size limit carries its declared size).
class PictureError {
 public:
  enum class Kind : std::uint8_t {
    Unsupported,   // no format recognised
    FileTooLarge,  // more encoded bytes than allowed
    TooLarge,      // the declared size is past a limit
    Damaged,       // the decoder's or encoder's own failure
  };

  explicit PictureError(std::string text, Kind kind = Kind::Damaged) : kind_(kind), text_(std::move(text)) {}
  static PictureError too_large(std::string text, std::uint64_t width, std::uint64_t height) {
    PictureError error(std::move(text), Kind::TooLarge);
    error.width_ = width;
    error.height_ = height;
    return error;
  }

  Kind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return text_; }
  // The declared size of a picture refused as too large.
  std::uint64_t width() const noexcept { return width_; }
  std::uint64_t height() const noexcept { return height_; }

 private:
  Kind kind_;
  std::string text_;
  std::uint64_t width_ = 0;
  std::uint64_t height_ = 0;
};

// The text, for test failures and logs.
std::ostream& operator<<(std::ostream& out, const PictureError& error);

}  // namespace tervane_image
