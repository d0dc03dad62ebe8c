#pragma once
// OpenGL and EGL through libepoxy, loaded by the first context rather than when the program
// starts (tervane_runtime/shared_library.hpp says why): libepoxy binds its whole table of entry
// points as it is mapped, before `main`, and most runs never draw on the GPU. Sources that call
// GL or EGL include this header instead of epoxy's and call the functions by their usual names;
// each name is a slot of the table below, pointing at the variable through which libepoxy
// resolves the function on its first call.
//
//   if (const auto& loaded = tervane_gpu::gl::load(); !loaded) return no_device(loaded.error());
//   glBindTexture(GL_TEXTURE_2D, texture);   // once `load` has succeeded on some thread
//
// `Context` loads the table before it makes a context, so code holding a context calls freely.
// A function missing from the table fails to link: it is added to the list here.

#include <expected>
#include <string>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

// The GL and EGL functions the program calls: libepoxy keeps each in a variable `epoxy_<name>`.
#define TERVANE_GL_ENTRIES(X)  \
  X(eglBindAPI)                \
  X(eglChooseConfig)           \
  X(eglCreateContext)          \
  X(eglCreatePbufferSurface)   \
  X(eglDestroyContext)         \
  X(eglDestroySurface)         \
  X(eglGetError)               \
  X(eglGetPlatformDisplayEXT)  \
  X(eglInitialize)             \
  X(eglMakeCurrent)            \
  X(eglQueryDeviceStringEXT)   \
  X(eglQueryDevicesEXT)        \
  X(eglQueryString)            \
  X(eglReleaseThread)          \
  X(glActiveTexture)           \
  X(glAttachShader)            \
  X(glBindBuffer)              \
  X(glBindBufferBase)          \
  X(glBindBufferRange)         \
  X(glBindFramebuffer)         \
  X(glBindRenderbuffer)        \
  X(glBindSampler)             \
  X(glBindTexture)             \
  X(glBindVertexArray)         \
  X(glBlendEquation)           \
  X(glBlendFuncSeparate)       \
  X(glBufferData)              \
  X(glBufferSubData)           \
  X(glCheckFramebufferStatus)  \
  X(glClear)                   \
  X(glClearColor)              \
  X(glClearDepth)              \
  X(glClipControl)             \
  X(glColorMask)               \
  X(glCompileShader)           \
  X(glCreateProgram)           \
  X(glCreateShader)            \
  X(glCullFace)                \
  X(glDeleteBuffers)           \
  X(glDeleteFramebuffers)      \
  X(glDeleteProgram)           \
  X(glDeleteRenderbuffers)     \
  X(glDeleteSamplers)          \
  X(glDeleteShader)            \
  X(glDeleteTextures)          \
  X(glDeleteVertexArrays)      \
  X(glDepthFunc)               \
  X(glDepthMask)               \
  X(glDisable)                 \
  X(glDrawArraysInstanced)     \
  X(glDrawElements)            \
  X(glDrawElementsBaseVertex)  \
  X(glDrawElementsInstanced)   \
  X(glEnable)                  \
  X(glEnableVertexAttribArray) \
  X(glFinish)                  \
  X(glFlush)                   \
  X(glFramebufferRenderbuffer) \
  X(glFramebufferTexture2D)    \
  X(glFrontFace)               \
  X(glGenBuffers)              \
  X(glGenFramebuffers)         \
  X(glGenRenderbuffers)        \
  X(glGenSamplers)             \
  X(glGenTextures)             \
  X(glGenVertexArrays)         \
  X(glGetActiveUniformBlockiv) \
  X(glGetActiveUniformName)    \
  X(glGetActiveUniformsiv)     \
  X(glGetError)                \
  X(glGetIntegerv)             \
  X(glGetProgramInfoLog)       \
  X(glGetProgramiv)            \
  X(glGetShaderInfoLog)        \
  X(glGetShaderiv)             \
  X(glGetString)               \
  X(glGetUniformBlockIndex)    \
  X(glGetUniformLocation)      \
  X(glLinkProgram)             \
  X(glMapBufferRange)          \
  X(glPixelStorei)             \
  X(glReadBuffer)              \
  X(glReadPixels)              \
  X(glRenderbufferStorage)     \
  X(glSamplerParameterf)       \
  X(glSamplerParameteri)       \
  X(glShaderSource)            \
  X(glTexImage2D)              \
  X(glTexImage3D)              \
  X(glTexParameteri)           \
  X(glUniform1i)               \
  X(glUniformBlockBinding)     \
  X(glUnmapBuffer)             \
  X(glUseProgram)              \
  X(glVertexAttrib2f)          \
  X(glVertexAttribDivisor)     \
  X(glVertexAttribPointer)     \
  X(glViewport)

