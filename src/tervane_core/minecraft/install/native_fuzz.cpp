// Fuzz target of the native archives unpacked before a launch: jars from a library server or a
// modpack. The first byte chooses how they are unpacked (bit 0: "META-INF/" left packed, bit 1:
// tight limits, bit 2: the archive listed twice, bit 3: no natives folder yet) and what the rest
// is (bit 4 clear: the zip; set: entries the target writes into one, so that names, kinds and
// lying sizes are reached without a valid directory to find first). Whatever the bytes, nothing outside the natives
// folder changes and nothing is left beside it; a failure has a message and leaves the old folder byte for byte; a
// success leaves exactly the files the archive holds, with their bytes, and no link or special file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_core/minecraft/install/native.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace fuzz_targets {
namespace native_fuzz_parts {

namespace fs = std::filesystem;
namespace install = tervane_core::minecraft::install;
namespace zip = tervane_archive::zip;

using Tree = tervane_testkit::DiskTree;

// The name as the natives folder stores it: empty parts and "." parts dropped.
std::string normal(std::string_view name) {
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const auto part = name.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

struct Expected {
  std::map<std::string, std::string> files;
  std::set<std::string> folders;  // named by the archive or holding something it names
};

void add_parents(Expected& expected, const std::string& path) {
  for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    expected.folders.insert(path.substr(0, slash));
}

// What a success must leave, read from the archive by the zip reader alone.
Expected expected_set(std::span<const std::uint8_t> bytes, int passes, bool exclude_meta) {
  Expected expected;
  auto archive = zip::Reader::open_bytes(bytes);
  if (!archive) std::abort();  // the publication opened it
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint64_t i = 0; i < archive->count(); ++i) {
      const auto info = archive->entry(i);
      if (!info) std::abort();
      if (exclude_meta && info->name.starts_with("META-INF/")) continue;
      const std::string path = normal(info->name);
      add_parents(expected, path);
      if (info->name.ends_with('/')) {
        expected.folders.insert(path);
        continue;
      }
      auto reader = archive->open_entry(i);
      if (!reader) std::abort();
      std::string content;
      std::uint8_t buffer[4096];
      while (content.size() <= info->size) {
        const auto got = reader->read(std::span(buffer));
        if (!got || *got == 0) break;
        content.append(reinterpret_cast<const char*>(buffer), *got);
      }
      expected.files[path] = std::move(content);
    }
  }
  return expected;
}

// The tree below `prefix` (which ends in "/"), renamed relative to it.
Tree below(const Tree& tree, std::string_view prefix) {
  Tree out;
  for (const auto& [path, node] : tree)
    if (path.starts_with(prefix)) out.emplace(path.substr(prefix.size()), node);
  return out;
}

Tree without(const Tree& tree, std::string_view prefix) {
  Tree out;
  for (const auto& [path, node] : tree)
    if (!path.starts_with(prefix) && path + "/" != prefix) out.emplace(path, node);
  return out;
}

// Entries split by NUL bytes, each a kind byte, a name, a line feed and the content. The kind's
// low bits choose the attributes (a Unix file, folder, link, pipe or typeless entry, a bare DOS
// entry, an encrypted one); bit 3 makes the directory lie about the size, bits 4-5 say how.
std::vector<std::uint8_t> zip_of(std::string_view text, const fs::path& scratch) {
  using tervane_archive::testing::Attributes;
  std::vector<tervane_archive::testing::ZipEntry> entries;
  std::vector<std::pair<std::string, std::uint32_t>> lies;
  std::size_t start = 0;
  while (start < text.size() && entries.size() < 16) {
    auto end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const auto kind = static_cast<std::uint8_t>(part[0]);
    const auto line = part.find('\n', 1);
    tervane_archive::testing::ZipEntry entry;
    entry.name = std::string(part.substr(1, line == std::string_view::npos ? std::string_view::npos : line - 1));
    if (line != std::string_view::npos) entry.content = std::string(part.substr(line + 1));
    static constexpr std::uint32_t modes[] = {0, 0100755, 040755, 0120777, 010644, 0, 0, 0644};
    entry.attributes = (kind & 7) == 0 || (kind & 7) == 6 ? Attributes::Default
                       : (kind & 7) == 5                  ? Attributes::Bare
                                                          : Attributes::Unix;
    entry.unix_mode = modes[kind & 7];
    entry.encrypted = (kind & 7) == 6;
    if ((kind & 8) != 0) {
      const auto size = static_cast<std::uint32_t>(entry.content.size());
      static constexpr std::uint32_t shifts[] = {0, 1, 2, 0};
      const std::uint32_t declared = ((kind >> 4) & 3) == 0   ? (size == 0 ? 1 : size - 1)
                                     : ((kind >> 4) & 3) == 3 ? 0x7FFF'FFFFu
                                                              : size + shifts[(kind >> 4) & 3];
      lies.emplace_back(entry.name, declared);
    }
    entries.push_back(std::move(entry));
  }
  if (!tervane_archive::testing::write_zip(scratch, entries)) return {};
  for (const auto& [name, size] : lies) tervane_archive::testing::declare_size(scratch, name, size);
  const std::string bytes = tervane_archive::testing::read_bytes(scratch);
  return {bytes.begin(), bytes.end()};
}

