// The test programs' main: GoogleTest's own, except that the process ends without destroying
// its statics once every test has run. A test program keeps one QApplication for all its tests,
// and Qt tears its statics down at exit in an order of its own: a font of the offscreen theme
// destroyed after Qt's typeface cache crashed the program after all its tests had passed,
// depending only on which tests a shard held. The outcome is written by then; nothing that
// exit would still do belongs to the tests.
#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// GCC names the sanitizers with macros, clang with features.
#if defined(__SANITIZE_ADDRESS__)
#define TERVANE_LEAK_CHECK 1
#endif
#if defined(__SANITIZE_THREAD__)
#define TERVANE_THREAD_CHECK 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVANE_LEAK_CHECK 1
#endif
#if __has_feature(thread_sanitizer)
#define TERVANE_THREAD_CHECK 1
#endif
#endif
#if defined(TERVANE_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
#if defined(TERVANE_THREAD_CHECK)
  // The thread checker turns reported races into the exit status at exit: it must run.
  return result;
#else
  std::fflush(nullptr);
#if defined(TERVANE_LEAK_CHECK)
  __lsan_do_leak_check();  // otherwise run at exit, which is skipped here
#endif
  std::_Exit(result);
#endif
}
