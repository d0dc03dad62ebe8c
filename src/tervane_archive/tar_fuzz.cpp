// Fuzz target of the tar reader and the disk writer: Java runtimes come as tar.gz from a
// download server. Any bytes must open or fail with a message, and their entries read the same
// whether their data is skipped or written. Every file, folder and link is then written below a
// folder as its stored relative name says, the way an unpacker that trusted the names would: the
// writer must refuse any name holding ".." and any path through a link already on disk, and
// nothing outside the folder may change (the folder holds links out, relative and absolute).
// A hard link is copied from the file it names when that stays inside, as the caller does.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_archive/tar.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace fuzz_targets {
namespace tar_fuzz_parts {

namespace fs = std::filesystem;
namespace tar = tervane_archive::tar;

// Entries a run reads at most: a small archive may hold thousands of empty headers.
constexpr std::size_t entries_read = 64;

using Tree = tervane_testkit::DiskTree;

struct Seen {
  std::string path;
  tar::EntryType type;
  std::string link;
  std::uint32_t permissions;
  std::uint64_t size;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(const tar::Entry& entry) { return {entry.path, entry.type, entry.link, entry.permissions, entry.size}; }

// The next entry; none at the end or on a read error, which must say why.
std::optional<tar::Entry> next_entry(tar::Reader& in) {
  auto next = in.next();
  if (!next) {
    if (next.error().text.empty()) std::abort();
    return std::nullopt;
  }
  return std::move(*next);
}

// The entries of the archive, data skipped.
std::vector<Seen> listed(const fs::path& file) {
  std::vector<Seen> out;
  auto in = tar::Reader::open(file);
  if (!in) {
    if (in.error().text.empty()) std::abort();
    return out;
  }
  while (out.size() < entries_read) {
    const auto entry = next_entry(*in);
    if (!entry) break;
    out.push_back(seen(*entry));
  }
  return out;
}

bool holds_dot_dot(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// True when a folder on the way from `root` to the last part of `relative` is a link now.
// Empty and "." parts name nothing, as the writer reads them.
bool through_link(const fs::path& root, std::string_view relative) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= relative.size()) {
    auto end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const auto part = relative.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  fs::path at = root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    at /= std::string(parts[i]);
    std::error_code error;
    const auto status = fs::symlink_status(at, error);
    if (status.type() == fs::file_type::symlink) return true;
    if (status.type() != fs::file_type::directory) return false;
  }
  return false;
}

void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tar_fuzz_parts

int tar_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace tar_fuzz_parts;
  const tervane_testkit::TempDir scratch("tervane-tar-fuzz");
  // Links below are compared by their resolved targets.
  const fs::path base = fs::canonical(scratch.path());
  const fs::path file = base / "runtime.tar.gz";
  const fs::path root = base / "runtime";
  write(file, std::string_view(reinterpret_cast<const char*>(data), size));
  write(base / "outside" / "keep.txt", "outside");
  fs::create_directories(base / "outside" / "folder");
  write(root / "present.txt", "present");
  fs::create_symlink("../outside", root / "escape");
  fs::create_symlink(base / "outside", root / "absolute");
  fs::create_symlink("../outside/keep.txt", root / "file-link");
  const Tree before = tervane_testkit::disk_snapshot(base, root);

  const std::vector<Seen> list = listed(file);
  std::vector<Seen> written;
  {
    auto in = tar::Reader::open(file);
    auto files = tar::DiskWriter::create(true);
    auto folders = tar::DiskWriter::create(false);
    if (!files || !folders) std::abort();
    while (in && written.size() < entries_read) {
      const auto entry = next_entry(*in);
      if (!entry) break;
      written.push_back(seen(*entry));
      // Absolute names are the caller's to refuse: joined to the folder they would replace it.
      if (entry->path.empty() || entry->path.starts_with('/')) continue;
      const fs::path target = root / entry->path;
      const bool refused = holds_dot_dot(entry->path) || through_link(root, entry->path);
      std::expected<void, tar::TarError> done;
      switch (entry->type) {
        case tar::EntryType::File: done = files->write_file(*in, target, entry->permissions); break;
        case tar::EntryType::Folder: done = folders->write_folder(target, 0777); break;
        case tar::EntryType::SymbolicLink: done = files->write_symbolic_link(target, entry->link); break;
        case tar::EntryType::HardLink: {
          // A hard link becomes a copy of a file already written, as the caller checks it.
          const fs::path source = root / entry->link;
          std::error_code error;
          if (entry->link.empty() || entry->link.starts_with('/') || holds_dot_dot(entry->link) ||
              through_link(root, entry->link) || !fs::is_regular_file(fs::symlink_status(source, error)))
            continue;
          done = files->copy_file(source, target, 0644);
          break;
        }
        case tar::EntryType::Other: continue;
      }
      if (done && refused) std::abort();
      if (!done && done.error().text.empty()) std::abort();
    }
  }
  const std::size_t common = std::min(list.size(), written.size());
  if (!std::equal(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(common), written.begin())) std::abort();
  if (tervane_testkit::disk_snapshot(base, root) != before) std::abort();
  // Files keep only their permission bits: no set-user or set-group bit from a header.
  for (const auto& [path, node] : tervane_testkit::disk_snapshot(root))
    if (node.type == fs::file_type::regular &&
        (node.permissions & (fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit)) != fs::perms::none)
      std::abort();
  return 0;
}

}  // namespace fuzz_targets
