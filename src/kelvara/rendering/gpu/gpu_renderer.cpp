/*
 * Draws block meshes and entity instances with OpenGL into an off-screen sRGB target and returns
 * tightly packed RGBA bytes, top row first. `make` checks the meshes, then builds the plain
 * programs, targets, layer buffers and uniform records. `render_frame` sorts see-through
 * triangles, culls instances, writes the pass records, draws solid layers before blended ones and
 * reads the picture back. `Gpu` holds the state they share; highlights come from `set_focus` and
 * the display settings. GL names belong to one thread's context, so drawing, resizing and setting
 * the focus check that the renderer's own context is current.
 */
#include "kelvara/rendering/gpu/gpu_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "kelvara/rendering/gpu/shader.hpp"
#include "kelvara/rendering/gpu/triangle_order.hpp"
#include "kelvara/rendering/gpu/uniforms.hpp"
#include "kelvara/rendering/instances.hpp"
#include "meshwright/mesher/parallel.hpp"
#include "meshwright/mesher/whole_steps.hpp"
#include "tervane_gpu/buffer.hpp"
#include "tervane_gpu/context.hpp"
#include "tervane_gpu/gl.hpp"
#include "tervane_gpu/program.hpp"
#include "tervane_gpu/sampler.hpp"

namespace kelvara::rendering::gpu {
namespace {

using meshwright::mesh_output::MeshLayer;
using meshwright::mesh_output::MeshOutput;

// These wrappers give `Owned` a function with a one-name signature to take as its template
// argument.
void release_buffer(GLuint name) { glDeleteBuffers(1, &name); }
void release_texture(GLuint name) { glDeleteTextures(1, &name); }
void release_renderbuffer(GLuint name) { glDeleteRenderbuffers(1, &name); }
void release_framebuffer(GLuint name) { glDeleteFramebuffers(1, &name); }
void release_vertex_array(GLuint name) { glDeleteVertexArrays(1, &name); }

// A GL name released once, and only while its own thread's context is current: names are per
// context, so on another thread the same number is another object.
template <void (*Release)(GLuint)>
class Owned {
 public:
  Owned() = default;
  // Remembers the context current at this moment as the owner, so a name has to be wrapped on the
  // thread that generated it.
  explicit Owned(GLuint name) : name_(name), owner_(tervane_gpu::Context::existing()) {}
  Owned(Owned&& other) noexcept : name_(std::exchange(other.name_, 0)), owner_(other.owner_) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      // The old object goes before the new name is taken over. `resize` relies on this: assigning
      // an empty value frees a target at once.
      reset();
      name_ = std::exchange(other.name_, 0);
      owner_ = other.owner_;
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  GLuint get() const noexcept { return name_; }

 private:
  // The name is zeroed before the check, so a second call does nothing. With another context
  // current it is forgotten without a GL call.
  void reset() {
    const GLuint name = std::exchange(name_, 0);
    if (name != 0 && owner_ != nullptr && tervane_gpu::Context::existing() == owner_) Release(name);
  }
  GLuint name_ = 0;
  const tervane_gpu::Context* owner_ = nullptr;
};

using BufferName = Owned<release_buffer>;
using TextureName = Owned<release_texture>;

GLuint generated(void (*generate)(GLsizei, GLuint*)) {
  GLuint name = 0;
  generate(1, &name);
  return name;
}

// Works through the copy-write target because the element-array binding is part of the bound
// vertex array and would be altered by using it here. Null `data` reserves storage with undefined
// contents, to be filled later.
BufferName buffer_with(GLenum usage, const void* data, std::size_t bytes) {
  BufferName buffer(generated(glGenBuffers));
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.get());
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  return buffer;
}

template <class T>
BufferName buffer_of(const std::vector<T>& values, GLenum usage = GL_STATIC_DRAW) {
  return buffer_with(usage, values.data(), values.size() * sizeof(T));
}

// Overwrites the start of existing storage, so `bytes` must not exceed the size the buffer was
// made with. The buffer keeps its name, and vertex arrays that refer to it stay valid.
void write_buffer(GLuint buffer, const void* data, std::size_t bytes) {
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

std::string gl_code(GLenum code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(code));
  return text;
}

// The failure GL recorded since the last check, as `what` and the error code.
std::optional<std::string> gl_failure(std::string_view what) {
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return std::nullopt;
  // GL can hold several error flags at once. They are drained so that a later check does not blame
  // its own step for an old failure; the first code is the one reported.
  while (glGetError() != GL_NO_ERROR) {
  }
  return std::string(what) + " failed (GL error " + gl_code(code) + ")";
}

GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

std::uint32_t largest_side_of_current() {
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // The picture is a texture, a renderbuffer and a viewport at once, so the smallest of their
  // limits counts. A negative answer becomes 0 before the cast, which would otherwise wrap it to a
  // huge side.
  const GLint side = std::min({integer(GL_MAX_TEXTURE_SIZE), integer(GL_MAX_RENDERBUFFER_SIZE), viewport[0], viewport[1]});
  return static_cast<std::uint32_t>(std::max(side, 0));
}

// The GL objects for one draw of a mesh layer. Empty `runs` means 32-bit indices drawn in one
// call; otherwise the index buffer holds 16-bit values that make sense only with their run's base.
// `order` is set for layers re-sorted every frame. `units` stays 1 for attributes kept as floats
// and becomes the step size for compact ones.
struct Layer {
  Owned<release_vertex_array> vertex_array;
  BufferName positions;
  BufferName normals;
  BufferName uvs;
  BufferName colours;
  BufferName indices;
  GLsizei index_count = 0;
  // With 16-bit indices: runs of whole triangles, each within 65,536 vertices of its base.
  struct Run {
    std::size_t first = 0;  // index
    GLsizei count = 0;
    GLint base = 0;
  };
  std::vector<Run> runs;
  std::optional<TriangleOrder> order;
  std::array<float, 2> units{1, 1};  // of a position and a texture coordinate as stored
};

// Where the shader reads `units`, a constant of each layer rather than an array.
constexpr GLuint units_location = 8;

// A layer without vertices is absent rather than empty, and the draw code skips it. All three
// layers sample the one atlas.
struct Chunk {
  TextureName atlas;
  std::optional<Layer> opaque;
  std::optional<Layer> cutout;
  std::optional<Layer> transparent;
};

struct EntityModelGpu {
  BufferName instances;  // room for every instance of the model, at least one
  Chunk chunk;
  GLsizei drawn = 0;  // visible instances this frame
};

// How one vertex attribute is stored in its buffer.
struct Stored {
  GLint components = 3;
  GLenum type = GL_FLOAT;
  GLboolean normalized = GL_FALSE;
};

// The pointer call records the bound array buffer in the bound vertex array, so the vertex array
// has to be bound first. Integers that are not normalised arrive as plain numbers: a stored 24
// reads as 24.0 until `units` scales it to 1.5 blocks.
void vertex_attribute(GLuint location, GLuint buffer, Stored stored) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, stored.components, stored.type, stored.normalized, 0, nullptr);
}

