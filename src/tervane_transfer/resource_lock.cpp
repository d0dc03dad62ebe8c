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

#include "tervane_transfer/detail/fair_semaphore.hpp"
#include "tervane_transfer/detail/signal.hpp"

namespace tervane_transfer::resource_lock {
namespace fs = std::filesystem;
namespace {

using detail::FairSemaphore;

// Weak entries: a lock lives while someone holds or waits for it; dead entries are swept by the
// next `acquire`.
struct Registry {
  std::mutex mutex;
  std::map<fs::path, std::weak_ptr<FairSemaphore>> locks;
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
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    code = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  // Other failures (a long path, permissions) take the library's walk and its verdict.
  if (fd < 0) return fs::canonical(path, code);
  char buffer[PATH_MAX + 1];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
  ::close(fd);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer && buffer[0] == '/') {
    std::string_view resolved(buffer, static_cast<std::size_t>(length));
    if (!resolved.ends_with(" (deleted)")) return fs::path(resolved);
  }
#endif
  return fs::canonical(path, code);
}

}  // namespace

struct Guards::Held {
  explicit Held(std::shared_ptr<FairSemaphore> taken) : lock(std::move(taken)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { lock->release(1); }

  std::shared_ptr<FairSemaphore> lock;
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

std::expected<Guards, Error> acquire(const std::vector<fs::path>& paths, const CancellationToken* token) {
  std::vector<fs::path> keys;
  for (const auto& path : paths) {
    auto k = key(path);
    if (!k) return std::unexpected(std::move(k.error()));
    keys.push_back(std::move(*k));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

  std::vector<std::shared_ptr<FairSemaphore>> locks;
  {
    auto& reg = registry();
    std::lock_guard guard(reg.mutex);
    std::erase_if(reg.locks, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& k : keys) {
      auto& slot = reg.locks[k];
      auto lock = slot.lock();
      if (!lock) {
        lock = std::make_shared<FairSemaphore>(1);
        slot = lock;
      }
      locks.push_back(std::move(lock));
    }
  }

  Guards guards;
  auto signal = std::make_shared<detail::Signal>();
  tervane_runtime::Subscription on_token;
  if (token) on_token = token->on_change(signal->waker());
  for (auto& lock : locks) {
    auto ticket = lock->enqueue(signal->waker());
    for (;;) {
      const auto seen = signal->generation();
      if (lock->granted(*ticket)) break;
      if (token && token->is_cancelled()) {
        if (lock->leave(ticket)) lock->release(1);
        return std::unexpected(Error{Error::Kind::Cancelled, "transfer was cancelled"});
      }
      signal->wait(seen);
    }
    guards.held_.push_back(std::make_shared<Guards::Held>(std::move(lock)));
  }
  return guards;
}

}  // namespace tervane_transfer::resource_lock
