/*
 * Finds the release manifest a launch runs from. `load_release` prefers the merged document stored
 * under the versions folder; without one it takes the game's own manifest and, for a modded
 * instance, joins it with the loader's profile. That profile comes out of an installer jar, which
 * `ensure_installer` makes ready, or is fetched as a document. Ids become folder names, so they
 * pass `checked_release_id` before any path is built from them. Cancellation keeps its own error
 * all the way up, apart from real failures.
 */
#include "tervane_core/launching/launcher/release.hpp"

#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/minecraft/catalog.hpp"
#include "tervane_core/minecraft/forge_install.hpp"
#include "tervane_core/minecraft/install/files.hpp"
#include "tervane_core/minecraft/loader.hpp"
#include "tervane_core/network/fetch_decoded.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_minecraft/release/release_set.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::launching::launcher {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
using tervane_minecraft::release::ReleaseManifest;

namespace {

// Gives nothing when the file cannot be opened or its text is not valid UTF-8; both callers then
// go on as if no document were stored. An empty file still counts as text and is left for the
// decoder to refuse.
std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !tervane_text::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// A cancelled fetch stays a cancellation, so a launch the player stopped is not reported as an
// unavailable release.
LaunchServiceError fetch_failure(const network::FetchError& error) {
  if (error.kind() == network::FetchError::Kind::Cancelled) return LaunchServiceError::cancelled();
  return LaunchServiceError::release_unavailable(error.message());
}

// The text is refused, not altered, when it cannot serve as a single path component; `what` only
// names it in the message.
std::expected<void, LaunchServiceError> check_name(std::string_view what, std::string_view text) {
  if (storage::is_plain_component(text)) return {};
  return std::unexpected(
      LaunchServiceError::message(fmt::format("the {} {} cannot be used as a folder name", what, quoted(text))));
}

// These two loaders hand over their profile inside an installer jar; for the others the loader
// address leads to the profile itself.
bool installer_loader(instances::Loader loader) {
  return loader == instances::Loader::Forge || loader == instances::Loader::NeoForge;
}

// A Fabric or Quilt launch profile, refused unless it reads as a release with a main class.
std::expected<std::string, LaunchServiceError> fetch_profile(const tt::TransferEngine& fetcher,
                                                             const tt::SourceChain& chain, const std::string& url,
                                                             std::string_view id, std::string_view game,
                                                             const tt::CancellationToken& token) {
  // The callback checks the downloaded bytes and returns the normalized text. The manifest it
  // decodes serves only as a check and is dropped; `load_release` decodes the text again.
  auto profile = network::fetch_decoded(
      fetcher, chain.candidates(url),
      [&](const tt::Bytes& bytes) -> std::expected<std::string, std::string> {
        // A view of the downloaded bytes without a copy, so it must not outlive this callback.
        const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        auto normalized = minecraft::loader::normalize_profile(raw, id, game);
        if (!normalized) return std::unexpected(normalized.error().message());
        auto manifest = ReleaseManifest::decode_json(*normalized);
        if (!manifest) return std::unexpected("unexpected loader answer: " + manifest.error().message());
        // A missing main class is treated like an empty one, and the search below also refuses one
        // made of blanks alone: " \t" has no character outside the set, so the result is `npos`.
        const std::string main = manifest->main_class.value_or("");
        if (main.find_first_not_of(" \t\r\n") == std::string::npos) {
          return std::unexpected(minecraft::LoaderError::unexpected("loader profile has no main class").message());
        }
        return std::move(*normalized);
      },
      token, chain.local_candidates(url));
  if (!profile) return std::unexpected(fetch_failure(profile.error()));
  return std::move(*profile);
}

// Keeps cancellation apart in the same way as `fetch_failure`, here for the installer steps.
LaunchServiceError forge_failure(const minecraft::forge_install::ForgeError& error) {
  if (error.kind() == minecraft::forge_install::ForgeError::Kind::Cancelled) return LaunchServiceError::cancelled();
  return LaunchServiceError::forge(error);
}

}  // namespace

