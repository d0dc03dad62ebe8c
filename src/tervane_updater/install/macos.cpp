/*
 * Puts a new application bundle in the place of an old one, which stays untouched until the new
 * copy is complete. install_bundle mounts the image in a private work folder, hands over to
 * replace, and detaches whatever replace returned. Commands and the swap go through System, while
 * creating folders, finding leftovers and cleaning up act on the file system directly. The order
 * matters: the signature is checked before anything beside the bundle changes, and the work folder
 * has to outlive the mount inside it.
 */
#include "tervane_updater/install/macos.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#if defined(__linux__)
#include <fcntl.h>
#endif

#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_updater::install::macos {
namespace {

namespace fs = std::filesystem;

std::string unique_suffix() {
  std::random_device device;
  return std::to_string(std::uniform_int_distribution<std::uint64_t>()(device));
}

// A folder made for this installation alone, removed with what it holds.
class WorkFolder {
 public:
  static std::expected<WorkFolder, std::string> create(const fs::path& parent) {
    for (int tries = 0; tries < 8; ++tries) {
      fs::path path = parent / ("tervanex-update-" + unique_suffix());
      std::error_code error;
      if (fs::create_directory(path, error)) return WorkFolder(std::move(path));
      // create_directory returns false without an error when the folder already exists, and only
      // that leads to another try with a new name.
      if (error) return std::unexpected(error.message());
    }
    return std::unexpected(std::string("no unused folder name"));
  }
  // Leaves the source with an empty path, which the destructor skips; otherwise it would remove
  // the folder while the new owner still uses it.
  WorkFolder(WorkFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  WorkFolder& operator=(WorkFolder&&) = delete;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit WorkFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// Exchanges the two folders' names in one step, so no kill can leave either name missing.
// False where the file system cannot exchange names.
std::expected<bool, std::error_code> exchange(const fs::path& first, const fs::path& second) {
#if defined(__APPLE__)
  if (::renamex_np(first.c_str(), second.c_str(), RENAME_SWAP) == 0) return true;
#elif defined(__linux__)
  if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0) return true;
#else
  return false;
#endif
  const int code = errno;
  // These codes are taken to mean that exchanging is not supported, so swap can go on with two
  // renames; any other code is a real failure.
  if (code == EINVAL || code == ENOTSUP || code == EOPNOTSUPP || code == ENOSYS) return false;
  return std::unexpected(std::error_code(code, std::generic_category()));
}

// The hidden names an installation uses beside the bundle: the new copy, and the old bundle
// while it steps aside.
constexpr std::string_view staged_marker = ".update-";
constexpr std::string_view aside_marker = ".old-";

fs::path beside(const fs::path& bundle, std::string_view marker) {
  // Staying in the bundle's own folder lets a plain rename put the copy in place.
  // "/Applications/Tervanex.app" with the staged marker gives
  // "/Applications/.Tervanex.app.update-123", where the number is random.
  return bundle.parent_path() / ("." + bundle.filename().string() + std::string(marker) + unique_suffix());
}

// An installation killed while copying or swapping leaves its copy beside the bundle.
void clear_leftovers(const fs::path& bundle) {
  const std::string own = "." + bundle.filename().string();
  // Collected first and removed afterwards, so the folder does not change under the iterator.
  std::vector<fs::path> left;
  std::error_code error;
  for (fs::directory_iterator at(bundle.parent_path(), error), end; !error && at != end; at.increment(error)) {
    const std::string name = at->path().filename().string();
    if (!name.starts_with(own)) continue;
    // Looks at what follows the bundle's name: ".Tervanex.app.old-7" is removed,
    // ".Tervanex.app.notes" is kept.
    const std::string_view rest = std::string_view(name).substr(own.size());
    if (rest.starts_with(staged_marker) || rest.starts_with(aside_marker)) left.push_back(at->path());
  }
  // A leftover that cannot be removed does not stop the installation, since the new copy gets a
  // fresh random name.
  for (const auto& path : left) fs::remove_all(path, error);
}

PreparedCommand hdiutil(std::vector<std::string> arguments) {
  return {.name = "hdiutil", .program = "/usr/bin/hdiutil", .arguments = std::move(arguments)};
}

// Attached: check the signature, copy beside the bundle, swap.
std::expected<void, std::string> replace(const fs::path& mount, const fs::path& bundle, System& system) {
  const fs::path app = mount / "Tervanex.app";
  std::error_code error;
  if (!fs::is_directory(app, error)) return std::unexpected(std::string("disk image contains no Tervanex.app"));
  if (auto checked = system.run({.name = "codesign",
                                 .program = "/usr/bin/codesign",
                                 .arguments = {"--verify", "--deep", "--strict", app.string()}});
      !checked) {
    return checked;
  }
  clear_leftovers(bundle);
  const fs::path staged = beside(bundle, staged_marker);
  // The slash after the source path makes rsync copy the bundle's contents into the staged folder;
  // without it the bundle would end up nested one level deeper.
  auto copied = system.run({.name = "rsync",
                            .program = "/usr/bin/rsync",
                            .arguments = {"-a", "--exclude", "Icon?", app.string() + "/", staged.string()}});
  if (copied) copied = system.swap(staged, bundle);
  fs::remove_all(staged, error);  // a half copy, or nothing after the swap
  return copied;
}

}  // namespace

std::expected<void, std::string> run(const PreparedCommand& command) {
  tervane_core::process::Command child{.program = command.program,
                                       .arguments = command.arguments,
                                       .environment = tervane_core::platform::current_environment()};
  // Keeps only the last 64 KiB of standard error, which bounds the memory a noisy program can
  // take.
  child.err = tervane_core::process::Output::tail(64 * 1024);
  auto finished = tervane_core::process::run(std::move(child));
  if (!finished) return std::unexpected(finished.error().message());
  if (!finished->status.success()) {
    return std::unexpected(command.name + ": " + std::string(tervane_text::trim(finished->err_tail)));
  }
  return {};
}

// The qualifier is needed: a plain run here would find this member and call itself.
std::expected<void, std::string> ProcessSystem::run(const PreparedCommand& command) { return macos::run(command); }

std::expected<void, std::string> ProcessSystem::swap(const fs::path& staged, const fs::path& bundle) {
  std::error_code error;
  auto exchanged = exchange(staged, bundle);
  if (!exchanged) return std::unexpected("could not put the new application in place: " + exchanged.error().message());
  if (*exchanged) {
    fs::remove_all(staged, error);  // now the old bundle
    return {};
  }
  // Without an exchange the old bundle steps aside first and comes back when the new one cannot
  // take its place; a kill between the two renames leaves it only under its aside name.
  const fs::path aside = beside(bundle, aside_marker);
  fs::rename(bundle, aside, error);
  // Nothing has moved yet at this point, so there is nothing to undo.
  if (error) return std::unexpected("could not move " + bundle.string() + " aside: " + error.message());
  fs::rename(staged, bundle, error);
  if (error) {
    // The text is built before the old bundle is renamed back, and that rename has its own code,
    // so the first failure is the one reported.
    std::string text = "could not put the new application in place: " + error.message();
    std::error_code back;
    fs::rename(aside, bundle, back);
    return std::unexpected(std::move(text));
  }
  // The new bundle is already in place, so a failed removal is no error; the next installation
  // finds the folder by its marker.
  fs::remove_all(aside, error);
  return {};
}

std::expected<void, std::string> install_bundle(const fs::path& image, const fs::path& bundle, System& system,
                                                const fs::path& work) {
  // Owns the folder until the function returns, so it is removed on each path out and only after
  // the detach has run.
  auto folder = WorkFolder::create(work);
  if (!folder) return std::unexpected(folder.error());
  const fs::path mount = folder->path() / "mount";
  std::error_code error;
  if (!fs::create_directory(mount, error)) {
    return std::unexpected(error ? error.message() : std::string("mount folder exists"));
  }
  if (auto attached =
          system.run(hdiutil({"attach", "-nobrowse", "-readonly", "-mountpoint", mount.string(), image.string()}));
      !attached) {
    return attached;
  }
  // Held instead of returned at once, so the detach also runs after a failure.
  auto replaced = replace(mount, bundle, system);
  auto detached = system.run(hdiutil({"detach", "-quiet", mount.string()}));
  // The replacement's failure takes precedence; a detach failure is reported only when the
  // replacement succeeded.
  if (!replaced) return replaced;
  return detached;
}

}  // namespace tervane_updater::install::macos
