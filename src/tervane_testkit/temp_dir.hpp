#pragma once
// A temporary folder that removes itself, with everything in it, when it goes out of scope.
//
//   tervane_testkit::TempDir dir;
//   auto root = dir.path() / "data";

#include <filesystem>
#include <string_view>

namespace tervane_testkit {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "tervane-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `content` to `relative` under the folder, creating parent folders.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tervane_testkit
