/*
 * Tests the render target by drawing a small textured rectangle and comparing the bytes read back,
 * then covers shader compile errors, refused texture sizes and a target dropped on another thread.
 * The first test runs the whole path: texture, sampler, program and instance buffer feed one draw,
 * and `read` returns the result in both channel orders.
 */
#include "tervane_gpu/framebuffer.hpp"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_gpu/buffer.hpp"
#include "tervane_gpu/context.hpp"
#include "tervane_gpu/program.hpp"
#include "tervane_gpu/quads.hpp"
#include "tervane_gpu/sampler.hpp"
#include "tervane_gpu/texture.hpp"

namespace tervane_gpu {
namespace {

// The two triangles' corners come from gl_VertexID, so `rect` is the only attribute: a starting
// corner, then a signed width and height. Corner (0, 0) lands on rect.xy with uv (0, 0).
constexpr const char* vertex = R"(
layout(location = 0) in vec4 rect;
out vec2 uv;
const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
void main() {
  vec2 c = corners[gl_VertexID];
  gl_Position = vec4(rect.x + c.x * rect.z, rect.y + c.y * rect.w, 0.0, 1.0);
  uv = c;
}
)";

// Texels where uv says, with the row count of gl_FragCoord in blue.
constexpr const char* fragment = R"(
in vec2 uv;
out vec4 colour;
uniform sampler2D image;
void main() {
  vec4 texel = texture(image, uv);
  colour = vec4(texel.rg, floor(gl_FragCoord.y) / 255.0, 1.0);
}
)";

// Copies the values' bytes as they lie in memory, 4 per float: the five values below become 20
// bytes.
std::vector<std::uint8_t> floats(std::initializer_list<float> values) {
  std::vector<std::uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

TEST(Framebuffer, RowsComeBackTopDownInTheAskedOrder) {
  // A 2 x 2 texture drawn over the top half of a 4 x 4 target: its first row lands on row 0.
  const std::vector<std::uint8_t> texels = {10, 20, 0, 255, 30, 40, 0, 255, 50, 60, 0, 255, 70, 80, 0, 255};
  auto texture = Texture::create_rgba8(2, 2, texels);
  auto sampler = Sampler::create_nearest();
  auto program = Program::create("test", vertex, fragment);
  ASSERT_TRUE(texture && sampler && program) << (program ? "" : program.error().text);
  ASSERT_TRUE(program->bind_texture_unit("image", 0));
  auto quads = Quads::create();
  // Starts at clip (-1, 1), 2 wide and -1 high, so y runs from 1 down to 0: rows 0 and 1 of the
  // four.
  auto rect = Buffer::create(floats({-1.0F, 1.0F, 2.0F, -1.0F, 1.0F}));  // rectangle, opacity
  auto target = Framebuffer::create(4, 4);
  ASSERT_TRUE(quads && rect && target);

  target->bind();
  target->clear({0.0F, 0.0F, 0.0F, 0.0F});
  program->use();
  texture->bind(0);
  sampler->bind(0);
  quads->set_blend(Blend::Replace);
  quads->draw(*rect, 0, 1);

  std::vector<std::uint8_t> rgba(4 * 4 * 4);
  ASSERT_TRUE(target->read(PixelOrder::Rgba, rgba));
  // Pixel (3, 0) starts at byte (0 * 4 + 3) * 4 = 12.
  auto at = [&](int x, int y) { return std::vector<std::uint8_t>(rgba.begin() + (y * 4 + x) * 4, rgba.begin() + (y * 4 + x) * 4 + 4); };
  EXPECT_EQ(at(0, 0), (std::vector<std::uint8_t>{10, 20, 0, 255}));
  EXPECT_EQ(at(3, 0), (std::vector<std::uint8_t>{30, 40, 0, 255}));
  // Row 1 samples v = 1.5 / 2 = 0.75, the texture's second row; its blue of 1 shows that
  // gl_FragCoord counts from the top.
  EXPECT_EQ(at(0, 1), (std::vector<std::uint8_t>{50, 60, 1, 255}));
  // Row 2 lies below the rectangle and keeps the clear colour, alpha included.
  EXPECT_EQ(at(2, 2), (std::vector<std::uint8_t>{0, 0, 0, 0}));

  std::vector<std::uint8_t> bgra(4 * 4 * 4);
  ASSERT_TRUE(target->read(PixelOrder::Bgra, bgra));
  // The same first pixel with red and blue exchanged.
  EXPECT_EQ(bgra[0], 0);
  EXPECT_EQ(bgra[1], 20);
  EXPECT_EQ(bgra[2], 10);

  // The target needs 64 bytes, so 5 are refused before any GL call.
  std::vector<std::uint8_t> wrong(5);
  EXPECT_FALSE(target->read(PixelOrder::Rgba, wrong));
}

TEST(Program, ACompileFailureNamesTheProgramWithTheCompilersLog) {
  auto program = Program::create("broken", vertex, "void main() { undeclared = 1.0; }");
  ASSERT_FALSE(program);
  EXPECT_EQ(program.error().kind, GpuError::Kind::Failed);
  // The text has to carry both the program's name and the compiler's message, which quotes the
  // identifier.
  EXPECT_NE(program.error().text.find("compiling \"broken\" failed"), std::string::npos) << program.error().text;
  EXPECT_NE(program.error().text.find("undeclared"), std::string::npos) << program.error().text;
}

TEST(Texture, RefusesPixelsOfTheWrongSize) {
  ASSERT_TRUE(Context::current());
  const std::vector<std::uint8_t> three(3);
  // One RGBA8 texel takes 4 bytes.
  EXPECT_FALSE(Texture::create_rgba8(1, 1, three));
  EXPECT_FALSE(Texture::create_rgba8(0, 0, {}));
}

}  // namespace
}  // namespace tervane_gpu

namespace tervane_gpu {
namespace {

// The move empties `here`, so `dropped` releases the names while the other thread's context is
// current, and GlName has to skip the delete.
TEST(Framebuffer, DroppedOnAnotherThreadLeavesThatThreadsObjectsAlone) {
  auto here = Framebuffer::create(2, 2);
  ASSERT_TRUE(here);
  bool read = false;
  std::vector<std::uint8_t> pixels(2 * 2 * 4);
  std::thread([&] {
    // Both contexts number their objects alike: deleting the other thread's number here would
    // delete this thread's own target.
    auto there = Framebuffer::create(2, 2);
    if (!there) return;
    { const Framebuffer dropped = std::move(*here); }
    there->bind();
    there->clear({1.0F, 0.0F, 0.0F, 1.0F});
    read = there->read(PixelOrder::Rgba, pixels).has_value();
  }).join();
  ASSERT_TRUE(read);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[3], 255);
}

}  // namespace
}  // namespace tervane_gpu
