// Wallpaper pictures: a picture the user chose becomes a normalised JPEG in the themes folder,
// named after its content, and wallpapers no longer used are removed.
//
// Import reads any PNG, JPEG, WebP or GIF picture of at most 64 MiB, shrinks it with a Lanczos
// filter to fit 2560 x 1600, drops alpha and stores a baseline JPEG of quality 92 named
// "wallpaper-<8 hex digits of its SHA-1>.jpg", so the same picture always gets the same name.
// Run both functions off the UI thread.
//
//   auto name = import_wallpaper(chosen, layout.themes());   // "wallpaper-1a2b3c4d.jpg"
//   remove_wallpapers(layout.themes(), kept_name);
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace tervane_core::wallpaper {

inline constexpr std::uint64_t max_source_bytes = 67'108'864;
inline constexpr std::uint32_t max_width = 2560;
inline constexpr std::uint32_t max_height = 1600;
inline constexpr int jpeg_quality = 92;

class WallpaperError {
 public:
  enum class Kind : std::uint8_t { Storage, Decode, TooLarge };

  static WallpaperError storage(std::error_code code) { return WallpaperError(Kind::Storage, code.message(), code, 0); }
  static WallpaperError decode(std::string text) { return WallpaperError(Kind::Decode, std::move(text), {}, 0); }
  static WallpaperError too_large(std::uint64_t bytes) { return WallpaperError(Kind::TooLarge, {}, {}, bytes); }

  Kind kind() const noexcept { return kind_; }
  [[nodiscard]] std::error_code code() const noexcept { return code_; }
  std::uint64_t size() const noexcept { return size_; }
  std::string message() const;

 private:
  WallpaperError(Kind kind, std::string text, std::error_code code, std::uint64_t size)
      : kind_(kind), text_(std::move(text)), code_(code), size_(size) {}
  Kind kind_;
  std::string text_;
  std::error_code code_;
  std::uint64_t size_;
};

// Stores the picture at `source` in `folder` and gives the stored file name; earlier
// wallpapers are removed only once the new one is in place.
[[nodiscard]] std::expected<std::string, WallpaperError> import_wallpaper(const std::filesystem::path& source,
                                                                          const std::filesystem::path& folder);

// Removes every "wallpaper-" file in `folder` but `keep`; failures are ignored.
void remove_wallpapers(const std::filesystem::path& folder, const std::optional<std::string>& keep);

}  // namespace tervane_core::wallpaper
