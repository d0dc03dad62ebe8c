/*
 * Turns names and folders into checked paths and works on the screenshot files behind them.
 * Reading, removing and thumbnailing a file all start in `locate`, which checks the name, then the
 * folder, then the file itself; `scan` walks the folder on its own but skips links and
 * non-pictures by the same tests. Thumbnails are cached under a digest, so the folder of finished
 * files is the only record of what has been made. Failures come back as `ScreenshotError` values,
 * and one process-wide mutex orders the last step of making a thumbnail.
 */
#include "tervane_core/worlds/screenshot_files.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/worlds/detail/pictures.hpp"
#include "tervane_image/decode.hpp"
#include "tervane_image/shrink.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;

std::string ScreenshotError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("screenshot storage failed: {}", detail_);
    case Kind::UnsafeName: return fmt::format("unsafe screenshot name {}", quoted(detail_));
    case Kind::NotFound: return fmt::format("no screenshot {}", quoted(detail_));
    case Kind::Linked: return "screenshots is a link; it could lead outside the instance";
    case Kind::Picture: return fmt::format("cannot read the picture: {}", detail_);
  }
  // Reached only by a value outside the enumeration, as each listed kind returns above.
  return {};
}

namespace screenshot_files {
namespace {

// The text after the last dot, in lower case: "a.b.PNG" gives "png". A name without a dot, or
// whose only dot comes first, as in ".png", gives an empty extension and so is no picture.
std::string extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return tervane_text::ascii_lower(name.substr(dot + 1));
}

// Appends the low `bytes` bytes of the value, the most significant first: 480 in 4 bytes becomes
// 00 00 01 E0. The width is fixed whatever the value, which the thumbnail key relies on.
void put_be(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads exactly `size` bytes, the size the caller measured and checked before. A file that has
// shrunk since then is an error; one that has grown yields only its first `size` bytes.
std::expected<std::vector<std::uint8_t>, std::error_code> read_file(const fs::path& path, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::make_error_code(std::errc::permission_denied));
  std::vector<std::uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::size_t>(in.gcount()) != bytes.size())
    return std::unexpected(std::make_error_code(std::errc::io_error));
  return bytes;
}

}  // namespace

std::expected<fs::path, ScreenshotError> directory(const fs::path& game) {
  auto path = game / "screenshots";
  std::error_code code;
  // `symlink_status` looks at the folder's own entry instead of following it. A missing folder
  // passes here, and the callers meet that case when they open it.
  if (fs::is_symlink(fs::symlink_status(path, code))) return std::unexpected(ScreenshotError::linked());
  return path;
}

bool is_picture(std::string_view name) {
  const auto extension = extension_of(name);
  return extension == "png" || extension == "jpg" || extension == "jpeg";
}

