// The map's CPU paint of 1,280 x 800 with 40 tiles and 400 icons against bare
// QPainter::drawImage of the same prepared pictures (counter `vs_draw_image`, target at most
// 1.5), and one pan step's refresh and dispatch with 513 loaded tiles as a share of a 16.7 ms
// frame (counter `frame_percent`, target at most 5). On the GPU path, one pan step of the same
// view rendered by the map scene on this thread's context (counter `frame_ms`, target at most
// 16.7 on llvmpipe) against one bare textured quad filling the same viewport, drawn with plain GL
// calls beside the scene (one program, one texture, one draw, the same read-back), not through it
// (`quad_ms`; `vs_quad`, target at most 3). Above a target, the benchmark fails.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/framebuffer.hpp"
#include "tervane_gpu/program.hpp"
#include "tervane_gpu/texture.hpp"
#include "tervane_map_render/scene.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/canvas.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/worker.hpp"

namespace tervane_ui::world_explorer::map_bench {
namespace {

using tervane_map_render::frame::Sprite;
using tervane_map_render::frame::Tile;
using Clock = std::chrono::steady_clock;

// All the benchmarks here use this viewport, so their frames cover the same area.
constexpr int width = 1280;
constexpr int height = 800;

// Builds the same frame on each call, with no randomness, so the CPU and GPU runs draw equal
// content. The tiles fill the viewport exactly: 1280 * 1.6 = 2048 blocks across and 800 * 1.6 =
// 1280 down.
Frame busy_frame() {
  Frame frame;
  frame.scale = 1.6;  // 2,048 x 1,280 blocks: eight by five tiles
  frame.centre_x = 1024;
  frame.centre_z = 640;
  for (int i = 0; i < 40; ++i) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(262'144);
    // The tile number shifts the byte pattern, so neighbouring tiles differ; the next loop then
    // makes every pixel opaque.
    for (std::size_t p = 0; p < pixels->size(); ++p) (*pixels)[p] = static_cast<std::uint8_t>((p * 7 + i * 31) | 3);
    for (std::size_t p = 3; p < pixels->size(); p += 4) (*pixels)[p] = 255;
    // Row by row, eight to a row: tile 13 is column 5 of row 1, at x 1280 and z 256.
    frame.tiles.push_back(
        Tile{.key = "tile-" + std::to_string(i), .pixels = pixels, .x = (i % 8) * 256.0, .z = (i / 8) * 256.0, .span = 256});
  }
  std::vector<tervane_map_render::frame::Pixels> icons;
  for (int i = 0; i < 10; ++i) {
    // One value from 40 to 220 fills all four channels, so the icons are translucent and have to
    // be blended.
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(80 * 80 * 4, static_cast<std::uint8_t>(40 + i * 20));
    icons.push_back(pixels);
  }
  for (int i = 0; i < 400; ++i) {
    // The 400 sprites share ten keys and pictures. As every third one is fainter, the same key
    // occurs at both opacities: sprite 0 at 0.7 and sprite 10 at 1.
    frame.sprites.push_back(Sprite{.key = "icon-" + std::to_string(i % 10), .pixels = icons[static_cast<std::size_t>(i % 10)],
                                   .x = static_cast<double>((i * 97) % width), .y = static_cast<double>((i * 61) % height), .width = 80, .height = 80,
                                   .size = 28, .opacity = i % 3 == 0 ? 0.7F : 1.0F});
  }
  return frame;
}

// The same pictures, prepared once, drawn with nothing else around them.
struct Prepared {
  // Each picture is paired with its target rectangle in viewport pixels. Tile images include their
  // border, so drawing them needs a source rectangle that leaves it out.
  std::vector<std::pair<QRectF, QImage>> tiles;
  std::vector<std::pair<QRectF, QImage>> sprites;
};

// The tile with its repeated border and the icon at 28 pixels, as the painter makes them.
QImage bordered_tile(const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> bgra(258 * 258 * 4);
  for (int y = 0; y < 258; ++y) {
    for (int x = 0; x < 258; ++x) {
      // Clamping repeats the edge pixels: output columns 0 and 1 both read input column 0, and
      // column 257 reads 255. Smooth scaling then finds matching colours just beyond the tile's
      // edge.
      const auto* in = rgba.data() + (std::clamp(y - 1, 0, 255) * 256 + std::clamp(x - 1, 0, 255)) * 4;
      auto* out = bgra.data() + (y * 258 + x) * 4;
      // Red and blue change places, from RGBA input to BGRA output.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  return render_image(258, 258, bgra);
}

QImage scaled_icon(const Sprite& sprite) {
  auto pixels = tervane_map_render::scene::scale_to(*sprite.pixels, sprite.width, sprite.height, 28);
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    std::swap(pixels[i], pixels[i + 2]);
    // Opacity goes into the alpha here, so the timed loop can draw the icon without setting a
    // painter opacity: alpha 220 at 0.7 becomes 154.
    pixels[i + 3] = static_cast<std::uint8_t>(std::lround(pixels[i + 3] * sprite.opacity));
  }
  return render_image(28, 28, pixels);
}

Prepared prepare(const Frame& frame) {
  Prepared out;
  for (const auto& t : frame.tiles) {
    // Distance from the frame's centre, divided by scale, is added to the middle of the viewport:
    // the tile at x 0 lands at 640 - 1024 / 1.6 = 0 and is 256 / 1.6 = 160 pixels wide.
    const double ux = width / 2.0 + (t.x - frame.centre_x) / frame.scale;
    const double uy = height / 2.0 + (t.z - frame.centre_z) / frame.scale;
    out.tiles.emplace_back(QRectF(ux, uy, t.span / frame.scale, t.span / frame.scale), bordered_tile(*t.pixels));
  }
  // A sprite's position is its centre in pixels, hence the step back by half of 28.
  for (const auto& s : frame.sprites) out.sprites.emplace_back(QRectF(s.x - 14, s.y - 14, 28, 28), scaled_icon(s));
  return out;
}

// Times both ways of drawing in each iteration, so a slow spell of the machine touches both, and
// compares the summed times.
void CanvasPaintVsDrawImage(benchmark::State& state) {
  testing::test_app();
  const auto frame = busy_frame();
  const auto prepared = prepare(frame);
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  Painter painter;
  Stats stats;
  {
    QPainter p(&target);
    painter.paint(p, frame, QRectF(0, 0, width, height), 1, stats);  // fills the caches
  }
  Clock::duration ours{};
  Clock::duration bare{};
  for (auto _ : state) {
    auto start = Clock::now();
    {
      // The inner scope ends the painter before the clock is read, so its set-up and finish count
      // for both sides alike.
      QPainter p(&target);
      painter.paint(p, frame, QRectF(0, 0, width, height), 1, stats);
    }
    ours += Clock::now() - start;
    start = Clock::now();
    {
      QPainter p(&target);
      // Tiles shrink from 256 to 160 pixels, so the filter affects the cost.
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      for (const auto& [rect, image] : prepared.tiles) p.drawImage(rect, image, QRectF(1, 1, 256, 256));
      for (const auto& [rect, image] : prepared.sprites) p.drawImage(rect, image);
    }
    bare += Clock::now() - start;
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["vs_draw_image"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
}
// The reported time covers both drawings together; only the counter separates them.
BENCHMARK(CanvasPaintVsDrawImage)->Unit(benchmark::kMillisecond)->Iterations(200);

// Times `refresh` alone, on a view that is connected but has no back end: this function holds the
// other ends and answers nothing.
void RefreshAndDispatchOnePan(benchmark::State& state) {
  testing::test_app();
  MapView view({}, [](const char*) { return std::optional<std::string>(); });
  auto [connection, ends] = make_connection();
  view.connect(std::move(connection));
  view.layout({0, 0, width, height});
  auto world = WorldContext{};
  world.world = WorldId{WorldId::Save{"game", "w"}};
  // Gives the view a world and a base map, so that it wants tiles; `front()` below needs at least
  // one.
  view.event(event::Catalog{event::CatalogAnswer{
      {WorldMapContext{.context = world, .name = "w", .spawn = {}, .xaero_suggestion = {}}},
      MapProviders{.base_maps = {{"p", tervane_plugin_api::map::BaseMapInfo{.id = "seed", .title = "t", .dimensions = {},
                                                                           .levels = {}}}},
                   .overlays = {}}}});
  auto key = view.wanted.front();
  // Gives 513 distinct keys: columns -20 to 19 and rows -6 to 6, the last row holding 33. The
  // other key fields come from the wanted tile.
  for (std::int32_t i = 0; i < 513; ++i) {
    key.x = i % 40 - 20;
    key.z = i / 40 - 6;
    // The tiles share one picture but have separate ids.
    view.loaded[key] = Loaded{.unknown = {}, .image = view.pending_pattern, .id = ++view.serial, .last_used = 0};
  }
  Clock::duration spent{};
  std::int64_t steps = 0;
  double direction = 1;
  for (auto _ : state) {
    // Empties the queue of the previous step's commands before the clock starts, so it neither
    // grows over the run nor counts as refresh time.
    while (ends.commands->try_recv()) {
    }
    // A step of 32 pixels, taken back by the next one, so the camera stays among the loaded tiles
    // however many iterations run.
    view.camera.pan(direction * 32 * view.camera.scale, 0);
    direction = -direction;
    const auto start = Clock::now();
    view.refresh();
    spent += Clock::now() - start;
    ++steps;
  }
  const double mean_ms = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(steps);
  state.counters["frame_percent"] = 100 * mean_ms / 16.7;
}
BENCHMARK(RefreshAndDispatchOnePan)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// One textured quad over the whole target, and its read-back: the least a GPU frame of the map
// can cost.
class BareQuad {
 public:
  // Needs a current GL context and 256 x 256 RGBA pixels. If any piece fails, the result is empty;
  // the program is checked before it is used to bind the texture unit.
  static std::optional<BareQuad> create(std::span<const std::uint8_t> tile) {
    // The corners come from the vertex number alone, with no vertex buffer: 0 to 3 give (0,0),
    // (1,0), (0,1) and (1,1), stretched to -1 to 1 to cover the target.
    auto program = tervane_gpu::Program::create("bare quad", R"(
out vec2 uv;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})",
                                                R"(
in vec2 uv;
uniform sampler2D picture;
out vec4 colour;
void main() { colour = texture(picture, uv); })");
    auto texture = tervane_gpu::Texture::create_rgba8(256, 256, tile);
    auto target = tervane_gpu::Framebuffer::create(width, height);
    if (!program || !texture || !target || !program->bind_texture_unit("picture", 0)) return std::nullopt;
    return BareQuad(std::move(*program), std::move(*texture), std::move(*target));
  }
  // Zeroes the source's vertex array name, so that the moved-from object's destructor does not
  // delete the array the new one owns.
  BareQuad(BareQuad&& other) noexcept
      : program_(std::move(other.program_)), texture_(std::move(other.texture_)), target_(std::move(other.target_)),
        vertices_(std::exchange(other.vertices_, 0)) {}
  BareQuad(const BareQuad&) = delete;
  BareQuad& operator=(const BareQuad&) = delete;
  BareQuad& operator=(BareQuad&&) = delete;
  // Must run while the context that made the array is current.
  ~BareQuad() {
    if (vertices_ != 0) glDeleteVertexArrays(1, &vertices_);
  }

  // The read-back makes the call wait for the GPU, so timing it covers the drawing and not just
  // the issuing of commands. Returns false when the read fails.
  bool draw(std::vector<std::uint8_t>& pixels) const {
    target_.bind();
    glViewport(0, 0, width, height);
    target_.clear({0, 0, 0, 0});
    program_.use();
    texture_.bind(0);
    // A core profile context draws only with a vertex array bound, even one without attributes.
    glBindVertexArray(vertices_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    return target_.read(tervane_gpu::PixelOrder::Bgra, pixels).has_value();
  }

 private:
  BareQuad(tervane_gpu::Program program, tervane_gpu::Texture texture, tervane_gpu::Framebuffer target)
      : program_(std::move(program)), texture_(std::move(texture)), target_(std::move(target)) {
    glGenVertexArrays(1, &vertices_);
  }
  tervane_gpu::Program program_;
  tervane_gpu::Texture texture_;
  tervane_gpu::Framebuffer target_;
  GLuint vertices_ = 0;
};

// Alternates a map frame and a bare quad on one context and compares their mean times. Failed
// set-up or rendering ends the run with an error.
void GpuPanFrameVsBareQuad(benchmark::State& state) {
  auto scene = worker::gl_scene()();
  if (!scene) {
    state.SkipWithError(("no GL context: " + scene.error().to_string()).c_str());
    return;
  }
  const auto frame = busy_frame();
  worker::Request pan{.tiles = frame.tiles, .sprites = frame.sprites, .frame_no = 0, .made = {},
                      .centre_x = frame.centre_x, .centre_z = frame.centre_z, .scale = frame.scale,
                      .width = width, .height = height, .chunk_grid = false, .region_lines = false};
  // Uploads every picture once, as a view that has been showing the map has.
  if (!(*scene)->render(pan)) {
    state.SkipWithError("the map scene failed to render");
    return;
  }
  // The scene's context is this thread's: the quad is drawn on it, beside the scene.
  if (!tervane_gpu::Context::current()) return state.SkipWithError("no GL context for the bare quad");
  // Declared after the scene, so it is destroyed first, while the scene and its context still
  // exist.
  auto quad = BareQuad::create(*frame.tiles.front().pixels);
  if (!quad) return state.SkipWithError("the bare quad could not be set up");
  std::vector<std::uint8_t> quad_pixels(std::size_t{width} * height * 4);
  if (!quad->draw(quad_pixels)) return state.SkipWithError("the bare quad failed to draw");
  Clock::duration panned{};
  Clock::duration bare{};
  std::int64_t frames = 0;
  double direction = 1;
  for (auto _ : state) {
    // Moves 32 * 1.6 = 51.2 blocks one way, then back, so the frames alternate between two
    // positions.
    pan.centre_x += direction * 32 * pan.scale;
    direction = -direction;
    auto start = Clock::now();
    auto drawn = (*scene)->render(pan);
    panned += Clock::now() - start;
    start = Clock::now();
    const bool plain = quad->draw(quad_pixels);
    bare += Clock::now() - start;
    // Checked once both clocks have stopped, and before `drawn` is dereferenced.
    if (!drawn || !plain) {
      state.SkipWithError("a frame failed to render");
      return;
    }
    benchmark::DoNotOptimize(drawn->pixels.data());
    benchmark::DoNotOptimize(quad_pixels.data());
    ++frames;
  }
  const double frame_ms = std::chrono::duration<double, std::milli>(panned).count() / static_cast<double>(frames);
  const double quad_ms = std::chrono::duration<double, std::milli>(bare).count() / static_cast<double>(frames);
  state.counters["frame_ms"] = frame_ms;
  state.counters["quad_ms"] = quad_ms;
  state.counters["vs_quad"] = frame_ms / quad_ms;
  // Printed before the target checks, because the console report shows an error in place of the
  // counters.
  std::printf("GPU pan frame %.3f ms (at most 16.7), bare quad %.3f ms, ratio %.2f (at most 3)\n", frame_ms, quad_ms,
              frame_ms / quad_ms);
  // After the loop this marks the finished run as failed, though all its frames were drawn.
  if (frame_ms > 16.7) state.SkipWithError("above its target: a pan frame takes longer than 16.7 ms");
  if (frame_ms / quad_ms > 3) state.SkipWithError("above its target: a pan frame costs over 3 bare quads");
}
BENCHMARK(GpuPanFrameVsBareQuad)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
}  // namespace tervane_ui::world_explorer::map_bench
