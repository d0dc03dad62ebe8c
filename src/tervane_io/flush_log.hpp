#pragma once
// A record of the flushes and renames this library makes on the calling thread while a log is
// installed. Whether a write survives a power cut depends on the order of those steps, which
// no file content shows; tests check the order instead:
//
//   tervane_io::FlushLog log;
//   save(...);
//   EXPECT_EQ(log.steps(), (std::vector<FlushStep>{{FlushStep::Data, tmp}, {FlushStep::Rename, doc}, ...}));
//
// Logs nest: an inner one hides the steps from the outer one while it lives.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tervane_io {

struct FlushStep {
  enum Kind : std::uint8_t { Data, Folder, Rename };
  Kind kind;
  std::filesystem::path path;

  friend bool operator==(const FlushStep&, const FlushStep&) = default;
};

class FlushLog {
 public:
  FlushLog();
  ~FlushLog();
  FlushLog(const FlushLog&) = delete;
  FlushLog& operator=(const FlushLog&) = delete;

  const std::vector<FlushStep>& steps() const noexcept { return steps_; }
  void record(FlushStep step) { steps_.push_back(std::move(step)); }

 private:
  std::vector<FlushStep> steps_;
  FlushLog* outer_;
};

namespace detail {
// Adds a step to the calling thread's log, if one is installed.
void note(FlushStep::Kind kind, const std::filesystem::path& path);
}  // namespace detail

}  // namespace tervane_io
