/*
 * Makes a GL sampler object with fixed nearest-texel settings and binds it to texture units.
 * Creation needs a context and checks for GL errors once, after all parameters are set.
 */
#include "tervane_gpu/sampler.hpp"

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/gl.hpp"

namespace tervane_gpu {

void detail::release_sampler(std::uint32_t name) { glDeleteSamplers(1, &name); }

GpuResult<Sampler> Sampler::create_nearest() {
  // GL calls need the thread's context; the first object a thread makes makes it.
  if (auto context = Context::current(); !context) return std::unexpected(std::move(context.error()));
  GLuint name = 0;
  glGenSamplers(1, &name);
  Sampler sampler(name);
  // A new sampler minifies with a mipmap filter; plain nearest reads the base level alone.
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, 0.0F);
  glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, 32.0F);
  glSamplerParameteri(name, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  if (glGetError() != GL_NO_ERROR) {
    return std::unexpected(GpuError{GpuError::Kind::Failed, "creating a sampler failed"});
  }
  return sampler;
}

// While bound, the sampler's settings override those stored in the texture on the same unit, and
// they stay in force until another sampler or 0 is bound there.
void Sampler::bind(std::uint32_t unit) const { glBindSampler(unit, name_.get()); }

}  // namespace tervane_gpu