// The compact layouts. A position as whole sixteenths of a block (a model's own unit) and an
// atlas coordinate as whole 2^-15ths read back exactly once the shader scales them; a normal
// along an axis is exact in bytes. Colours lose less than 2^-16, below what a picture shows.
// A layer whose values do not all fit keeps floats for that attribute.
constexpr float position_steps = 16;
// Unsigned 16-bit values in these steps cover coordinates from 0 to just under 2.
constexpr float uv_steps = 32768;

// One value off the grid decides for the whole attribute: 1.25 is 20 sixteenths and fits, while
// 0.1 is 1.6 sixteenths and sends all positions of the layer to floats. `low` and `high` count
// steps, not blocks.
template <std::size_t N>
bool whole_steps(const std::vector<std::array<float, N>>& values, float steps, float low, float high) {
  return std::ranges::all_of(values, [&](const std::array<float, N>& value) {
    return std::ranges::all_of(value, [&](float v) { return meshwright::mesher::whole_step(v, steps, low, high); });
  });
}

using meshwright::mesher::stepped;

// A buffer of `values` converted a slice at a time, so no converted copy of the whole is held.
template <class Out, class In, class Convert>
BufferName converted_buffer(const std::vector<In>& values, Convert convert) {
  BufferName buffer = buffer_with(GL_STATIC_DRAW, nullptr, values.size() * sizeof(Out));
  constexpr std::size_t slice = 16384;
  std::vector<Out> staging(std::min(slice, values.size()));
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.get());
  // The full size is reserved first and then filled in pieces: 40,000 values go up as 16,384,
  // 16,384 and 7,232.
  for (std::size_t begin = 0; begin < values.size(); begin += slice) {
    const std::size_t count = std::min(slice, values.size() - begin);
    for (std::size_t i = 0; i < count; ++i) staging[i] = convert(values[begin + i]);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(begin * sizeof(Out)),
                    static_cast<GLsizeiptr>(count * sizeof(Out)), staging.data());
  }
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  return buffer;
}

// The four columns of a 64-byte instance matrix, advanced once per instance.
void instance_attributes(GLuint buffer) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // A matrix takes four consecutive locations, 4 to 7, reading at byte offsets 0, 16, 32 and 48 of
  // each 64-byte record. The vertex array remembers this buffer, so later frames refill it in
  // place instead of making another.
  for (GLuint column = 0; column < 4; ++column) {
    const GLuint location = 4 + column;
    glEnableVertexAttribArray(location);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): GL takes a buffer offset in a pointer.
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<const void*>(std::uintptr_t{column} * 16));
    glVertexAttribDivisor(location, 1);
  }
}

// Frees the vector's storage, not only its elements. A large array is handed back to the system
// at once: freed on a thread of its own it would stay in that thread's malloc arena, and the
// driver's copies of the next arrays would come on top of it.
template <class T>
void release(std::vector<T>& values) {
  // The capacity has to be read before the swap, which leaves the vector with none. The threshold
  // is 1 MiB.
  const bool large = values.capacity() * sizeof(T) >= (std::size_t{1} << 20);
  std::vector<T>().swap(values);
  if (large) meshwright::mesher::return_free_memory();
}

// The runs a layer's triangles fall into when each names vertices within 65,536 of its run's
// lowest; none when that takes more than a run per 64 triangles, when 32-bit indices cost less.
std::vector<Layer::Run> short_runs(const std::vector<std::uint32_t>& indices) {
  std::vector<Layer::Run> runs;
  // Rounds down to whole triangles, so one or two stray indices at the end are left out.
  const std::size_t whole = indices.size() / 3 * 3;
  std::size_t first = 0;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  for (std::size_t i = 0; i < whole; i += 3) {
    const std::uint32_t a = std::min({indices[i], indices[i + 1], indices[i + 2]});
    const std::uint32_t b = std::max({indices[i], indices[i + 1], indices[i + 2]});
    const std::uint32_t lower = std::min(low, a);
    // `i > first` is false for the first triangle, which therefore opens a run and does not use
    // the initial low and high of 0. A later triangle joins if the widened range still fits 16
    // bits: with low 10 and high 60,000, one reaching 70,000 would span 69,990 and closes the run.
    if (i > first && std::max(high, b) - lower <= 0xFFFF) {
      low = lower;
      high = std::max(high, b);
      continue;
    }
    if (i > first) runs.push_back({first, static_cast<GLsizei>(i - first), static_cast<GLint>(low)});
    // Gives up when one triangle alone spans too much, or when too many runs are closed: 19,200
    // indices allow 100. Below 192 indices the allowance is 0, so a single split already falls
    // back to 32 bits.
    if (b - a > 0xFFFF || runs.size() > whole / 192) return {};
    first = i;
    low = a;
    high = b;
  }
  if (whole > first) runs.push_back({first, static_cast<GLsizei>(whole - first), static_cast<GLint>(low)});
  return runs;
}

// The 16-bit indices of `runs`, written a slice at a time.
BufferName short_index_buffer(const std::vector<std::uint32_t>& indices, const std::vector<Layer::Run>& runs) {
  // Runs follow one another from index 0 without gaps, so the end of the last one is the total.
  const std::size_t total = runs.empty() ? 0 : runs.back().first + static_cast<std::size_t>(runs.back().count);
  BufferName buffer = buffer_with(GL_STATIC_DRAW, nullptr, total * sizeof(std::uint16_t));
  constexpr std::size_t slice = 16384;
  std::vector<std::uint16_t> staging;
  staging.reserve(slice);
  std::size_t written = 0;
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.get());
  // Writes the pending slice after those already sent and empties the staging vector, whose
  // reserved capacity is reused.
  const auto flush = [&] {
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(written * sizeof(std::uint16_t)),
                    static_cast<GLsizeiptr>(staging.size() * sizeof(std::uint16_t)), staging.data());
    written += staging.size();
    staging.clear();
  };
  for (const auto& run : runs) {
    const auto base = static_cast<std::uint32_t>(run.base);
    for (std::size_t i = run.first; i < run.first + static_cast<std::size_t>(run.count); ++i) {
      // Fits 16 bits because `short_runs` keeps each index of a run within 65,535 of its base; the
      // draw call adds the base back.
      staging.push_back(static_cast<std::uint16_t>(indices[i] - base));
      if (staging.size() == slice) flush();
    }
  }
  if (!staging.empty()) flush();
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  return buffer;
}

