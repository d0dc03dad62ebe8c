// Test support: the test kit's tiny installer processor, compiled with the system's javac and
// packed as `<folder>/processor.jar`, for tests that run installer processors for real.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_core::minecraft::testing {

// Fails the calling test when javac or jar cannot build it.
inline void build_tiny_processor_jar(const std::filesystem::path& folder) {
  const std::filesystem::path out = folder / "classes";
  std::filesystem::create_directories(out);
  auto compiled = process::run({.program = tervane_testkit::kJavac,
                                .arguments = {"-d", out.string(), tervane_testkit::kTinyProcessorSource},
                                .environment = platform::current_environment(),
                                .err = process::Output::tail(8192)});
  ASSERT_TRUE(compiled.has_value());
  ASSERT_TRUE(compiled->status.success()) << compiled->err_tail;
  auto packed =
      process::run({.program = tervane_testkit::kJar,
                    .arguments = {"cfe", (folder / "processor.jar").string(), "TinyProcessor", "-C", out.string(), "."},
                    .environment = platform::current_environment(),
                    .err = process::Output::tail(8192)});
  ASSERT_TRUE(packed.has_value());
  ASSERT_TRUE(packed->status.success()) << packed->err_tail;
}

}  // namespace tervane_core::minecraft::testing
