/*
 * Collects the places where a Java installation may sit, then turns them into a sorted list of
 * distinct runtimes. `standard` fills three lists from the host family and the environment, and
 * `with_path_variable` adds the executables of the search path. `discover` walks the roots, then
 * the runtime roots, then the executables, and hands each candidate to one shared Discovery, which
 * drops repeats. That order matters, because a runtime is listed under the first path that
 * inspects successfully.
 */
#include "tervane_core/java/java_locator.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "tervane_core/display.hpp"
#include "tervane_io/quiet.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::java {

namespace fs = std::filesystem;
using tervane_minecraft::HostProfile;
using tervane_minecraft::PlatformFamily;

namespace {

// The search path separator of the system this program runs on.
#if defined(_WIN32)
constexpr char path_separator = ';';
#else
constexpr char path_separator = ':';
#endif

// The vendor folders that Windows installers of Java use.
constexpr std::string_view windows_vendor_folders[] = {
    "Java", "Eclipse Adoptium", "Eclipse Foundation", "AdoptOpenJDK", "BellSoft", "Microsoft",
    "Zulu", "Semeru",           "Amazon Corretto",    "GraalVM",      "Programs",
};

// Gathers the runtimes of one `discover` call. `seen_` and `found_` grow together, so a folder is
// remembered only once its runtime is listed.
class Discovery {
 public:
  // Inspects `candidate` unless its resolved form was already listed.
  void consider(const fs::path& candidate) {
    std::error_code error;
    // Resolving links makes two routes to one folder compare equal. A path that cannot be resolved
    // is compared as given.
    fs::path key = fs::canonical(candidate, error);
    if (error) key = candidate;
    if (std::any_of(seen_.begin(), seen_.end(), [&](const fs::path& seen) { return same_path(seen, key); })) return;
    // The unresolved path goes in here; the key serves only for comparison.
    auto runtime = JavaRuntime::inspect(candidate);
    // Not remembered when inspection fails, so a later path to the same folder is tried again.
    if (!runtime) return;
    seen_.push_back(std::move(key));
    found_.push_back(std::move(*runtime));
  }

  std::vector<JavaRuntime> take() && {
    // Equal majors are ordered by home path, not by the rest of the version, so 17.0.8 may come
    // before 17.0.10.
    std::stable_sort(found_.begin(), found_.end(), [](const JavaRuntime& a, const JavaRuntime& b) {
      if (a.major != b.major) return a.major > b.major;
      return path_less(a.home, b.home);
    });
    return std::move(found_);
  }

 private:
  std::vector<fs::path> seen_;
  std::vector<JavaRuntime> found_;
};

}  // namespace

JavaLocator JavaLocator::standard(const HostProfile& host, const std::optional<fs::path>& home_folder,
                                  const fs::path& data_root, const platform::Environment& environment) {
  JavaLocator locator;
  // The order of these pushes is the search order, so a runtime also reachable from a later root
  // keeps its path under `data_root`.
  locator.roots.push_back(data_root / "runtimes");
  if (auto java_home = platform::variable(environment, "JAVA_HOME")) locator.roots.emplace_back(*java_home);

  switch (host.family.kind()) {
    case PlatformFamily::Kind::Osx:
      locator.roots.emplace_back("/Library/Java/JavaVirtualMachines");
      locator.roots.emplace_back("/opt/homebrew/opt");
      locator.roots.emplace_back("/usr/local/opt");
      if (home_folder) {
        locator.roots.push_back(*home_folder / "Library/Java/JavaVirtualMachines");
        locator.roots.push_back(*home_folder / ".sdkman/candidates/java");
        locator.runtime_roots.push_back(*home_folder / "Library/Application Support/minecraft/runtime");
      }
      break;
    case PlatformFamily::Kind::Windows: {
      // Each variable that is set adds 11 roots, one per vendor; an unset one adds none.
      for (auto name : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        if (auto base = platform::variable(environment, name)) {
          for (auto vendor : windows_vendor_folders) locator.roots.push_back(fs::path(*base) / vendor);
        }
      }
      if (auto base = platform::variable(environment, "ProgramFiles(x86)"))
        locator.runtime_roots.push_back(fs::path(*base) / "Minecraft Launcher/runtime");
      if (auto base = platform::variable(environment, "LOCALAPPDATA"))
        locator.runtime_roots.push_back(fs::path(*base) /
                                        "Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Local/runtime");
      if (auto base = platform::variable(environment, "APPDATA"))
        locator.runtime_roots.push_back(fs::path(*base) / ".minecraft/runtime");
      break;
    }
    // Takes in Linux and every other family that is neither Osx nor Windows.
    default:
      for (auto folder : {"/usr/lib/jvm", "/usr/lib32/jvm", "/usr/lib64/jvm", "/usr/java"})
        locator.roots.emplace_back(folder);
      if (home_folder) {
        locator.roots.push_back(*home_folder / ".sdkman/candidates/java");
        locator.roots.push_back(*home_folder / ".jdks");
        locator.runtime_roots.push_back(*home_folder / ".minecraft/runtime");
      }
      break;
  }

  if (auto search_path = platform::variable(environment, "PATH"))
    return std::move(locator).with_path_variable(*search_path, host);
  return locator;
}