void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace native_fuzz_parts

int native_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace native_fuzz_parts;
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const bool exclude_meta = (flags & 1) != 0;
  const bool tight = (flags & 2) != 0;
  const int passes = (flags & 4) != 0 ? 2 : 1;
  const bool fresh = (flags & 8) != 0;

  const tervane_testkit::TempDir dir("tervane-native-fuzz");
  const fs::path& root = dir.path();
  const fs::path natives = root / "versions" / "1.0" / "natives";
  const fs::path jar = root / "libraries" / "org" / "lwjgl" / "lwjgl-natives-linux.jar";
  std::vector<std::uint8_t> built;
  std::span<const std::uint8_t> archive_bytes(data + 1, size - 1);
  if ((flags & 16) != 0) {
    built = zip_of(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), root / "scratch.zip");
    if (built.empty()) return 0;
    archive_bytes = built;
  }
  write(jar, std::string_view(reinterpret_cast<const char*>(archive_bytes.data()), archive_bytes.size()));
  write(root / "versions" / "1.0" / "1.0.json", "{}");
  write(root / "outside.so", "outside");
  if (!fresh) {
    write(natives / "liblwjgl.so", "old lwjgl");
    write(natives / "linux" / "x64" / "libglfw.so", "old glfw");
    fs::create_directories(natives / "empty");
  }
  const Tree before = tervane_testkit::disk_snapshot(root);
  const std::string natives_prefix = "versions/1.0/natives/";

  install::ArchiveLimits limits{.max_entries = 4096, .max_entry_bytes = 1 << 20, .max_expanded_bytes = 4 << 20};
  if (tight) limits = {.max_entries = 6, .max_entry_bytes = 64, .max_expanded_bytes = 160};
  std::vector<install::NativeBundle> bundles(
      static_cast<std::size_t>(passes),
      exclude_meta ? install::NativeBundle{jar, {}}.excluding(std::vector<std::string>{"META-INF/"})
                   : install::NativeBundle{jar, {}});
  const auto published = install::NativePublisher(limits).publish(bundles, natives, {});

  const Tree after = tervane_testkit::disk_snapshot(root);
  // Beside the natives folder and above it nothing changes, and no staging or old copy stays.
  if (without(after, natives_prefix) != without(before, natives_prefix)) std::abort();
  if (!published) {
    if (published.error().message().empty()) std::abort();
    if (after != before) std::abort();
    return 0;
  }
  const Expected expected = expected_set(archive_bytes, passes, exclude_meta);
  if (published->files != expected.files.size()) std::abort();
  if (!fs::is_directory(fs::symlink_status(natives))) std::abort();
  std::size_t files = 0;
  for (const auto& [path, node] : below(after, natives_prefix)) {
    if (node.type == fs::file_type::regular) {
      const auto found = expected.files.find(path);
      if (found == expected.files.end() || found->second != node.bytes) std::abort();
      ++files;
    } else if (node.type == fs::file_type::directory) {
      if (!expected.folders.contains(path)) std::abort();
    } else {
      std::abort();
    }
  }
  if (files != expected.files.size()) std::abort();
  return 0;
}

}  // namespace fuzz_targets
