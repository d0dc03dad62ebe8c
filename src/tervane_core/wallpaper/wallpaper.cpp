/*
 * Turns a picture file into a stored JPEG and clears out the ones it replaces. `import_wallpaper`
 * is a chain of size check, read, decode, shrink, encode, naming and publishing; a step that fails
 * returns a `WallpaperError` at once, before any earlier wallpaper is touched. `remove_wallpapers`
 * ends the chain with the new name as the one to keep, and can also be called alone. The two share
 * the name prefix, which decides what counts as a wallpaper.
 */
#include "tervane_core/wallpaper/wallpaper.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <vector>

#include "tervane_image/decode.hpp"
#include "tervane_image/jpeg.hpp"
#include "tervane_image/resize.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/hex.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::wallpaper {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "wallpaper-";

// `size` was taken before the file was opened, so the file may have changed since. At most `size`
// bytes are read, which keeps a file that has grown within the caller's limit.
std::expected<std::vector<std::uint8_t>, WallpaperError> read_all(const fs::path& source, std::uint64_t size) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return std::unexpected(WallpaperError::storage(std::error_code(errno, std::generic_category())));
  std::vector<std::uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that has become shorter sets the end and fail bits but not the bad bit, so it is no
  // error here; the buffer is cut to what was read.
  if (in.bad()) return std::unexpected(WallpaperError::storage(std::make_error_code(std::errc::io_error)));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// The digest covers the encoded JPEG, not the source file. Its first four bytes give eight hex
// digits.
std::string file_name(const std::vector<std::uint8_t>& jpeg) {
  const auto digest = tervane_io::digest(tervane_io::DigestKind::Sha1, jpeg);
  return fmt::format("{}{}.jpg", prefix, tervane_io::encode_lower_hex(std::span(digest).first(4)));
}

}  // namespace

std::string WallpaperError::message() const {
  switch (kind_) {
    case Kind::Storage: return fmt::format("wallpaper storage failed: {}", text_);
    case Kind::Decode: return fmt::format("cannot read the picture: {}", text_);
    case Kind::TooLarge: return fmt::format("the picture is {} bytes, over the limit", size_);
  }
  return {};
}

std::expected<std::string, WallpaperError> import_wallpaper(const fs::path& source, const fs::path& folder) {
  std::error_code ec;
  auto size = fs::file_size(source, ec);
  if (ec) return std::unexpected(WallpaperError::storage(ec));
  if (size > max_source_bytes) return std::unexpected(WallpaperError::too_large(size));

  auto bytes = read_all(source, size);
  if (!bytes) return std::unexpected(bytes.error());
  // The decoder is told the target size but may return a larger picture, so the size is checked
  // again below.
  auto picture = tervane_image::decode_rgb(*bytes, {.fit_width = max_width, .fit_height = max_height});
  if (!picture) return std::unexpected(WallpaperError::decode(picture.error().message()));
  // Frees the source, up to 64 MiB, before resizing and encoding need buffers of their own;
  // `clear` alone would keep the memory.
  bytes->clear();
  bytes->shrink_to_fit();

  if (picture->width > max_width || picture->height > max_height) {
    // One factor for both sides keeps the proportions, and the smaller ratio makes both fit: 5120
    // x 800 gives min(0.5, 2.0), so 2560 x 400.
    double scale =
        std::min(static_cast<double>(max_width) / picture->width, static_cast<double>(max_height) / picture->height);
    // A very thin picture must not lose a side: 10000 x 1 scales by 0.256, its height rounds to 0
    // and is raised to 1.
    auto side = [&](std::uint32_t v) {
      return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(v * scale)));
    };
    *picture = tervane_image::resize_lanczos3(*picture, side(picture->width), side(picture->height));
  }
  auto jpeg = tervane_image::encode_jpeg(*picture, jpeg_quality);
  if (!jpeg) return std::unexpected(WallpaperError::decode(jpeg.error().message()));
  auto name = file_name(*jpeg);

  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(WallpaperError::storage(ec));
  // This name starts with the prefix too, so a partial file left by an interrupted import goes
  // with the next `remove_wallpapers`.
  auto partial = folder / (name + ".partial");
  // Flushed before the rename and before the earlier wallpapers go: a power cut must not leave
  // an empty picture in their place.
  if (auto written = tervane_io::write_and_publish(folder / name, *jpeg, partial, tervane_io::durable); !written) {
    return std::unexpected(WallpaperError::storage(written.error().code));
  }
  // Importing the same picture again gives the same name, and passing it here spares the file just
  // written.
  remove_wallpapers(folder, name);
  return name;
}

// Without `keep`, each file with the prefix goes. A folder that cannot be opened, such as a
// missing one, counts as having nothing to remove.
void remove_wallpapers(const fs::path& folder, const std::optional<std::string>& keep) {
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return;
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    if (ec) return;
    auto name = entries->path().filename().string();
    if (!tervane_text::is_valid_utf8(name) || name.size() < prefix.size() || !name.starts_with(prefix)) continue;
    if (keep && name == *keep) continue;
    // A separate error code lets the loop go on to the next entry when one cannot be removed.
    std::error_code ignored;
    fs::remove(entries->path(), ignored);
  }
}

}  // namespace tervane_core::wallpaper
