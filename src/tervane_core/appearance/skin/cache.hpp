// The cache of skin and cape textures downloaded from the texture host: an hour in memory, a
// day on disk ("{sha256 of the address}.png" in the cache folder, at most 128 files), failures
// remembered until their retry time, and one download of a texture at a time.
//
//   TextureCache cache(layout.skin_textures());          // nothing touched on disk yet
//   MojangClient client(transport, hosts, &cache);
//   auto png = client.texture(url);                       // goes through cache.get
//
// Disk problems are silent misses; a failed write changes nothing of the answer.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::appearance::skin {

class TextureCache {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // `now`: the monotonic clock; the steady clock when none.
  explicit TextureCache(std::filesystem::path dir, Now now = {});
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture at `url` (validated by the client first), downloaded by `client` on a miss.
  [[nodiscard]] AppearanceResult<std::vector<std::uint8_t>> get(const MojangClient& client, std::string_view url);

  const std::filesystem::path& dir() const noexcept { return dir_; }

 private:
  struct Entry {
    // Held through the whole of one `get`, download included.
    tervane_runtime::Mutex lock;
    std::optional<std::pair<Clock::time_point, std::vector<std::uint8_t>>> bytes TERVANE_GUARDED_BY(lock);
    // The failure and the instant until which it is the answer.
    std::optional<std::pair<Clock::time_point, AppearanceError>> failure TERVANE_GUARDED_BY(lock);
  };

  std::shared_ptr<Entry> entry(const std::string& key);

  std::filesystem::path dir_;
  Now now_;
  tervane_runtime::Mutex map_lock_;
  std::map<std::string, std::shared_ptr<Entry>> entries_ TERVANE_GUARDED_BY(map_lock_);
};

// PNG bytes usable as a skin or as a cape.
bool valid_png(std::span<const std::uint8_t> bytes);
// Deletes ".tmp" files older than an hour and the oldest ".png" files beyond 128.
void prune_disk(const std::filesystem::path& dir);

}  // namespace tervane_core::appearance::skin
