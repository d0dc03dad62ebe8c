/*
 * Checks relative paths and puts finished files under their final names without exposing
 * half-written ones. A caller takes a staged name from `unique_sibling`, fills it, and hands it to
 * `replace_path`, which swaps it with whatever holds the destination and then deletes the old
 * content. Staging in the destination's own folder matters, because a rename cannot cross file
 * systems. The one piece of shared state is the atomic counter behind the staged names.
 */
#include "tervane_core/minecraft/install/files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <fmt/format.h>

#include "tervane_text/utf8.hpp"

namespace tervane_core::minecraft::install {
namespace fs = std::filesystem;

namespace {

// Sets apart names made within one process; the process id in the name sets apart those of
// processes running side by side.
std::atomic<std::uint64_t> publication_sequence{0};

// The components that count, or the check's message.
std::expected<std::size_t, std::string> count_components(std::string_view text) {
  // The checks run in a fixed order and the first hit gives the message, so a text with both a
  // backslash and a colon is reported for the backslash.
  if (text.empty()) return std::unexpected("path is empty");
  if (text.find('\0') != std::string_view::npos) return std::unexpected("path contains a NUL byte");
  if (text.find('\\') != std::string_view::npos) return std::unexpected("backslash path aliases are not accepted");
  if (text.find(':') != std::string_view::npos) return std::unexpected("platform path prefixes are not accepted");
  constexpr std::string_view not_normal = "path must contain only normal relative components";
  // Has to be refused here: the loop skips empty parts, so "/a" would otherwise count as one
  // component, and joining an absolute path to a folder discards the folder.
  if (text.front() == '/') return std::unexpected(std::string(not_normal));
  std::size_t count = 0;
  bool first = true;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    // Without this, `end + 1` would wrap from npos to 0 and the loop would start over for good.
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    start = end + 1;
    // Repeated and trailing slashes give empty parts: "a//b/" splits into "a", "", "b", "" and
    // counts 2.
    if (part.empty()) continue;
    if (part == ".") {
      // A leading "." is refused while a later one is skipped, so "./a" fails and "a/./b" counts
      // 2. An accepted text therefore has a count of at least 1.
      if (first) return std::unexpected(std::string(not_normal));
      continue;
    }
    first = false;
    if (part == "..") return std::unexpected(std::string(not_normal));
    ++count;
  }
  return count;
}

}  // namespace

std::expected<fs::path, std::string> validate_protocol_path(std::string_view text) {
  auto count = count_components(text);
  if (!count) return std::unexpected(count.error());
  return fs::path(std::string(text));
}

std::expected<fs::path, std::string> validate_single_component(std::string_view text) {
  auto count = count_components(text);
  if (!count) return std::unexpected(count.error());
  // "a/b" counts 2 and is refused; "name/" counts 1 and passes with its slash kept.
  if (*count != 1) return std::unexpected("must contain exactly one path component");
  return fs::path(std::string(text));
}

fs::path unique_sibling(const fs::path& path, std::string_view purpose) {
  // A bare root has no parent to live in: its sibling goes to the current folder.
  fs::path folder = path.has_relative_path() && path.has_parent_path() ? path.parent_path() : fs::path(".");
  // Stands in when the path ends in a slash or is a root, and so has no last component, or when
  // that component is not valid UTF-8.
  std::string name = "publication";
  fs::path last = path.filename();
  if (!last.empty()) {
    std::string native = last.string();
    if (tervane_text::is_valid_utf8(native)) name = native;
  }
  // `fetch_add` gives the value before the addition, so concurrent callers each get their own
  // number, starting at 0.
  std::uint64_t sequence = publication_sequence.fetch_add(1);
  return folder / fmt::format(".{}.tervane.{}.{}.{}", name, ::getpid(), sequence, purpose);
}

std::error_code remove_any_path(const fs::path& path) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(path, error);
  // A path that is already gone counts as removed; other errors, such as a denied lookup, go to
  // the caller.
  if (error) return error == std::errc::no_such_file_or_directory ? std::error_code{} : error;
  if (status.type() == fs::file_type::not_found) return {};
  // The status is that of the path itself, so a link to a folder takes the other branch and loses
  // only the link, not the folder's contents.
  if (status.type() == fs::file_type::directory) {
    fs::remove_all(path, error);
  } else {
    fs::remove(path, error);
  }
  return error;
}

