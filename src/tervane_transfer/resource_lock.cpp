#include "tervane_transfer/resource_lock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include <sys/stat.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_runtime/semaphore.hpp"
#include "tervane_transfer/detail/signal.hpp"

namespace tervane_transfer::resource_lock {
namespace fs = std::filesystem;
namespace {

using tervane_runtime::Semaphore;

// Weak entries: a lock lives while someone holds or waits for it; dead entries are swept by the
// next `acquire`.
struct Registry {
  std::mutex mutex;
  std::map<fs::path, std::weak_ptr<Semaphore>> locks;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

Error io_error(const std::error_code& code) {
  return Error{code == std::errc::no_such_file_or_directory ? Error::Kind::NotFound : Error::Kind::Io, code.message()};
}

// The kernel resolves the whole path in one open and names the result through the descriptor's
// link in /proc, where walking the path component by component costs a readlink per component
// for every ancestor tried. Falls back to the library walk where /proc is not there.
fs::path canonical_form(const fs::path& path, std::error_code& code) {
#if defined(__linux__)
  code.clear();
  auto fd = tervane_io::Descriptor::open(path, O_PATH);
  if (!fd && fd.error() == std::errc::no_such_file_or_directory) {
    code = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  // Other failures (a long path, permissions) take the library's walk and its verdict.
  if (!fd) return fs::canonical(path, code);
  char buffer[PATH_MAX + 1];
  const std::string link = "/proc/self/fd/" + std::to_string(fd->get());
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
  (void)fd->close();
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer && buffer[0] == '/') {
    std::string_view resolved(buffer, static_cast<std::size_t>(length));
    if (!resolved.ends_with(" (deleted)")) return fs::path(resolved);
  }
#endif
  return fs::canonical(path, code);
}

}  // namespace

struct Guards::Held {
  Held(std::shared_ptr<Semaphore> taken, Semaphore::Permit held) : lock(std::move(taken)), permit(std::move(held)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // The permit returns first, while the lock is still alive.
  ~Held() { permit.release(); }

  std::shared_ptr<Semaphore> lock;
  Semaphore::Permit permit;
};

Guards::~Guards() {
  // Released in reverse order of taking.
  while (!held_.empty()) held_.pop_back();
}

std::expected<fs::path, Error> key(const fs::path& path) {
  if (path.empty()) return std::unexpected(Error{Error::Kind::InvalidInput, "cannot make an empty path absolute"});
  std::error_code code;
  const fs::path absolute = fs::absolute(path, code);
  if (code) return std::unexpected(io_error(code));
  fs::path candidate;
  for (const auto& part : absolute) {
    if (part.empty() || part == ".") continue;
    candidate /= part;
  }
  std::vector<fs::path> missing;
  for (;;) {
    const fs::path canonical = canonical_form(candidate, code);
    if (!code) {
      fs::path result = canonical;
      for (auto it = missing.rbegin(); it != missing.rend(); ++it) result /= *it;
      return result;
    }
    if (code != std::errc::no_such_file_or_directory) return std::unexpected(io_error(code));
    const fs::path last = candidate.filename();
    if (last.empty() || last == ".." || !candidate.has_relative_path()) {
      return std::unexpected(Error{Error::Kind::NotFound, "resource has no existing ancestor"});
    }
    missing.push_back(last);
    candidate = candidate.parent_path();
  }
}

struct FolderKeys::State {
  std::mutex mutex;
  std::unordered_map<std::string, fs::path> keys;  // guarded by mutex
};

FolderKeys::FolderKeys() : state_(std::make_unique<State>()) {}
FolderKeys::~FolderKeys() = default;

std::expected<fs::path, Error> FolderKeys::key(const fs::path& path) {
  std::error_code code;
  const fs::path absolute = path.empty() ? fs::path() : fs::absolute(path, code);
  if (absolute.empty() || code) return resource_lock::key(path);
  fs::path tidy;
  for (const auto& part : absolute) {
    if (part.empty() || part == ".") continue;
    tidy /= part;
  }
  fs::path name = tidy.filename();
  if (name.empty() || name == ".." || !tidy.has_relative_path()) return resource_lock::key(path);
  // A link names another file, and a path the kernel cannot look at has its verdict taken from
  // the walk; otherwise the file's key is its folder's key and its name, whether it exists or not.
  struct stat info {};
  if (::lstat(tidy.c_str(), &info) == 0 ? S_ISLNK(info.st_mode) : errno != ENOENT) return resource_lock::key(path);
  fs::path folder = tidy.parent_path();
  {
    std::lock_guard lock(state_->mutex);
    if (const auto found = state_->keys.find(folder.native()); found != state_->keys.end()) {
      return found->second / name;
    }
  }
  // Worked out outside the lock: other threads go on with other folders meanwhile.
  auto folder_key = resource_lock::key(folder);
  if (!folder_key) return resource_lock::key(path);
  fs::path result = *folder_key / name;
  std::lock_guard lock(state_->mutex);
  state_->keys.emplace(std::move(folder).native(), std::move(*folder_key));
  return result;
}

std::expected<Guards, Error> acquire(const std::vector<fs::path>& paths, const CancellationToken* token,
                                     FolderKeys* folders) {
  std::vector<fs::path> keys;
  for (const auto& path : paths) {
    auto k = folders ? folders->key(path) : key(path);
    if (!k) return std::unexpected(std::move(k.error()));
    keys.push_back(std::move(*k));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

  std::vector<std::shared_ptr<Semaphore>> locks;
  {
    auto& reg = registry();
    std::lock_guard guard(reg.mutex);
    std::erase_if(reg.locks, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& k : keys) {
      auto& slot = reg.locks[k];
      auto lock = slot.lock();
      if (!lock) {
        lock = std::make_shared<Semaphore>(1);
        slot = lock;
      }
      locks.push_back(std::move(lock));
    }
  }

  Guards guards;
  // Made for the first lock that is held: a free lock nobody waits for is taken at once.
  std::shared_ptr<detail::Signal> signal;
  tervane_runtime::Subscription on_token;
  for (auto& lock : locks) {
    if (auto free = lock->try_acquire()) {
      guards.held_.push_back(std::make_shared<Guards::Held>(std::move(lock), std::move(*free)));
      continue;
    }
    if (!signal) {
      signal = std::make_shared<detail::Signal>();
      if (token) on_token = token->on_change(signal->waker());
    }
    auto ticket = lock->enqueue(signal->waker());
    std::optional<Semaphore::Permit> permit;
    for (;;) {
      const auto seen = signal->generation();
      permit = lock->take(ticket);
      if (permit) break;
      if (token && token->is_cancelled()) {
        (void)lock->leave(ticket);  // a permit granted meanwhile returns at once
        return std::unexpected(Error{Error::Kind::Cancelled, "transfer was cancelled"});
      }
      signal->wait(seen);
    }
    guards.held_.push_back(std::make_shared<Guards::Held>(std::move(lock), std::move(*permit)));
  }
  return guards;
}

}  // namespace tervane_transfer::resource_lock
