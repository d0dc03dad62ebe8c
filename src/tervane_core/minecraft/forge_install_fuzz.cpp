// Fuzz target of the Forge and NeoForge install profile: the installer's install_profile.json
// names the libraries to place, the data files to copy out of the jar and the processors to run
// with their jars, arguments and output checks. The input is the profile's text; a small
// installer jar in a scratch folder made for each input stands in for the real one. Whatever
// reads writes back to the same profile; every library, coordinate and data file lands inside the
// folder it belongs to (data files in the work folder, nothing else written), the launcher's own
// values cannot be replaced, declared outputs lie in the game's folders with lower-case hashes,
// and every error has a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "tervane_archive/zip.hpp"
#include "tervane_core/minecraft/forge_install.hpp"
#include "tervane_json/json.hpp"
#include "tervane_minecraft/launch.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace fuzz_targets {
namespace forge_install_checks {

namespace fs = std::filesystem;
namespace forge = tervane_core::minecraft::forge_install;

// True when `path`, taken lexically, lies below `folder` (or is it, with `itself`).
bool below(const fs::path& path, const fs::path& folder, bool itself = false) {
  if (!path.is_absolute()) return false;
  const fs::path normal = path.lexically_normal();
  auto at = normal.begin();
  for (const auto& part : folder) {
    if (at == normal.end() || *at != part) return false;
    ++at;
  }
  bool named = false;
  for (; at != normal.end(); ++at) {
    if (*at == "..") return false;
    if (!at->empty() && *at != ".") named = true;
  }
  return named || itself;
}

bool enclosed(std::string_view text, char first, char last) {
  return text.size() >= 2 && text.front() == first && text.back() == last;
}

void check_error(const forge::ForgeError& error) {
  if (error.message().empty()) std::abort();
}

// The installer's bytes: two data files and an embedded library.
const std::string& installer_bytes() {
  static const std::string bytes = [] {
    auto writer = tervane_archive::zip::Writer::create_in_memory({});
    if (!writer || !writer->add_bytes("install_profile.json", "{}") || !writer->add_bytes("version.json", "{}") ||
        !writer->add_bytes("data/client.lzma", "client patches") ||
        !writer->add_bytes("data/server.lzma", "server patches") ||
        !writer->add_bytes("maven/net/example/lib/1/lib-1.jar", "library"))
      std::abort();
    auto finished = writer->finish_bytes();
    if (!finished) std::abort();
    return std::move(*finished);
  }();
  return bytes;
}

// A scratch game folder holding the installer, made for one input and removed after it.
struct Scratch {
  tervane_testkit::TempDir folder{"tervane-forge-install-fuzz"};
  fs::path top = folder.path();
  forge::ProcessorPaths paths;
  std::set<fs::path> listing;

  Scratch() {
    paths = {top / "installer.jar", top / "libraries", top / "versions/forge/forge.jar", top,
             top / "versions/forge/installer-work"};
    fs::create_directories(top / "versions/forge");
    std::ofstream out(paths.installer, std::ios::binary);
    out << installer_bytes();
    out.close();
    if (!out) std::abort();
    listing = outside_work();
  }

  // Every file and folder of the scratch folder outside the work folder.
  std::set<fs::path> outside_work() const {
    std::set<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == paths.work) {
        it.disable_recursion_pending();
        continue;
      }
      found.insert(it->path());
    }
    return found;
  }
};

constexpr std::string_view game_version = "1.21.1";

forge::Variables own_values(const forge::ProcessorPaths& paths) {
  return {{"SIDE", "client"},
          {"MINECRAFT_JAR", paths.minecraft_jar.string()},
          {"MINECRAFT_VERSION", std::string(game_version)},
          {"ROOT", paths.root.string()},
          {"INSTALLER", paths.installer.string()},
          {"LIBRARY_DIR", paths.libraries.string()}};
}

void check_variables(const forge::InstallProfile& profile, const forge::Variables& vars,
                     const forge::ProcessorPaths& paths) {
  const forge::Variables own = own_values(paths);
  for (const auto& [name, value] : own) {
    const auto found = vars.find(name);
    if (found == vars.end() || found->second != value) std::abort();
  }
  for (const auto& [name, sided] : profile.data) {
    if (own.contains(name)) continue;
    const auto found = vars.find(name);
    if (found == vars.end()) std::abort();
    const std::string_view value = sided.client;
    if (enclosed(value, '[', ']')) {
      if (!below(found->second, paths.libraries)) std::abort();
    } else if (!enclosed(value, '\'', '\'') && value.starts_with('/')) {
      std::error_code code;
      if (!below(found->second, paths.work) || !fs::is_regular_file(found->second, code)) std::abort();
    }
  }
}

