#pragma once
// Tests of readers that must not wait on a FIFO left where a file should be.

#include <filesystem>
#include <functional>

namespace tervane_testkit {

// Runs `call` on a thread and tells whether it returned within a generous wait. A call still
// waiting for a writer on `fifo` after that is let go by one, so a regression fails rather
// than hangs. What the call throws is thrown again.
[[nodiscard]] bool returns_without_a_writer(const std::filesystem::path& fifo, const std::function<void()>& call);

}  // namespace tervane_testkit