JavaLocator JavaLocator::with_path_variable(std::string_view value, const HostProfile& host) && {
  // The host decides only the file name. The separator is fixed when the program is built, so a
  // Windows host examined on Linux still has its value split at ':'.
  const bool windows = host.family.kind() == PlatformFamily::Kind::Windows;
  std::size_t at = 0;
  while (true) {
    // The last entry has no separator after it, which `npos` marks. "/usr/bin::/opt/bin" gives
    // "/usr/bin", an empty entry and "/opt/bin"; the empty one becomes plain "java", relative to
    // the current folder.
    auto end = value.find(path_separator, at);
    fs::path entry(std::string(value.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
    std::string lower = tervane_text::ascii_lower(tervane_text::lossy_utf8(entry.native()));
    // Oracle's installer puts small forwarding programs there; they are not a Java home.
    if (lower.find("common files\\oracle\\java") == std::string::npos)
      executables.push_back(entry / (windows ? "java.exe" : "java"));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return std::move(*this);
}

std::vector<fs::path> sorted_children(const fs::path& folder) {
  std::vector<fs::path> children;
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  // On a failure `increment` sets the error and the loop ends, keeping the children read so far.
  for (; !error && it != end; it.increment(error)) children.push_back(it->path());
  // Directory iteration has no specified order. Sorting makes it repeatable which of two paths to
  // the same runtime comes first.
  std::sort(children.begin(), children.end(), path_less);
  return children;
}

void push_installation(const fs::path& candidate, std::vector<fs::path>& candidates) {
  // The folder's own release file wins over the one in "Contents/Home", so a call adds one entry
  // at most.
  if (tervane_io::quiet::regular_file(candidate / "release"))
    candidates.push_back(candidate);
  else if (tervane_io::quiet::regular_file(candidate / "Contents/Home/release"))
    candidates.push_back(candidate / "Contents/Home");
}

std::vector<JavaRuntime> JavaLocator::discover() const {
  Discovery discovery;
  for (const auto& root : roots) {
    std::vector<fs::path> candidates;
    // The root may be a home itself, as JAVA_HOME usually is, so it is tried before its children.
    push_installation(root, candidates);
    for (const auto& child : sorted_children(root)) {
      push_installation(child, candidates);
      // Package managers keep the home inside a bundle of their own.
      push_installation(child / "libexec/openjdk.jdk/Contents/Home", candidates);
    }
    for (const auto& candidate : candidates) discovery.consider(candidate);
  }
  for (const auto& root : runtime_roots) {
    std::vector<fs::path> candidates;
    for (const auto& component : sorted_children(root)) {
      if (component.filename().empty()) continue;
      for (const auto& platform : sorted_children(component)) {
        // The component name appears again below the platform, as in
        // "java-runtime-delta/linux/java-runtime-delta".
        auto home = platform / component.filename();
        push_installation(home, candidates);
        push_installation(home / "jre.bundle", candidates);
      }
    }
    for (const auto& candidate : candidates) discovery.consider(candidate);
  }
  for (const auto& executable : executables) {
    std::error_code error;
    // Following links leads from "usr/bin/java" to, say, "vendor/jdk-21/bin/java", and so to the
    // home "vendor/jdk-21". A missing executable sets the error and is skipped.
    auto resolved = fs::canonical(executable, error);
    if (error || !resolved.has_parent_path()) continue;
    auto bin = resolved.parent_path();
    // For "/java" the containing folder is "/", whose parent is "/" again, so there is no home two
    // levels up.
    if (bin == resolved.root_path()) continue;
    discovery.consider(bin.parent_path());
  }
  return std::move(discovery).take();
}

}  // namespace tervane_core::java
