#include "tervane_testkit/file_contents.hpp"

#include <fstream>
#include <iterator>

namespace tervane_testkit {

std::string file_contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

FileTree file_tree(const std::filesystem::path& folder, bool folders) {
  namespace fs = std::filesystem;
  FileTree files;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink()) continue;
    const std::string relative = fs::relative(it->path(), folder).generic_string();
    if (folders && it->is_directory()) files[relative + "/"] = "";
    if (it->is_regular_file()) files[relative] = file_contents(it->path());
  }
  return files;
}

void lay_out(const std::filesystem::path& folder, const FileTree& files) {
  for (const auto& [relative, content] : files) {
    std::filesystem::create_directories((folder / relative).parent_path());
    std::ofstream(folder / relative, std::ios::binary) << content;
  }
}

}  // namespace tervane_testkit
