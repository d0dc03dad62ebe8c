/*
 * Gives each thread that asks its own OpenGL 3.3 core context, made through EGL without a window.
 * The display is shared by the process and chosen once, a hardware device before Mesa's
 * surfaceless platform. Context::current() builds the thread's context on first use and keeps it
 * in thread-local storage, which destroys it when the thread ends. A failure to open the display
 * is remembered for good, while a failure to make a context is tried again on the next call.
 */
#include "tervane_gpu/context.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tervane_gpu/gl.hpp"

namespace tervane_gpu {

// The EGL handles behind one Context, which deletes this struct in its destructor. The display is
// borrowed from the process; the surface stays EGL_NO_SURFACE when the context is surfaceless.
struct Context::Native {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

namespace {

// eglGetError reports on the latest EGL call alone, so this has to run before any clean-up call
// replaces the code.
std::string egl_failure(std::string_view what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

// Compares whole words, because a substring search would also accept a name that merely begins a
// longer one. A null list, which eglQueryString returns on failure, holds no words.
bool has_word(const char* list, std::string_view word) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const auto end = rest.find(' ');
    // For the last word end is npos, and substr then takes all that remains.
    if (rest.substr(0, end) == word) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Folds a missing display and one that won't initialise into EGL_NO_DISPLAY, so callers have one
// value to test.
EGLDisplay initialised(EGLDisplay display) {
  if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
  EGLint major = 0;
  EGLint minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) return EGL_NO_DISPLAY;
  return display;
}

// A hardware device EGL enumerates, when there is one: Mesa marks its software device.
EGLDisplay hardware_display() {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!has_word(client, "EGL_EXT_device_enumeration") || !has_word(client, "EGL_EXT_platform_device")) {
    return EGL_NO_DISPLAY;
  }
  EGLint count = 0;
  // The first call asks only for the number of devices, which sizes the vector the second call
  // fills.
  if (eglQueryDevicesEXT(0, nullptr, &count) != EGL_TRUE || count <= 0) return EGL_NO_DISPLAY;
  std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
  if (eglQueryDevicesEXT(count, devices.data(), &count) != EGL_TRUE) return EGL_NO_DISPLAY;
  for (EGLDeviceEXT device : devices) {
    const char* extensions = eglQueryDeviceStringEXT(device, EGL_EXTENSIONS);
    // A device must offer a DRM node and lack the software mark. The first that initialises is
    // taken, in EGL's order; one that doesn't is passed over.
    if (has_word(extensions, "EGL_MESA_device_software") || !has_word(extensions, "EGL_EXT_device_drm")) continue;
    if (EGLDisplay display = initialised(eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr));
        display != EGL_NO_DISPLAY) {
      return display;
    }
  }
  return EGL_NO_DISPLAY;
}

// The outcome of opening the display: failure holds text exactly when display is EGL_NO_DISPLAY.
struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string failure;
};

// One display for the process, opened by the first thread that asks. It is never terminated:
// threads' contexts are destroyed as the threads end, some of them after static destructors.
const Display& process_display() {
  // A local static is initialised once even when several threads arrive together; the others wait
  // for it. A failed result is kept as well.
  static const Display opened = [] {
    Display result;
    if (const auto& loaded = gl::load(); !loaded) {
      result.failure = loaded.error();
      return result;
    }
    // Without a vendor library, EGL lists no platforms and epoxy has no entry to call.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!has_word(client, "EGL_EXT_platform_base")) {
      result.failure = "EGL offers no platform displays";
      return result;
    }
    result.display = hardware_display();
    // The surfaceless platform matters only when no hardware device was opened, so its absence is
    // no failure otherwise.
    if (result.display == EGL_NO_DISPLAY && !has_word(client, "EGL_MESA_platform_surfaceless")) {
      result.failure = "EGL offers neither a GPU device nor a surfaceless display";
      return result;
    }
    if (result.display == EGL_NO_DISPLAY) {
      result.display = initialised(eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
    }
    if (result.display == EGL_NO_DISPLAY) result.failure = egl_failure("opening an EGL display");
    return result;
  }();
  return opened;
}

GpuError no_device(std::string text) { return GpuError{GpuError::Kind::NoDevice, std::move(text)}; }

}  // namespace