// With `spent` (the same layer, owned), each array is freed once the driver has its copy, so the
// mesh is never held twice over while it goes up.
std::optional<Layer> upload_layer(const MeshLayer& mesh, bool sortable, GLuint instances, MeshLayer* spent) {
  if (mesh.positions.empty()) return std::nullopt;
  Layer layer;
  layer.index_count = static_cast<GLsizei>(mesh.indices.size());
  if (sortable) layer.order.emplace(mesh);
  // A layer re-sorted every frame, or drawn once an instance, keeps 32-bit indices.
  if (!sortable && instances == 0) layer.runs = short_runs(mesh.indices);
  if (!layer.runs.empty()) {
    layer.indices = short_index_buffer(mesh.indices, layer.runs);
  } else {
    // A sortable layer's indices are rewritten for every frame that draws it, hence the dynamic
    // hint.
    layer.indices = buffer_of(mesh.indices, sortable ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  }
  if (spent != nullptr) release(spent->indices);

  Stored position{.components = 3};
  if (whole_steps(mesh.positions, position_steps, -32767, 32767)) {
    layer.positions = converted_buffer<std::array<std::int16_t, 3>>(
        mesh.positions, [](const auto& p) { return stepped<std::int16_t>(p, position_steps); });
    position.type = GL_SHORT;
    layer.units[0] = 1 / position_steps;
  } else {
    layer.positions = buffer_of(mesh.positions);
  }
  if (spent != nullptr) release(spent->positions);

  Stored normal{.components = 3};
  if (whole_steps(mesh.normals, 1, -1, 1)) {
    // The fourth byte is padding that keeps each normal on a four-byte boundary. The bytes are not
    // normalised, so -1, 0 and 1 read back as themselves.
    layer.normals = converted_buffer<std::array<std::int8_t, 4>>(mesh.normals, [](const auto& n) {
      return std::array<std::int8_t, 4>{static_cast<std::int8_t>(n[0]), static_cast<std::int8_t>(n[1]),
                                        static_cast<std::int8_t>(n[2]), 0};
    });
    normal = {.components = 4, .type = GL_BYTE};
  } else {
    layer.normals = buffer_of(mesh.normals);
  }
  if (spent != nullptr) release(spent->normals);

  Stored uv{.components = 2};
  if (whole_steps(mesh.uvs, uv_steps, 0, 65535)) {
    layer.uvs = converted_buffer<std::array<std::uint16_t, 2>>(
        mesh.uvs, [](const auto& t) { return stepped<std::uint16_t>(t, uv_steps); });
    uv.type = GL_UNSIGNED_SHORT;
    layer.units[1] = 1 / uv_steps;
  } else {
    layer.uvs = buffer_of(mesh.uvs);
  }
  if (spent != nullptr) release(spent->uvs);

  Stored colour{.components = 4};
  // A value outside 0 to 1, or a NaN, fails the test and keeps the layer's colours as floats,
  // since normalised bytes cannot hold it. Compact colours need no entry in `units`: GL divides
  // them by 255 when it reads them.
  const bool unit_colours = std::ranges::all_of(mesh.colors, [](const std::array<float, 4>& c) {
    return std::ranges::all_of(c, [](float v) { return v >= 0 && v <= 1; });
  });
  if (unit_colours) {
    layer.colours = converted_buffer<std::array<std::uint8_t, 4>>(
        mesh.colors, [](const auto& c) { return stepped<std::uint8_t>(c, 255); });
    colour = {.components = 4, .type = GL_UNSIGNED_BYTE, .normalized = GL_TRUE};
  } else {
    layer.colours = buffer_of(mesh.colors);
  }
  if (spent != nullptr) release(spent->colors);

  layer.vertex_array = Owned<release_vertex_array>(generated(glGenVertexArrays));
  glBindVertexArray(layer.vertex_array.get());
  vertex_attribute(0, layer.positions.get(), position);
  vertex_attribute(1, layer.normals.get(), normal);
  vertex_attribute(2, layer.uvs.get(), uv);
  vertex_attribute(3, layer.colours.get(), colour);
  if (instances != 0) instance_attributes(instances);
  // The element buffer binding is stored in the vertex array, so it is set while that is bound and
  // the vertex array is unbound first afterwards. The array-buffer binding can be cleared freely
  // because the attribute pointers have already captured their buffers.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, layer.indices.get());
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return layer;
}

// A short layer (fewer normals, texture coordinates or colours than positions) would let the
// driver read past its buffers; an index past the vertices likewise.
bool layer_fits(const MeshLayer& layer) {
  const std::size_t vertices = layer.positions.size();
  if (layer.normals.size() < vertices || layer.uvs.size() < vertices || layer.colors.size() < vertices) return false;
  return std::ranges::all_of(layer.indices, [&](std::uint32_t index) { return index < vertices; });
}

std::optional<std::string> unfit_mesh(const MeshOutput& mesh, std::string_view label) {
  if (!layer_fits(mesh.opaque) || !layer_fits(mesh.cutout) || !layer_fits(mesh.transparent)) {
    return "mesh " + std::string(label) + " has a layer whose indices or vertex data do not match";
  }
  const auto& atlas = mesh.atlas;
  // Widening the width to size_t first keeps the product from wrapping in 32 bits. An atlas is
  // demanded even of a mesh whose layers are all empty.
  if (atlas.width == 0 || atlas.height == 0 || atlas.data.size() != std::size_t{atlas.width} * atlas.height * 4) {
    return "mesh " + std::string(label) + " has an atlas whose pixels do not match its size";
  }
  return std::nullopt;
}

// `spent`, when given, must be the same mesh as `mesh`, and its arrays are emptied along the way.
// Only the see-through layer can be sortable: the opaque and cutout layers write depth, so their
// triangles need no sorting. A non-zero `instances` adds the per-instance matrix to each layer.
Chunk upload_chunk(const MeshOutput& mesh, bool sortable, GLuint instances, MeshOutput* spent = nullptr) {
  Chunk chunk;
  chunk.atlas = TextureName(generated(glGenTextures));
  glBindTexture(GL_TEXTURE_2D, chunk.atlas.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(mesh.atlas.width),
               static_cast<GLsizei>(mesh.atlas.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, mesh.atlas.data.data());
  // One level: without it the texture is incomplete under the default mip filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (spent != nullptr) release(spent->atlas.data);
  chunk.opaque = upload_layer(mesh.opaque, false, instances, spent ? &spent->opaque : nullptr);
  chunk.cutout = upload_layer(mesh.cutout, false, instances, spent ? &spent->cutout : nullptr);
  chunk.transparent = upload_layer(mesh.transparent, sortable, instances, spent ? &spent->transparent : nullptr);
  return chunk;
}

TextureName focus_texture(const std::array<std::uint32_t, 3>& size, const std::uint8_t* bytes) {
  TextureName texture(generated(glGenTextures));
  glBindTexture(GL_TEXTURE_3D, texture.get());
  // Rows are one byte per cell and can have any length, so GL must not assume they are padded to
  // four bytes. The usual alignment is put back at the end.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_R8UI, static_cast<GLsizei>(size[0]), static_cast<GLsizei>(size[1]),
               static_cast<GLsizei>(size[2]), 0, GL_RED_INTEGER, GL_UNSIGNED_BYTE, bytes);
  // Integer textures are complete only with nearest filtering and one level.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_3D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return texture;
}

// Ties the uniform blocks and textures to the fixed slots that `render_frame` fills. The first
// step the driver refuses returns its error, and the half-prepared program is dropped. The focus
// mask gets a unit only in programs built with the focus highlight.
tervane_gpu::GpuResult<tervane_gpu::Program> program(shader::Vertex vertex, shader::Fragment fragment,
                                                     shader::Highlights highlights, bool remap_depth) {
  const bool instanced = vertex == shader::Vertex::Instanced;
  const bool blended = fragment == shader::Fragment::Main;
  const char* label = instanced ? (blended ? "entity_transparent" : "entity_opaque") : (blended ? "transparent" : "opaque");
  auto made = tervane_gpu::Program::create(label, shader::vertex_source(vertex, remap_depth),
                                           shader::fragment_source(fragment, highlights));
  if (!made) return made;
  for (auto bound : {made->bind_block("Uniforms", shader::uniforms_binding),
                     made->bind_block("DrawUniforms", shader::draw_binding),
                     made->bind_texture_unit("atlas_texture", shader::atlas_unit)}) {
    if (!bound) return std::unexpected(std::move(bound.error()));
  }
  if (highlights.focus) {
    if (auto bound = made->bind_texture_unit("focus_mask", shader::focus_unit); !bound) {
      return std::unexpected(std::move(bound.error()));
    }
  }
  return made;
}

// One program per entry pair and highlighting, made when a frame first needs it.
class ProgramCache {
 public:
  explicit ProgramCache(bool remap_depth) : remap_depth_(remap_depth) {}

  // The returned pointer stays valid while more programs are added, because a std::map does not
  // move its elements; `render_frame` holds four of them at once. A failed build is not
  // remembered, so the next request tries again.
  tervane_gpu::GpuResult<const tervane_gpu::Program*> get(shader::Vertex vertex, shader::Fragment fragment,
                                                          shader::Highlights highlights) {
    // The two lowest bits name the entry pair and the rest the highlights: instanced and blended
    // without highlights is 3, and highlight bits of 1 with instanced and solid give 1 * 4 + 2 =
    // 6.
    const unsigned key = highlights.bits() << 2 | (vertex == shader::Vertex::Instanced ? 2U : 0U) |
                         (fragment == shader::Fragment::Main ? 1U : 0U);
    if (auto found = programs_.find(key); found != programs_.end()) return &found->second;
    auto made = program(vertex, fragment, highlights, remap_depth_);
    if (!made) return std::unexpected(std::move(made.error()));
    return &programs_.emplace(key, std::move(*made)).first->second;
  }

 private:
  bool remap_depth_;
  std::map<unsigned, tervane_gpu::Program> programs_;
};

Matrix matrix_of(const Mat4& m) { return m.m; }

Vec4 with_w(const Vec3& v, float w) { return {v[0], v[1], v[2], w}; }
Vec4 cell_with_w(const Cell& c, float w) {
  return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), w};
}

