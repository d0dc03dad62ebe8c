// The calling thread's OpenGL 3.3 core context, made on first use and destroyed when the thread
// ends. All threads share one EGL display; a hardware device is taken when EGL enumerates one,
// otherwise Mesa's surfaceless platform (llvmpipe on a machine without a GPU).
//
//   auto context = tervane_gpu::Context::current();   // GpuError::Kind::NoDevice without EGL
//   if (!context) return no_gpu();
//   std::string name = (*context)->renderer();
//
// Every object of this layer belongs to the context of the thread that made it: make, use and
// drop it on that thread, while the thread lives. Rows are top-down everywhere: clip-space
// y = +1 is row 0 of a framebuffer, and `gl_FragCoord` counts rows from the top (through
// `glClipControl` when the driver has it, otherwise through the fragment origin and a flip on
// read-back).
#pragma once

#include <string>
#include <string_view>

#include "tervane_gpu/gpu_error.hpp"

namespace tervane_gpu {

class Context {
 public:
  // The calling thread's context, current on it.
  static GpuResult<Context*> current();
  // The calling thread's context when it has been made, without making one.
  static Context* existing() noexcept;

  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  // GL_RENDERER as the driver reports it.
  const std::string& renderer() const noexcept { return renderer_; }
  // GL_VERSION, which names the driver's release (such as "4.5 (Core Profile) Mesa 22.3.6").
  const std::string& version() const noexcept { return version_; }
  // Whether rows come out of the rasteriser top-down (glClipControl); otherwise read-back flips.
  bool top_down() const noexcept { return top_down_; }

  // Failed with `what` and the GL error code when GL recorded an error since the last check.
  GpuResult<void> check(std::string_view what) const;
  // Sends the queued commands to the driver.
  void flush() const;
  // Waits until the driver has finished every queued command.
  void finish() const;

 private:
  struct Native;
  Context(Native* native, std::string renderer, std::string version, bool top_down);
  friend struct ContextFactory;

  Native* native_;
  std::string renderer_;
  std::string version_;
  bool top_down_;
};

}  // namespace tervane_gpu