// libepoxy's own functions `epoxy_<name>`.
#define TERVANE_GL_FUNCTIONS(X) \
  X(gl_version)                 \
  X(has_gl_extension)

namespace tervane_gpu::gl {

// The slots are named `slot_<name>`: the plain names are epoxy's macros. An entry's slot points
// at libepoxy's variable, a function's slot at the function.
struct Entries {
#define TERVANE_GL_SLOT(name) decltype(::epoxy_##name)* slot_##name = nullptr;
  TERVANE_GL_ENTRIES(TERVANE_GL_SLOT)
#undef TERVANE_GL_SLOT
#define TERVANE_GL_SLOT(name) decltype(&::epoxy_##name) slot_epoxy_##name = nullptr;
  TERVANE_GL_FUNCTIONS(TERVANE_GL_SLOT)
#undef TERVANE_GL_SLOT
};

// Filled by the first successful `load`, then never written again.
extern Entries entries;

// Loads libepoxy once, on the first call from any thread, and fills `entries`. The error names
// the library that could not be loaded or the entry it lacks.
[[nodiscard]] const std::expected<void, std::string>& load();

// Loads `file` (a name the dynamic loader searches for, or a path) and resolves every entry into
// a table of its own.
[[nodiscard]] std::expected<Entries, std::string> load_entries(const char* file);

}  // namespace tervane_gpu::gl

