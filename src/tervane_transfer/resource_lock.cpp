#include "tervane_transfer/resource_lock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <shared_mutex>
#include <string>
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

// Weak entries: a lock lives while someone holds or waits for it. Dead entries are swept when
// the table has doubled since the last sweep, so sweeping costs each acquire a constant share.
// Keys are compared as text: every key is in the one form `key` gives.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::weak_ptr<Semaphore>> locks;
  std::size_t after_sweep = 0;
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
  // Looked up for every file, written once a folder: readers do not wait for each other.
  std::shared_mutex mutex;
  std::unordered_map<std::string, fs::path> keys;  // guarded by mutex
};

FolderKeys::FolderKeys() : state_(std::make_unique<State>()) {}
FolderKeys::~FolderKeys() = default;

namespace {

// Whether `text` is absolute and has no empty, "." or ".." component: then it is its own tidy
// form, and its folder and name are the text on either side of the last separator.
bool plainly_absolute(std::string_view text) {
  if (text.size() < 2 || text.front() != '/') return false;
  for (std::size_t start = 1; start <= text.size();) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const auto part = text.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::expected<fs::path, Error> FolderKeys::key(const fs::path& path) {
  // Most destinations of a batch are plain absolute paths: split as text, with nothing to tidy.
  if (const std::string& text = path.native(); plainly_absolute(text)) {
    struct stat info {};
    if (::lstat(text.c_str(), &info) == 0 ? S_ISLNK(info.st_mode) : errno != ENOENT) return resource_lock::key(path);
    const std::size_t slash = text.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : text.substr(0, slash);
    const std::string_view name = std::string_view(text).substr(slash + 1);
    {
      std::shared_lock lock(state_->mutex);
      if (const auto found = state_->keys.find(folder); found != state_->keys.end()) return found->second / name;
    }
    auto folder_key = resource_lock::key(folder);
    if (!folder_key) return resource_lock::key(path);
    fs::path result = *folder_key / name;
    std::unique_lock lock(state_->mutex);
    state_->keys.emplace(folder, std::move(*folder_key));
    return result;
  }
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
    std::shared_lock lock(state_->mutex);
    if (const auto found = state_->keys.find(folder.native()); found != state_->keys.end()) {
      return found->second / name;
    }
  }
  // Worked out outside the lock: other threads go on with other folders meanwhile.
  auto folder_key = resource_lock::key(folder);
  if (!folder_key) return resource_lock::key(path);
  fs::path result = *folder_key / name;
  std::unique_lock lock(state_->mutex);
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
  // Made before the registry is locked: a batch's destinations rarely have a lock yet.
  auto fresh = std::make_shared<Semaphore>(1);
  {
    auto& reg = registry();
    std::lock_guard guard(reg.mutex);
    if (reg.locks.size() >= 2 * reg.after_sweep + 16) {
      std::erase_if(reg.locks, [](const auto& entry) { return entry.second.expired(); });
      reg.after_sweep = reg.locks.size();
    }
    for (const auto& k : keys) {
      auto& slot = reg.locks[k.native()];
      auto lock = slot.lock();
      if (!lock) {
        lock = fresh ? std::move(fresh) : std::make_shared<Semaphore>(1);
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