// Room in this thread's malloc arena for what a software driver allocates while it draws a
// frame (llvmpipe bins every triangle it keeps). Without it a large frame's memory can land in
// a fresh heap of the arena that goes back to the system when the frame is done and is mapped
// and faulted in again for the next one. The room is taken in pieces below malloc's smallest
// threshold for mapping, so that they come from the arena, and given back but for the last,
// which keeps the heap under them in place. Pages are only touched by the frames themselves.
class FrameRoom {
 public:
  FrameRoom() = default;
  explicit FrameRoom(std::size_t bytes) {
    constexpr std::size_t piece = 120 * 1024;
    std::vector<void*> pieces;
    pieces.reserve(bytes / piece + 1);
    // The size is rounded up to whole pieces: 64 MiB takes 547 of them. A refused allocation ends
    // the loop early and the room is simply smaller.
    for (std::size_t taken = 0; taken < bytes; taken += piece) {
      void* block = std::malloc(piece);  // NOLINT(cppcoreguidelines-no-malloc): arena room, not storage
      if (block == nullptr) break;
      pieces.push_back(block);
    }
    if (pieces.empty()) return;
    keep_ = pieces.back();
    pieces.pop_back();
    for (void* block : pieces) std::free(block);  // NOLINT(cppcoreguidelines-no-malloc)
  }
  FrameRoom(FrameRoom&& other) noexcept : keep_(std::exchange(other.keep_, nullptr)) {}
  FrameRoom& operator=(FrameRoom&& other) noexcept {
    if (this != &other) {
      std::free(keep_);  // NOLINT(cppcoreguidelines-no-malloc)
      keep_ = std::exchange(other.keep_, nullptr);
    }
    return *this;
  }
  FrameRoom(const FrameRoom&) = delete;
  FrameRoom& operator=(const FrameRoom&) = delete;
  ~FrameRoom() { std::free(keep_); }  // NOLINT(cppcoreguidelines-no-malloc)

 private:
  void* keep_ = nullptr;
};

// About what llvmpipe keeps per triangle it bins, up to its two scenes' worth.
std::size_t frame_room_for(std::size_t triangles) {
  return std::min<std::size_t>(triangles * 64, std::size_t{64} << 20);
}

constexpr Rgba sky{0.529F, 0.808F, 0.922F, 1.0F};
constexpr float fade = 0.75F;
constexpr float default_band = 2.0F;
constexpr std::size_t record_stride = 256;

}  // namespace

// The state behind the renderer, held by pointer so that moving a `GpuRenderer` leaves it in
// place. `context` is the one the names belong to and is compared before GL work. `clip_control`
// settles both the depth range and the row order. A framebuffer name of 0 means there are no
// targets, as after a failed resize.
struct GpuRenderer::Gpu {
  const tervane_gpu::Context* context = nullptr;
  bool clip_control = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t padded_row = 0;
  std::size_t draw_stride = 0;
  std::size_t pass_stride = 0;

  std::optional<ProgramCache> programs;
  std::optional<tervane_gpu::Sampler> atlas_sampler;

  TextureName colour;
  Owned<release_renderbuffer> depth;
  Owned<release_framebuffer> framebuffer;
  BufferName staging;
  BufferName draw_records;
  BufferName pass_records;