std::expected<bool, std::error_code> exchange_paths(const fs::path& first, const fs::path& second) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0) return true;
  const int code = errno;
  // These codes mean that the kernel or file system does not offer the exchange, which callers
  // answer with plain renames. Other codes, such as ENOENT for a missing path, are real failures.
  if (code == EINVAL || code == ENOSYS || code == ENOTSUP) return false;
  return std::unexpected(std::error_code(code, std::generic_category()));
#else
  return false;
#endif
}

namespace {

// The previous destination, wherever publication left it.
std::expected<void, InstallError> remove_old_destination(const fs::path& old) {
  std::error_code error;
  // Looks at the entry itself, so an old destination that was a link is unlinked and its target
  // stays.
  fs::file_status status = fs::symlink_status(old, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) return {};
    return std::unexpected(install_fs_error("inspect old destination", old, error));
  }
  if (status.type() == fs::file_type::not_found) return {};
  if (status.type() == fs::file_type::directory) {
    fs::remove_all(old, error);
    if (error) return std::unexpected(install_fs_error("remove old directory", old, error));
  } else {
    fs::remove(old, error);
    if (error) return std::unexpected(install_fs_error("remove old file", old, error));
  }
  return {};
}

}  // namespace

std::expected<void, InstallError> replace_path(const fs::path& staged, const fs::path& destination) {
  const fs::path backup = unique_sibling(destination, "backup");
  std::error_code error;
  fs::file_status status = fs::symlink_status(destination, error);
  // A lookup that ends in "no such file" may also set `error`, so both are tested before the
  // destination counts as present.
  const bool present = !error && status.type() != fs::file_type::not_found;
  if (present) {
    // One exchange keeps a destination at its name throughout; a kill between two renames
    // would leave none, and a game that does not start.
    auto exchanged = exchange_paths(staged, destination);
    if (!exchanged) {
      std::error_code ignored;
      // After a failed exchange the destination still has its old content, so only the staged
      // entry is cleaned up.
      fs::remove(staged, ignored);
      return std::unexpected(install_fs_error("publish staged destination", destination, exchanged.error()));
    }
    // After the exchange the old content sits under the staged name, so that is the name to
    // delete. A failure here is returned although the new content is already published.
    if (*exchanged) return remove_old_destination(staged);
  }
  bool moved = false;
  if (present) {
    // Moving the old entry aside first lets a file take the place of a folder, which a single
    // rename refuses.
    fs::rename(destination, backup, error);
    if (error) return std::unexpected(install_fs_error("stage previous destination", destination, error));
    moved = true;
  }
  fs::rename(staged, destination, error);
  if (error) {
    std::error_code ignored;
    // Puts the old destination back before reporting; `error` keeps the cause because the clean-up
    // writes to `ignored`.
    if (moved) fs::rename(backup, destination, ignored);
    fs::remove(staged, ignored);
    return std::unexpected(install_fs_error("publish staged destination", destination, error));
  }
  if (!moved) return {};
  return remove_old_destination(backup);
}

std::expected<void, InstallError> publish_file_view(const fs::path& source, const fs::path& destination) {
  fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(install_fs_error("create asset view directory", folder, error));
  // A hard link cannot be created over an existing name, so the link gets a fresh one and
  // `replace_path` handles a view that is already there.
  const fs::path staged = unique_sibling(destination, "asset");
  fs::create_hard_link(source, staged, error);
  if (error) {
    error.clear();
    // Reached, for example, when the source lies on another file system, which hard links cannot
    // span.
    fs::copy_file(source, staged, fs::copy_options::none, error);
    if (error) {
      std::error_code ignored;
      fs::remove(staged, ignored);
      return std::unexpected(install_fs_error("copy asset view", source, error));
    }
  }
  return replace_path(staged, destination);
}

std::expected<void, InstallError> ensure_not_cancelled(const tervane_transfer::CancellationToken& token) {
  if (token.is_cancelled()) return std::unexpected(InstallError::cancelled());
  return {};
}

}  // namespace tervane_core::minecraft::install
