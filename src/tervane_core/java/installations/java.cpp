/*
 * Answers what Java runtimes there are and which one suits a game, and saves the Java settings.
 * Lookups take a settings snapshot, scan the disk and match homes against the disabled list;
 * `instance_java` adds the game's needs and passes both to the choosing functions. Most setters
 * copy a list under the settings lock, edit it and save it before letting go, so no change made in
 * between is lost. The address checks and the list address at the end serve the installs and
 * `java_offers`.
 */
#include "tervane_core/java/installations/java.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "tervane_core/java/downloads/graalvm.hpp"
#include "tervane_core/java/java_locator.hpp"
#include "tervane_core/network/fetch_decoded.hpp"
#include "tervane_core/network/fetch_error.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::java::installations {
namespace {

namespace fs = std::filesystem;
using tervane_minecraft::HostProfile;

std::string bytes_text(const tervane_transfer::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool listed(const std::vector<fs::path>& list, const fs::path& path) {
  return std::any_of(list.begin(), list.end(), [&](const fs::path& entry) { return same_path(entry, path); });
}

// True for https addresses below one of `origins`.
bool below_origin(std::string_view url, std::initializer_list<std::string_view> origins) {
  // The slash right after the origin keeps out hosts that merely begin with the same letters: for
  // an origin of 20 characters, the character at index 20 must be '/'. An origin that is empty or
  // not https matches nothing.
  return std::any_of(origins.begin(), origins.end(), [&](std::string_view origin) {
    return origin.starts_with("https://") && url.size() > origin.size() && url.starts_with(origin) &&
           url[origin.size()] == '/';
  });
}

// HOME wins when both variables are set.
std::optional<fs::path> home_folder(const platform::Environment& environment) {
  if (auto home = platform::variable(environment, "HOME")) return fs::path(*home);
  if (auto profile = platform::variable(environment, "USERPROFILE")) return fs::path(*profile);
  return std::nullopt;
}

}  // namespace

std::string install_subject(JavaSource source, std::optional<std::uint32_t> major, JavaBuild build) {
  std::string subject;
  if (source == JavaSource::OracleGraalVm) {
    subject = major ? fmt::format("{} \u00b7 Oracle GraalVM", *major) : std::string("Oracle GraalVM");
  } else if (major) {
    subject = std::to_string(*major);
  }
  // With neither a major nor a GraalVM source the subject is empty, so an Intel build stands alone
  // as "Intel" without a separator.
  if (build == JavaBuild::Intel) subject = subject.empty() ? std::string("Intel") : subject + " \u00b7 Intel";
  return subject;
}

std::vector<JavaRuntime> Java::discover_java(const std::vector<fs::path>& extra_roots) const {
  try {
    auto environment = platform::current_environment();
    auto locator =
        JavaLocator::standard(HostProfile::current(), home_folder(environment), h_.layout.root(), environment);
    // The extra roots add to the standard places and do not replace them.
    locator.roots.insert(locator.roots.end(), extra_roots.begin(), extra_roots.end());
    return locator.discover();
  } catch (...) {
    return {};
  }
}

JavaEnvironment Java::environment() const {
  JavaEnvironment out{h_.settings->snapshot(), {}};
  // Scans with the roots of the very snapshot it returns, so the settings and the runtimes in the
  // answer belong together.
  auto found = discover_java(out.settings.extra_java_roots);
  for (auto& runtime : found) {
    if (!listed(out.settings.disabled_java, runtime.home)) out.runtimes.push_back(std::move(runtime));
  }
  return out;
}

std::vector<InstallationRow> Java::java_installations() const {
  auto settings = h_.settings->snapshot();
  std::vector<InstallationRow> rows;
  for (auto& runtime : discover_java(settings.extra_java_roots)) {
    // Worked out before the move below, which takes `runtime.home` with it.
    bool disabled = listed(settings.disabled_java, runtime.home);
    rows.push_back({std::move(runtime), disabled});
  }
  return rows;
}

std::optional<JavaRuntime> Java::runtime_in(const fs::path& folder) {
  if (auto runtime = JavaRuntime::inspect(folder)) return runtime;
  // The layout of a macOS Java bundle, tried only when the folder itself holds no runtime.
  return JavaRuntime::inspect(folder / "Contents" / "Home");
}

Result<InstanceJava> Java::instance_java(const std::string& instance_id) const {
  instances::InstanceRecord record;
  storage::LaunchFolders folders;
  {
    // `found` points into the store, so the record and its folders are copied before the lock is
    // released. The disk scan below then runs without holding up other users of the instances.
    auto store = h_.instances.lock();
    const auto* found = store->get(instance_id);
    if (!found) return std::unexpected(ServiceError::no_instance(instance_id));
    record = *found;
    folders = store->directories(record);
  }
  auto environment = this->environment();
  try {
    const auto host = HostProfile::current();
    // The needs come from the release's own JSON file where it can be read and decoded. Without a
    // release id or a usable file they are built from the game version and loader alone, and no
    // error is reported.
    std::optional<JavaNeeds> needs;
    if (auto release = record.release_id()) {
      std::ifstream in(folders.versions / *release / fmt::format("{}.json", *release), std::ios::binary);
      if (in) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A read that broke off midway would leave cut text, which is not decoded.
        if (!in.bad()) {
          if (auto document = tervane_minecraft::release::ReleaseManifest::decode_json(text)) {
            needs = JavaNeeds::of_release(record, *document);
          }
        }
      }
    }
    if (!needs) needs = JavaNeeds::create(record.game_version, record.loader, std::nullopt);
    InstanceJava out;
    out.chosen = choose(environment.runtimes, *needs, record.settings.java_path, host);
    out.major_to_install = install_major(*needs, host);
    out.build_to_install = install_build(*needs, host) ? JavaBuild::Intel : JavaBuild::Any;
    out.automatic = choose(environment.runtimes, *needs, std::nullopt, host);
    // Moved only after both `choose` calls, which still read the list.
    out.usable_runtimes = std::move(environment.runtimes);
    out.auto_install = environment.settings.auto_install_java;
    return out;
  } catch (const std::exception& failure) {
    return std::unexpected(ServiceError::io(failure.what()));
  }
}

