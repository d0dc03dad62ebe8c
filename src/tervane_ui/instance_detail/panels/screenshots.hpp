// The screenshots tab's thumbnail rule: the grid shows 48 more with each "Show more", and each
// shown screenshot is asked for once per modification stamp. A failed thumbnail is not asked
// for again until its file changes; a late answer for a replaced request is dropped.
//
//   for (const auto& file : ask_thumbnails(shots, shown, thumbs)) host(MakeThumbnail{file});
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/worlds/screenshot_files.hpp"

namespace tervane_ui::instance_detail::panels::screenshots {

inline constexpr std::size_t page_step = 48;

namespace thumb {
struct Pending { std::int64_t stamp = 0; };
struct Ready {
  std::vector<std::uint8_t> picture;  // encoded
  std::int64_t stamp = 0;
};
struct Failed { std::int64_t stamp = 0; };
}  // namespace thumb
using Thumb = std::variant<thumb::Pending, thumb::Ready, thumb::Failed>;
using Thumbs = std::map<std::string, Thumb, std::less<>>;

std::int64_t stamp_of(const Thumb& thumb);

// The files to ask for now, in list order; each is marked pending in `thumbs`.
std::vector<std::string> ask_thumbnails(std::span<const tervane_core::worlds::ScreenshotInfo> shots, std::size_t shown,
                                        Thumbs& thumbs);
// A host's answer: taken only while its entry is still pending for that stamp.
bool thumbnail_arrived(Thumbs& thumbs, const std::string& file, Thumb answer);
// A new list keeps only the entries whose name and stamp both still match.
void reconcile_thumbs(std::span<const tervane_core::worlds::ScreenshotInfo> shots, Thumbs& thumbs);

}  // namespace tervane_ui::instance_detail::panels::screenshots