// epoxy's header names `glFoo` as `epoxy_glFoo`; that name now reads through the table.
#define epoxy_eglBindAPI (*::tervane_gpu::gl::entries.slot_eglBindAPI)
#define epoxy_eglChooseConfig (*::tervane_gpu::gl::entries.slot_eglChooseConfig)
#define epoxy_eglCreateContext (*::tervane_gpu::gl::entries.slot_eglCreateContext)
#define epoxy_eglCreatePbufferSurface (*::tervane_gpu::gl::entries.slot_eglCreatePbufferSurface)
#define epoxy_eglDestroyContext (*::tervane_gpu::gl::entries.slot_eglDestroyContext)
#define epoxy_eglDestroySurface (*::tervane_gpu::gl::entries.slot_eglDestroySurface)
#define epoxy_eglGetError (*::tervane_gpu::gl::entries.slot_eglGetError)
#define epoxy_eglGetPlatformDisplayEXT (*::tervane_gpu::gl::entries.slot_eglGetPlatformDisplayEXT)
#define epoxy_eglInitialize (*::tervane_gpu::gl::entries.slot_eglInitialize)
#define epoxy_eglMakeCurrent (*::tervane_gpu::gl::entries.slot_eglMakeCurrent)
#define epoxy_eglQueryDeviceStringEXT (*::tervane_gpu::gl::entries.slot_eglQueryDeviceStringEXT)
#define epoxy_eglQueryDevicesEXT (*::tervane_gpu::gl::entries.slot_eglQueryDevicesEXT)
#define epoxy_eglQueryString (*::tervane_gpu::gl::entries.slot_eglQueryString)
#define epoxy_eglReleaseThread (*::tervane_gpu::gl::entries.slot_eglReleaseThread)
#define epoxy_glActiveTexture (*::tervane_gpu::gl::entries.slot_glActiveTexture)
#define epoxy_glAttachShader (*::tervane_gpu::gl::entries.slot_glAttachShader)
#define epoxy_glBindBuffer (*::tervane_gpu::gl::entries.slot_glBindBuffer)
#define epoxy_glBindBufferBase (*::tervane_gpu::gl::entries.slot_glBindBufferBase)
#define epoxy_glBindBufferRange (*::tervane_gpu::gl::entries.slot_glBindBufferRange)
#define epoxy_glBindFramebuffer (*::tervane_gpu::gl::entries.slot_glBindFramebuffer)
#define epoxy_glBindRenderbuffer (*::tervane_gpu::gl::entries.slot_glBindRenderbuffer)
#define epoxy_glBindSampler (*::tervane_gpu::gl::entries.slot_glBindSampler)
#define epoxy_glBindTexture (*::tervane_gpu::gl::entries.slot_glBindTexture)
#define epoxy_glBindVertexArray (*::tervane_gpu::gl::entries.slot_glBindVertexArray)
#define epoxy_glBlendEquation (*::tervane_gpu::gl::entries.slot_glBlendEquation)
#define epoxy_glBlendFuncSeparate (*::tervane_gpu::gl::entries.slot_glBlendFuncSeparate)
#define epoxy_glBufferData (*::tervane_gpu::gl::entries.slot_glBufferData)
#define epoxy_glBufferSubData (*::tervane_gpu::gl::entries.slot_glBufferSubData)
#define epoxy_glCheckFramebufferStatus (*::tervane_gpu::gl::entries.slot_glCheckFramebufferStatus)
#define epoxy_glClear (*::tervane_gpu::gl::entries.slot_glClear)
#define epoxy_glClearColor (*::tervane_gpu::gl::entries.slot_glClearColor)
#define epoxy_glClearDepth (*::tervane_gpu::gl::entries.slot_glClearDepth)
#define epoxy_glClipControl (*::tervane_gpu::gl::entries.slot_glClipControl)
#define epoxy_glColorMask (*::tervane_gpu::gl::entries.slot_glColorMask)
#define epoxy_glCompileShader (*::tervane_gpu::gl::entries.slot_glCompileShader)
#define epoxy_glCreateProgram (*::tervane_gpu::gl::entries.slot_glCreateProgram)
#define epoxy_glCreateShader (*::tervane_gpu::gl::entries.slot_glCreateShader)
#define epoxy_glCullFace (*::tervane_gpu::gl::entries.slot_glCullFace)
#define epoxy_glDeleteBuffers (*::tervane_gpu::gl::entries.slot_glDeleteBuffers)
#define epoxy_glDeleteFramebuffers (*::tervane_gpu::gl::entries.slot_glDeleteFramebuffers)
#define epoxy_glDeleteProgram (*::tervane_gpu::gl::entries.slot_glDeleteProgram)
#define epoxy_glDeleteRenderbuffers (*::tervane_gpu::gl::entries.slot_glDeleteRenderbuffers)
#define epoxy_glDeleteSamplers (*::tervane_gpu::gl::entries.slot_glDeleteSamplers)
#define epoxy_glDeleteShader (*::tervane_gpu::gl::entries.slot_glDeleteShader)
#define epoxy_glDeleteTextures (*::tervane_gpu::gl::entries.slot_glDeleteTextures)
#define epoxy_glDeleteVertexArrays (*::tervane_gpu::gl::entries.slot_glDeleteVertexArrays)
#define epoxy_glDepthFunc (*::tervane_gpu::gl::entries.slot_glDepthFunc)
#define epoxy_glDepthMask (*::tervane_gpu::gl::entries.slot_glDepthMask)
#define epoxy_glDisable (*::tervane_gpu::gl::entries.slot_glDisable)
#define epoxy_glDrawArraysInstanced (*::tervane_gpu::gl::entries.slot_glDrawArraysInstanced)
#define epoxy_glDrawElements (*::tervane_gpu::gl::entries.slot_glDrawElements)
#define epoxy_glDrawElementsBaseVertex (*::tervane_gpu::gl::entries.slot_glDrawElementsBaseVertex)
#define epoxy_glDrawElementsInstanced (*::tervane_gpu::gl::entries.slot_glDrawElementsInstanced)
#define epoxy_glEnable (*::tervane_gpu::gl::entries.slot_glEnable)
#define epoxy_glEnableVertexAttribArray (*::tervane_gpu::gl::entries.slot_glEnableVertexAttribArray)
#define epoxy_glFinish (*::tervane_gpu::gl::entries.slot_glFinish)
#define epoxy_glFlush (*::tervane_gpu::gl::entries.slot_glFlush)
#define epoxy_glFramebufferRenderbuffer (*::tervane_gpu::gl::entries.slot_glFramebufferRenderbuffer)
#define epoxy_glFramebufferTexture2D (*::tervane_gpu::gl::entries.slot_glFramebufferTexture2D)
#define epoxy_glFrontFace (*::tervane_gpu::gl::entries.slot_glFrontFace)
#define epoxy_glGenBuffers (*::tervane_gpu::gl::entries.slot_glGenBuffers)
#define epoxy_glGenFramebuffers (*::tervane_gpu::gl::entries.slot_glGenFramebuffers)
#define epoxy_glGenRenderbuffers (*::tervane_gpu::gl::entries.slot_glGenRenderbuffers)
#define epoxy_glGenSamplers (*::tervane_gpu::gl::entries.slot_glGenSamplers)
#define epoxy_glGenTextures (*::tervane_gpu::gl::entries.slot_glGenTextures)
#define epoxy_glGenVertexArrays (*::tervane_gpu::gl::entries.slot_glGenVertexArrays)
#define epoxy_glGetActiveUniformBlockiv (*::tervane_gpu::gl::entries.slot_glGetActiveUniformBlockiv)
#define epoxy_glGetActiveUniformName (*::tervane_gpu::gl::entries.slot_glGetActiveUniformName)
#define epoxy_glGetActiveUniformsiv (*::tervane_gpu::gl::entries.slot_glGetActiveUniformsiv)
#define epoxy_glGetError (*::tervane_gpu::gl::entries.slot_glGetError)
#define epoxy_glGetIntegerv (*::tervane_gpu::gl::entries.slot_glGetIntegerv)
#define epoxy_glGetProgramInfoLog (*::tervane_gpu::gl::entries.slot_glGetProgramInfoLog)
#define epoxy_glGetProgramiv (*::tervane_gpu::gl::entries.slot_glGetProgramiv)
#define epoxy_glGetShaderInfoLog (*::tervane_gpu::gl::entries.slot_glGetShaderInfoLog)
#define epoxy_glGetShaderiv (*::tervane_gpu::gl::entries.slot_glGetShaderiv)
#define epoxy_glGetString (*::tervane_gpu::gl::entries.slot_glGetString)
#define epoxy_glGetUniformBlockIndex (*::tervane_gpu::gl::entries.slot_glGetUniformBlockIndex)
#define epoxy_glGetUniformLocation (*::tervane_gpu::gl::entries.slot_glGetUniformLocation)
#define epoxy_glLinkProgram (*::tervane_gpu::gl::entries.slot_glLinkProgram)
#define epoxy_glMapBufferRange (*::tervane_gpu::gl::entries.slot_glMapBufferRange)
#define epoxy_glPixelStorei (*::tervane_gpu::gl::entries.slot_glPixelStorei)
#define epoxy_glReadBuffer (*::tervane_gpu::gl::entries.slot_glReadBuffer)
#define epoxy_glReadPixels (*::tervane_gpu::gl::entries.slot_glReadPixels)
#define epoxy_glRenderbufferStorage (*::tervane_gpu::gl::entries.slot_glRenderbufferStorage)
#define epoxy_glSamplerParameterf (*::tervane_gpu::gl::entries.slot_glSamplerParameterf)
#define epoxy_glSamplerParameteri (*::tervane_gpu::gl::entries.slot_glSamplerParameteri)
#define epoxy_glShaderSource (*::tervane_gpu::gl::entries.slot_glShaderSource)
#define epoxy_glTexImage2D (*::tervane_gpu::gl::entries.slot_glTexImage2D)
#define epoxy_glTexImage3D (*::tervane_gpu::gl::entries.slot_glTexImage3D)
#define epoxy_glTexParameteri (*::tervane_gpu::gl::entries.slot_glTexParameteri)
#define epoxy_glUniform1i (*::tervane_gpu::gl::entries.slot_glUniform1i)
#define epoxy_glUniformBlockBinding (*::tervane_gpu::gl::entries.slot_glUniformBlockBinding)
#define epoxy_glUnmapBuffer (*::tervane_gpu::gl::entries.slot_glUnmapBuffer)
#define epoxy_glUseProgram (*::tervane_gpu::gl::entries.slot_glUseProgram)
#define epoxy_glVertexAttrib2f (*::tervane_gpu::gl::entries.slot_glVertexAttrib2f)
#define epoxy_glVertexAttribDivisor (*::tervane_gpu::gl::entries.slot_glVertexAttribDivisor)
#define epoxy_glVertexAttribPointer (*::tervane_gpu::gl::entries.slot_glVertexAttribPointer)
#define epoxy_glViewport (*::tervane_gpu::gl::entries.slot_glViewport)
#define epoxy_gl_version (*::tervane_gpu::gl::entries.slot_epoxy_gl_version)
#define epoxy_has_gl_extension (*::tervane_gpu::gl::entries.slot_epoxy_has_gl_extension)
