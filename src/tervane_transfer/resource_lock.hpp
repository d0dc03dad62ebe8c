#pragma once
// In-process locks on destination paths. A transfer locks its destination before it looks at
// the file and keeps the lock until it has published the file and announced the result, so two
// transfers of one file never overlap. Paths that name one file however they are spelled (a
// `./` segment, a symbolic link to its folder) share a lock; several paths are locked in one
// global order, so overlapping sets never wait on each other in a cycle. Waiters are served
// first come, first served. There are no lock files: other processes are kept out by the data
// folder's writer lock.
//
//   auto guards = resource_lock::acquire({destination}, token);
//   if (!guards) return ...;   // guards.error().message
//   ...                        // the file is ours until `guards` goes away

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tervane_transfer/cancel.hpp"

namespace tervane_transfer::resource_lock {

struct Error {
  enum class Kind { InvalidInput, NotFound, Io, Cancelled };
  Kind kind = Kind::Io;
  std::string message;
};

class FolderKeys;

// Holds one lock per distinct file until destroyed.
class Guards {
 public:
  Guards() = default;
  Guards(Guards&&) noexcept = default;
  Guards& operator=(Guards&&) noexcept = default;
  ~Guards();

  std::size_t size() const { return held_.size(); }

 private:
  friend std::expected<Guards, Error> acquire(const std::vector<std::filesystem::path>&, const CancellationToken*,
                                              FolderKeys*);
  struct Held;
  std::vector<std::shared_ptr<Held>> held_;
};

// The path that names the same file however it is spelled: the canonical form of the nearest
// existing ancestor followed by the missing components unchanged.
[[nodiscard]] std::expected<std::filesystem::path, Error> key(const std::filesystem::path& path);

// The keys of folders, each worked out once, for many files in few folders (a batch): the key of
// a file that is not a symbolic link is then its folder's key and its name, one `lstat` in place
// of a walk through the file system. A folder keeps the key it had when first asked for, so a
// cache lives no longer than the work it serves. Thread-safe.
//
//   resource_lock::FolderKeys folders;
//   for (...) auto guards = resource_lock::acquire({destination}, token, &folders);
class FolderKeys {
 public:
  FolderKeys();
  ~FolderKeys();
  FolderKeys(const FolderKeys&) = delete;
  FolderKeys& operator=(const FolderKeys&) = delete;

  // The same as `resource_lock::key(path)`, as long as no folder changed since it was cached.
  [[nodiscard]] std::expected<std::filesystem::path, Error> key(const std::filesystem::path& path);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Locks every path, waiting as long as needed; gives up with `Cancelled` when `token` is
// cancelled first, releasing whatever it already held. With `folders`, keys come through it.
[[nodiscard]] std::expected<Guards, Error> acquire(const std::vector<std::filesystem::path>& paths,
                                                   const CancellationToken* token = nullptr,
                                                   FolderKeys* folders = nullptr);

}  // namespace tervane_transfer::resource_lock
