/*
 * Draws map frames with OpenGL. Creation builds the programs and fixed objects; each render then
 * checks the request, stamps or uploads the images it needs, writes one vertex record per quad,
 * draws tiles and then sprites, waits, and reads the pixels back. The texture cache and the target
 * framebuffer live in Gpu and survive between frames. Eviction runs after the drawing, so no image
 * a frame needs is dropped before it is used. On the CPU side, scale_to makes a sprite image of
 * exactly the drawn size and Runs groups sprites into fewer draws.
 */
#include "tervane_map_render/scene.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_gpu/buffer.hpp"
#include "tervane_gpu/context.hpp"
#include "tervane_gpu/framebuffer.hpp"
#include "tervane_gpu/program.hpp"
#include "tervane_gpu/quads.hpp"
#include "tervane_gpu/sampler.hpp"
#include "tervane_gpu/texture.hpp"
#include "tervane_map_render/globals.hpp"
#include "tervane_map_render/placement.hpp"
#include "tervane_map_render/programs.hpp"

namespace tervane_map_render::scene {

namespace {

using Clock = std::chrono::steady_clock;

frame::Error render_error(const tervane_gpu::GpuError& error) { return frame::Error::render(error.text); }

// The byte count must match exactly, because the upload takes tile_side x tile_side texels from
// these pixels.
bool valid(const frame::Tile& tile) {
  return tile.pixels != nullptr && tile.pixels->size() == frame::tile_bytes && std::isfinite(tile.x) &&
         std::isfinite(tile.z) && std::isfinite(tile.span) && tile.span > 0;
}

bool valid(const frame::Sprite& sprite) {
  const bool sized = sprite.width >= 1 && sprite.width <= largest_sprite_image && sprite.height >= 1 &&
                     sprite.height <= largest_sprite_image;
  return sized && sprite.pixels != nullptr &&
         sprite.pixels->size() == std::size_t{sprite.width} * sprite.height * 4 && sprite.size >= 1 &&
         sprite.size <= largest_sprite && std::isfinite(sprite.x) && std::isfinite(sprite.y) &&
         std::isfinite(sprite.opacity);
}

// One bad entry rejects the whole request. It is called before anything is stamped, so a rejected
// request leaves the cache and the frame number as they were.
bool valid(const frame::Framing& framing, std::span<const frame::Tile> tiles, std::span<const frame::Sprite> sprites,
           std::uint32_t width, std::uint32_t height) {
  if (width < 1 || width > largest_output || height < 1 || height > largest_output) return false;
  if (!std::isfinite(framing.center_x) || !std::isfinite(framing.center_z) ||
      !std::isfinite(framing.blocks_per_pixel) || !(framing.blocks_per_pixel > 0)) {
    return false;
  }
  for (const auto& tile : tiles) {
    if (!valid(tile)) return false;
  }
  for (const auto& sprite : sprites) {
    if (!valid(sprite)) return false;
  }
  return true;
}

template <class T>
std::span<const std::uint8_t> raw(const T& value) {
  // A view of the value's own memory, valid only while that value lives.
  return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

}  // namespace

// Writes each float low byte first, whatever the host's byte order: 1.0F, which is 0x3F800000,
// becomes 0, 0, 128, 63.
std::vector<std::uint8_t> bytes(std::span<const float> floats) {
  std::vector<std::uint8_t> out;
  out.reserve(floats.size() * 4);
  for (const float value : floats) {
    const auto word = std::bit_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  return out;
}

// Box filter: each output pixel averages the source pixels its area touches, so the same loop both
// shrinks and enlarges. A size of 0 returns an empty image without reaching the divisions by size.
std::vector<std::uint8_t> scale_to(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t size) {
  std::vector<std::uint8_t> out(std::size_t{size} * size * 4, 0);
  // 64-bit boxes: the same boxes as 32-bit arithmetic wherever that does not overflow.
  const std::uint64_t w = width;
  const std::uint64_t h = height;
  const std::uint64_t present = pixels.size() / 4;
  for (std::uint64_t j = 0; j < size; ++j) {
    // The start is rounded down and the end up, so boxes may share a row: 5 rows to 2 gives rows 0
    // to 2 and rows 2 to 4. With a height of 0 the box is empty.
    const std::uint64_t y0 = h * j / size;
    const std::uint64_t y1 = std::min(h, std::max((h * (j + 1) + size - 1) / size, y0 + 1));
    for (std::uint64_t i = 0; i < size; ++i) {
      const std::uint64_t x0 = w * i / size;
      const std::uint64_t x1 = std::min(w, std::max((w * (i + 1) + size - 1) / size, x0 + 1));
      std::uint64_t n = 0;
      std::uint64_t alpha = 0;
      std::uint64_t red = 0;
      std::uint64_t green = 0;
      std::uint64_t blue = 0;
      for (std::uint64_t y = y0; y < y1; ++y) {
        for (std::uint64_t x = x0; x < x1; ++x) {
          // Counted before the check for missing pixels, so these lower the average alpha as
          // transparent ones do.
          ++n;
          const std::uint64_t index = y * w + x;
          if (index >= present) continue;
          const std::uint8_t* p = pixels.data() + index * 4;
          alpha += p[3];
          // Weighting by alpha keeps the colour of transparent pixels from bleeding in. Red 200 at
          // alpha 255 with red 100 at alpha 85 gives (51000 + 8500) / 340 = 175, and alpha 340 / 2
          // = 170.
          red += std::uint64_t{p[0]} * p[3];
          green += std::uint64_t{p[1]} * p[3];
          blue += std::uint64_t{p[2]} * p[3];
        }
      }
      // Skipping leaves the pixel at its initial zeros and keeps the divisions below from dividing
      // by zero.
      if (n == 0 || alpha == 0) continue;
      std::uint8_t* o = out.data() + (j * size + i) * 4;
      o[0] = static_cast<std::uint8_t>(red / alpha);
      o[1] = static_cast<std::uint8_t>(green / alpha);
      o[2] = static_cast<std::uint8_t>(blue / alpha);
      o[3] = static_cast<std::uint8_t>(alpha / n);
    }
  }
  return out;
}

// A sprite's square of output pixels, clipped to the output.
struct Box {
  std::int64_t left, top, right, bottom;  // right and bottom exclusive

  // Strict comparisons, since the far edges are exclusive: spans 0 to 28 and 28 to 48 share no
  // pixel, so their sprites may be drawn in either order.
  bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

// The sprites' draws, a run of one image each: on llvmpipe a draw costs about as much as the
// pixels of a small sprite, and a view holds hundreds. A sprite joins the last run of its image
// unless it overlaps a sprite in a later run, and otherwise starts a run at the end: sprites
// that overlap are drawn in their order, the others in any. Overlaps are found through a grid
// of 64-pixel cells over the output.
class Runs {
 public:
  struct Run {
    // Points at the caller's string and is not owned; runs are matched by the string's contents,
    // not by this address.
    const std::string* key;
    std::vector<std::size_t> sprites;  // indices in the order they were added
  };

  // Cell counts round up so that a partial cell at the right or bottom is kept: 120 x 90 pixels
  // need 2 x 2 cells.
  Runs(std::uint32_t width, std::uint32_t height)
      : columns_((width + cell - 1) / cell),
        width_(width),
        height_(height),
        cells_(static_cast<std::size_t>(columns_ * ((height + cell - 1) / cell))) {}

  // Adds sprite `index` drawn from the image under `key` (which outlives the runs).
  void add(std::size_t index, const std::string& key, placement::Corner corner, std::uint32_t size) {
    // Clipping keeps for_cells inside the grid. Overlaps lost by it lie outside the output, where
    // drawing order cannot be seen.
    const Box box{std::max<std::int64_t>(corner.left, 0), std::max<std::int64_t>(corner.top, 0),
                  std::min<std::int64_t>(corner.left + size, width_),
                  std::min<std::int64_t>(corner.top + size, height_)};
    std::size_t lowest = 0;  // the first run it may join
    for_cells(box, [&](std::vector<std::size_t>& members) {
      for (const std::size_t other : members) {
        // Sharing the overlapped sprite's run is allowed, because a run draws its sprites in the
        // order they were added. An earlier run would put this sprite beneath the one it must
        // cover.
        if (box.overlaps(placed_[other].box)) lowest = std::max(lowest, placed_[other].run);
      }
    });
    std::size_t run = runs_.size();
    // Searches from the newest run down to lowest inclusive. Say run 0 has image A and run 1 has
    // image B: another A that overlaps the B has lowest = 1, finds no match and starts run 2,
    // while one that overlaps nothing joins run 0.
    for (std::size_t r = runs_.size(); r-- > lowest;) {
      if (*runs_[r].key == key) {
        run = r;
        break;
      }
    }
    if (run == runs_.size()) runs_.push_back({&key, {}});
    runs_[run].sprites.push_back(index);
    // Records the index the sprite is about to take in placed_, so this must come before the
    // push_back below. A sprite spanning several cells is listed in each and may be met more than
    // once, which the max above tolerates.
    for_cells(box, [&](std::vector<std::size_t>& members) { members.push_back(placed_.size()); });
    placed_.push_back({box, run});
  }

  const std::vector<Run>& runs() const { return runs_; }

 private:
  static constexpr std::int64_t cell = 64;
  struct Placed {
    Box box;
    std::size_t run;
  };

  // Visits the cells a clipped box touches, row by row. The far edges are exclusive, so a box from
  // 0 to 64 stays in cell 0, and one whose right edge is 0 visits nothing. Coordinates must not be
  // negative, or the index would leave the grid.
  template <class Visit>
  void for_cells(const Box& box, Visit&& visit) {
    for (std::int64_t row = box.top / cell; row * cell < box.bottom; ++row) {
      for (std::int64_t column = box.left / cell; column * cell < box.right; ++column) {
        visit(cells_[static_cast<std::size_t>(row * columns_ + column)]);
      }
    }
  }

  std::int64_t columns_;
  std::int64_t width_;
  std::int64_t height_;
  std::vector<std::vector<std::size_t>> cells_;  // the placed sprites touching each cell
  std::vector<Placed> placed_;
  std::vector<Run> runs_;
};

// The size is part of the key because the scaled image is what gets cached: one icon drawn at 28
// and at 20 takes two entries. Opacity is left out, as it travels in the vertex record.
std::string sprite_key(const frame::Sprite& sprite) {
  return "sprite:" + sprite.key + ":" + std::to_string(sprite.size);
}

struct Scene::Gpu {
  struct Cached {
    // The number of the last frame that asked for this image, not a time.
    std::uint64_t last_used = 0;
    tervane_gpu::Texture texture;
  };

  // A plain pointer that Gpu does not own; the context has to outlive the scene.
  tervane_gpu::Context* context;
  tervane_gpu::Program tile_program;
  tervane_gpu::Program sprite_program;
  tervane_gpu::Sampler sampler;
  tervane_gpu::Quads quads;
  // Ordered by the keys' bytes, which breaks ties between equally old entries on eviction.
  std::map<std::string, Cached, std::less<>> cache;
  // The frames' target, kept while the view keeps its size: made anew for every frame, its
  // allocation and first touches took about half of a pan frame.
  std::optional<tervane_gpu::Framebuffer> target;

  // Stamps the entry under `key`, uploading the image when the key is new.
  template <class MakePixels>
  tervane_gpu::GpuResult<void> stamp(const std::string& key, std::uint64_t frame, std::uint32_t side,
                                     MakePixels&& make_pixels) {
    // A known key is never compared with the new pixels, so a changed image needs a new key.
    // make_pixels is not called either, which saves scaling a sprite that is already cached.
    if (auto found = cache.find(key); found != cache.end()) {
      found->second.last_used = frame;
      return {};
    }
    auto texture = tervane_gpu::Texture::create_rgba8(side, side, make_pixels());
    // A failed upload leaves no entry behind, so the next frame that needs the key tries again.
    if (!texture) return std::unexpected(std::move(texture.error()));
    cache.emplace(key, Cached{frame, std::move(*texture)});
    return {};
  }

  // Each entry counts as entry_cost whatever its real size. The strict comparison keeps the first
  // key among equally old entries, and images of the latest frame go too if the older ones do not
  // free enough.
  void evict() {
    while (cache.size() * entry_cost > cache_budget) {
      auto oldest = cache.begin();
      for (auto entry = cache.begin(); entry != cache.end(); ++entry) {
        if (entry->second.last_used < oldest->second.last_used) oldest = entry;
      }
      cache.erase(oldest);
    }
  }
};

Scene::Scene(std::string adapter, std::unique_ptr<Gpu> gpu) : adapter_(std::move(adapter)), gpu_(std::move(gpu)) {}
// Defaulted here, after Gpu is complete, because the unique_ptr needs the full type to delete it.
Scene::Scene(Scene&&) noexcept = default;
Scene& Scene::operator=(Scene&&) noexcept = default;
Scene::~Scene() = default;

std::expected<Scene, frame::Error> Scene::create() {
  auto context = tervane_gpu::Context::current();
  if (!context) {
    // A missing device gets its own kind, so that a caller can tell it from a GPU layer that
    // failed.
    if (context.error().kind == tervane_gpu::GpuError::Kind::NoDevice) return std::unexpected(frame::Error::no_gpu());
    return std::unexpected(render_error(context.error()));
  }
  auto tile_program = tervane_gpu::Program::create("map", programs::vertex, programs::tile_fragment);
  if (!tile_program) return std::unexpected(render_error(tile_program.error()));
  auto sprite_program = tervane_gpu::Program::create("map-sprite", programs::vertex, programs::sprite_fragment);
  if (!sprite_program) return std::unexpected(render_error(sprite_program.error()));
  for (const auto& [program, image] : {std::pair{&*tile_program, "tile"}, std::pair{&*sprite_program, "image"}}) {
    // Both programs read the same unit, so render only has to swap the texture bound there.
    if (auto bound = program->bind_texture_unit(image, programs::image_unit); !bound) {
      return std::unexpected(render_error(bound.error()));
    }
  }
  if (auto bound = tile_program->bind_block("Globals", programs::block_binding); !bound) {
    return std::unexpected(render_error(bound.error()));
  }
  auto sampler = tervane_gpu::Sampler::create_nearest();
  if (!sampler) return std::unexpected(render_error(sampler.error()));
  auto quads = tervane_gpu::Quads::create();
  if (!quads) return std::unexpected(render_error(quads.error()));
  // The values follow the order of Gpu's members; the last two are the empty cache and the target
  // not made yet.
  auto gpu = std::make_unique<Gpu>(Gpu{
      *context, std::move(*tile_program), std::move(*sprite_program), std::move(*sampler), std::move(*quads), {}, {}});
  return Scene((*context)->renderer() + " (OpenGL)", std::move(gpu));
}

// Returns a copy, so later renders do not change it.
std::map<std::string, std::uint64_t> Scene::cached() const {
  std::map<std::string, std::uint64_t> keys;
  for (const auto& [key, entry] : gpu_->cache) keys.emplace(key, entry.last_used);
  return keys;
}

std::expected<frame::MapFrame, frame::Error> Scene::render(const frame::Framing& framing,
                                                           std::span<const frame::Tile> tiles,
                                                           std::span<const frame::Sprite> sprites, bool chunks,
                                                           bool regions, std::uint32_t width, std::uint32_t height) {
  const auto start = Clock::now();
  if (!valid(framing, tiles, sprites, width, height)) return std::unexpected(frame::Error::invalid_input());
  const std::uint64_t frame = ++frame_number_;
  Gpu& gpu = *gpu_;

  for (const auto& tile : tiles) {
    auto stamped = gpu.stamp(tile.key, frame, frame::tile_side,
                             [&] { return std::span<const std::uint8_t>(*tile.pixels); });
    if (!stamped) return std::unexpected(render_error(stamped.error()));
  }
  // Each sprite's cache key, made once: the runs below keep pointing into it.
  std::vector<std::string> keys;
  keys.reserve(sprites.size());
  for (const auto& sprite : sprites) {
    // Declared outside the lambda because the returned span points into it and must stay valid
    // until the texture has been created.
    std::vector<std::uint8_t> scaled;
    keys.push_back(sprite_key(sprite));
    auto stamped = gpu.stamp(keys.back(), frame, sprite.size, [&] {
      scaled = scale_to(*sprite.pixels, sprite.width, sprite.height, sprite.size);
      return std::span<const std::uint8_t>(scaled);
    });
    if (!stamped) return std::unexpected(render_error(stamped.error()));
  }

  if (!gpu.target || gpu.target->width() != width || gpu.target->height() != height) {
    // Frees the old target before making the new one, so both are not held at once. If creation
    // fails, the target stays empty and the next render tries again.
    gpu.target.reset();
    auto made = tervane_gpu::Framebuffer::create(width, height);
    if (!made) return std::unexpected(render_error(made.error()));
    gpu.target.emplace(std::move(*made));
  }
  const tervane_gpu::Framebuffer* target = &*gpu.target;

  // Every instance's record in one vertex buffer: the tiles', then the sprites' run by run.
  std::vector<float> records;
  // Five floats per record: the four of the rectangle, then the opacity.
  records.reserve((tiles.size() + sprites.size()) * 5);
  const auto add_record = [&records](const placement::Rect& rect, float opacity) {
    records.insert(records.end(), rect.begin(), rect.end());
    records.push_back(opacity);
  };
  for (const auto& tile : tiles) add_record(placement::tile_rect(framing, tile, width, height), 1.0F);
  std::vector<placement::Corner> corners;
  corners.reserve(sprites.size());
  // The runs hold pointers into keys, which is complete by now and must not change until the last
  // draw.
  Runs runs(width, height);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const auto corner = placement::sprite_corner(sprites[i], width, height);
    // A sprite outside the output gets a placeholder so that corners keeps the same indices as
    // sprites. It joins no run, so the placeholder is never used.
    corners.push_back(corner.value_or(placement::Corner{}));
    if (corner) runs.add(i, keys[i], *corner, sprites[i].size);
  }
  // Records must be laid down in the order the draw loop below walks the runs, as it finds them by
  // counting.
  for (const auto& run : runs.runs()) {
    for (const std::size_t i : run.sprites) {
      add_record(placement::sprite_rect(corners[i], sprites[i].size, width, height),
                 std::clamp(sprites[i].opacity, 0.0F, 1.0F));
    }
  }
  // When there is nothing to draw, one zero record keeps the buffer from being empty; no draw uses
  // it.
  records.resize(std::max<std::size_t>(records.size(), 5));
  auto record_buffer = tervane_gpu::Buffer::create(bytes(records));
  if (!record_buffer) return std::unexpected(render_error(record_buffer.error()));
  const auto values = globals::make(framing, width, height, chunks, regions);
  // The two views cover the same object, so their iterators form one range.
  std::vector<std::uint8_t> globals_bytes(raw(values).begin(), raw(values).end());
  auto globals_buffer = tervane_gpu::Buffer::create(globals_bytes);
  if (!globals_buffer) return std::unexpected(render_error(globals_buffer.error()));

  target->bind();
  target->clear({0.18F, 0.18F, 0.18F, 1.0F});
  gpu.sampler.bind(programs::image_unit);

  gpu.tile_program.use();
  // Tiles overwrite what lies beneath, alpha included. They are drawn one by one in list order, so
  // a later tile covers an earlier one.
  gpu.quads.set_blend(tervane_gpu::Blend::Replace);
  globals_buffer->bind_uniform(programs::block_binding, 0, sizeof values);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    // The lookup cannot miss: every tile was stamped above and nothing has been evicted since.
    gpu.cache.find(tiles[i].key)->second.texture.bind(programs::image_unit);
    gpu.quads.draw(*record_buffer, i, 1);
  }
  gpu.sprite_program.use();
  gpu.quads.set_blend(tervane_gpu::Blend::Over);
  // Sprite records start after the tiles'. With 2 tiles and runs of 3 and 1 sprites, the draws
  // begin at records 2 and 5.
  std::size_t first = tiles.size();
  for (const auto& run : runs.runs()) {
    gpu.cache.find(*run.key)->second.texture.bind(programs::image_unit);
    gpu.quads.draw(*record_buffer, first, run.sprites.size());
    first += run.sprites.size();
  }
  if (auto drew = gpu.context->check("drawing the map"); !drew) return std::unexpected(render_error(drew.error()));
  // Flushing hands the commands over without waiting for them, so encode ends here and the time
  // until finish returns counts as wait.
  gpu.context->flush();
  const auto submitted = Clock::now();
  gpu.context->finish();
  const auto finished = Clock::now();

  frame::MapFrame made;
  made.width = width;
  made.height = height;
  made.pixels.resize(std::size_t{width} * 4 * height);
  if (auto read = target->read(tervane_gpu::PixelOrder::Bgra, made.pixels); !read) {
    return std::unexpected(render_error(read.error()));
  }
  const auto read_back = Clock::now();
  // Counted in total but in none of the three steps, so total can exceed their sum.
  gpu.evict();
  made.encode = submitted - start;
  made.wait = finished - submitted;
  made.read_back = read_back - finished;
  made.total = Clock::now() - start;
  return made;
}

}  // namespace tervane_map_render::scene
