// ReleaseManifest::build_launch_plan: a resolved release and a launch context become the
// class path, native archives, downloads and rendered arguments of one start.
#include "tervane_minecraft/launch_plan.hpp"

#include <set>
#include <tuple>

#include "tervane_minecraft/release/release_manifest.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_minecraft::release {
namespace {

// A library counts once per artifact, whatever its version, and its native archive apart.
using LibraryIdentity = std::tuple<std::string, std::string, std::optional<std::string>, std::string, bool>;

// An entry without an address passes. Unlike `installed_file`, this has no fallback: the logging
// files it is used for fail the plan on any refused address.
std::expected<void, LaunchError> check_address(const DownloadDescriptor& download) {
  const auto url = download.download_url();
  if (url && !download_address_allowed(*url, download.expected_sha1())) {
    return std::unexpected(LaunchError(LaunchError::Kind::UnsafeAddress, std::string(*url)));
  }
  return {};
}

// A file of the installation (a library or the client jar): plain http without a checksum
// only makes it not downloadable, since it may be installed already; any other refused
// address fails the plan.
std::expected<RequiredDownload, LaunchError> installed_file(std::filesystem::path path, DownloadDescriptor download) {
  RequiredDownload required{std::move(path), std::move(download)};
  const auto url = required.download.download_url();
  if (!url || download_address_allowed(*url, required.download.expected_sha1())) return required;
  const auto colon = url->find(':');
  if (colon == std::string_view::npos || !tervane_text::equals_ignoring_ascii_case(url->substr(0, colon), "http")) {
    return std::unexpected(LaunchError(LaunchError::Kind::UnsafeAddress, std::string(*url)));
  }
  // The address is copied before the reset below removes it from the descriptor;
  // `LaunchPlan::check_present` later reports this copy.
  required.refused_address = std::string(*url);
  required.download.url.reset();
  return required;
}

std::expected<void, LaunchError> check_name(std::string_view name) {
  if (!is_plain_name(name)) return std::unexpected(LaunchError(LaunchError::Kind::UnsafeName, std::string(name)));
  return {};
}

}  // namespace

