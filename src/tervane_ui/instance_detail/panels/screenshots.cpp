/*
 * Keeps one entry per file name in a map the caller owns, tied to the modification stamp it was
 * asked for. Asking writes pending entries, an arriving answer replaces one, and reconciling
 * erases those a new list no longer matches.
 */
#include "tervane_ui/instance_detail/panels/screenshots.hpp"

#include <algorithm>

namespace tervane_ui::instance_detail::panels::screenshots {

std::int64_t stamp_of(const Thumb& thumb) {
  return std::visit([](const auto& t) { return t.stamp; }, thumb);
}

std::vector<std::string> ask_thumbnails(std::span<const tervane_core::worlds::ScreenshotInfo> shots, std::size_t shown,
                                        Thumbs& thumbs) {
  std::vector<std::string> asked;
  for (const auto& shot : shots.first(std::min(shown, shots.size()))) {
    auto found = thumbs.find(shot.name);
    // Ready and failed entries with the current stamp are skipped like pending ones; an entry with
    // another stamp is overwritten.
    if (found != thumbs.end() && stamp_of(found->second) == shot.modified_ms) continue;
    thumbs.insert_or_assign(shot.name, thumb::Pending{.stamp = shot.modified_ms});
    asked.push_back(shot.name);
  }
  return asked;
}

bool thumbnail_arrived(Thumbs& thumbs, const std::string& file, Thumb answer) {
  auto found = thumbs.find(file);
  // An entry that already has its answer refuses a second one.
  if (found == thumbs.end() || !std::holds_alternative<thumb::Pending>(found->second) ||
      stamp_of(found->second) != stamp_of(answer)) {
    return false;
  }
  found->second = std::move(answer);
  return true;
}

void reconcile_thumbs(std::span<const tervane_core::worlds::ScreenshotInfo> shots, Thumbs& thumbs) {
  std::erase_if(thumbs, [&](const auto& entry) {
    return std::ranges::none_of(shots, [&](const auto& shot) {
      return shot.name == entry.first && shot.modified_ms == stamp_of(entry.second);
    });
  });
}

}  // namespace tervane_ui::instance_detail::panels::screenshots
