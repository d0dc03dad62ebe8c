// Fuzz target of what is read of a Java installation: its "release" file and the head of its
// executable, the folders discovery walks, and the pick among the runtimes so found. The first
// byte chooses:
//   0: a home (bytes: flags, then the release text, then after "\xFF\xFE" the executable's
//      bytes). What inspects writes back as a release file that inspects equal; the version
//      gives the major, the executable and architecture are the home's own, and the same home
//      is found from its "bin/java", its macOS bundle and by discovery. With flag 8 the release
//      is a FIFO: no home, and nothing waits for a writer.
//   1: a folder tree (bytes: steps making folders, release files, executables and links inside
//      one scratch folder) searched as roots, runtime roots and a search path. Discovery lists
//      every Java home at a searched place once, newest major first, each as it inspects, and
//      none outside the tree but the folder two up from a search path's java.
//   2: runtimes with the versions given and the needs of a game. The choice is one of them,
//      breaks no hard rule, does not depend on their order, and none is left out that breaks
//      fewer rules.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "tervane_core/java/choice.hpp"
#include "tervane_core/java/java_locator.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace {

namespace fs = std::filesystem;
namespace java = tervane_core::java;
using java::JavaRuntime;
using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;

// Which promise broke, for the report, then the crash that libFuzzer keeps.
[[noreturn]] void fail(const char* promise) {
  std::fprintf(stderr, "java_home_fuzz: %s\n", promise);
  std::abort();
}

// A folder of its own for one input, removed with everything in it afterwards (the test programs
// and libFuzzer end without running exit handlers, so nothing may wait for those).
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/tervane-java-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no scratch folder");
    path_ = fs::canonical(pattern);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Without throwing: a link loop is as good a file system as any.