Result<JavaRuntime> Java::add_java(const fs::path& path) const {
  std::vector<fs::path> candidates{path};
  std::error_code ec;
  // For a chosen program such as "jdk/bin/java" the folder two levels up, "jdk", is tried first,
  // then the path itself. A folder is tried only as given.
  if (fs::is_regular_file(path, ec) && path.has_parent_path() && path.parent_path().has_parent_path()) {
    candidates.insert(candidates.begin(), path.parent_path().parent_path());
  }
  for (const auto& candidate : candidates) {
    std::vector<JavaRuntime> found;
    try {
      // This locator gets the candidate as its one added root, unlike `discover_java`, which
      // starts from the standard places.
      JavaLocator locator;
      locator.roots.push_back(candidate);
      found = locator.discover();
    } catch (...) {
      found.clear();
    }
    if (found.empty()) continue;
    // Taken only after the scan, then held from reading the roots to saving them.
    auto settings = h_.settings->lock();
    auto roots = settings->settings().extra_java_roots;
    // A root already listed is not added twice, and the call still succeeds with the runtime
    // found.
    if (!listed(roots, candidate)) {
      roots.push_back(candidate);
      if (auto saved = settings->set_java_roots(std::move(roots)); !saved) {
        return std::unexpected(ServiceError(std::move(saved.error())));
      }
    }
    return std::move(found.front());
  }
  return std::unexpected(ServiceError::no_java(path));
}

Result<void> Java::set_java_disabled(const fs::path& home, bool disabled) const {
  auto settings = h_.settings->lock();
  auto list = settings->settings().disabled_java;
  // Removing first serves both directions: enabling ends here, and disabling twice still leaves a
  // single entry.
  std::erase_if(list, [&](const fs::path& entry) { return same_path(entry, home); });
  if (disabled) list.push_back(home);
  if (auto saved = settings->set_disabled_java(std::move(list)); !saved) {
    return std::unexpected(ServiceError(std::move(saved.error())));
  }
  return {};
}

