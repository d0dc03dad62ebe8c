#include "tervane_image/gif.hpp"

#include <gtest/gtest.h>

#include "tervane_image/test_animations.hpp"

namespace tervane_image {
namespace {

using testing_pictures::encode_gif;
using testing_pictures::GifFrame;

struct Seen {
  std::vector<RgbaPicture> frames;
  std::vector<std::chrono::milliseconds> delays;
  FrameSink sink(std::size_t stop_after = 1000) {
    return [this, stop_after](const RgbaPicture& frame, std::chrono::milliseconds delay) {
      frames.push_back(frame);
      delays.push_back(delay);
      return frames.size() < stop_after;
    };
  }
};

std::vector<std::uint8_t> pixel(const RgbaPicture& picture, std::size_t at) {
  return {picture.pixels.begin() + static_cast<std::ptrdiff_t>(at * 4),
          picture.pixels.begin() + static_cast<std::ptrdiff_t>(at * 4 + 4)};
}

TEST(GifFrames, ComposesEachFrameWithItsDelayTransparencyAndDisposal) {
  // Frame 1 paints all four pixels 10; frame 2 paints only the first pixel 20 (the rest is its
  // transparent index) and is then cleared; frame 3 paints nothing but its transparent index.
  auto gif = encode_gif(
      2, 2,
      {GifFrame{{10, 10, 10, 10}, 5, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR},
       GifFrame{{20, 99, 99, 99}, 7, DISPOSE_BACKGROUND, 99}, GifFrame{{99, 99, 99, 99}, 0, DISPOSE_DO_NOT, 99}});
  Seen seen;
  auto count = decode_gif_frames(gif, {}, seen.sink());
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 3u);
  ASSERT_EQ(seen.frames.size(), 3u);
  EXPECT_EQ(seen.delays,
            (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50), std::chrono::milliseconds(70),
                                                    std::chrono::milliseconds(0)}));
  EXPECT_EQ(pixel(seen.frames[0], 3), (std::vector<std::uint8_t>{10, 245, 0, 255}));
  EXPECT_EQ(pixel(seen.frames[1], 0), (std::vector<std::uint8_t>{20, 235, 0, 255}));
  EXPECT_EQ(pixel(seen.frames[1], 3), (std::vector<std::uint8_t>{10, 245, 0, 255}));  // shows through
  EXPECT_EQ(pixel(seen.frames[2], 3), (std::vector<std::uint8_t>{0, 0, 0, 0}));       // cleared
}

TEST(GifFrames, StopsWhenAskedAndKeepsWhatCameBeforeADamagedFrame) {
  std::vector<GifFrame> frames(5, GifFrame{std::vector<std::uint8_t>(64, 3)});
  auto gif = encode_gif(8, 8, frames);
  Seen stopped;
  EXPECT_EQ(decode_gif_frames(gif, {}, stopped.sink(2)).value_or(0), 2u);
  // Cut inside the last frame.
  auto cut = gif;
  cut.resize(gif.size() - 8);
  Seen partial;
  auto count = decode_gif_frames(cut, {}, partial.sink());
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 4u);
  cut.resize(13 + 768 + 8 + 12);  // inside the first frame: header, palette, control block
  Seen none;
  EXPECT_FALSE(decode_gif_frames(cut, {}, none.sink()));
  EXPECT_FALSE(decode_gif_frames(gif, {.pixel_budget = 63}, none.sink()));  // the screen is refused
  EXPECT_TRUE(none.frames.empty());
}

}  // namespace
}  // namespace tervane_image