  TextureName focus;
  std::array<std::int32_t, 3> focus_origin{};
  std::array<std::uint32_t, 3> focus_size{1, 1, 1};
  std::uint8_t focus_mode = 0;
  std::uint32_t largest_focus = largest_focus_side;

  std::vector<Chunk> chunks;
  FrameRoom frame_room;
  std::vector<EntityModelGpu> entity_models;
  std::vector<Sphere> spheres;
  std::vector<meshing::EntityInstance> instances;
};

// The targets: sRGB colour written from linear values, 32-bit float depth; and the read-back
// buffer, its rows padded to 256 bytes.
std::optional<RenderError> GpuRenderer::make_targets(Gpu& gpu, std::uint32_t width, std::uint32_t height) {
  gpu.width = width;
  gpu.height = height;
  // Rounds the width up to a multiple of 64 pixels of four bytes: 160 pixels use 640 bytes and get
  // rows of 768.
  gpu.padded_row = (width + 63) / 64 * 256;
  gpu.colour = TextureName(generated(glGenTextures));
  glBindTexture(GL_TEXTURE_2D, gpu.colour.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  gpu.depth = Owned<release_renderbuffer>(generated(glGenRenderbuffers));
  glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  gpu.framebuffer = Owned<release_framebuffer>(generated(glGenFramebuffers));
  glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.colour.get(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth.get());
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL errors are looked at before the status, so a failed allocation is reported by its own code
  // and not just as an incomplete target.
  if (auto failed = gl_failure("creating the render targets")) return RenderError::render_failed(*failed);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    return RenderError::render_failed("the render target is incomplete (status " + gl_code(status) + ")");
  }
  gpu.staging = buffer_with(GL_STREAM_READ, nullptr, std::size_t{gpu.padded_row} * height);
  return std::nullopt;
}

// A side of 0 or beyond the device's limit would leave the targets incomplete and the picture garbage.
static std::optional<RenderError> unfit_size(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t largest = largest_side_of_current();
  if (width != 0 && height != 0 && width <= largest && height <= largest) return std::nullopt;
  return RenderError::render_failed("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels is beyond the device's limit of " + std::to_string(largest));
}

RenderResult<std::uint32_t> largest_picture_side() {
  auto context = tervane_gpu::Context::current();
  if (!context) {
    if (context.error().kind == tervane_gpu::GpuError::Kind::NoDevice) return std::unexpected(RenderError::no_adapter());
    return std::unexpected(RenderError::device_creation(context.error().text));
  }
  return largest_side_of_current();
}

RenderResult<GpuRenderer> GpuRenderer::create(std::span<const MeshOutput> meshes, std::uint32_t width,
                                              std::uint32_t height) {
  return with_entities(meshes, meshing::EntityInstances{}, width, height);
}

RenderResult<GpuRenderer> GpuRenderer::with_entities(std::span<const MeshOutput> meshes,
                                                     const meshing::EntityInstances& entities, std::uint32_t width,
                                                     std::uint32_t height) {
  // The empty span says that nothing may be released, so the caller's meshes stay as they are.
  return make(meshes, {}, entities, width, height);
}

RenderResult<GpuRenderer> GpuRenderer::releasing(std::span<MeshOutput> meshes, const meshing::EntityInstances& entities,
                                                 std::uint32_t width, std::uint32_t height) {
  // The same meshes are passed twice, once to read and once to empty. Checks and program builds
  // come before the first upload, so a failure there leaves the caller's meshes whole; after that
  // their uploaded arrays and atlas pixels are gone, while the bounds remain. Entity models are
  // not released.
  return make(meshes, meshes, entities, width, height);
}

RenderResult<void> GpuRenderer::resize(std::uint32_t width, std::uint32_t height) {
  if (tervane_gpu::Context::existing() != gpu_->context) {
    return std::unexpected(RenderError::render_failed("the renderer was made on another thread"));
  }
  // Checked before the old targets are dropped, so a refused size leaves the renderer able to draw
  // at its present one.
  if (auto unfit = unfit_size(width, height)) return std::unexpected(std::move(*unfit));
  if (width == gpu_->width && height == gpu_->height) return {};
  // The old targets go first: two sets of full-size targets need not be held at once.
  gpu_->staging = {};
  gpu_->framebuffer = {};
  gpu_->depth = {};
  gpu_->colour = {};
  if (auto failed = make_targets(*gpu_, width, height)) {
    // Marks the renderer as having no targets, which `render_frame` reports as an error. The zero
    // size also keeps the early return above from taking a retry at the former size for no change.
    gpu_->framebuffer = {};
    gpu_->width = 0;
    gpu_->height = 0;
    return std::unexpected(std::move(*failed));
  }
  return {};
}