Result<void> Java::remove_java(const fs::path& path) const {
  // The install folder is the first component below "runtimes", compared by components.
  const fs::path runtimes = h_.layout.runtimes().lexically_normal();
  // With "runtimes" at "/d/runtimes", the path "/d/runtimes/java-17/bin" leaves `g` at "java-17",
  // and that whole folder is removed, not just "bin".
  const fs::path given = path.lexically_normal();
  auto r = runtimes.begin();
  auto g = given.begin();
  for (; r != runtimes.end() && g != given.end(); ++r, ++g) {
    if (r->empty()) break;  // a trailing separator
    if (*r != *g) return std::unexpected(ServiceError::no_java(path));
  }
  // The path ended before "runtimes" did, so it names a folder above it.
  if (r != runtimes.end() && !r->empty()) return std::unexpected(ServiceError::no_java(path));
  // The path is "runtimes" itself, with or without a trailing separator, or a dot name; going on
  // would delete more than one runtime.
  if (g == given.end() || g->empty() || *g == "." || *g == "..") return std::unexpected(ServiceError::no_java(path));
  const fs::path folder = h_.layout.runtimes() / *g;
  // A folder that holds no runtime is refused rather than deleted.
  if (!runtime_in(folder)) return std::unexpected(ServiceError::no_java(path));

  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) return std::unexpected(ServiceError(ec));
  // Raised before the settings are saved, because the files are gone even if that save fails.
  h_.context.bump(context::RevisionKind::JavaRuntimes);

  auto settings = h_.settings->lock();
  auto list = settings->settings().disabled_java;
  // Drops the switched-off mark, so that a runtime installed at this path later does not start out
  // disabled.
  if (listed(list, path)) {
    std::erase_if(list, [&](const fs::path& entry) { return same_path(entry, path); });
    if (auto saved = settings->set_disabled_java(std::move(list)); !saved) {
      return std::unexpected(ServiceError(std::move(saved.error())));
    }
  }
  return {};
}

Result<void> Java::set_java_roots(std::vector<fs::path> roots) const {
  auto settings = h_.settings->lock();
  if (auto saved = settings->set_java_roots(std::move(roots)); !saved) {
    return std::unexpected(ServiceError(std::move(saved.error())));
  }
  return {};
}

Result<void> Java::set_java_source(JavaSource source) const {
  auto settings = h_.settings->lock();
  if (auto saved = settings->set_java_source(source); !saved) {
    return std::unexpected(ServiceError(std::move(saved.error())));
  }
  return {};
}

std::vector<JavaOffer> Java::java_offers() const {
  const auto host = HostProfile::current();
  // Starts with no majors and stays so when the chain, the download or the parsing fails; the
  // GraalVM offer is returned regardless.
  JavaOffer mojang{JavaSource::Mojang, {}};
  if (auto chain = h_.network.chain()) {
    const auto url = runtime_list_url();
    auto majors = network::fetch_decoded(
        h_.network.fetcher(), chain->candidates(url),
        [&](const tervane_transfer::Bytes& bytes) -> std::expected<std::vector<std::uint32_t>, std::string> {
          const std::string text = bytes_text(bytes);
          if (!tervane_text::is_valid_utf8(text)) return std::unexpected(std::string("not UTF-8 text"));
          auto offered = offered_majors(text, host);
          if (!offered) return std::unexpected(offered.error().message());
          return std::move(*offered);
        },
        {}, chain->local_candidates(url));
    if (majors) mojang.majors = std::move(*majors);
  }
  return {std::move(mojang), JavaOffer{JavaSource::OracleGraalVm, graalvm::offered_majors(host)}};
}

AddressCheck Java::mojang_check() const {
  // The origins are copied into the check, so it stays valid apart from this service.
  return [launcher = h_.endpoints.launcher_meta, data = h_.endpoints.release_data,
          meta = h_.endpoints.version_meta](std::string_view url) {
    return is_trusted_source(url) || below_origin(url, {launcher, data, meta});
  };
}

AddressCheck Java::graalvm_check() const {
  return [origin = h_.endpoints.graalvm_download](std::string_view url) {
    return graalvm::is_trusted_source(url) || below_origin(url, {origin});
  };
}

std::string Java::runtime_list_url() const { return join_origin(h_.endpoints.launcher_meta, runtime_list_path); }

}  // namespace tervane_core::java::installations
