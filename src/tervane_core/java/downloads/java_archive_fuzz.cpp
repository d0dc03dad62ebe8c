// Fuzz target of the Java archive unpacker, as a downloaded runtime reaches it from a server or
// a mirror. The first byte chooses the archive (modulo 4): 0 the rest as a tar or tar.gz, 1 the
// rest as a zip, 2 and 3 a script of entries written as a plain tar or as a zip. A script line is
// "<tar type flag><path>|<content or link>|<octal mode>", any path, any type (devices and pipes
// included). The archive is unpacked into a folder beside links and files outside it. Whatever
// the result, nothing outside the folder changes, no link inside leads out by its text or where
// it really leads, nothing inside is special or set-user/set-group, and a failure has a message.
// On success, every file the script wrote last (and no later entry covers) holds its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/java/downloads/archive.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace fuzz_targets {
namespace java_archive_fuzz_parts {

namespace fs = std::filesystem;
namespace archive = tervane_core::java::archive;

// Script lines read at most: enough for chains of links and files through them.
constexpr std::size_t lines_read = 32;

struct Line {
  char type = '0';
  std::string path;
  std::string extra;  // the content of a file, the target of a link
  std::uint32_t mode = 0644;
};

// Up to the first NUL and at most `limit` bytes, as a tar header field holds it.
std::string field(std::string_view text, std::size_t limit) {
  text = text.substr(0, std::min(text.find('\0'), limit));
  return std::string(text);
}

std::vector<Line> script(std::string_view text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size() && lines.size() < lines_read) {
    auto end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    Line out;
    out.type = line.front();
    line.remove_prefix(1);
    auto bar = line.find('|');
    out.path = field(line.substr(0, bar), 100);
    if (bar != std::string_view::npos) {
      line.remove_prefix(bar + 1);
      bar = line.find('|');
      out.extra = std::string(line.substr(0, bar));
      if (bar != std::string_view::npos) {
        std::uint32_t mode = 0;
        for (char c : line.substr(bar + 1))
          if (c >= '0' && c <= '7') mode = ((mode << 3) | static_cast<std::uint32_t>(c - '0')) & 07777;
        out.mode = mode;
      }
    }
    if (out.type != '0') out.extra = field(out.extra, 100);
    lines.push_back(std::move(out));
  }
  return lines;
}

void put_octal(std::string& block, std::size_t at, std::size_t width, std::uint64_t value) {
  for (std::size_t i = width - 1; i-- > 0;) {
    block[at + i] = static_cast<char>('0' + (value & 7));
    value >>= 3;
  }
}

// A plain ustar archive of the lines, names and types exactly as given.
std::string ustar(const std::vector<Line>& lines) {
  std::string out;
  for (const auto& line : lines) {
    std::string block(512, '\0');
    const bool file = line.type == '0';
    block.replace(0, line.path.size(), line.path);
    put_octal(block, 100, 8, line.mode);
    put_octal(block, 108, 8, 0);
    put_octal(block, 116, 8, 0);
    put_octal(block, 124, 12, file ? line.extra.size() : 0);
    put_octal(block, 136, 12, 0);
    block[156] = line.type;
    if (!file) block.replace(157, line.extra.size(), line.extra);
    block.replace(257, 6, std::string_view("ustar\0", 6));
    block.replace(263, 2, "00");
    block.replace(148, 8, 8, ' ');
    std::uint32_t sum = 0;
    for (char c : block) sum += static_cast<unsigned char>(c);
    put_octal(block, 148, 7, sum);
    out += block;
    if (file) {
      out += line.extra;
      out.append((512 - line.extra.size() % 512) % 512, '\0');
    }
  }
  out.append(1024, '\0');
  return out;
}

std::uint32_t zip_mode(const Line& line) {
  switch (line.type) {
    case '2': return 0120777;
    case '3': return 020000 | line.mode;
    case '4': return 060000 | line.mode;
    case '6': return 010000 | line.mode;
    default: return 0100000 | line.mode;
  }
}