bool regular(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string elf_header(std::uint16_t machine) {
  std::string bytes(64, '\0');
  bytes[0] = 0x7F, bytes[1] = 'E', bytes[2] = 'L', bytes[3] = 'F', bytes[4] = 2, bytes[5] = 1;
  bytes[18] = static_cast<char>(machine & 0xFF), bytes[19] = static_cast<char>(machine >> 8);
  return bytes;
}

// The folder made (or found) at `path`, as it really is; empty when there is none.
fs::path made_folder(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  auto real = fs::canonical(path, error);
  return error ? fs::path() : real;
}

// Component by component, as the locator compares paths.
bool inside(const fs::path& path, const fs::path& folder) {
  JavaRuntime probe;
  probe.home = path;
  return probe.installed_under(folder);
}

std::string quoted_line(std::string_view key, std::string_view value) {
  return std::string(key) + "=\"" + std::string(value) + "\"\n";
}

// --- 0: one home --------------------------------------------------------------------------

void check_runtime_shape(const JavaRuntime& runtime, const fs::path& home) {
  if (runtime.home != home) fail("another home");
  const bool unix_java = regular(home / "bin" / "java");
  if (runtime.java != home / "bin" / (unix_java ? "java" : "java.exe")) fail("another executable");
  if (!tervane_text::is_valid_utf8(runtime.version) || runtime.version.find('\n') != std::string::npos)
    fail("a version that is no line of text");
  if (java::parse_major(runtime.version) != runtime.major) fail("a major not of the version");
  if (runtime.implementor) {
    if (runtime.implementor->empty() || *runtime.implementor == "N/A" ||
        runtime.implementor->find('\n') != std::string::npos || !tervane_text::is_valid_utf8(*runtime.implementor))
      fail("an implementor that should be none");
  }
  if (runtime.architecture &&
      (runtime.architecture->find('\n') != std::string::npos || !tervane_text::is_valid_utf8(*runtime.architecture)))
    fail("an architecture that is no line of text");
}

void check_home(std::uint8_t flags, std::string_view rest) {
  const Scratch scratch;
  const fs::path& root = scratch.path();
  const auto split = rest.find("\xFF\xFE");
  const std::string_view release = rest.substr(0, split);
  const std::string_view executable = split == std::string_view::npos ? std::string_view() : rest.substr(split + 2);
  const bool bundle = flags & 1;
  const fs::path top = root / (bundle ? "jdk-17.jdk" : "jdk-17");
  const fs::path home = bundle ? top / "Contents" / "Home" : top;
  const bool fifo_release = flags & 8;
  if (fifo_release) {
    fs::create_directories(home);
    if (::mkfifo((home / "release").c_str(), 0600) != 0) fail("no FIFO");
  } else {
    write_file(home / "release", release);
  }
  switch ((flags >> 1) & 3) {
    case 0: write_file(home / "bin" / "java", executable); break;
    case 1: write_file(home / "bin" / "java.exe", executable); break;
    case 2:
      write_file(home / "bin" / "java", executable);
      write_file(home / "bin" / "java.exe", "MZ");
      break;
    default: fs::create_directories(home / "bin" / "java"); break;  // a folder is no executable
  }

  const auto runtime = JavaRuntime::inspect(home);
  if (fifo_release && runtime) fail("a FIFO read as a release file");
  if (!runtime) {
    // Nothing else finds what does not inspect.
    if (JavaRuntime::at(home / "bin" / "java") || JavaRuntime::at(top))
      fail("found from another path though no Java home");
    java::JavaLocator locator;
    locator.roots.push_back(root);
    if (!locator.discover().empty()) fail("discovered though no Java home");
    return;
  }
  check_runtime_shape(*runtime, home);
  // An architecture not from the release file is one the executable's header names.
  if (release.find("OS_ARCH") == std::string_view::npos && runtime->architecture &&
      *runtime->architecture != "aarch64" && *runtime->architecture != "x86_64" && *runtime->architecture != "x86")
    fail("an architecture the header cannot name");

  // Inspecting again, from another path a person gives, or by discovery gives the same.
  if (JavaRuntime::inspect(home) != runtime) fail("inspects differently again");
  if (JavaRuntime::at(runtime->java) != runtime) fail("another runtime from its bin/java");
  if (JavaRuntime::at(top) != runtime) fail("another runtime from its folder");
  java::JavaLocator locator;
  locator.roots.push_back(root);
  const auto found = locator.discover();
  if (found.size() != 1 || found.front() != *runtime) fail("discovery lists another runtime");

  // What was read writes back as a release file that reads the same.
  std::string written = quoted_line("JAVA_VERSION", runtime->version);
  if (runtime->implementor) written += quoted_line("IMPLEMENTOR", *runtime->implementor);
  if (runtime->architecture) written += quoted_line("OS_ARCH", *runtime->architecture);
  write_file(home / "release", written);
  if (JavaRuntime::inspect(home) != runtime) fail("the written-back release file reads differently");
}

// --- 1: a folder tree ---------------------------------------------------------------------

constexpr std::string_view names[] = {
    "roots",       "runtimes",           "path",  "jdk-17",     "jdk-21.0.2+13", "Contents", "Home", "bin", "libexec",
    "openjdk.jdk", "java-runtime-gamma", "linux", "jre.bundle", "current",       "release",  "java", ".",   "..",
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  std::uint8_t byte() { return empty() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
  std::string_view text(std::size_t most) {
    const std::size_t size = std::min<std::size_t>(byte() % (most + 1), bytes_.size() - std::min(at_, bytes_.size()));
    const auto out = bytes_.substr(std::min(at_, bytes_.size()), size);
    at_ += size;
    return out;
  }
  // One to four names below the scratch folder, never through "." or "..".
  fs::path place(const fs::path& root) {
    fs::path path = root;
    const int depth = 1 + byte() % 4;
    for (int i = 0; i < depth; ++i) path /= names[byte() % (std::size(names) - 2)];
    return path;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// Every place the locator searches, as it describes them, for the tree as it now is.
std::vector<fs::path> searched_places(const java::JavaLocator& locator) {
  std::vector<fs::path> places;
  auto children = [](const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      out.push_back(it->path());
    return out;
  };
  auto add = [&](const fs::path& candidate) {
    places.push_back(regular(candidate / "release") ? candidate : candidate / "Contents" / "Home");
  };
  for (const auto& root : locator.roots) {
    add(root);
    for (const auto& child : children(root)) {
      add(child);
      add(child / "libexec/openjdk.jdk/Contents/Home");
    }
  }
  for (const auto& root : locator.runtime_roots) {
    for (const auto& component : children(root)) {
      for (const auto& platform : children(component)) {
        add(platform / component.filename());
        add(platform / component.filename() / "jre.bundle");
      }
    }
  }
  for (const auto& executable : locator.executables) {
    std::error_code error;
    const auto resolved = fs::canonical(executable, error);
    if (!error) places.push_back(resolved.parent_path().parent_path());
  }
  return places;
}

fs::path resolved(const fs::path& path) {
  std::error_code error;
  auto out = fs::canonical(path, error);
  return error ? path : out;
}

void check_tree(std::string_view bytes) {
  // Links only lead inside the tree; the folders around it are room to spare should one not.
  const Scratch scratch;
  const fs::path root = scratch.path() / "a" / "b" / "c" / "tree";
  fs::create_directories(root);
  Reader in(bytes);
  for (int step = 0; step < 24 && !in.empty(); ++step) {
    const std::uint8_t op = in.byte();
    const fs::path at = in.place(root);
    std::error_code error;
    switch (op % 6) {
      case 0: fs::create_directories(at, error); break;
      case 1: {
        std::string release = quoted_line("JAVA_VERSION", std::to_string(in.byte() % 30));
        if (const auto arch = in.byte() % 4) release += quoted_line("OS_ARCH", arch == 1 ? "aarch64" : "amd64");
        write_file(at / "release", release);
        break;
      }
      case 2: write_file(at / "release", in.text(48)); break;
      case 3:
        write_file(at / "bin" / (in.byte() % 4 == 0 ? "java.exe" : "java"), elf_header(in.byte() % 2 ? 62 : 183));
        break;
      case 4: {
        // A link to another place in the tree, by its absolute or relative path.
        // A relative one climbs from where the link really is, so it stays inside too.
        const fs::path target = in.place(root);
        const fs::path folder = made_folder(at.parent_path());
        if (in.byte() % 2)
          fs::create_symlink(target, at, error);
        else if (!folder.empty())
          fs::create_symlink(target.lexically_relative(folder), at, error);
        break;
      }
      default: {
        // A link that loops: to its own folder, the one above (never above the tree), or itself.
        const fs::path folder = made_folder(at.parent_path());
        const std::string targets[] = {".", folder == root ? "." : "..", at.filename().string()};
        fs::create_symlink(targets[in.byte() % 3], at, error);
        break;
      }
    }
  }

  java::JavaLocator locator;
  locator.roots = {root / "roots", root / "roots" / "jdk-17"};
  locator.runtime_roots = {root / "runtimes"};
  locator.executables = {root / "path" / "java", root / "path" / "bin" / "java"};
  const auto found = locator.discover();

  std::vector<fs::path> homes;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& runtime = found[i];
    // Newest major first, then by path.
    if (i > 0) {
      const auto& before = found[i - 1];
      if (before.major < runtime.major || (before.major == runtime.major && java::path_less(runtime.home, before.home)))
        fail("discovery out of order");
    }
    check_runtime_shape(runtime, runtime.home);
    if (JavaRuntime::inspect(runtime.home) != runtime) fail("a discovered runtime inspects differently");
    auto key = resolved(runtime.home);
    // Only a search path's executable may lead above the tree, to the folder two up from it.
    if (!inside(key, root) &&
        std::none_of(locator.executables.begin(), locator.executables.end(), [&](const fs::path& executable) {
          return java::same_path(resolved(executable).parent_path().parent_path(), key);
        }))
      fail("a home outside the searched folders");
    if (std::any_of(homes.begin(), homes.end(), [&](const fs::path& seen) { return java::same_path(seen, key); }))
      fail("a home listed twice");
    homes.push_back(std::move(key));
  }
  // Every home at a searched place is listed.
  for (const auto& place : searched_places(locator)) {
    if (!regular(place / "release") || !JavaRuntime::inspect(place)) continue;
    const auto key = resolved(place);
    if (std::none_of(homes.begin(), homes.end(), [&](const fs::path& home) { return java::same_path(home, key); }))
      fail("a home at a searched place left out");
  }
}

// --- 2: the choice ------------------------------------------------------------------------

void check_choice(std::string_view bytes) {
  Reader in(bytes);
  const HostProfile hosts[] = {
      {"", PlatformFamily::linux(), MachineArchitecture::x86_64(), {}},
      {"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}},
      {"", PlatformFamily::windows(), MachineArchitecture::arm64(), {}},
      {"", PlatformFamily::linux(), MachineArchitecture::arm64(), {}},
  };
  const HostProfile& host = hosts[in.byte() % 4];
  const char* const games[] = {"1.20.6", "1.12.2", "1.7.10", "1.18.2", "b1.7.3", "24w14a", "1.21.1-pre1", "1.16.5"};
  using tervane_core::instances::Loader;
  const Loader loaders[] = {Loader::Vanilla, Loader::Forge, Loader::NeoForge, Loader::Fabric};
  const std::uint8_t need = in.byte();
  std::optional<std::uint32_t> required;
  if (need & 0x80) required = in.byte() % 26;
  auto needs = java::JavaNeeds::create(games[need % 8], loaders[(need >> 3) % 4], required);
  const char* const natives[] = {"osx", "macos-arm64", "windows", "windows-arm64", "linux"};
  for (int i = in.byte() % 3; i > 0; --i) needs.natives.emplace_back(natives[in.byte() % 5]);
  needs.legacy_launchwrapper = need & 0x40;

  std::vector<JavaRuntime> runtimes;
  const char* const architectures[] = {"x86_64", "aarch64", "amd64", "x86"};
  for (int i = in.byte() % 7; i > 0 && !in.empty(); --i) {
    JavaRuntime runtime;
    runtime.home = fs::path("/opt/java") / std::to_string(runtimes.size());
    runtime.java = runtime.home / "bin" / "java";
    runtime.version = std::string(in.text(16));
    runtime.major = java::parse_major(runtime.version).value_or(in.byte() % 26);
    if (const auto arch = in.byte() % 5) runtime.architecture = architectures[arch - 1];
    runtimes.push_back(std::move(runtime));
  }

  const auto all = java::rules(needs, host.family, host.architecture);
  auto hard_broken = [&](const JavaRuntime& runtime) {
    return std::count_if(all.begin(), all.end(),
                         [&](const java::JavaRule& rule) { return !rule.soft() && rule.broken_by(runtime); });
  };
  auto broken = [&](const JavaRuntime& runtime) {
    return std::count_if(all.begin(), all.end(), [&](const java::JavaRule& rule) { return rule.broken_by(runtime); });
  };
  const auto choice = java::choose(runtimes, needs, std::nullopt, host);
  const bool any_fits = std::any_of(runtimes.begin(), runtimes.end(),
                                    [&](const JavaRuntime& runtime) { return hard_broken(runtime) == 0; });
  if (choice.has_value() != any_fits) fail("a choice made or missed");
  if (choice) {
    if (choice->from_game_path || hard_broken(choice->runtime) != 0 || choice->breaks_required())
      fail("an automatic choice breaks a hard rule");
    if (std::find(runtimes.begin(), runtimes.end(), choice->runtime) == runtimes.end())
      fail("a choice not among the runtimes");
    if (static_cast<std::ptrdiff_t>(choice->broken.size()) != broken(choice->runtime))
      fail("a choice's broken rules miscounted");
    for (const auto& runtime : runtimes)
      if (hard_broken(runtime) == 0 && broken(runtime) < broken(choice->runtime))
        fail("a choice passes over a better runtime");
    // The homes differ, so the order the runtimes were found in does not matter.
    std::vector<JavaRuntime> reversed(runtimes.rbegin(), runtimes.rend());
    if (java::choose(reversed, needs, std::nullopt, host) != choice) fail("a choice that depends on the order");
  }
  // The game's own Java, when it is one of those found, is taken as it is.
  if (!runtimes.empty()) {
    const auto& own = runtimes[in.byte() % runtimes.size()];
    const auto taken = java::choose(runtimes, needs, own.java, host);
    if (!taken || !taken->from_game_path || taken->runtime != own ||
        static_cast<std::ptrdiff_t>(taken->broken.size()) != broken(own))
      fail("the game's own Java not taken as it is");
  }
  (void)java::install_major(needs, host);
}

}  // namespace

int java_home_fuzz(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 3) {
    case 0: check_home(data[1], rest); break;
    case 1: check_tree(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)); break;
    default: check_choice(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)); break;
  }
  return 0;
}

}  // namespace fuzz_targets
