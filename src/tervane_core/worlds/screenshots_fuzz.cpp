// Fuzz target of a game's screenshots folder: the names the page sends and the pictures the
// game (or the player) left there. Byte 0 picks the reader.
//   Even: the rest is a screenshot name given to locate, read and (bit 2) remove, beside a link,
//   a folder and files outside the folder; with bit 3 the folder itself is a link. Whatever the
//   name, only a regular picture file directly inside the folder is found, read as it is or
//   removed, and nothing else changes; a refusal has a message.
//   Odd: the rest is a screenshot's bytes. Its thumbnail is a PNG of at most 480 pixels a side in
//   the thumbnail folder, named by a digest, made once and then reused; a refusal has a message
//   and leaves no file behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/worlds/screenshot_files.hpp"
#include "tervane_image/png.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace screenshots_fuzzing {

namespace fs = std::filesystem;
namespace shots = tervane_core::worlds::screenshot_files;

int names(std::uint8_t mode, std::string_view name) {
  tervane_testkit::TempDir dir("screenshots-fuzz");
  const fs::path game = dir.path() / "game";
  const bool linked = (mode & 8) != 0;
  const fs::path real = linked ? dir.path() / "elsewhere" : game / "screenshots";
  tervane_testkit::write_file(real / "2026-12-21_15.58.28.png", "a screenshot");
  tervane_testkit::write_file(real / "old.JPG", "an old one");
  tervane_testkit::write_file(real / "notes.txt", "not a picture");
  tervane_testkit::write_file(real / ".hidden.png", "hidden");
  fs::create_directories(real / "folder.png");
  tervane_testkit::write_file(dir.path() / "secret.png", "outside");
  tervane_testkit::write_file(game / "screenshot.png", "beside the folder");
  fs::create_symlink(dir.path() / "secret.png", real / "linked.png");
  if (linked) fs::create_directory_symlink(real, game / "screenshots");
  const fs::path folder = game / "screenshots";

  auto scanned = shots::scan(game);
  if (linked) {
    if (scanned || scanned.error().kind() != tervane_core::worlds::ScreenshotError::Kind::Linked) std::abort();
  } else {
    if (!scanned || scanned->size() != 2) std::abort();
    for (const auto& shot : *scanned) {
      if (shot.path != folder / shot.name || shot.size != tervane_testkit::file_contents(shot.path).size())
        std::abort();
      if (shot.name != "2026-12-21_15.58.28.png" && shot.name != "old.JPG") std::abort();
    }
  }

  const auto inside = [&](const fs::path& path) {
    std::error_code ec;
    return !linked && path == folder / name && path.parent_path() == folder &&
           fs::is_regular_file(fs::symlink_status(path, ec)) &&
           tervane_core::instances::modpack::is_safe_file_name(name);
  };
  auto located = shots::locate(game, name);
  if (located ? !inside(*located) : located.error().message().empty()) std::abort();
  auto bytes = shots::read(game, name);
  if (bytes.has_value() != located.has_value()) std::abort();
  if (bytes) {
    const auto text = tervane_testkit::file_contents(*located);
    if (std::string(bytes->begin(), bytes->end()) != text) std::abort();
  } else if (bytes.error().message().empty()) {
    std::abort();
  }

  if ((mode & 4) != 0) {
    const auto before = tervane_testkit::tree_snapshot(dir.path());
    auto removed = shots::remove(game, name);
    auto after = tervane_testkit::tree_snapshot(dir.path());
    if (removed) {
      if (!located) std::abort();
      const std::string gone = located->lexically_relative(dir.path()).string();
      if (!before.contains(gone) || after.contains(gone)) std::abort();
      after[gone] = before.at(gone);
    } else if (removed.error().message().empty()) {
      std::abort();
    }
    if (after != before) std::abort();
  }
  return 0;
}

bool is_digest_png(const fs::path& path) {
  const auto stem = path.stem().string();
  if (path.extension() != ".png" || stem.size() != 40) return false;
  return std::ranges::all_of(stem, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int picture(std::uint8_t mode, std::string_view bytes) {
  static const char* const files[] = {"2026-12-21_15.58.28.png", "2026-12-21_15.58.29.jpg", "Shot.JPEG", "renamed.PNG"};
  const std::string name = files[(mode >> 1) % std::size(files)];
  tervane_testkit::TempDir dir("screenshots-fuzz");
  const fs::path game = dir.path() / "game";
  const fs::path thumbnails = dir.path() / "thumbnails";
  tervane_testkit::write_file(game / "screenshots" / name, bytes);

  auto made = shots::thumbnail(game, thumbnails, name);
  if (!made) {
    if (made.error().message().empty()) std::abort();
    std::error_code ec;
    if (fs::exists(thumbnails, ec) && !fs::is_empty(thumbnails, ec)) std::abort();
    return 0;
  }
  if (made->parent_path() != thumbnails || !is_digest_png(*made)) std::abort();
  const auto png = tervane_testkit::file_contents(*made);
  auto shown = tervane_image::decode_png_rgba(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  if (!shown || shown->width == 0 || shown->height == 0) std::abort();
  if (shown->width > shots::thumbnail_edge || shown->height > shots::thumbnail_edge) std::abort();
  if (std::distance(fs::directory_iterator(thumbnails), fs::directory_iterator()) != 1) std::abort();

  auto again = shots::thumbnail(game, thumbnails, name);
  if (!again || *again != *made || tervane_testkit::file_contents(*again) != png) std::abort();
  // The screenshot itself is only read.
  if (tervane_testkit::file_contents(game / "screenshots" / name) != bytes) std::abort();
  return 0;
}

}  // namespace screenshots_fuzzing

namespace fuzz_targets {

int screenshots_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace screenshots_fuzzing;
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  return (data[0] & 1) == 0 ? names(data[0], rest) : picture(data[0], rest);
}

}  // namespace fuzz_targets