// Returns the path of a verified installer jar. A jar already on disk is used once its check
// passes, and the download is the last resort. When a jar on disk fails verification the error is
// returned and no new download is tried.
std::expected<fs::path, LaunchServiceError> ensure_installer(const tt::TransferEngine& engine,
                                                             const tt::SourceChain& chain,
                                                             const instances::InstanceRecord& record,
                                                             const ReleaseSources& sources,
                                                             const tt::CancellationToken& token) {
  namespace forge = minecraft::forge_install;
  auto id = checked_release_id(record);
  if (!id) return std::unexpected(id.error());
  // The loader version is dereferenced further down, both when verifying and when publishing, so a
  // record without one has to stop here.
  if (!record.loader_version) return std::unexpected(LaunchServiceError::no_loader_version());
  const fs::path jar = forge::installer_path(sources.versions, *id);
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be examined counts as not
  // there.
  if (fs::is_regular_file(jar, ec)) {
    // A jar verified earlier is trusted by the digest kept beside it; one that never was is
    // checked against its repository again.
    if (forge::check_installer(jar)) return jar;
    // This may need the network although the jar is on disk, which is why it takes the engine, the
    // endpoints and the token.
    auto verified = forge::verify_installer(engine, record.loader, record.game_version, *record.loader_version,
                                            sources.endpoints, jar, token);
    if (!verified) return std::unexpected(forge_failure(verified.error()));
    return jar;
  }
  // The address matters only for a download, so an instance whose jar is already on disk gets by
  // without one.
  if (!sources.loader_url) {
    return std::unexpected(LaunchServiceError::release_unavailable(
        fmt::format("{} is not installed and no loader address is known", *id)));
  }
  if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());
  // Downloaded beside the jar and moved to its path only once its digest matched: the
  // installer's path never holds a jar that was not verified.
  const fs::path staged = minecraft::install::unique_sibling(jar, "installer");
  auto request = tt::TransferRequest::create(jar.filename().string(), chain.candidates(*sources.loader_url), staged);
  if (!request) return std::unexpected(LaunchServiceError::install(request.error()));
  auto fetched = engine.transfer(std::move(*request), token);
  if (!fetched) {
    // The clean-up has its own error code, so a failed removal does not hide why the transfer
    // failed.
    std::error_code ignored;
    fs::remove(staged, ignored);
    // Asks the token instead of the transfer's error: any failure after a cancel request is
    // reported as cancelled.
    if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());
    return std::unexpected(LaunchServiceError::release_unavailable(fetched.error().message()));
  }
  // The jar's path is returned only after this succeeds; until then the download exists under its
  // staged name.
  auto published = forge::publish_verified_installer(engine, record.loader, record.game_version, *record.loader_version,
                                                     sources.endpoints, staged, jar, token);
  if (!published) return std::unexpected(forge_failure(published.error()));
  return jar;
}

// The game version is checked as well as the release id because `load_release` builds a path from
// each: the base document lies under the game version, the merged one under the id. A record that
// yields no id is reported as lacking its loader version.
std::expected<std::string, LaunchServiceError> checked_release_id(const instances::InstanceRecord& record) {
  if (auto checked = check_name("game version", record.game_version); !checked) return std::unexpected(checked.error());
  std::optional<std::string> id = record.release_id();
  if (!id) return std::unexpected(LaunchServiceError::no_loader_version());
  if (auto checked = check_name("release id", *id); !checked) return std::unexpected(checked.error());
  return std::move(*id);
}

// For "1.21.1" this is versions/1.21.1/1.21.1.json. The name is used as it is, so callers check it
// first.
fs::path release_document_path(const fs::path& versions, std::string_view name) {
  return versions / name / (std::string(name) + ".json");
}

// Tells only whether the document's file exists. It is not read, so a damaged one counts as
// present and the fault shows up in `load_release`. An unusable id or a file system error counts
// as absent.
bool release_present(const fs::path& versions, const instances::InstanceRecord& record) {
  auto id = checked_release_id(record);
  if (!id) return false;
  std::error_code ec;
  return fs::is_regular_file(release_document_path(versions, *id), ec);
}