// Works in stages that depend on each other: refuse unusable releases, collect files, render
// arguments from the finished class path, then fill the plan. The first error ends the build, so a
// caller never gets a partial plan.
std::expected<LaunchPlan, LaunchError> ReleaseManifest::build_launch_plan(const LaunchContext& context) const {
  using Kind = LaunchError::Kind;
  const auto fail = [](Kind kind, std::string detail) { return std::unexpected(LaunchError(kind, std::move(detail))); };
// Returns from the enclosing method on failure. The do/while wrapper makes it a single statement,
// which the unbraced `if` and `for` uses below rely on.
#define TRY_LAUNCH(expr)                                  \
  do {                                                    \
    if (auto checked = (expr); !checked) {                \
      return std::unexpected(std::move(checked.error())); \
    }                                                     \
  } while (false)

  const HostProfile& host = context.host();
  const LaunchDirectories& directories = context.directories();

  // Parents and patches must already be merged into this release; otherwise the plan would be
  // built from an incomplete library and argument list.
  if (inherits_from) return fail(Kind::UnresolvedParent, id);
  if (!patches.empty()) return fail(Kind::PendingPatches, id);
  if (!host.allows(compatibility_rules)) return fail(Kind::BlockedOnHost, id);
  if (!main_class || tervane_text::is_blank(*main_class)) return fail(Kind::NoMainClass, id);

  // These names become files and folders of the installation; none may step outside them.
  const std::string jar_name = jar.value_or(id);
  TRY_LAUNCH(check_name(id));
  TRY_LAUNCH(check_name(jar_name));
  if (asset_index) TRY_LAUNCH(check_name(asset_index->id));
  if (logging) {
    for (const auto& [side, configuration] : *logging) TRY_LAUNCH(check_name(configuration.file.id));
  }

  LaunchPlan plan;
  std::set<LibraryIdentity> seen;
  std::set<std::filesystem::path> download_paths;
  std::set<std::filesystem::path> classpath_paths;
  // The set detects repeats while the vector keeps the order of first insertion, which becomes the
  // launch order.
  const auto add_to_classpath = [&](const std::filesystem::path& path) {
    if (classpath_paths.insert(path).second) plan.classpath.push_back(path);
  };

  for (const LibraryDependency& library : libraries) {
    // Rules are tested before the identity is recorded, so an entry blocked on this host cannot
    // displace a later allowed one.
    if (!host.allows(library.rules)) continue;
    ResolvedLibraryFile file = library.resolve_file(host, context.library_repository());
    LibraryIdentity identity{library.name.group, library.name.artifact, library.name.classifier, library.name.extension,
                             file.native};
    // The first allowed entry wins: if version 1.0 of an artifact is listed before 2.0 and the
    // rest of the identity matches, 2.0 is dropped.
    if (!seen.insert(std::move(identity)).second) continue;

    auto path = join_relative(directories.libraries, file.path.native());
    if (!path) return std::unexpected(path.error());

    // Such a library is neither downloaded nor added to `natives`; it only joins the class path,
    // and only when it is not native.
    if (file.skip_download) {
      if (!file.native) add_to_classpath(*path);
      continue;
    }
    // Different identities can still resolve to one path. The file is then requested once; a
    // repeated native is skipped, while a repeated ordinary library goes on to the class path
    // check.
    if (download_paths.insert(*path).second) {
      auto required = installed_file(*path, std::move(file.download));
      if (!required) return std::unexpected(required.error());
      // Copied, not moved, because a native archive takes the same descriptor just below.
      plan.required_downloads.push_back(*required);
      if (file.native) {
        plan.natives.push_back(NativeArchive{*path, std::move(file.exclude), std::move(required->download)});
        continue;
      }
    } else if (file.native) {
      continue;
    }
    add_to_classpath(*path);
  }

  // The client jar follows all libraries on the class path, and is listed even when the release
  // offers no client download.
  const std::filesystem::path jar_path = directories.versions / jar_name / (jar_name + ".jar");
  add_to_classpath(jar_path);
  if (downloads) {
    if (auto client = downloads->find("client"); client != downloads->end() && download_paths.insert(jar_path).second) {
      auto required = installed_file(jar_path, client->second);
      if (!required) return std::unexpected(required.error());
      plan.required_downloads.push_back(std::move(*required));
    }
  }
  if (asset_index && !download_address_allowed(asset_index->url, asset_index->sha1)) {
    return fail(Kind::UnsafeAddress, asset_index->url);
  }
  if (logging) {
    for (const auto& [side, configuration] : *logging) TRY_LAUNCH(check_address(configuration.file.download));
  }

  const std::string separator = host.family.kind() == PlatformFamily::Kind::Windows ? ";" : ":";
  std::string classpath_text;
  for (const std::filesystem::path& entry : plan.classpath) {
    // Testing for empty text avoids a leading separator: a.jar and b.jar become "a.jar;b.jar" on
    // Windows and "a.jar:b.jar" elsewhere.
    if (!classpath_text.empty()) classpath_text += separator;
    classpath_text += path_text(entry);
  }

  // Works on a copy, so the caller's context stays unchanged. The assignments below replace values
  // of the same name that the context supplied, and must precede the rendering.
  Variables variables = context.variables();
  variables.insert_or_assign("classpath", std::move(classpath_text));
  variables.insert_or_assign("classpath_separator", separator);
  variables.insert_or_assign("version_name", id);
  variables.insert_or_assign("assets_index_name", asset_index ? asset_index->id : std::string("legacy"));
  variables.insert_or_assign("primary_jar_name", jar_name + ".jar");

  auto jvm = (arguments && arguments->jvm) ? render_templates(*arguments->jvm, host, variables)
                                           : render_templates(default_jvm_arguments(), host, variables);
  if (!jvm) return std::unexpected(jvm.error());

  std::expected<std::vector<std::string>, LaunchError> game;
  // The legacy line takes precedence when a release has both forms. It is split before values are
  // filled in, so a player name containing a space remains one argument.
  if (minecraft_arguments) {
    auto tokens = tokenize_legacy_arguments(*minecraft_arguments);
    if (!tokens) return std::unexpected(tokens.error());
    game = render_legacy_tokens(*tokens, variables);
  } else if (arguments && arguments->game) {
    game = render_templates(*arguments->game, host, variables);
  } else {
    game = render_templates(default_game_arguments(), host, variables);
  }
  if (!game) return std::unexpected(game.error());
#undef TRY_LAUNCH

  plan.logging = logging;
  plan.id = id;
  // The dereference relies on the main class check at the top.
  plan.main_class = *main_class;
  plan.jvm_arguments = std::move(*jvm);
  plan.game_arguments = std::move(*game);
  plan.java_version = java_version;
  plan.asset_index = asset_index;
  return plan;
}

}  // namespace tervane_minecraft::release
