/*
 * Serves a plug-in's file requests inside one root folder. The request's text is first reduced to
 * plain names and matched against the manifest's grants; only then is the file system touched. The
 * reading calls walk from the root one open folder to the next and go on with the descriptor they
 * end at, while resolve and resolve_write check the path with lstat and hand back a path. Refused
 * paths and links give a permission error, and the other failures carry a message. Names are shown
 * as UTF-8 text but opened by their raw bytes.
 */
#include "tervane_core/plugins/access.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include <sys/stat.h>

#include "tervane_core/plugins/write.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::plugins::access {

namespace fs = std::filesystem;
using tervane_plugin_api::plugin::DirEntry;
using tervane_plugin_api::plugin::Permission;

namespace {

// Reads errno, so call it directly after the failed system call, before another call can overwrite
// the value.
std::error_code last_error() { return {errno, std::generic_category()}; }

PluginError system_failure(std::error_code error) { return PluginError::unavailable(error.message()); }

PluginError file_in_the_way(const fs::path& so_far) {
  return PluginError::unavailable(so_far.string() + " is a file, not a folder");
}

// Compares whole components, not characters: "saves" covers "saves/w" but not "saves2/x". A folder
// with no components covers every path.
bool starts_with(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (const auto& part : folder) {
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

// Each being a prefix of the other means the same names in the same number.
bool equal_components(const fs::path& a, const fs::path& b) { return starts_with(a, b) && starts_with(b, a); }

// The plain path when some read grant covers it.
PluginResult<fs::path> granted_read(const Manifest& manifest, std::string_view text) {
  // The request is checked before the grants, so a path that is not plain is refused even under a
  // grant for the whole root.
  auto path = plain(text);
  if (!path) return path;
  for (const auto& permission : manifest.permissions) {
    const auto* grant = std::get_if<Permission::ReadFiles>(&permission.value);
    if (grant == nullptr) continue;
    // An empty grant stands for the whole root.
    if (grant->folder.empty()) return path;
    // The grant's folder goes through the same reduction as the request, so "./saves" and "saves"
    // compare equal. A grant whose folder is not plain is passed over and the next one is tried.
    auto folder = plain(grant->folder);
    if (folder && starts_with(*path, *folder)) return path;
  }
  return std::unexpected(PluginError::permission_denied());
}

// Modification time in whole milliseconds since 1970: 12 s and 345,678,901 ns give 12,345. Times
// before 1970 give 0, and times too large for the type give its maximum.
std::int64_t millis(const struct ::stat& status) {
  const auto seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  if (seconds < 0) return 0;
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  // The 999 leaves room for the millisecond part added below, so neither the product nor the sum
  // can overflow.
  if (seconds > (max - 999) / 1000) return max;
  return seconds * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

// Result of opening one step: the descriptor, or why not.
struct Step {
  tervane_io::Descriptor fd;
  // 0 exactly when fd holds an open descriptor; otherwise the errno value, with ELOOP standing for
  // a link.
  int error = 0;
};

// A link is never followed; it is reported as ELOOP (a folder wanted where a link stands gives
// ENOTDIR from the system, told apart here).
Step open_at(int folder, const fs::path& name, int flags) {
  const int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return {tervane_io::Descriptor(fd), 0};
  // Kept aside because the fstatat below may set errno itself.
  const int error = errno;
  if (error == ENOTDIR) {
    struct ::stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
      return {tervane_io::Descriptor(), ELOOP};
    }
  }
  return {tervane_io::Descriptor(), error};
}

// Opens the folders of `relative` one by one below the open root; a link is refused, a file
// along the way is named. Missing folders are made with `create`; without it a missing folder
// gives no descriptor.
PluginResult<std::optional<tervane_io::Descriptor>> walk_folders(const fs::path& root, const fs::path& relative,
                                                                 bool create) {
  // With an empty `relative` the loop does not run and the root's own descriptor is the result.
  auto current = tervane_io::Descriptor::open(root, O_RDONLY | O_DIRECTORY);
  if (!current) return std::unexpected(system_failure(current.error()));
  fs::path so_far = root;
  for (const auto& part : relative) {
    so_far /= part;
    auto step = open_at(current->get(), part, O_RDONLY | O_DIRECTORY);
    if (step.error == ENOENT && create) {
      // EEXIST is accepted: someone else may have made the folder since the failed open. Whether
      // it really is a folder is decided by the open that follows.
      if (::mkdirat(current->get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
        return std::unexpected(write::io_error("create folder", so_far, last_error()));
      }
      // Opened with the same flags as before, so a link that took the name in the meantime is
      // refused here too.
      step = open_at(current->get(), part, O_RDONLY | O_DIRECTORY);
    }
    // Without `create` this is the ordinary missing folder, reported as an empty optional and not
    // as an error. Each caller decides what that means: open_file fails, stat and list answer with
    // nothing.
    if (step.error == ENOENT) return std::optional<tervane_io::Descriptor>();
    if (step.error == ELOOP) return std::unexpected(PluginError::permission_denied());
    if (step.error == ENOTDIR) return std::unexpected(file_in_the_way(so_far));
    if (step.error != 0)
      return std::unexpected(write::io_error("inspect", so_far, {step.error, std::generic_category()}));
    *current = std::move(step.fd);
  }
  return std::optional<tervane_io::Descriptor>(std::move(*current));
}

// A regular file below the root, opened for reading without following any link.
struct OpenFile {
  tervane_io::Descriptor fd;
  struct ::stat status {};
};

PluginResult<OpenFile> open_file(const fs::path& root, const fs::path& relative) {
  // An empty path is the root itself, which has no file name to open.
  if (relative.empty()) return std::unexpected(PluginError::invalid("not a file"));
  auto folder = walk_folders(root, relative.parent_path(), false);
  if (!folder) return std::unexpected(folder.error());
  // A missing folder gets the same message as a missing file would.
  if (!*folder) return std::unexpected(system_failure(std::make_error_code(std::errc::no_such_file_or_directory)));
  // Non-blocking, so that a pipe put in the file's place cannot hold the call.
  auto step = open_at((*folder)->get(), relative.filename(), O_RDONLY | O_NONBLOCK);
  if (step.error == ELOOP) return std::unexpected(PluginError::permission_denied());
  if (step.error != 0) return std::unexpected(system_failure({step.error, std::generic_category()}));
  OpenFile file{std::move(step.fd), {}};
  // Type and size are taken from the open descriptor, so they describe the file that will be read
  // and not whatever has the name now.
  if (::fstat(file.fd.get(), &file.status) != 0) return std::unexpected(system_failure(last_error()));
  if (!S_ISREG(file.status.st_mode)) return std::unexpected(PluginError::invalid("not a file"));
  return file;
}

// Up to `length` bytes from `offset`. The buffer starts at the `expected` size (one byte more,
// so that growth shows) and grows only as bytes arrive: a limit is no allocation.
PluginResult<Bytes> read_at(int fd, std::uint64_t offset, std::uint64_t length, std::uint64_t expected) {
  constexpr std::uint64_t least_growth = 65'536;
  Bytes bytes;
  // For a 7-byte file and a large limit the buffer is 8 bytes: one pread brings 7, the next asks
  // for the last byte and gets 0, which confirms the end without growing the buffer.
  bytes.resize(std::min(length, expected + 1));
  std::uint64_t done = 0;
  while (done < length) {
    // Reached only when the file is longer than expected. The size doubles, by at least 65,536
    // bytes a time, and stays within `length`.
    if (done == bytes.size()) bytes.resize(std::min(length, done + std::max(done, least_growth)));
    const auto n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      // A signal interrupted the call before it read anything; the same position is tried again.
      if (errno == EINTR) continue;
      return std::unexpected(system_failure(last_error()));
    }
    // End of file before `length` is no error; the result is simply shorter.
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  // Cuts off the part of the buffer that was never filled.
  bytes.resize(done);
  return bytes;
}

struct Listing {
  std::string name;
  bool is_dir = false;
  bool is_link = false;
  // False when the entry's status could not be read, for example because it was removed after
  // readdir returned it. is_dir and is_link mean nothing then, and both users skip the entry.
  bool known = false;
};

// The entries of an open folder; the descriptor stays usable.
std::optional<std::vector<Listing>> entries_of(int folder) {
  // Opening "." again gives a descriptor with its own reading position. fdopendir takes ownership
  // of it and closedir closes it, so the caller's `folder` is neither moved nor closed.
  const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return std::nullopt;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return std::nullopt;
  }
  std::vector<Listing> found;
  while (const auto* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    Listing item{std::string(name)};
    struct ::stat status {};
    // Looks at the entry itself and not at a link's target, so links can be recognised and left
    // out.
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      item.known = true;
      item.is_dir = S_ISDIR(status.st_mode);
      item.is_link = S_ISLNK(status.st_mode);
    }
    found.push_back(std::move(item));
  }
  ::closedir(dir);
  return found;
}

// Collects files depth first, with `prefix` as the path text so far. A folder that cannot be
// opened or read is passed over silently, so the result may be partial.
void walk(int folder, const std::string& prefix, int depth, std::vector<std::string>& out) {
  auto entries = entries_of(folder);
  if (!entries) return;
  for (const auto& entry : *entries) {
    // The limit counts files only, and the check also ends the callers' loops once it is reached.
    // Which files are kept then follows readdir's order, as sorting comes later.
    if (out.size() >= list_limit) return;
    if (!entry.known || entry.is_link) continue;
    const auto text =
        prefix.empty() ? tervane_text::lossy_utf8(entry.name) : prefix + "/" + tervane_text::lossy_utf8(entry.name);
    if (entry.is_dir) {
      // The listed folder has depth 0, so folders down to depth 8 are read and those below them
      // are not entered.
      if (depth >= list_depth) continue;
      // Opens by the raw name; `text` may hold replacement characters and serves only for output.
      auto step = open_at(folder, entry.name, O_RDONLY | O_DIRECTORY);
      if (step.error == 0) walk(step.fd.get(), text, depth + 1, out);
    } else {
      out.push_back(text);
    }
  }
}

std::string relative_text(const fs::path& relative) {
  std::string text;
  for (const auto& part : relative) {
    if (!text.empty()) text += "/";
    text += tervane_text::lossy_utf8(part.string());
  }
  return text;
}

}  // namespace

// The length test keeps head and tail from sharing characters: "ab*ba" needs at least 4, so "aba"
// fails although it begins with "ab" and ends with "ba". A second "*" belongs to the tail and is
// matched literally.
bool name_matches(std::string_view pattern, std::string_view name) {
  const auto star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  const auto head = pattern.substr(0, star);
  const auto tail = pattern.substr(star + 1);
  return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

PluginResult<fs::path> plain(std::string_view text) {
  // The system ends a name at a NUL byte: "..\0" would open the parent folder.
  if (text.find('\0') != std::string_view::npos) return std::unexpected(PluginError::permission_denied());
  fs::path out;
  for (const auto& part : fs::path(std::string(text))) {
    const auto& native = part.native();
    // A trailing slash yields an empty component, so "saves/" and "./saves" both become "saves",
    // and "." becomes the empty path.
    if (native.empty() || native == ".") continue;
    // ".." is refused wherever it stands, even where the path would stay inside, as in "a/../a/b".
    if (native == ".." || native == "/" || part.has_root_name() || part.has_root_directory()) {
      return std::unexpected(PluginError::permission_denied());
    }
    out /= part;
  }
  return out;
}

PluginResult<fs::path> below(const fs::path& root, const fs::path& relative) {
  fs::path full = root;
  auto part = relative.begin();
  for (; part != relative.end(); ++part) {
    full /= *part;
    struct ::stat status {};
    if (::lstat(full.c_str(), &status) != 0) {
      if (errno == ENOENT) {
        // Nothing can exist below a missing name, so the remaining names are joined on without a
        // look at the disk.
        for (++part; part != relative.end(); ++part) full /= *part;
        return full;
      }
      return std::unexpected(write::io_error("inspect", full, last_error()));
    }
    if (S_ISLNK(status.st_mode)) return std::unexpected(PluginError::permission_denied());
    // Only the last name may be something other than a folder. For "a/b/c" with a file at "a/b",
    // the error names "a/b".
    if (!S_ISDIR(status.st_mode) && std::next(part) != relative.end()) return std::unexpected(file_in_the_way(full));
  }
  return full;
}

PluginResult<fs::path> resolve(const fs::path& root, const Manifest& manifest, std::string_view path) {
  auto relative = granted_read(manifest, path);
  if (!relative) return relative;
  return below(root, *relative);
}

PluginResult<fs::path> resolve_write(const fs::path& root, const Manifest& manifest, std::string_view path) {
  auto relative = plain(path);
  if (!relative) return relative;
  const auto file_name = relative->filename().string();
  // The empty path names the root and not a file, and a name that is not UTF-8 is refused before
  // the pattern sees it.
  if (relative->empty() || !tervane_text::is_valid_utf8(file_name)) {
    return std::unexpected(PluginError::permission_denied());
  }
  for (const auto& permission : manifest.permissions) {
    const auto* grant = std::get_if<Permission::WriteFiles>(&permission.value);
    if (grant == nullptr) continue;
    auto folder = plain(grant->folder);
    // The file must lie below the granted folder; naming the folder itself is not enough. A grant
    // with a folder that is not plain is skipped.
    if (!folder || !starts_with(*relative, *folder) || equal_components(*relative, *folder)) continue;
    // The pattern sees the last name only, so "cfg" with "*.json" also covers "cfg/sub/b.json".
    if (!name_matches(grant->names, file_name)) continue;
    return below(root, *relative);
  }
  return std::unexpected(PluginError::permission_denied());
}

PluginResult<std::optional<tervane_io::Descriptor>> open_folder_beneath(const fs::path& root, const fs::path& relative,
                                                                        bool create) {
  // No manifest is consulted here, so the caller must have matched the path against the grants
  // already.
  return walk_folders(root, relative, create);
}

PluginResult<Bytes> read(const fs::path& root, const Manifest& manifest, std::string_view path) {
  auto relative = granted_read(manifest, path);
  if (!relative) return std::unexpected(relative.error());
  auto file = open_file(root, *relative);
  if (!file) return std::unexpected(file.error());
  const auto size = static_cast<std::uint64_t>(file->status.st_size);
  // Turns away a file that is already too large before any of it is read.
  if (size > whole_file_limit) return std::unexpected(PluginError::unavailable("file is too large"));
  // The file may grow after the check: never more than the limit.
  auto bytes = read_at(file->fd.get(), 0, whole_file_limit + 1, size);
  // Reading may go one byte past the limit: 33,554,432 bytes are still returned, and one more
  // shows that the file grew beyond it.
  if (bytes && bytes->size() > whole_file_limit) return std::unexpected(PluginError::unavailable("file is too large"));
  return bytes;
}

PluginResult<Bytes> read_range(const fs::path& root, const Manifest& manifest, std::string_view path,
                               std::uint64_t offset, std::uint64_t length) {
  if (length > range_limit) return std::unexpected(PluginError::invalid("range is too large"));
  auto relative = granted_read(manifest, path);
  if (!relative) return std::unexpected(relative.error());
  auto file = open_file(root, *relative);
  if (!file) return std::unexpected(file.error());
  const auto size = static_cast<std::uint64_t>(file->status.st_size);
  // Also keeps the subtraction below from wrapping: at or past the end there is nothing to read.
  if (offset >= size) return Bytes{};
  return read_at(file->fd.get(), offset, length, size - offset);
}

PluginResult<FileRead> read_info(const fs::path& root, const Manifest& manifest, std::string_view path) {
  auto relative = granted_read(manifest, path);
  if (!relative) return std::unexpected(relative.error());
  auto file = open_file(root, *relative);
  if (!file) return std::unexpected(file.error());
  // The limit is applied to the size seen at opening, before describe_open is called.
  if (static_cast<std::uint64_t>(file->status.st_size) > whole_file_limit) {
    return std::unexpected(PluginError::unavailable("file is too large"));
  }
  return write::describe_open(file->fd.get(), root / *relative);
}

PluginResult<std::optional<FileStat>> stat(const fs::path& root, const Manifest& manifest, std::string_view path) {
  auto relative = granted_read(manifest, path);
  if (!relative) return std::unexpected(relative.error());
  // The root has no parent or file name to look up, and a folder gives no result anyway.
  if (relative->empty()) return std::optional<FileStat>();
  auto folder = walk_folders(root, relative->parent_path(), false);
  if (!folder) return std::unexpected(folder.error());
  if (!*folder) return std::optional<FileStat>();
  struct ::stat status {};
  // Asks the parent folder about the name without opening the file, so a file that may not be read
  // can still be described.
  if (::fstatat((*folder)->get(), relative->filename().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::optional<FileStat>();
    return std::unexpected(system_failure(last_error()));
  }
  if (S_ISLNK(status.st_mode)) return std::unexpected(PluginError::permission_denied());
  // A folder, pipe or device gives an empty optional, just like a missing name.
  if (!S_ISREG(status.st_mode)) return std::optional<FileStat>();
  return std::optional<FileStat>(FileStat{static_cast<std::uint64_t>(status.st_size), millis(status)});
}

PluginResult<std::vector<std::string>> list(const fs::path& root, const Manifest& manifest, std::string_view path) {
  auto relative = granted_read(manifest, path);
  if (!relative) return std::unexpected(relative.error());
  std::optional<tervane_io::Descriptor> folder;
  // The root has no last name, so it is opened directly. Elsewhere the last name is opened apart
  // from its parents, because walk_folders would report a file there as an error while list
  // answers with nothing.
  if (relative->empty()) {
    auto opened = walk_folders(root, *relative, false);
    if (!opened) return std::unexpected(opened.error());
    folder = std::move(*opened);
  } else {
    auto parent = walk_folders(root, relative->parent_path(), false);
    if (!parent) return std::unexpected(parent.error());
    if (!*parent) return std::vector<std::string>{};
    // The listed entry itself: a link is refused, anything but a folder lists nothing.
    auto step = open_at((*parent)->get(), relative->filename(), O_RDONLY | O_DIRECTORY);
    if (step.error == ELOOP) return std::unexpected(PluginError::permission_denied());
    if (step.error != 0) return std::vector<std::string>{};
    folder = std::move(step.fd);
  }
  std::vector<std::string> out;
  if (folder) walk(folder->get(), relative_text(*relative), 0, out);
  // readdir promises no order, so sorting makes the result repeatable.
  std::ranges::sort(out);
  return out;
}

PluginResult<DirPage> list_dir(const fs::path& root, const Manifest& manifest, std::string_view path,
                               const std::optional<std::string>& cursor, std::uint32_t page_size) {
  auto relative = granted_read(manifest, path);
  if (!relative) return std::unexpected(relative.error());
  auto folder = walk_folders(root, *relative, false);
  if (!folder) return std::unexpected(folder.error());
  if (!*folder) return DirPage{};
  auto entries = entries_of((*folder)->get());
  if (!entries) return std::unexpected(system_failure(last_error()));
  std::vector<DirEntry> kept;
  for (auto& entry : *entries) {
    // A name is also the cursor for the next page, so it has to leave here unchanged; names that
    // are not UTF-8 are dropped, not converted.
    if (!entry.known || entry.is_link || !tervane_text::is_valid_utf8(entry.name)) continue;
    kept.push_back(DirEntry{std::move(entry.name), entry.is_dir});
  }
  // The binary search for the cursor needs this order, and so does continuing from one page to the
  // next.
  std::ranges::sort(kept, {}, &DirEntry::name);
  // A page size of 0 becomes 1, so every page moves on; 5,000 becomes 1,000.
  const std::size_t size = std::clamp<std::uint32_t>(page_size, 1, page_limit);
  auto start = kept.begin();
  // Starts at the first name after the cursor, so paging continues correctly even when the
  // cursor's own entry has been deleted since.
  if (cursor) start = std::ranges::upper_bound(kept, *cursor, {}, &DirEntry::name);
  DirPage page;
  const auto available = static_cast<std::size_t>(kept.end() - start);
  const auto take = std::min(size, available);
  page.entries.assign(std::make_move_iterator(start),
                      std::make_move_iterator(start + static_cast<std::ptrdiff_t>(take)));
  // Set only when entries remain: with a, b, c, d and size 1 the first page holds "a" and gives
  // "a" as the next cursor.
  if (available > take && !page.entries.empty()) page.next = page.entries.back().name;
  return page;
}

}  // namespace tervane_core::plugins::access