// The stored text wins over the network, and `entry` is needed only when there is none. The text
// is returned undecoded, whichever way it was found.
std::expected<std::string, LaunchServiceError> read_or_fetch(
    const tt::TransferEngine& fetcher, const tt::SourceChain& chain, const fs::path& path, std::string_view name,
    const std::optional<tervane_minecraft::CatalogEntry>& entry, const tt::CancellationToken& token) {
  if (auto text = read_text(path)) return std::move(*text);
  if (!entry) {
    return std::unexpected(LaunchServiceError::release_unavailable(
        fmt::format("{} is not installed and no download address is known", name)));
  }
  auto document = minecraft::catalog::fetch_release(fetcher, chain, *entry, token);
  if (!document) return std::unexpected(fetch_failure(document.error()));
  return std::move(document->text);
}

std::expected<ReleaseManifest, LaunchServiceError> load_release(const tt::TransferEngine& fetcher,
                                                                const tt::SourceChain& chain,
                                                                const instances::InstanceRecord& record,
                                                                const ReleaseSources& sources,
                                                                const tt::CancellationToken& token) {
  // The id comes first because the stored document's path is built from it.
  auto id = checked_release_id(record);
  if (!id) return std::unexpected(id.error());
  // Checked here because a stored document is returned without any further look at the token.
  if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());

  // A stored merged document is the whole answer; one that does not decode is reported, since
  // falling back would hide a damaged installation.
  if (auto stored = read_text(release_document_path(sources.versions, *id))) {
    auto manifest = ReleaseManifest::decode_json(*stored);
    if (!manifest) return std::unexpected(LaunchServiceError::release(manifest.error()));
    return std::move(*manifest);
  }

  // The base document is looked up under the game version, not under the release id, so instances
  // with different loaders can share it.
  const std::string& game = record.game_version;
  auto base_text =
      read_or_fetch(fetcher, chain, release_document_path(sources.versions, game), game, sources.release, token);
  if (!base_text) return std::unexpected(base_text.error());
  auto base = ReleaseManifest::decode_json(*base_text);
  if (!base) return std::unexpected(LaunchServiceError::release(base.error()));
  // Without a loader the game's own manifest is already complete and nothing has to be merged.
  if (record.loader == instances::Loader::Vanilla) return std::move(*base);

  std::optional<std::string> profile_text;
  if (installer_loader(record.loader)) {
    // Forge and NeoForge carry their launch profile inside the installer.
    auto jar = ensure_installer(fetcher, chain, record, sources, token);
    if (!jar) return std::unexpected(jar.error());
    auto installer = minecraft::forge_install::read_installer(*jar);
    if (!installer) return std::unexpected(forge_failure(installer.error()));
    // The profile is normalized with the same id that `resolve` asks for at the end, and with the
    // game version whose manifest is its base.
    auto normalized = minecraft::loader::normalize_profile(installer->version_json, *id, game);
    if (!normalized) return std::unexpected(LaunchServiceError::release_unavailable(normalized.error().message()));
    profile_text = std::move(*normalized);
  } else {
    if (!sources.loader_url) {
      return std::unexpected(LaunchServiceError::release_unavailable(
          fmt::format("{} is not installed and no loader address is known", *id)));
    }
    // For these loaders `loader_url` is the address of the profile document, while
    // `ensure_installer` reads the same field as the address of a jar.
    auto fetched = fetch_profile(fetcher, chain, *sources.loader_url, *id, game, token);
    if (!fetched) return std::unexpected(fetched.error());
    profile_text = std::move(*fetched);
  }
  // Both branches meet here with plain text. An installer's profile is decoded for the first time;
  // a fetched one has already passed this check once.
  auto profile = ReleaseManifest::decode_json(*profile_text);
  if (!profile) return std::unexpected(LaunchServiceError::release(profile.error()));

  // Both manifests have to be in the set before `resolve`, which starts from the profile's id and
  // needs the game's manifest to complete it. They are moved in, so `base` and `profile` must not
  // be used afterwards.
  tervane_minecraft::release::ReleaseSet set;
  set.insert(std::move(*base));
  set.insert(std::move(*profile));
  auto merged = set.resolve(*id);
  if (!merged) return std::unexpected(LaunchServiceError::release(merged.error()));
  return std::move(*merged);
}

}  // namespace tervane_core::launching::launcher