RenderResult<GpuRenderer> GpuRenderer::make(std::span<const MeshOutput> meshes, std::span<MeshOutput> spent,
                                            const meshing::EntityInstances& entities, std::uint32_t width,
                                            std::uint32_t height) {
  auto context = tervane_gpu::Context::current();
  if (!context) {
    if (context.error().kind == tervane_gpu::GpuError::Kind::NoDevice) return std::unexpected(RenderError::no_adapter());
    return std::unexpected(RenderError::device_creation(context.error().text));
  }
  if (auto unfit = unfit_size(width, height)) return std::unexpected(std::move(*unfit));
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    if (auto unfit = unfit_mesh(meshes[i], std::to_string(i))) return std::unexpected(RenderError::render_failed(*unfit));
  }
  for (std::size_t m = 0; m < entities.models.size(); ++m) {
    if (auto unfit = unfit_mesh(entities.models[m].mesh, "entity_" + std::to_string(m))) {
      return std::unexpected(RenderError::render_failed(*unfit));
    }
  }
  // Counts the instances of each model to size its matrix buffer, and refuses a model number past
  // the end before it is used as an index.
  std::vector<std::size_t> per_model(entities.models.size(), 0);
  for (const auto& instance : entities.instances) {
    if (instance.model >= per_model.size()) {
      return std::unexpected(RenderError::render_failed("an entity instance names a model that does not exist"));
    }
    ++per_model[instance.model];
  }

  auto gpu = std::make_unique<Gpu>();
  gpu->context = *context;
  gpu->clip_control = (*context)->top_down();

  // The programs without highlighting now, so that a shader the driver refuses fails here.
  gpu->programs.emplace(!gpu->clip_control);
  for (const auto vertex : {shader::Vertex::Main, shader::Vertex::Instanced}) {
    for (const auto fragment : {shader::Fragment::Solid, shader::Fragment::Main}) {
      if (auto made = gpu->programs->get(vertex, fragment, {}); !made) {
        return std::unexpected(RenderError::device_creation(made.error().text));
      }
    }
  }

  // The lower bound of 1 leaves room for the one-cell placeholder made next, whatever the driver
  // answers.
  gpu->largest_focus = std::min(largest_focus_side, static_cast<std::uint32_t>(std::max(integer(GL_MAX_3D_TEXTURE_SIZE), 1)));
  const std::uint8_t nothing_focused = 0;
  // Gives the focus unit a complete texture to bind while nothing is in focus, so drawing needs no
  // special case.
  gpu->focus = focus_texture({1, 1, 1}, &nothing_focused);

  if (auto failed = make_targets(*gpu, width, height)) return std::unexpected(std::move(*failed));

  auto sampler = tervane_gpu::Sampler::create_nearest();
  if (!sampler) return std::unexpected(RenderError::render_failed(sampler.error().text));
  gpu->atlas_sampler = std::move(*sampler);

  std::size_t triangles = 0;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    // Counted before the upload below, which may empty these very index arrays.
    for (const auto* layer : {&meshes[i].opaque, &meshes[i].cutout, &meshes[i].transparent}) {
      triangles += layer->indices.size() / 3;
    }
    gpu->chunks.push_back(upload_chunk(meshes[i], true, 0, spent.empty() ? nullptr : &spent[i]));
  }
  for (std::size_t m = 0; m < entities.models.size(); ++m) {
    EntityModelGpu model;
    // Each matrix is 64 bytes, so three instances take 192. A model without instances still gets
    // room for one, which avoids an empty buffer. The buffer has to exist before the chunk is
    // uploaded, because its name goes into the chunk's vertex arrays.
    model.instances = buffer_with(GL_STREAM_DRAW, nullptr, std::max<std::size_t>(per_model[m], 1) * 64);
    // Not sortable: a model's index order is shared by all its instances, so instances are sorted
    // as wholes and their triangles are not.
    model.chunk = upload_chunk(entities.models[m].mesh, false, model.instances.get());
    gpu->entity_models.push_back(std::move(model));
  }

  // Records at least 256 bytes apart, the strictest offset alignment GPUs ask for.
  gpu->draw_stride = std::max<std::size_t>(record_stride, tervane_gpu::uniform_stride(sizeof(DrawUniforms)));
  // One record for each mesh and a last one shared by the entities: three meshes use slots 0 to 2
  // and the entities slot 3. All of them start with the default values.
  std::vector<std::uint8_t> records((meshes.size() + 1) * gpu->draw_stride, 0);
  const DrawUniforms identity{};
  for (std::size_t slot = 0; slot <= meshes.size(); ++slot) {
    std::memcpy(records.data() + slot * gpu->draw_stride, &identity, sizeof identity);
  }
  gpu->draw_records = buffer_of(records);
  gpu->pass_stride = std::max<std::size_t>(2 * record_stride, tervane_gpu::uniform_stride(sizeof(Uniforms)));
  gpu->pass_records = buffer_with(GL_STREAM_DRAW, nullptr, gpu->pass_stride * 3);

  // GL keeps an error until it is asked for, so one check here covers the uploads since the
  // targets were made.
  if (auto failed = gl_failure("uploading the scene")) return std::unexpected(RenderError::render_failed(*failed));
  gpu->frame_room = FrameRoom(frame_room_for(triangles));

  Display display;
  constexpr float f32_max = std::numeric_limits<float>::max();
  // Starts inside out, so the first box folded in replaces both corners.
  display.bounds_min = {f32_max, f32_max, f32_max};
  display.bounds_max = {-f32_max, -f32_max, -f32_max};
  const auto fold = [&](const Vec3& low, const Vec3& high) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // fmin and fmax ignore a NaN operand.
      display.bounds_min[axis] = std::fmin(display.bounds_min[axis], low[axis]);
      display.bounds_max[axis] = std::fmax(display.bounds_max[axis], high[axis]);
    }
  };
  // Reads the bounds after the upload, which works because releasing a mesh clears its arrays and
  // not its bounds.
  for (const auto& mesh : meshes) fold(mesh.bounds.min, mesh.bounds.max);
  if (auto box = entities.bounds()) fold(box->min, box->max);

  gpu->spheres = spheres(entities.models);
  // Copied, so the caller's instance list need not outlive this call; every frame culls from this
  // copy.
  gpu->instances = entities.instances;
  return GpuRenderer(std::move(gpu), display);
}

GpuRenderer::GpuRenderer(std::unique_ptr<Gpu> gpu, Display display) : gpu_(std::move(gpu)), display_(display) {}
GpuRenderer::GpuRenderer(GpuRenderer&&) noexcept = default;
GpuRenderer& GpuRenderer::operator=(GpuRenderer&&) noexcept = default;
GpuRenderer::~GpuRenderer() = default;

std::uint32_t GpuRenderer::width() const noexcept { return gpu_->width; }
std::uint32_t GpuRenderer::height() const noexcept { return gpu_->height; }
std::uint8_t GpuRenderer::focus_mode() const noexcept { return gpu_->focus_mode; }

// Nothing is returned on failure: a mask that does not fit, or a call from another thread, turns
// the focus off. The earlier texture stays allocated but unused until a valid mask replaces it.
void GpuRenderer::set_focus(const FocusMask* mask, std::uint8_t mode) {
  Gpu& gpu = *gpu_;
  if (mask == nullptr || mode == 0) {
    gpu.focus_mode = 0;
    return;
  }
  const auto& size = mask->size;
  const bool sides_fit = std::ranges::all_of(size, [&](std::uint32_t side) { return side >= 1 && side <= gpu.largest_focus; });
  // Sides alone allow 8 GiB (two one-cell regions far apart): the byte count is held down too.
  const std::uint64_t bytes = std::uint64_t{size[0]} * size[1] * size[2];
  // Very large sides can wrap the byte product, but then `sides_fit` is already false and decides.
  // The mask must hold exactly one byte a cell, or GL would read past its end.
  if (!sides_fit || bytes > largest_focus_bytes || mask->mask.size() != bytes ||
      tervane_gpu::Context::existing() != gpu.context) {
    gpu.focus_mode = 0;
    return;
  }
  gpu.focus = focus_texture(size, mask->mask.data());
  gpu.focus_origin = mask->origin;
  gpu.focus_size = size;
  // Modes above 2 count as 2.
  gpu.focus_mode = std::min<std::uint8_t>(mode, 2);
}

