/*
 * Reads small files within a byte limit, compares paths as text without asking the file system,
 * and replaces choice files under a lock. The path comparison and the lock table both skip empty
 * path parts, so two spellings that differ only in extra slashes match and share a lock.
 * Publishing takes no lock itself: the caller keeps the one from `lock_choices` from its read
 * until `publish_text` has returned.
 */
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <system_error>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"

namespace tervane_core::worlds::schematic_assets::detail {

namespace {

// Gives the lock table one key per folder: "a/b/" iterates as "a", "b" and an empty part, and
// comes out as "a/b".
std::filesystem::path without_empty_parts(const std::filesystem::path& path) {
  std::filesystem::path out;
  for (const auto& part : path)
    if (!part.empty()) out /= part;
  return out;
}

}  // namespace

std::optional<std::string> read_capped(const std::filesystem::path& path, std::size_t cap) {
  // Regular files only: a FIFO at one of these names (a pack's file, "options.txt") would hold
  // a blocking open or read, and the scan with it, until something wrote to it.
  auto text = tervane_io::read_small_file(path, cap);
  if (!text) return std::nullopt;
  return std::move(*text);
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto left = a.begin();
  auto right = b.begin();
  while (true) {
    while (left != a.end() && left->empty()) ++left;
    while (right != b.end() && right->empty()) ++right;
    // Equal only if both paths run out together: "a/b/" against "a/b" does once the empty part is
    // skipped, while "a" against "a/b" does not. Dots and symbolic links are not resolved, so
    // "a/./b" differs from "a/b".
    if (left == a.end() || right == b.end()) return left == a.end() && right == b.end();
    if (left->native() != right->native()) return false;
    ++left;
    ++right;
  }
}

bool listed(std::span<const std::filesystem::path> list, const std::filesystem::path& path) {
  return std::ranges::any_of(list, [&](const std::filesystem::path& held) { return same_path(held, path); });
}

// The mutex is not recursive: a thread that already holds a folder's lock must not ask for it
// again, even through another file of that folder.
std::unique_lock<std::mutex> lock_choices(const std::filesystem::path& file) {
  // Games are few and a lock is small: the table only grows.
  static std::mutex table_mutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> table;
  std::mutex* game = nullptr;
  {
    // Held only for the look-up and released before the game's own mutex is taken, so waiting for
    // one game does not block the others. The pointer stays valid because entries are never
    // removed.
    std::lock_guard guard(table_mutex);
    auto& slot = table[without_empty_parts(file.parent_path()).native()];
    if (!slot) slot = std::make_unique<std::mutex>();
    game = slot.get();
  }
  return std::unique_lock(*game);
}

std::expected<void, ServiceError> publish_text(const std::filesystem::path& file, std::string_view text) {
  std::error_code failure;
  std::filesystem::create_directories(file.parent_path(), failure);
  if (failure) return std::unexpected(ServiceError(failure));
  auto temporary = tervane_io::create_temporary_sibling(file);
  if (!temporary) return std::unexpected(ServiceError::io(temporary.error().message(), temporary.error().code));
  const std::filesystem::path temporary_path = temporary->path;
  failure = temporary->file.write_all(text);
  // A failed close counts as a failed write, so the file is replaced only after both have
  // succeeded.
  if (!failure) failure = temporary->file.close();
  if (!failure) {
    auto published = tervane_io::publish(temporary_path, file);
    if (published) return {};
    // The clean-up has its own error code, so the caller gets the reason publishing failed and not
    // the result of the removal.
    std::error_code ignored;
    std::filesystem::remove(temporary_path, ignored);
    return std::unexpected(ServiceError::io(published.error().message(), published.error().code));
  }
  std::error_code ignored;
  std::filesystem::remove(temporary_path, ignored);
  return std::unexpected(ServiceError(failure));
}

bool has_extension(const std::filesystem::path& path, std::string_view extension) {
  const std::string own = path.extension().native();
  // For "zip", ".ZIP" passes with 4 = 3 + 1. The size test comes first, so `front` is never called
  // on an empty extension.
  if (own.size() != extension.size() + 1 || own.front() != '.') return false;
  return std::ranges::equal(std::string_view(own).substr(1), extension, [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

}  // namespace tervane_core::worlds::schematic_assets::detail