struct ContextFactory {
  static GpuResult<std::unique_ptr<Context>> make() {
    const Display& display = process_display();
    if (display.display == EGL_NO_DISPLAY) return std::unexpected(no_device(display.failure));
    // The bound API is state of the calling thread, so this is done for each context and not once
    // with the display.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return std::unexpected(no_device(egl_failure("binding OpenGL")));

    auto native = std::make_unique<Context::Native>();
    native->display = display.display;
    const char* extensions = eglQueryString(display.display, EGL_EXTENSIONS);
    // A context can go without a configuration only under EGL_KHR_no_config_context, which is why
    // surfaceless use asks for both extensions.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    // Without surfaceless contexts the context draws into a 1 x 1 pbuffer it never reads.
    const bool surfaceless =
        has_word(extensions, "EGL_KHR_surfaceless_context") && has_word(extensions, "EGL_KHR_no_config_context");
    if (!surfaceless) {
      const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
      EGLint found = 0;
      if (eglChooseConfig(display.display, wanted, &config, 1, &found) != EGL_TRUE || found == 0) {
        return std::unexpected(no_device(egl_failure("choosing a pbuffer configuration")));
      }
      const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      native->surface = eglCreatePbufferSurface(display.display, config, size);
      if (native->surface == EGL_NO_SURFACE) return std::unexpected(no_device(egl_failure("creating a pbuffer")));
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    native->context = eglCreateContext(display.display, config, EGL_NO_CONTEXT, attributes);
    if (native->context == EGL_NO_CONTEXT) {
      // The message is built before the surface is destroyed, as that call would overwrite the
      // error code.
      auto failure = egl_failure("creating an OpenGL 3.3 core context");
      if (native->surface != EGL_NO_SURFACE) eglDestroySurface(display.display, native->surface);
      return std::unexpected(no_device(std::move(failure)));
    }
    // The GL queries below need a current context. On the surfaceless path both surfaces are
    // EGL_NO_SURFACE.
    if (eglMakeCurrent(display.display, native->surface, native->surface, native->context) != EGL_TRUE) {
      auto failure = egl_failure("making the context current");
      eglDestroyContext(display.display, native->context);
      if (native->surface != EGL_NO_SURFACE) eglDestroySurface(display.display, native->surface);
      return std::unexpected(no_device(std::move(failure)));
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Clip control is core from OpenGL 4.5 and an extension before. With an upper-left origin the
    // first row of a rendered image is its top one; top_down records whether that holds.
    const bool top_down = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (top_down) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    return std::unique_ptr<Context>(
        new Context(native.release(), renderer != nullptr ? renderer : "unknown renderer",
                    version != nullptr ? version : "", top_down));
  }
};

namespace {
// Owned by the thread, so the destructor runs on the thread where the context is current.
thread_local std::unique_ptr<Context> thread_context;
}  // namespace

Context::Context(Native* native, std::string renderer, std::string version, bool top_down)
    : native_(native), renderer_(std::move(renderer)), version_(std::move(version)), top_down_(top_down) {}

Context::~Context() {
  // A context that is still current is only marked for deletion, so it is released first. The
  // shared display stays open for other threads.
  eglMakeCurrent(native_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(native_->display, native_->context);
  if (native_->surface != EGL_NO_SURFACE) eglDestroySurface(native_->display, native_->surface);
  eglReleaseThread();
  delete native_;
}

GpuResult<Context*> Context::current() {
  if (!thread_context) {
    auto made = ContextFactory::make();
    if (!made) return std::unexpected(std::move(made.error()));
    thread_context = std::move(*made);
  }
  return thread_context.get();
}

// Null until current() has succeeded on this thread; it makes no context itself.
Context* Context::existing() noexcept { return thread_context.get(); }

GpuResult<void> Context::check(std::string_view what) const {
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return {};
  // GL can hold several error flags at once. The first is reported and the rest are drained, so
  // that a later check doesn't blame them on its own step.
  while (glGetError() != GL_NO_ERROR) {
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(code));
  return std::unexpected(GpuError{GpuError::Kind::Failed, std::string(what) + " failed (GL error " + text + ")"});
}

// Hands queued commands to the driver without waiting for them, whereas finish() blocks until they
// have completed.
void Context::flush() const { glFlush(); }

void Context::finish() const { glFinish(); }

}  // namespace tervane_gpu