RenderResult<std::vector<std::uint8_t>> GpuRenderer::render_frame(const RenderCamera& camera) {
  Gpu& gpu = *gpu_;
  if (tervane_gpu::Context::existing() != gpu.context) {
    return std::unexpected(RenderError::render_failed("the renderer was made on another thread"));
  }
  if (gpu.framebuffer.get() == 0) return std::unexpected(RenderError::render_failed("the renderer has no targets to draw into"));
  const Display& d = display_;
  const float aspect = static_cast<float>(gpu.width) / static_cast<float>(gpu.height);
  const ViewProj vp = view_proj(d.bounds_min, d.bounds_max, camera, true, aspect);

  // Hides the other meshes but not the entities, and also spares hidden meshes the sorting below.
  const auto drawn_chunk = [&](std::size_t i) { return !d.only_chunk || *d.only_chunk == i; };

  const shader::Highlights highlights{.focus = gpu.focus_mode != 0,
                                      .slice = d.slice.has_value(),
                                      .selection = d.selection.has_value(),
                                      .mark = d.mark.has_value()};
  std::array<const tervane_gpu::Program*, 4> programs{};  // solid, blended, entity solid, entity blended
  // The index encodes the pair: 0 and 1 are mesh programs, 2 and 3 entity programs, and odd ones
  // blend. They are fetched before any GL state changes, so a shader that fails to build can
  // return at once without a restore.
  for (std::size_t i = 0; i < programs.size(); ++i) {
    auto found = gpu.programs->get(i < 2 ? shader::Vertex::Main : shader::Vertex::Instanced,
                                   i % 2 == 0 ? shader::Fragment::Solid : shader::Fragment::Main, highlights);
    if (!found) return std::unexpected(RenderError::render_failed(found.error().text));
    programs[i] = *found;
  }

  // See-through triangles far to near.
  for (std::size_t i = 0; i < gpu.chunks.size(); ++i) {
    auto& layer = gpu.chunks[i].transparent;
    if (!drawn_chunk(i) || !layer || !layer->order) continue;
    // Blending depends on the order because the transparent pass writes no depth. Each mesh is
    // sorted by itself with this frame's matrix; the meshes keep their given order among one
    // another.
    const auto indices = layer->order->back_to_front(matrix_of(vp.view_proj));
    write_buffer(layer->indices.get(), indices.data(), indices.size() * sizeof(std::uint32_t));
  }

  // Entity instances, culled and far to near per model.
  if (!gpu.entity_models.empty()) {
    Visibility context;
    context.explore = d.explore;
    context.reach = d.reach;
    context.frustum = Frustum::from_view_proj(vp.view_proj);
    if (camera.view.eye) {
      context.eye = *camera.view.eye;
    } else {
      // The picture's centre on the near plane: inverse x (0, 0, 1, 1).
      const auto& m = vp.inv_view_proj.m;
      const Vec3 near{m[8] + m[12], m[9] + m[13], m[10] + m[14]};
      const float w = m[11] + m[15];
      // A w close to 0 would turn the division into infinities, so the undivided point is used
      // then.
      context.eye = std::abs(w) < 1e-9F ? near : Vec3{near[0] / w, near[1] / w, near[2] / w};
    }
    context.back = back(vp.inv_view_proj, true);
    const auto lists = visible(gpu.spheres, gpu.instances, context);
    for (std::size_t m = 0; m < gpu.entity_models.size(); ++m) {
      auto& model = gpu.entity_models[m];
      // Written for every model, so a count from the previous frame cannot linger; a model with
      // nothing visible is skipped when drawing.
      model.drawn = m < lists.size() ? static_cast<GLsizei>(lists[m].size()) : 0;
      if (model.drawn == 0) continue;
      std::vector<float> matrices;
      matrices.reserve(lists[m].size() * 16);
      for (const auto& matrix : lists[m]) matrices.insert(matrices.end(), matrix.m.begin(), matrix.m.end());
      write_buffer(model.instances.get(), matrices.data(), matrices.size() * sizeof(float));
    }
  }

  // The three passes' records differ only in the alpha cut-off.
  Uniforms uniforms;
  uniforms.view_proj = matrix_of(vp.view_proj);
  uniforms.inv_view_proj = matrix_of(vp.inv_view_proj);
  uniforms.light = with_w(camera.light, camera.light_intensity);
  // The fourth component carries a number that belongs to the vector: the strength of the light,
  // the focus mode here, the fade below.
  uniforms.focus = cell_with_w(gpu.focus_origin, static_cast<float>(gpu.focus_mode));
  uniforms.focus_size = {static_cast<float>(gpu.focus_size[0]), static_cast<float>(gpu.focus_size[1]),
                         static_cast<float>(gpu.focus_size[2]), fade};
  // Without a background the tint falls back to white, while the clear colour further down falls
  // back to the sky colour.
  uniforms.focus_tint = camera.view.background.value_or(Rgba{1, 1, 1, 1});
  uniforms.mark_min = {0, 0, 0, default_band};
  if (d.mark) {
    uniforms.mark = cell_with_w(d.mark->cell, 1.0F);
    uniforms.mark_min = with_w(d.mark->min, d.mark->band);
    uniforms.mark_max = with_w(d.mark->max, 0);
    uniforms.mark_color = d.mark->colour;
  }
  if (d.slice) {
    uniforms.clip = {static_cast<float>(d.slice->axis), static_cast<float>(d.slice->layer), 0, 1.0F};
  }
  if (d.selection) {
    uniforms.selection_min = cell_with_w(d.selection->first, 1.0F);
    uniforms.selection_max = cell_with_w(d.selection->last, 0);
    uniforms.selection_color = d.selection->colour;
  }
  std::vector<std::uint8_t> passes(gpu.pass_stride * 3, 0);
  for (std::size_t pass = 0; pass < 3; ++pass) {
    // Only pass 1, the cutout pass, gets a cut-off of 0.5; the others use 0. The record positions
    // must match the values of `Pass`.
    uniforms.params = {pass == 1 ? 0.5F : 0.0F, 0, 0, camera.ambient};
    std::memcpy(passes.data() + pass * gpu.pass_stride, &uniforms, sizeof uniforms);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, gpu.pass_records.get());
  // Replaces the whole storage instead of writing into it, so the driver need not wait for an
  // earlier frame that may still be reading the old records.
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(passes.size()), passes.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  // One pass into the targets: depth 0..1, reversed (cleared to 0, nearer is greater).
  glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
  glViewport(0, 0, static_cast<GLsizei>(gpu.width), static_cast<GLsizei>(gpu.height));
  // Makes GL take depth from 0 to 1 as the matrices produce it, and stores rows top-down.
  // Otherwise the shaders remap the depth and the read-back flips the rows.
  if (gpu.clip_control) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glEnable(GL_FRAMEBUFFER_SRGB);
  // Clearing obeys the scissor, the colour mask and the depth mask, so whatever another drawer
  // left set has to be undone before glClear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  const Rgba clear = camera.view.background.value_or(sky);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClearDepth(0.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes too, so of two coplanar surfaces the one drawn later shows.
  glDepthFunc(GL_GEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // Alpha has its own factors so that glass over an opaque background stays opaque: 0.45 over 1
  // gives 0.45 + 0.55 = 1, where the colour factors would give 0.7525.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);

  glActiveTexture(GL_TEXTURE0 + shader::focus_unit);
  glBindTexture(GL_TEXTURE_3D, gpu.focus.get());
  // Unbinds any sampler object, which would override the nearest filtering set on the mask texture
  // itself.
  glBindSampler(shader::focus_unit, 0);
  gpu.atlas_sampler->bind(shader::atlas_unit);

  enum class Pass : std::uint8_t { Opaque, Cutout, Transparent };
  const auto begin_pass = [&](Pass pass, const tervane_gpu::Program* used) {
    used->use();
    const bool blend = pass == Pass::Transparent;
    if (blend) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    // See-through surfaces are still tested against solid ones but leave no depth, so one pane
    // does not reject another drawn after it.
    glDepthMask(blend ? GL_FALSE : GL_TRUE);
    glBindBufferRange(GL_UNIFORM_BUFFER, shader::uniforms_binding, gpu.pass_records.get(),
                      static_cast<GLintptr>(static_cast<std::size_t>(pass) * gpu.pass_stride), sizeof(Uniforms));
  };
  const auto draw_layer = [&](const Chunk& chunk, const std::optional<Layer>& layer, std::size_t slot,
                              GLsizei instances) {
    if (!layer || layer->index_count == 0) return;
    glActiveTexture(GL_TEXTURE0 + shader::atlas_unit);
    glBindTexture(GL_TEXTURE_2D, chunk.atlas.get());
    glBindBufferRange(GL_UNIFORM_BUFFER, shader::draw_binding, gpu.draw_records.get(),
                      static_cast<GLintptr>(slot * gpu.draw_stride), sizeof(DrawUniforms));
    glBindVertexArray(layer->vertex_array.get());
    // A constant attribute value is context state, not part of the vertex array, so it has to be
    // set again for each layer.
    glVertexAttrib2f(units_location, layer->units[0], layer->units[1]);
    if (instances == 0) {
      // Without runs this single call draws everything and the loop below has nothing to do.
      if (layer->runs.empty()) glDrawElements(GL_TRIANGLES, layer->index_count, GL_UNSIGNED_INT, nullptr);
      for (const auto& run : layer->runs) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): GL takes a buffer offset in a pointer.
        const auto* offset = reinterpret_cast<const void*>(run.first * sizeof(std::uint16_t));
        // GL adds the base to each 16-bit index: a stored 5 with base 70,000 fetches vertex
        // 70,005.
        glDrawElementsBaseVertex(GL_TRIANGLES, run.count, GL_UNSIGNED_SHORT, offset, run.base);
      }
    } else {
      glDrawElementsInstanced(GL_TRIANGLES, layer->index_count, GL_UNSIGNED_INT, nullptr, instances);
    }
  };
  const std::size_t entity_slot = gpu.chunks.size();
  const auto draw_meshes = [&](std::optional<Layer> Chunk::*which) {
    for (std::size_t i = 0; i < gpu.chunks.size(); ++i) {
      if (drawn_chunk(i)) draw_layer(gpu.chunks[i], gpu.chunks[i].*which, i, 0);
    }
  };
  const auto draw_entities = [&](std::optional<Layer> Chunk::*which) {
    for (const auto& model : gpu.entity_models) {
      if (model.drawn > 0) draw_layer(model.chunk, model.chunk.*which, entity_slot, model.drawn);
    }
  };
  // Solid meshes and entities come first, because the blended passes rely on finished depth to
  // hide what lies behind them. See-through entities follow all see-through meshes, whatever their
  // distance.
  begin_pass(Pass::Opaque, programs[0]);
  draw_meshes(&Chunk::opaque);
  begin_pass(Pass::Cutout, programs[0]);
  draw_meshes(&Chunk::cutout);
  begin_pass(Pass::Opaque, programs[2]);
  draw_entities(&Chunk::opaque);
  begin_pass(Pass::Cutout, programs[2]);
  draw_entities(&Chunk::cutout);
  begin_pass(Pass::Transparent, programs[1]);
  draw_meshes(&Chunk::transparent);
  begin_pass(Pass::Transparent, programs[3]);
  draw_entities(&Chunk::transparent);
  glBindVertexArray(0);

  // Read back through the staging buffer, whose rows are padded to 256 bytes.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, gpu.staging.get());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The row length counts pixels, not bytes: rows of 768 bytes are 192 pixels. With a pack buffer
  // bound, the null pointer below means offset 0 in that buffer.
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(gpu.padded_row / 4));
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, static_cast<GLsizei>(gpu.width), static_cast<GLsizei>(gpu.height), GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);

  // Leave the thread's context as other drawers expect it.
  const auto restore = [&] {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, shader::uniforms_binding, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, shader::draw_binding, 0);
    glBindSampler(shader::atlas_unit, 0);
    glActiveTexture(GL_TEXTURE0 + shader::atlas_unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + shader::focus_unit);
    glBindTexture(GL_TEXTURE_3D, 0);
    glUseProgram(0);
    glVertexAttrib2f(units_location, 0, 0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    if (gpu.clip_control) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  };

  if (auto failed = gl_failure("drawing the frame")) {
    restore();
    return std::unexpected(RenderError::render_failed(*failed));
  }
  const std::size_t bytes = std::size_t{gpu.padded_row} * gpu.height;
  // Mapping waits until the GPU has finished the read-back, so this is where the frame's drawing
  // time is spent.
  const auto* mapped = static_cast<const std::uint8_t*>(
      glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT));
  if (mapped == nullptr) {
    const std::string why = gl_failure("mapping").value_or("the driver gave no mapping");
    restore();
    return std::unexpected(RenderError::render_failed("Failed to map buffer: " + why));
  }
  const std::size_t row = std::size_t{gpu.width} * 4;
  std::vector<std::uint8_t> picture(row * gpu.height);
  for (std::size_t r = 0; r < gpu.height; ++r) {
    // Without clip control GL's rows run bottom-up.
    const std::size_t source = gpu.clip_control ? r : gpu.height - 1 - r;
    // Copies the pixels and leaves the padding behind: 640 of every 768 bytes for a picture 160
    // wide.
    std::memcpy(picture.data() + r * row, mapped + source * gpu.padded_row, row);
  }
  // Unmapping acts on the bound pack buffer, so it must come before `restore` clears that binding.
  // GL can report only now that the contents were lost while mapped, in which case the copied
  // picture is discarded.
  const GLboolean intact = glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  restore();
  if (intact != GL_TRUE) {
    return std::unexpected(RenderError::render_failed("Failed to read mapped buffer: the mapped data was lost"));
  }
  return picture;
}

}  // namespace kelvara::rendering::gpu
