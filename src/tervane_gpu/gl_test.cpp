#include "tervane_gpu/gl.hpp"

#include <gtest/gtest.h>

#include "tervane_gpu/context.hpp"

namespace tervane_gpu::gl {
namespace {

TEST(Gl, SaysWhichLibraryCouldNotBeLoadedOrWhatItLacks) {
  auto missing = load_entries("libtervane-no-such-epoxy.so.0");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("could not load libepoxy (libtervane-no-such-epoxy.so.0): "))
      << missing.error();
  // A library that loads but is not libepoxy.
  auto other = load_entries("libz.so.1");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "the libepoxy found (libz.so.1) is too old or not libepoxy: it lacks epoxy_eglBindAPI");
}

// The first context loads the table; every slot then points into libepoxy, and the calls made
// through it reach the driver.
TEST(Gl, TheFirstContextFillsEveryEntry) {
  auto context = Context::current();
  ASSERT_TRUE(context) << context.error().text;
  ASSERT_TRUE(load());
#define TERVANE_GL_FILLED(name) EXPECT_NE(entries.slot_##name, nullptr) << #name;
  TERVANE_GL_ENTRIES(TERVANE_GL_FILLED)
#undef TERVANE_GL_FILLED
#define TERVANE_GL_FILLED(name) EXPECT_NE(entries.slot_epoxy_##name, nullptr) << #name;
  TERVANE_GL_FUNCTIONS(TERVANE_GL_FILLED)
#undef TERVANE_GL_FILLED
  EXPECT_GE(epoxy_gl_version(), 33);
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  EXPECT_GE(major, 3);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace tervane_gpu::gl