std::vector<tervane_archive::testing::ZipEntry> zip_entries(const std::vector<Line>& lines) {
  std::vector<tervane_archive::testing::ZipEntry> out;
  for (const auto& line : lines) {
    tervane_archive::testing::ZipEntry entry;
    entry.name = line.path;
    if (line.type == '5') {
      if (!entry.name.ends_with('/')) entry.name += '/';
    } else {
      entry.content = line.extra;
      entry.attributes = tervane_archive::testing::Attributes::Unix;
      entry.unix_mode = zip_mode(line);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

struct Expected {
  std::size_t order = 0;
  std::optional<std::string> bytes;  // none when the entry leaves no file of known bytes
};

// The last entry at each path below the folder, with the bytes it leaves when known.
std::map<std::string, Expected> model(const std::vector<Line>& lines, bool zip) {
  std::map<std::string, Expected> out;
  // Other tar types (long names, extended headers) change the entries after them.
  if (!zip && std::any_of(lines.begin(), lines.end(), [](const Line& line) {
        return std::string_view("0123456").find(line.type) == std::string_view::npos;
      }))
    return out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    // A zip name with control characters or bytes above ASCII may be read as CP437: its file
    // is not looked up.
    const bool plain = std::all_of(line.path.begin(), line.path.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    // A name ending in a separator is a folder to both readers.
    const bool folder_name = line.path.ends_with('/') || (zip && line.path.ends_with('\\'));
    // libarchive reads a file entry named as a folder as a folder without its data, and then
    // that data as the next headers (GNU tar skips it): nothing after it is modelled.
    if (!zip && line.type == '0' && folder_name && !line.extra.empty()) break;
    auto inner = archive::inner_path(line.path);
    if (!inner) continue;
    const auto& relative = *inner;
    if (!relative) continue;
    const std::string key = relative->generic_string();
    Expected expected{i, std::nullopt};
    if (zip) {
      if (line.type != '5' && line.type != '2' && plain && !folder_name) expected.bytes = line.extra;
    } else if (line.type == '0') {
      if (!folder_name) expected.bytes = line.extra;
    } else if (line.type == '1') {
      auto source = archive::inner_path(line.extra);
      if (source) {
        const auto& from = *source;
        if (from) {
          auto found = out.find(from->generic_string());
          if (found != out.end()) expected.bytes = found->second.bytes;
        }
      }
    } else if (line.type == '3' || line.type == '4' || line.type == '6') {
      continue;  // devices and pipes are skipped; a zip writes them as files
    }
    out[key] = expected;
  }
  return out;
}

bool escapes(const fs::path& path, const fs::path& root) {
  auto [stop, _] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return stop != root.end();
}

void check_inside(const fs::path& root) {
  for (const auto& [relative, node] : tervane_testkit::disk_snapshot(root)) {
    const fs::path at = root / relative;
    switch (node.type) {
      case fs::file_type::regular:
      case fs::file_type::directory: break;
      case fs::file_type::symlink: {
        const fs::path text(node.bytes);
        if (text.is_absolute()) std::abort();
        const fs::path lexical = (fs::path(relative).parent_path() / text).lexically_normal();
        if (!lexical.empty() && *lexical.begin() == "..") std::abort();
        std::error_code error;
        const auto real = fs::weakly_canonical(at, error);
        if (!error && escapes(real, root)) std::abort();
        break;
      }
      default: std::abort();  // no device, pipe or socket
    }
    if ((node.permissions & (fs::perms::set_uid | fs::perms::set_gid)) != fs::perms::none &&
        node.type != fs::file_type::symlink)
      std::abort();
  }
}

// Each file the script left last, and no later entry covers, holds its bytes. A later entry
// at a folder above replaces it; one below it replaces it by a folder.
void check_bytes(const fs::path& root, const std::map<std::string, Expected>& expected) {
  for (const auto& [key, entry] : expected) {
    if (!entry.bytes) continue;
    bool covered = std::any_of(expected.begin(), expected.end(), [&](const auto& other) {
      return other.second.order > entry.order && other.first.starts_with(key + "/");
    });
    for (auto slash = key.find('/'); slash != std::string::npos && !covered; slash = key.find('/', slash + 1)) {
      auto found = expected.find(key.substr(0, slash));
      covered = found != expected.end() && found->second.order > entry.order;
    }
    if (covered) continue;
    const fs::path at = root / key;
    std::error_code error;
    if (fs::symlink_status(at, error).type() != fs::file_type::regular) std::abort();
    fs::permissions(at, fs::perms::owner_read, fs::perm_options::add, error);
    if (tervane_testkit::file_contents(at) != *entry.bytes) std::abort();
  }
}

}  // namespace java_archive_fuzz_parts

int java_archive_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace java_archive_fuzz_parts;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int choice = data[0] % 4;
  const bool zip = choice == 1 || choice == 3;

  const tervane_testkit::TempDir scratch("tervane-java-archive-fuzz");
  const fs::path base = fs::canonical(scratch.path());
  const fs::path file = base / (zip ? "runtime.zip" : "runtime.tar.gz");
  const fs::path root = base / "staging" / "jdk";
  tervane_testkit::write_file(base / "outside" / "keep.txt", "outside");
  fs::create_directories(base / "outside" / "folder");
  fs::create_directories(base / "staging");
  fs::create_symlink("../outside", base / "staging" / "escape");
  fs::create_symlink(base / "outside" / "keep.txt", base / "staging" / "keep.txt");

  std::optional<std::map<std::string, Expected>> expected;
  if (choice < 2) {
    tervane_testkit::write_file(file, rest);
  } else {
    const auto lines = script(rest);
    if (zip) {
      if (!tervane_archive::testing::write_zip(file, zip_entries(lines))) return 0;
    } else {
      tervane_testkit::write_file(file, ustar(lines));
    }
    expected = model(lines, zip);
  }
  const auto before = tervane_testkit::disk_snapshot(base, root);

  const auto done = archive::unpack(file, zip, root);
  if (!done && done.error().message().empty()) std::abort();
  if (tervane_testkit::disk_snapshot(base, root) != before) std::abort();
  check_inside(root);
  if (done && expected) check_bytes(root, *expected);
  return 0;
}

}  // namespace fuzz_targets
