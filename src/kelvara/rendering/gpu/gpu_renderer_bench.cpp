// One 1,024 x 768 frame of a 500,000-triangle mesh and 1,000 entity instances through the
// renderer, read back, against a bare draw of the same vertex data with a one-colour shader and
// the same read-back (counter `vs_bare`, target at most 1.5). On a shared machine run it alone:
//   kelvara_gpu_bench --benchmark_filter=frame_vs_bare_draw
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "kelvara/rendering/gpu/gpu_renderer.hpp"
#include "tervane_gpu/context.hpp"
#include "tervane_gpu/program.hpp"

namespace kelvara::rendering::gpu {
namespace {

using Clock = std::chrono::steady_clock;
using meshwright::mesh_output::MeshLayer;
using meshwright::mesh_output::MeshOutput;
using meshwright::mesher::entity::model::Mat4;

constexpr std::uint32_t width = 1024;
constexpr std::uint32_t height = 768;
constexpr std::uint32_t cells = 500;  // a side of the height field: 2 x 500 x 500 triangles
constexpr int instances = 1000;

// Builds a wavy grid of 501 x 501 shared vertices, 251,001 in all, and 1,500,000 indices. Vertices
// are stored row by row along z, and the index arithmetic below relies on that order.
MeshOutput height_field() {
  MeshOutput mesh;
  MeshLayer& layer = mesh.opaque;
  const float step = 100.0F / cells;
  for (std::uint32_t z = 0; z <= cells; ++z) {
    for (std::uint32_t x = 0; x <= cells; ++x) {
      const float px = -50 + static_cast<float>(x) * step;
      const float pz = -50 + static_cast<float>(z) * step;
      layer.positions.push_back({px, 2 * std::sin(px * 0.2F) * std::cos(pz * 0.2F), pz});
      layer.normals.push_back({0, 1, 0});
      // Neighbouring vertices alternate between 0 and 1, so each cell spans the whole atlas,
      // mirrored from one cell to the next.
      layer.uvs.push_back({static_cast<float>(x % 2), static_cast<float>(z % 2)});
      layer.colors.push_back({0.8F, 0.9F, 0.7F, 1});
    }
  }
  for (std::uint32_t z = 0; z < cells; ++z) {
    for (std::uint32_t x = 0; x < cells; ++x) {
      // The corner one step along z lies cells + 1 vertices further on, since a row has one vertex
      // more than it has cells. For x = 0 and z = 0 this gives a = 0, b = 1, c = 501 and d = 502.
      // Both triangles wind counter-clockwise seen from above, so culling back faces keeps the
      // upper side.
      const std::uint32_t a = z * (cells + 1) + x;
      const std::uint32_t b = a + 1;
      const std::uint32_t c = a + cells + 1;
      const std::uint32_t d = c + 1;
      layer.indices.insert(layer.indices.end(), {a, c, b, b, c, d});
    }
  }
  mesh.atlas.width = 16;
  mesh.atlas.height = 16;
  for (std::uint32_t i = 0; i < 16 * 16; ++i) {
    mesh.atlas.data.insert(mesh.atlas.data.end(), {static_cast<std::uint8_t>(i), 140, 90, 255});
  }
  // The heights stay between -2 and 2; the top of 4 takes the box up to where cubes() puts its
  // centres.
  mesh.bounds.min = {-50, -2, -50};
  mesh.bounds.max = {50, 4, 50};
  return mesh;
}

// Builds one cube model of 24 vertices and places it 1,000 times. The faces share no vertices,
// because each corner needs the normal of its own face.
meshing::EntityInstances cubes() {
  meshing::EntityInstances entities;
  meshing::EntityModel cube;
  cube.mesh.atlas.width = 1;
  cube.mesh.atlas.height = 1;
  cube.mesh.atlas.data = {200, 60, 60, 255};
  MeshLayer& layer = cube.mesh.opaque;
  const std::array<Vec3, 6> normals{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (const Vec3& n : normals) {
    // Two axes across the face, counter-clockwise seen from outside.
    const Vec3 u{n[1] + n[2] != 0 ? 1.0F : 0.0F, n[0] != 0 ? 1.0F : 0.0F, 0};
    // The cross product of n and u, which makes u, v and n a right-handed set. For n = (1, 0, 0),
    // u is (0, 1, 0) and v is (0, 0, 1). Corners walked in the order of the loop below then run
    // counter-clockwise about n on each of the six faces.
    const Vec3 v{n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    const auto base = static_cast<std::uint32_t>(layer.positions.size());
    for (const auto& [su, sv] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
      Vec3 p{};
      // Each coordinate comes out as -0.4 or 0.4, so the cube has a side of 0.8 about the origin.
      for (std::size_t i = 0; i < 3; ++i) p[i] = 0.4F * (n[i] + static_cast<float>(su) * u[i] + static_cast<float>(sv) * v[i]);
      layer.positions.push_back(p);
      layer.normals.push_back(n);
      layer.uvs.push_back({0, 0});
      layer.colors.push_back({1, 1, 1, 1});
    }
    // Six indices a face make 36 for the cube, the count that the bare instanced draw spells out
    // as a literal; change both together.
    layer.indices.insert(layer.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Just enough to enclose the corners, which lie 0.4 x sqrt(3), about 0.693, from the centre.
  cube.radius = 0.7F;
  entities.models.push_back(std::move(cube));
  for (int i = 0; i < instances; ++i) {
    // Forty columns and 25 rows: x runs from -45 to 44.7 and z from -45 to 41.4, inside the height
    // field. The steps of 2.3 and 3.6 exceed the cube's side, so no two cubes overlap.
    const int column = i % 40;
    const int row = i / 40;
    const float x = -45 + static_cast<float>(column) * 2.3F;
    const float z = -45 + static_cast<float>(row) * 3.6F;
    entities.instances.push_back({.transform = Mat4::translate(x, 4, z), .model = 0, .billboard = std::nullopt});
  }
  return entities;
}

RenderCamera camera() {
  RenderCamera camera;
  camera.view.pitch = 40;
  camera.view.yaw = 30;
  camera.view.zoom = 1.6F;
  return camera;
}

// Locations 4 to 7 carry the columns of the instance matrix. With `instanced` at 0 they are
// ignored, which lets the mesh's vertex array leave them disabled.
constexpr std::string_view bare_vertex = R"(
layout(std140) uniform Uniforms { mat4 view_proj; };
layout(location = 0) in vec3 position;
layout(location = 4) in vec4 m0;
layout(location = 5) in vec4 m1;
layout(location = 6) in vec4 m2;
layout(location = 7) in vec4 m3;
uniform int instanced;
void main() {
  mat4 model = instanced != 0 ? mat4(m0, m1, m2, m3) : mat4(1.0);
  gl_Position = view_proj * model * vec4(position, 1.0);
}
)";
constexpr std::string_view bare_fragment = R"(
out vec4 colour;
void main() { colour = vec4(0.5, 0.6, 0.7, 1.0); }
)";

// Leaves the new buffer bound to `target`, and vertex_array() depends on that. Null data reserves
// the bytes without filling them, as the read-back buffer does.
GLuint buffer(GLenum target, const void* data, std::size_t bytes) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  return name;
}

// The same vertex data in a vertex array of its own: every attribute the renderer binds.
GLuint vertex_array(const MeshLayer& layer, GLuint instance_matrices) {
  GLuint array = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
  // upload has to come right before it. Stride 0 means tightly packed values.
  const auto attribute = [](GLuint location, const void* data, std::size_t bytes, GLint components) {
    buffer(GL_ARRAY_BUFFER, data, bytes);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
  };
  attribute(0, layer.positions.data(), layer.positions.size() * 12, 3);
  attribute(1, layer.normals.data(), layer.normals.size() * 12, 3);
  attribute(2, layer.uvs.data(), layer.uvs.size() * 8, 2);
  attribute(3, layer.colors.data(), layer.colors.size() * 16, 4);
  if (instance_matrices != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, instance_matrices);
    // A mat4 takes four locations, one a column. Matrices lie 64 bytes apart and columns 16, so
    // column 2 starts at byte 32. The divisor of 1 moves on to the next matrix once an instance
    // instead of once a vertex.
    for (GLuint column = 0; column < 4; ++column) {
      glEnableVertexAttribArray(4 + column);
      // NOLINTNEXTLINE(performance-no-int-to-ptr): GL takes a buffer offset in a pointer.
      glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<const void*>(std::uintptr_t{column} * 16));
      glVertexAttribDivisor(4 + column, 1);
    }
  }
  // The index buffer binding is part of the vertex array, so it must be made while the array is
  // still bound.
  buffer(GL_ELEMENT_ARRAY_BUFFER, layer.indices.data(), layer.indices.size() * 4);
  glBindVertexArray(0);
  return array;
}

// Times the renderer and the bare draw in turn on one thread and reports the ratio of their total
// times. Setup stays outside the timed loop.
void frame_vs_bare_draw(benchmark::State& state) {
  const std::vector<MeshOutput> meshes{height_field()};
  const auto entities = cubes();
  auto renderer = GpuRenderer::with_entities(meshes, entities, width, height);
  if (!renderer) {
    state.SkipWithError(renderer.error().text().c_str());
    return;
  }
  const RenderCamera view = camera();

  // The bare draw: the same targets, vertex data, instances and read-back.
  const ViewProj vp = view_proj(renderer->display().bounds_min, renderer->display().bounds_max, view, true,
                                static_cast<float>(width) / height);
  auto program = tervane_gpu::Program::create("bare", bare_vertex, bare_fragment);
  // Block binding 0 is the index at which bare_frame binds the matrix buffer.
  if (!program || !program->bind_block("Uniforms", 0)) {
    state.SkipWithError("the bare program does not build");
    return;
  }
  std::vector<float> matrices;
  for (const auto& instance : entities.instances) matrices.insert(matrices.end(), instance.transform.m.begin(), instance.transform.m.end());
  const GLuint instance_buffer = buffer(GL_ARRAY_BUFFER, matrices.data(), matrices.size() * 4);
  const GLuint mesh_array = vertex_array(meshes[0].opaque, 0);
  const GLuint cube_array = vertex_array(entities.models[0].mesh.opaque, instance_buffer);
  const GLuint uniforms = buffer(GL_UNIFORM_BUFFER, vp.view_proj.m.data(), 64);
  GLuint colour = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLuint depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const GLuint staging = buffer(GL_PIXEL_PACK_BUFFER, nullptr, std::size_t{width} * 4 * height);
  // While a pack buffer is bound, glReadPixels takes its pointer as an offset into that buffer, so
  // the binding is not left behind for the renderer's frames.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  std::vector<std::uint8_t> picture(std::size_t{width} * 4 * height);

  // Sets the state it needs on each call, because the renderer draws between two calls.
  const auto bare_frame = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glClearColor(0.5F, 0.8F, 0.9F, 1);
    // Depth is reversed here: nearer surfaces have larger values, so the buffer is cleared to 0
    // and the test is GL_GEQUAL. A clear to the usual 1 would reject nearly everything.
    glClearDepth(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    glEnable(GL_CULL_FACE);
    program->use();
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniforms);
    GLint program_name = 0;
    // Uniform locations are looked up by program name, which is read back from the GL state;
    // program->use() must therefore come first.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_name);
    const GLint switch_location = glGetUniformLocation(static_cast<GLuint>(program_name), "instanced");
    glUniform1i(switch_location, 0);
    glBindVertexArray(mesh_array);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(meshes[0].opaque.indices.size()), GL_UNSIGNED_INT, nullptr);
    glUniform1i(switch_location, 1);
    glBindVertexArray(cube_array);
    glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr, instances);
    glBindVertexArray(0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, staging);
    // With the pack buffer bound, the null pointer means offset 0 in it. Mapping the buffer then
    // waits for the drawing to finish, so the measured time includes the GPU's work. Rows of 1,024
    // x 4 bytes need no alignment padding.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const auto* mapped = static_cast<const std::uint8_t*>(
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(picture.size()), GL_MAP_READ_BIT));
    if (mapped != nullptr) std::memcpy(picture.data(), mapped, picture.size());
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  };

  // Warm both paths once.
  (void)renderer->render_frame(view);
  bare_frame();
  Clock::duration ours{};
  Clock::duration bare{};
  // Both paths run in each iteration, so a slow spell of the machine tends to weigh on both sums.
  // Both end with the pixels in ordinary memory.
  for (auto _ : state) {
    auto start = Clock::now();
    auto frame = renderer->render_frame(view);
    ours += Clock::now() - start;
    benchmark::DoNotOptimize(frame);
    start = Clock::now();
    bare_frame();
    bare += Clock::now() - start;
    benchmark::DoNotOptimize(picture.data());
  }
  // A ratio of sums: 30 ms in total against 20 ms gives 1.5.
  state.counters["vs_bare"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
  state.counters["frame_ms"] =
      std::chrono::duration<double, std::milli>(ours).count() / static_cast<double>(state.iterations());
}
// The benchmark's own time covers both draws together; `frame_ms` gives the renderer's share
// alone. The count is fixed at 20 iterations.
BENCHMARK(frame_vs_bare_draw)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kelvara::rendering::gpu
