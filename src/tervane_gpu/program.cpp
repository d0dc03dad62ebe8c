/*
 * Builds a linked GL program from two GLSL stage bodies and ties its uniform blocks and samplers
 * to numbered slots. Creation makes sure of a context, completes each source with its version
 * line, compiles the stages one after the other and links them; a failure at any of these steps
 * comes back as an error carrying GL's log. The remaining methods look names up in the linked
 * program and do not fetch a context themselves, so they need the creating context to be current.
 * A caller normally creates, binds blocks and samplers once, then calls use() before drawing.
 */
#include "tervane_gpu/program.hpp"

#include <algorithm>

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/gl.hpp"

namespace tervane_gpu {

void detail::release_program(std::uint32_t name) { glDeleteProgram(name); }

namespace {

GpuError failed(std::string text) { return GpuError{GpuError::Kind::Failed, std::move(text)}; }

// GL reports the log length with its terminating NUL, or 0 when there is no log. The buffer
// therefore has at least one byte, and the result is cut at the first NUL, so an absent log gives
// an empty string.
std::string shader_log(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

// On success the caller owns the shader name and must delete it; on failure nothing is left to
// release.
GpuResult<GLuint> compile(GLenum stage, std::string_view label, const std::string& source) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    // The log belongs to the shader object, so it has to be read before the shader is deleted.
    auto log = shader_log(shader);
    glDeleteShader(shader);
    return std::unexpected(failed("compiling \"" + std::string(label) + "\" failed: " + log));
  }
  return shader;
}

}  // namespace

GpuResult<Program> Program::create(std::string_view label, std::string_view vertex, std::string_view fragment) {
  auto context = Context::current();
  if (!context) return std::unexpected(std::move(context.error()));
  const std::string version = "#version 330 core\n";
  // GLSL wants #version first and the gl_FragCoord redeclaration before any use of that variable,
  // so this line goes between the version and the caller's fragment source. The vertex stage has
  // no gl_FragCoord and goes without it.
  const std::string origin = (*context)->top_down() ? "" : "layout(origin_upper_left) in vec4 gl_FragCoord;\n";
  auto vertex_shader = compile(GL_VERTEX_SHADER, label, version + std::string(vertex));
  if (!vertex_shader) return std::unexpected(std::move(vertex_shader.error()));
  auto fragment_shader = compile(GL_FRAGMENT_SHADER, label, version + origin + std::string(fragment));
  if (!fragment_shader) {
    // The vertex shader is still a bare name with no owner here, so this early return has to
    // delete it by hand.
    glDeleteShader(*vertex_shader);
    return std::unexpected(std::move(fragment_shader.error()));
  }
  Program program(glCreateProgram());
  glAttachShader(program.name_.get(), *vertex_shader);
  glAttachShader(program.name_.get(), *fragment_shader);
  glLinkProgram(program.name_.get());
  // Deleting an attached shader only marks it: GL keeps it until the program goes away. Doing it
  // before the link check covers both the success and the failure path.
  glDeleteShader(*vertex_shader);
  glDeleteShader(*fragment_shader);
  GLint linked = GL_FALSE;
  glGetProgramiv(program.name_.get(), GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program.name_.get(), GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program.name_.get(), length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return std::unexpected(failed("linking \"" + std::string(label) + "\" failed: " + log));
  }
  return program;
}

GpuResult<void> Program::bind_block(std::string_view block, std::uint32_t binding) const {
  // The lookup needs a NUL-terminated string, which a string_view does not promise, hence the
  // copy. A block that is misspelt or that the linker found inactive has no index and is reported
  // as missing.
  const GLuint index = glGetUniformBlockIndex(name_.get(), std::string(block).c_str());
  if (index == GL_INVALID_INDEX) return std::unexpected(failed("no uniform block \"" + std::string(block) + "\""));
  glUniformBlockBinding(name_.get(), index, binding);
  return {};
}

GpuResult<void> Program::bind_texture_unit(std::string_view sampler, std::uint32_t unit) const {
  const GLint location = glGetUniformLocation(name_.get(), std::string(sampler).c_str());
  if (location < 0) return std::unexpected(failed("no sampler \"" + std::string(sampler) + "\""));
  // glUniform1i writes to the program in use, so this one is made current first. Afterwards no
  // program is in use, whatever was before, so a caller must call use() again before it draws.
  glUseProgram(name_.get());
  glUniform1i(location, static_cast<GLint>(unit));
  glUseProgram(0);
  return {};
}

GpuResult<BlockLayout> Program::block_layout(std::string_view block) const {
  const GLuint program = name_.get();
  const GLuint index = glGetUniformBlockIndex(program, std::string(block).c_str());
  if (index == GL_INVALID_INDEX) return std::unexpected(failed("no uniform block \"" + std::string(block) + "\""));
  BlockLayout layout;
  GLint size = 0;
  GLint count = 0;
  glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
  glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &count);
  layout.size = static_cast<std::uint32_t>(size);
  std::vector<GLint> members(static_cast<std::size_t>(count));
  // GL fills one index per active uniform, so the vector must already have the size given by the
  // count query above.
  glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, members.data());
  for (const GLint member : members) {
    const auto uniform = static_cast<GLuint>(member);
    GLint offset = 0;
    glGetActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_OFFSET, &offset);
    char name[128] = {};
    GLsizei length = 0;
    glGetActiveUniformName(program, uniform, sizeof name, &length, name);
    layout.members.push_back({std::string(name, static_cast<std::size_t>(length)), static_cast<std::uint32_t>(offset)});
  }
  // GL promises no order for the indices. Sorting by offset gives memory order: members found at
  // 16, 0 and 8 come back as 0, 8 and 16.
  std::ranges::sort(layout.members, {}, &BlockLayout::Member::offset);
  return layout;
}

void Program::use() const { glUseProgram(name_.get()); }

}  // namespace tervane_gpu
