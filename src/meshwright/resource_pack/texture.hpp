// The mesher's texture: a decoded RGBA image (an animated one as a vertical strip of frames)
// with its animation description, cut to still frames, tested for transparency, or encoded as
// PNG. Built once and only read afterwards, so any number of threads may share one.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace meshwright::resource_pack {

struct AnimFrame {
  std::uint32_t index = 0;
  std::optional<std::uint32_t> time{};
  bool operator==(const AnimFrame&) const = default;
};

struct AnimationMeta {
  std::optional<std::vector<AnimFrame>> frames{};  // absent: strip order
  std::optional<std::uint32_t> width{};
  std::optional<std::uint32_t> height{};
  std::uint32_t frametime = 1;
  bool interpolate = false;
  bool operator==(const AnimationMeta&) const = default;
};

struct TextureData {
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // of the whole strip
  std::vector<std::uint8_t> pixels{};
  std::optional<AnimationMeta> animation{};
  std::uint32_t frame_count = 1;
  bool is_animated = false;

  // A still texture; `frame_count` and `is_animated` follow from the animation and the height.
  static TextureData make(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
                          std::optional<AnimationMeta> animation = std::nullopt);

  std::uint32_t frame_height() const;
  // The first frame the animation shows, as a still texture; a still texture comes back whole.
  TextureData first_frame() const;
  bool has_transparency() const;
  std::expected<std::vector<std::uint8_t>, std::string> to_png() const;
  bool operator==(const TextureData&) const = default;
};

// The atlas's placing order: taller first, equal heights by name. Stable.
void sort_for_atlas(std::vector<std::pair<std::string, TextureData>>& textures);

}  // namespace meshwright::resource_pack
