/*
 * Serves texture PNGs by URL, trying memory first, then a directory of files, then a download
 * through the client. The address the client returns for the URL is hashed with SHA-256, and that
 * hex string names both the map entry and the file on disk. Each entry has its own lock, held
 * through the whole lookup, so callers wanting the same texture wait for one download while other
 * textures proceed. Failures are remembered too, until their retry delay has passed.
 */
#include "tervane_core/appearance/skin/cache.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/random.hpp"
#include "tervane_image/decode.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::appearance::skin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t map_prune_at = 128;
constexpr std::size_t disk_files = 128;
constexpr auto memory_life = std::chrono::seconds(3600);
constexpr auto disk_life = std::chrono::seconds(86'400);
constexpr auto temporary_life = std::chrono::seconds(3600);

// How long ago the file was last written; none when unknown or in the future.
std::optional<fs::file_time_type::duration> age(const fs::path& path) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const auto now = fs::file_time_type::clock::now();
  if (written > now) return std::nullopt;
  return now - written;
}

// An unknown or future write time counts as stale. The extra second means a file aged exactly
// 86,400 seconds still loads, and one aged 86,401 does not.
std::optional<std::vector<std::uint8_t>> read_disk(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > texture_limit) return std::nullopt;
  const auto since = age(file);
  if (!since || *since >= disk_life + std::chrono::seconds(1)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !valid_png(bytes)) return std::nullopt;
  return bytes;
}

void write_disk(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return;
  auto number = RandomSource::system().next_u64();
  if (!number) return;
  fs::path temporary = file;
  // For key.png and number 12 this gives key.12.tmp. Staying in the same directory lets the rename
  // replace the target in one step, so readers don't see a half-written picture.
  temporary.replace_extension(std::to_string(*number) + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows up in the check before the rename.
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return;
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return;
  }
  prune_disk(file.parent_path());
}

}  // namespace

bool valid_png(std::span<const std::uint8_t> bytes) {
  if (tervane_image::recognise(bytes) != tervane_image::PictureFormat::Png) return false;
  return skin_pixels(bytes).has_value() || cape_pixels(bytes).has_value();
}

void prune_disk(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  std::vector<std::pair<fs::file_time_type, fs::path>> pictures;
  for (const fs::directory_entry& entry : it) {
    const fs::path& path = entry.path();
    const auto extension = path.extension();
    if (extension == ".tmp") {
      const auto since = age(path);
      // Only old temporaries go, since a recent one may belong to a write still in progress.
      if (since && *since >= temporary_life + std::chrono::seconds(1)) fs::remove(path, ec);
    } else if (extension == ".png") {
      const auto written = fs::last_write_time(path, ec);
      if (!ec) pictures.emplace_back(written, path);
    }
  }
  if (pictures.size() <= disk_files) return;
  std::sort(pictures.begin(), pictures.end());
  // Sorted oldest first, so 130 pictures lose indexes 0 and 1. Adding to i avoids an unsigned
  // subtraction.
  for (std::size_t i = 0; i + disk_files < pictures.size(); ++i) fs::remove(pictures[i].second, ec);
}

TextureCache::TextureCache(fs::path dir, Now now) : dir_(std::move(dir)), now_(std::move(now)) {
  if (!now_) now_ = [] { return Clock::now(); };
}

std::shared_ptr<TextureCache::Entry> TextureCache::entry(const std::string& key) {
  tervane_runtime::MutexLock lock(map_lock_);
  if (entries_.size() >= map_prune_at) {
    // A count of 1 means only the map holds the entry. Dropping one in use would let another
    // caller create a second entry, with a second lock, for the same key.
    std::erase_if(entries_, [](const auto& item) { return item.second.use_count() == 1; });
  }
  auto& slot = entries_[key];
  if (!slot) slot = std::make_shared<Entry>();
  return slot;
}

AppearanceResult<std::vector<std::uint8_t>> TextureCache::get(const MojangClient& client, std::string_view url) {
  auto address = client.texture_url(url);
  if (!address) return std::unexpected(address.error());
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(*address);
  const std::string key = std::move(hasher).finish_hex();
  const auto held = entry(key);
  tervane_runtime::MutexLock lock(held->lock);
  // Read after taking the lock, because the wait may have lasted a whole download.
  const auto now = now_();
  if (held->bytes) {
    if (now - held->bytes->first < memory_life) return held->bytes->second;
    held->bytes.reset();
  }
  if (held->failure && now < held->failure->first) return std::unexpected(held->failure->second);
  const fs::path file = dir_ / (key + ".png");
  if (auto stored = read_disk(file)) {
    // The memory hour starts at loading, so a picture read from disk at 86,400 seconds old can be
    // served until about 90,000.
    held->bytes.emplace(now, *stored);
    return std::move(*stored);
  }
  auto downloaded = client.texture_uncached(*address);
  if (!downloaded) {
    // The clock is read again so that the delay counts from the end of the download.
    held->failure.emplace(now_() + downloaded.error().retry_delay(), downloaded.error());
    return downloaded;
  }
  if (!valid_png(*downloaded)) {
    const auto invalid = AppearanceError::invalid_skin("invalid texture PNG");
    held->failure.emplace(now_() + invalid.retry_delay(), invalid);
    return std::unexpected(invalid);
  }
  // Disk errors are not reported; the picture is still kept in memory and returned.
  write_disk(file, *downloaded);
  held->failure.reset();
  held->bytes.emplace(now_(), *downloaded);
  return downloaded;
}

}  // namespace tervane_core::appearance::skin
