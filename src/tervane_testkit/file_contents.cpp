/*
 * Reads and writes test files and captures folder trees as entries keyed by relative path with
 * forward slashes. `file_tree` leaves symlinks out, while `disk_snapshot` records them along with
 * types and permissions. `tree_snapshot` reduces the latter to one string per path, and `lay_out`
 * writes a `FileTree` of files to disk.
 */
#include "tervane_testkit/file_contents.hpp"

#include <fstream>
#include <iterator>

namespace tervane_testkit {

// A file that cannot be opened reads as empty.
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
    // Comes first because the checks below follow links and would take a link for its target.
    if (it->is_symlink()) continue;
    const std::string relative = fs::relative(it->path(), folder).generic_string();
    // The slash tells an empty folder "a/" from an empty file "a".
    if (folders && it->is_directory()) files[relative + "/"] = "";
    if (it->is_regular_file()) files[relative] = file_contents(it->path());
  }
  return files;
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

DiskTree disk_snapshot(const std::filesystem::path& root, const std::filesystem::path& skip) {
  namespace fs = std::filesystem;
  DiskTree tree;
  if (!fs::exists(fs::symlink_status(root))) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // Paths are compared as spelled, so `skip` must start with `root` as it was passed.
    if (!skip.empty() && it->path() == skip) {
      // `continue` alone would leave out the folder but still walk its contents.
      it.disable_recursion_pending();
      continue;
    }
    const auto status = it->symlink_status();
    DiskNode node{status.type(), status.permissions(), {}};
    if (status.type() == fs::file_type::regular) node.bytes = file_contents(it->path());
    if (status.type() == fs::file_type::symlink) node.bytes = fs::read_symlink(it->path()).native();
    // Works on the path text alone; `fs::relative` would resolve a link and key it by its target.
    tree.emplace(it->path().lexically_relative(root).generic_string(), std::move(node));
  }
  return tree;
}

FileTree tree_snapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  FileTree out;
  for (auto& [path, node] : disk_snapshot(root)) {
    switch (node.type) {
      case fs::file_type::symlink: out[path] = "l"; break;
      case fs::file_type::directory: out[path] = "d"; break;
      // The letter keeps kinds apart: a file holding "hi" gives "fhi", an empty one "f", a folder
      // "d".
      case fs::file_type::regular: out[path] = "f" + std::move(node.bytes); break;
      default: out[path] = "?"; break;
    }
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