void check_processor(const forge::Processor& processor, const forge::Variables& vars,
                     const forge::ProcessorPaths& paths) {
  if (processor.runs_on_client() !=
      (!processor.sides || std::ranges::find(*processor.sides, "client") != processor.sides->end()))
    std::abort();
  const auto check_coordinate = [&](const tervane_minecraft::PackageCoordinate& coordinate) {
    const auto path = forge::artifact_path(paths.libraries, coordinate.to_string());
    if (!path) return check_error(path.error());
    if (!below(*path, paths.libraries)) std::abort();
    if (*path != *tervane_minecraft::join_relative(paths.libraries, coordinate.repository_path())) std::abort();
  };
  check_coordinate(processor.jar);
  for (const auto& coordinate : processor.classpath) check_coordinate(coordinate);
  for (const std::string& argument : processor.args) {
    const auto expanded = forge::expand(argument, vars, paths.libraries);
    if (!expanded) {
      if (expanded.error().kind() != forge::ForgeError::Kind::Profile) std::abort();
      check_error(expanded.error());
      continue;
    }
    if (enclosed(argument, '[', ']') && !below(*expanded, paths.libraries)) std::abort();
  }
  const auto outputs = forge::expected_outputs(processor, vars, paths.libraries);
  const auto present = forge::outputs_present(processor, vars, paths.libraries);
  if (!outputs) {
    if (outputs.error().kind() != forge::ForgeError::Kind::Profile || present) std::abort();
    check_error(outputs.error());
    return;
  }
  if (outputs->size() > processor.outputs.size()) std::abort();
  for (const auto& output : *outputs) {
    if (output.path != output.path.lexically_normal()) std::abort();
    // A folder itself is never a file with the hash, so naming one only fails the check.
    if (!below(output.path, paths.libraries, true) && !below(output.path, paths.root, true)) std::abort();
    for (const char c : output.sha1)
      if (c >= 'A' && c <= 'Z') std::abort();
  }
  // Nothing the processors would make is there, so nothing counts as done.
  if (!present || *present) std::abort();
}

void check_libraries(const forge::InstallProfile& profile, const fs::path& libraries) {
  tervane_minecraft::HostProfile windows;
  windows.family = tervane_minecraft::PlatformFamily::windows();
  for (const auto& host : {tervane_minecraft::HostProfile::current(), windows}) {
    for (const auto& library : profile.libraries) {
      const auto file = library.resolve_file(host);
      const auto target = tervane_minecraft::join_relative(libraries, file.path.generic_string());
      if (target && !below(*target, libraries)) std::abort();
    }
  }
}

}  // namespace forge_install_checks

int forge_install_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace forge_install_checks;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto profile = forge::read_install_profile(text);
  if (!profile) {
    const auto kind = profile.error().kind();
    if (kind != forge::ForgeError::Kind::LegacyFormat && kind != forge::ForgeError::Kind::Unreadable) std::abort();
    check_error(profile.error());
    return 0;
  }

  const auto written = tervane_json::write_compact(*profile);
  if (!written) std::abort();
  const auto again = forge::read_install_profile(*written);
  if (!again || tervane_json::write_compact(*again) != *written) std::abort();

  const Scratch place;
  const forge::ProcessorPaths& paths = place.paths;
  auto vars = forge::variables(*profile, game_version, paths);
  if (vars) {
    check_variables(*profile, *vars, paths);
  } else {
    check_error(vars.error());
    vars = own_values(paths);
  }
  if (place.outside_work() != place.listing) std::abort();

  for (const auto& processor : profile->processors) check_processor(processor, *vars, paths);

  // No library is in place, so a profile that names a patched client is never patched.
  const auto client = profile->data.find("PATCHED");
  const bool names_client = client != profile->data.end() && enclosed(client->second.client, '[', ']');
  if (forge::patched(*profile, paths.libraries) == names_client) std::abort();

  check_libraries(*profile, paths.libraries);
  return 0;
}

}  // namespace fuzz_targets