std::int64_t modified_ms(const fs::file_time_type& time) {
  const auto since = std::chrono::file_clock::to_sys(time).time_since_epoch();
  // Clamping to 0 also keeps the thumbnail key's cast to an unsigned number from wrapping around.
  if (since.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

std::expected<std::vector<ScreenshotInfo>, ScreenshotError> scan(const fs::path& game) {
  auto folder = directory(game);
  if (!folder) return std::unexpected(folder.error());
  std::vector<ScreenshotInfo> out;
  std::error_code code;
  fs::directory_iterator it(*folder, code);
  // A game without a screenshots folder has an empty list, not an error.
  if (code == std::errc::no_such_file_or_directory) return out;
  if (code) return std::unexpected(ScreenshotError::io(code));
  // A failed `increment` sets `code` and makes the iterator equal to `end`, so the loop stops
  // quietly; the check after the loop is what tells a failure from a finished folder.
  for (const fs::directory_iterator end; it != end; it.increment(code)) {
    std::string name = it->path().filename().string();
    if (!tervane_text::is_valid_utf8(name) || name.starts_with('.') || !is_picture(name)) continue;
    // The entry's own type counts, so a link or a folder named like a picture is left out, just as
    // `locate` would refuse it.
    const auto status = it->symlink_status(code);
    if (code) return std::unexpected(ScreenshotError::io(code));
    if (!fs::is_regular_file(status)) continue;
    const auto size = fs::file_size(it->path(), code);
    if (code) return std::unexpected(ScreenshotError::io(code));
    const auto time = fs::last_write_time(it->path(), code);
    if (code) return std::unexpected(ScreenshotError::io(code));
    out.push_back({.name = std::move(name), .path = it->path(), .modified_ms = modified_ms(time), .size = size});
  }
  if (code) return std::unexpected(ScreenshotError::io(code));
  // Names are unique within a folder, so breaking ties by name, in descending order, makes the
  // result independent of the order in which the file system lists the entries.
  std::ranges::stable_sort(out, [](const ScreenshotInfo& a, const ScreenshotInfo& b) {
    if (a.modified_ms != b.modified_ms) return a.modified_ms > b.modified_ms;
    return a.name > b.name;
  });
  return out;
}

std::expected<fs::path, ScreenshotError> locate(const fs::path& game, std::string_view name) {
  // Checked before the name is joined to a path, so a refused name causes no file access at all.
  if (!instances::modpack::is_safe_file_name(name) || !is_picture(name)) {
    return std::unexpected(ScreenshotError::unsafe_name(std::string(name)));
  }
  auto folder = directory(game);
  if (!folder) return std::unexpected(folder.error());
  auto path = *folder / name;
  std::error_code code;
  const auto status = fs::symlink_status(path, code);
  // A missing file can show up as an error code or as a not-found status without one; both mean
  // `NotFound`, while other errors are reported as `Io`.
  if (code == std::errc::no_such_file_or_directory || (!code && !fs::exists(status))) {
    return std::unexpected(ScreenshotError::not_found(std::string(name)));
  }
  if (code) return std::unexpected(ScreenshotError::io(code));
  // Links are not followed: a link or a folder with a picture's name is refused as an unsafe name,
  // even if the link leads to a file in the same folder.
  if (!fs::is_regular_file(status)) return std::unexpected(ScreenshotError::unsafe_name(std::string(name)));
  return path;
}

std::expected<std::vector<std::uint8_t>, ScreenshotError> read(const fs::path& game, std::string_view name) {
  auto path = locate(game, name);
  if (!path) return std::unexpected(path.error());
  std::error_code code;
  const auto size = fs::file_size(*path, code);
  if (code) return std::unexpected(ScreenshotError::io(code));
  // Tested before the buffer is allocated. A file of exactly `read_limit` bytes is still read.
  if (size > read_limit) return std::unexpected(ScreenshotError::picture("the file is too large"));
  auto bytes = read_file(*path, static_cast<std::size_t>(size));
  if (!bytes) return std::unexpected(ScreenshotError::io(bytes.error()));
  return std::move(*bytes);
}

std::expected<void, ScreenshotError> remove(const fs::path& game, std::string_view name) {
  auto path = locate(game, name);
  if (!path) return std::unexpected(path.error());
  std::error_code code;
  // If the file vanished after `locate` found it, `fs::remove` reports no error and the call
  // succeeds.
  fs::remove(*path, code);
  if (code) return std::unexpected(ScreenshotError::io(code));
  return {};
}

std::expected<fs::path, ScreenshotError> thumbnail(const fs::path& game, const fs::path& thumbnails,
                                                   std::string_view name) {
  auto path = locate(game, name);
  if (!path) return std::unexpected(path.error());
  std::error_code code;
  const auto size = fs::file_size(*path, code);
  if (code) return std::unexpected(ScreenshotError::io(code));
  const auto time = fs::last_write_time(*path, code);
  if (code) return std::unexpected(ScreenshotError::io(code));

  // The key is the name followed by 8 + 8 + 4 bytes of numbers. As these last 20 bytes have fixed
  // widths, two different sets of inputs cannot give the same key. The edge is part of it, so
  // changing `thumbnail_edge` leaves old thumbnails unused.
  std::vector<std::uint8_t> key(name.begin(), name.end());
  put_be(key, size, 8);
  put_be(key, static_cast<std::uint64_t>(modified_ms(time)), 8);
  put_be(key, thumbnail_edge, 4);
  const std::string digest = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, key);
  const fs::path target = thumbnails / (digest + ".png");
  // Only a regular file counts as a cached thumbnail. An error here is treated as a miss, and the
  // thumbnail is made again.
  if (fs::is_regular_file(fs::symlink_status(target, code))) return target;

  std::ifstream probe(*path, std::ios::binary);
  if (!probe) return std::unexpected(ScreenshotError::io(std::make_error_code(std::errc::permission_denied)));
  std::uint8_t head[16] = {};
  probe.read(reinterpret_cast<char*>(head), sizeof head);
  // A file shorter than 16 bytes sets the end-of-file and fail bits but not `bad`; it goes on with
  // the `gcount` bytes it has.
  if (probe.bad()) return std::unexpected(ScreenshotError::picture("the file could not be read"));
  const auto recognised =
      tervane_image::recognise(std::span<const std::uint8_t>(head, static_cast<std::size_t>(probe.gcount())));
  // The content decides before the name does: a JPEG renamed to "a.png" takes the decoder below.
  // The extension is used only when the first bytes are not recognised.
  const bool is_png = recognised ? *recognised == tervane_image::PictureFormat::Png : extension_of(name) == "png";
  probe.close();

  std::optional<detail::RgbaPicture> picture;
  if (is_png) {
    // Reduced while it decodes: a large screenshot never exists at full size in memory.
    auto small = tervane_image::png_within(*path, thumbnail_edge);
    if (!small) return std::unexpected(ScreenshotError::picture(small.error().message()));
    picture = std::move(*small);
  }
  if (!picture) {
    // The same limit bounds the file read here and the memory given to the decoder.
    if (size > decode_memory_limit) return std::unexpected(ScreenshotError::picture("the picture is too large"));
    auto bytes = read_file(*path, static_cast<std::size_t>(size));
    if (!bytes) return std::unexpected(ScreenshotError::io(bytes.error()));
    auto full = detail::decode_rgba(*bytes, {.max_bytes = decode_memory_limit});
    if (!full) return std::unexpected(ScreenshotError::picture(full.error()));
    // The longer edge becomes 480 pixels, small pictures enlarged alike.
    const double scale = static_cast<double>(thumbnail_edge) / std::max(full->width, full->height);
    // A 200x100 picture has scale 2.4 and becomes 480x240. For 5000x2 the scale is 0.096 and the
    // short side rounds to 0, which the lower bound lifts to 1 so that no side is empty.
    const auto side = [&](std::uint32_t length) {
      return static_cast<std::uint32_t>(std::max(1.0, std::round(length * scale)));
    };
    picture = detail::resize_triangle(*full, side(full->width), side(full->height));
  }

  auto png = detail::encode_png(*picture);
  if (!png) return std::unexpected(ScreenshotError::picture(png.error()));
  // Two calls for one screenshot share the temporary's name: one writes and renames at a time,
  // so a thumbnail is never renamed into place while another call still writes it.
  static std::mutex publishing;
  std::lock_guard lock(publishing);
  // Looked up again under the lock: decoding ran outside it, so a call that waited here may find
  // the thumbnail already published by another.
  if (fs::is_regular_file(fs::symlink_status(target, code))) return target;
  fs::create_directories(thumbnails, code);
  if (code) return std::unexpected(ScreenshotError::io(code));
  // It lies in the same folder as the target, so the rename stays within one file system.
  const fs::path temporary = thumbnails / (digest + ".png.tmp");
  {
    // The temporary's name is fixed: a link left there is replaced, not written through.
    auto made = tervane_io::Descriptor::replace(temporary);
    if (!made) return std::unexpected(ScreenshotError::io(made.error()));
    tervane_io::OutputFile out(std::move(*made));
    // Closed before the rename, so an error that appears only on closing still keeps the file from
    // being published.
    if (out.write_all(*png) || out.close())
      return std::unexpected(ScreenshotError::picture("the thumbnail could not be written"));
  }
  fs::rename(temporary, target, code);
  if (code) {
    std::error_code ignored;
    // A separate code, because removing the temporary would otherwise overwrite the reason the
    // rename failed.
    fs::remove(temporary, ignored);
    return std::unexpected(ScreenshotError::io(code));
  }
  return target;
}

}  // namespace screenshot_files
}  // namespace tervane_core::worlds
