#pragma once
// The kill-at-rename helpers of the test kit, under the names the install tests use.

#include "tervane_testkit/kill_at_rename.hpp"

namespace tervane_core::minecraft::install::testing {
using namespace tervane_testkit::kill_at_rename;
}  // namespace tervane_core::minecraft::install::testing
