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

void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

FileTree tree_snapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  FileTree out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto status = it->symlink_status();
    const std::string key = it->path().lexically_relative(root).generic_string();
    if (fs::is_symlink(status))
      out[key] = "l";
    else if (fs::is_directory(status))
      out[key] = "d";
    else if (fs::is_regular_file(status))
      out[key] = "f" + file_contents(it->path());
    else
      out[key] = "?";
  }
  return out;
}

void lay_out(const std::filesystem::path& folder, const FileTree& files) {
  for (const auto& [relative, content] : files) {
    std::filesystem::create_directories((folder / relative).parent_path());
    std::ofstream(folder / relative, std::ios::binary) << content;
  }
}

}  // namespace tervane_testkit
