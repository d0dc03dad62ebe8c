/*
 * Turns a release manifest and a launch plan into an ordered list of download requests, and later
 * the downloaded asset catalogue into one request per object. InstallationPlan::build checks the
 * identities, then adds required downloads, logging files and the asset catalogue, and last the
 * native bundles and the encoded manifest; the first error ends it without a plan. Paths are
 * compared component by component as text, and addresses pass through usable_address before they
 * reach the source chain. asset_artifacts needs a decoded catalogue, and virtual_assets_directory
 * reads the catalogue from disk, so both belong after its download.
 */
#include "tervane_core/minecraft/install/plan.hpp"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/minecraft/install/files.hpp"

namespace tervane_core::minecraft::install {
namespace fs = std::filesystem;
using tervane_minecraft::release::DownloadDescriptor;
using tervane_transfer::TransferRequest;

namespace {

// build uses this for client, library and native downloads. The logging, catalog and asset
// prefixes are also written out where those ids are made, so a change here must be made there too.
std::string_view kind_prefix(ArtifactKind kind) {
  switch (kind) {
    case ArtifactKind::Client: return "client";
    case ArtifactKind::Library: return "library";
    case ArtifactKind::Native: return "native";
    case ArtifactKind::Logging: return "logging";
    case ArtifactKind::AssetCatalog: return "catalog";
    case ArtifactKind::AssetObject: return "asset";
  }
  return "library";
}

// Component-wise order, so a/b and a//b are one path.
struct ComponentLess {
  // Iterating a path merges repeated separators but resolves nothing: a/./b and a/b stay different
  // keys, and a trailing slash adds an empty last component.
  bool operator()(const fs::path& a, const fs::path& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  }
};

// Whole components must match, so /d/versions2/x is not under /d/versions. A path equal to root
// counts as inside, unlike in relative_inside. Dots are not resolved: /d/versions/../x passes
// here, and check_inside refuses it afterwards.
bool starts_with_components(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (const auto& part : root) {
    // A root written with a trailing slash ends in an empty component, which would otherwise match
    // no file below it.
    if (part.empty()) continue;
    while (p != path.end() && p->empty()) ++p;
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

// The file of a download must be one plain relative path inside its folder.
std::expected<void, InstallError> check_inside(const std::string& id, const fs::path& root, const fs::path& path) {
  // This strips root by text alone, so /d/libraries/../versions/x.jar gets through as
  // ../versions/x.jar. The validation that follows is what refuses the remaining dots; neither
  // check is enough without the other.
  auto relative = relative_inside(root, path);
  if (!relative)
    return std::unexpected(
        InstallError::invalid_plan(fmt::format("download {} lies outside {}: {}", id, display(root), display(path))));
  if (auto safe = validate_protocol_path(relative->generic_string()); !safe)
    return std::unexpected(InstallError::invalid_plan(
        fmt::format("unsafe path {} of download {}: {}", quoted(relative->generic_string()), id, safe.error())));
  return {};
}

// A plain-http address without a checksum is asked for over https at the same host and path.
std::optional<std::string> usable_address(std::string_view url, std::optional<std::string_view> sha1) {
  // The address comes back unchanged when the release model's rule allows it with this checksum.
  // Otherwise plain http is rewritten to https, and other schemes, such as file, give nothing.
  if (tervane_minecraft::release::download_address_allowed(url, sha1)) return std::string(url);
  auto scheme = tervane_transfer::url_scheme(url);
  if (scheme && *scheme == "http" && url.substr(4, 3) == "://") return "https" + std::string(url.substr(4));
  return std::nullopt;
}

}  // namespace

// Gives nothing both for a path outside root and for root itself, since neither names a file
// inside. No dots or symbolic links are resolved, so the result may still begin with .. and has to
// be validated before it is trusted as a location.
std::optional<fs::path> relative_inside(const fs::path& root, const fs::path& path) {
  auto p = path.begin();
  for (const auto& part : root) {
    if (part.empty()) continue;
    while (p != path.end() && p->empty()) ++p;
    if (p == path.end() || *p != part) return std::nullopt;
    ++p;
  }
  // Rebuilt from the components left after root, without empty ones: /d/libraries//a/b.jar under
  // /d/libraries gives a/b.jar, and a trailing slash disappears.
  fs::path relative;
  for (; p != path.end(); ++p)
    if (!p->empty()) relative /= *p;
  if (relative.empty()) return std::nullopt;
  return relative;
}

std::expected<TransferRequest, InstallError> request_from_descriptor(std::string transfer_id,
                                                                     const DownloadDescriptor& download,
                                                                     fs::path destination,
                                                                     const tervane_transfer::SourceChain& sources,
                                                                     std::optional<fs::path> cache_candidate) {
  auto url = download.download_url();
  if (!url)
    return std::unexpected(
        InstallError::invalid_plan(fmt::format("download {} has no usable source URL", transfer_id)));
  // A checksum that is not usable counts as absent. The address then falls under the stricter rule
  // for unchecked downloads, and the request carries no digest.
  auto sha1 = download.expected_sha1();
  auto address = usable_address(*url, sha1);
  if (!address)
    return std::unexpected(InstallError::invalid_plan(
        fmt::format("download {} has an address that is neither https nor checked http: {}", transfer_id, *url)));
  auto request = TransferRequest::create(transfer_id, sources.candidates(*address), std::move(destination));
  if (!request) return std::unexpected(InstallError::transfer(request.error()));
  // Zero means the size is unknown here, so no size is set; setting it would demand an empty file.
  // asset_artifacts differs, because zero is a real size there.
  if (download.size != 0) request->expected_size = download.size;
  if (sha1) {
    // expect_sha1 consumes the request and hands back a new result, which can be an error, so it
    // is assigned back and checked again.
    request = std::move(*request).expect_sha1(*sha1);
    if (!request) return std::unexpected(InstallError::transfer(request.error()));
  }
  if (cache_candidate) return std::move(*request).with_cache_candidate(std::move(*cache_candidate));
  return std::move(*request);
}

// The cache has two layouts. Libraries and natives keep their path, so /d/libraries/a/b.jar maps
// to libraries/a/b.jar under the cache root; other kinds are stored under content by SHA-1.
// Without a cache root, a path inside libraries or a checksum, as the kind requires, there is no
// candidate.
std::optional<fs::path> cache_candidate_for(const std::optional<fs::path>& cache_root, ArtifactKind kind,
                                            const fs::path& destination, const fs::path& libraries,
                                            const DownloadDescriptor& download) {
  if (!cache_root) return std::nullopt;
  if (kind == ArtifactKind::Library || kind == ArtifactKind::Native) {
    auto relative = relative_inside(libraries, destination);
    if (!relative) return std::nullopt;
    return *cache_root / "libraries" / *relative;
  }
  auto sha1 = download.expected_sha1();
  if (!sha1) return std::nullopt;
  return *cache_root / "content" / std::string(*sha1);
}

std::expected<InstallationPlan, InstallError> InstallationPlan::build(
    const tervane_minecraft::release::ReleaseManifest& release, const tervane_minecraft::LaunchPlan& launch,
    tervane_minecraft::LaunchDirectories directories, tervane_transfer::SourceChain sources,
    std::optional<fs::path> cache_root, std::string_view asset_base) {
  // The two inputs are built separately; a mismatch would store one release's manifest beside
  // another's files.
  if (release.id != launch.id)
    return std::unexpected(InstallError::invalid_plan(
        fmt::format("release identity {} does not match launch identity {}", release.id, launch.id)));
  // The identity becomes both a folder and a file name in manifest_path, so it must be one plain
  // component before that path is formed.
  if (auto safe = validate_single_component(release.id); !safe)
    return std::unexpected(
        InstallError::invalid_plan(fmt::format("unsafe release identity {}: {}", quoted(release.id), safe.error())));

  // Initialisers run in the order written: manifest_path reads directories before the next line
  // moves it away. Swapping the two fields would build the path from a moved-from value.
  InstallationPlan plan{.release_id = release.id,
                        .manifest_json = {},
                        .manifest_path = directories.versions / release.id / (release.id + ".json"),
                        .directories = std::move(directories),
                        .artifacts = {},
                        .native_bundles = {},
                        .sources = std::move(sources),
                        .asset_index_id = std::nullopt,
                        .cache_root = std::move(cache_root),
                        .asset_base = std::string(asset_base)};
  if (plan.asset_base.empty() || plan.asset_base.back() != '/') plan.asset_base += '/';
  // The parameter has been moved from by now, so the rest of the function reads the plan's own
  // copy.
  const auto& dirs = plan.directories;

  // Native archives are listed among the required downloads like other libraries; this set tells
  // them apart by path.
  std::set<fs::path, ComponentLess> native_paths;
  for (const auto& native : launch.natives) native_paths.insert(native.path());

  auto append = [&](ArtifactKind kind, std::string id, const DownloadDescriptor& download,
                    fs::path destination) -> std::expected<void, InstallError> {
    // Worked out before the next statement moves destination away.
    auto candidate = cache_candidate_for(plan.cache_root, kind, destination, dirs.libraries, download);
    auto request =
        request_from_descriptor(std::move(id), download, std::move(destination), plan.sources, std::move(candidate));
    if (!request) return std::unexpected(request.error());
    plan.artifacts.push_back({std::move(*request), kind});
    return {};
  };

  for (const auto& required : launch.required_downloads) {
    // Natives are recognised first, then files below versions count as client. The rest are
    // libraries, including a file that lies in neither folder, which check_inside then refuses
    // because its root is the libraries folder.
    ArtifactKind kind = native_paths.contains(required.path)                   ? ArtifactKind::Native
                        : starts_with_components(required.path, dirs.versions) ? ArtifactKind::Client
                                                                               : ArtifactKind::Library;
    // The number is the position in artifacts across kinds, giving client:0, library:1, native:2.
    // It keeps ids distinct, so it must be taken before the artifact is appended.
    std::string id = fmt::format("{}:{}", kind_prefix(kind), plan.artifacts.size());
    const fs::path& root = kind == ArtifactKind::Client ? dirs.versions : dirs.libraries;
    if (auto inside = check_inside(id, root, required.path); !inside) return std::unexpected(inside.error());
    // The launch plan takes a plain-http address without a checksum off the record; the file
    // still has to be placed, so its address comes back here and is asked for over https.
    DownloadDescriptor download = required.download;
    if (!download.download_url() && required.refused_address) download.url = *required.refused_address;
    if (auto added = append(kind, std::move(id), download, required.path); !added)
      return std::unexpected(added.error());
  }

  if (launch.logging) {
    for (const auto& [side, configuration] : *launch.logging) {
      const std::string& file_id = configuration.file.id;
      // Several components are accepted here, unlike for the release and catalogue identities:
      // conf/client.xml lands in log_configs/conf/client.xml.
      auto safe = validate_protocol_path(file_id);
      if (!safe)
        return std::unexpected(InstallError::invalid_plan(
            fmt::format("unsafe logging file identity {}: {}", quoted(file_id), safe.error())));
      std::string id = fmt::format("logging:{}", plan.artifacts.size());
      if (auto added = append(ArtifactKind::Logging, std::move(id), configuration.file.download,
                              dirs.assets / "log_configs" / *safe);
          !added)
        return std::unexpected(added.error());
    }
  }

  if (launch.asset_index) {
    const auto& catalog = *launch.asset_index;
    if (auto safe = validate_single_component(catalog.id); !safe)
      return std::unexpected(InstallError::invalid_plan(
          fmt::format("unsafe asset catalog identity {}: {}", quoted(catalog.id), safe.error())));
    std::string id = "catalog:" + catalog.id;
    // The checksum is used only when the address contains it. Otherwise the catalogue is planned
    // without a digest, and a plain-http address for it is turned into https like one with no
    // checksum.
    const bool checked = catalog.sha1 && catalog.url.find(*catalog.sha1) != std::string::npos;
    std::string address = catalog.url;
    // An empty address skips the check and goes to the source chain as it is.
    if (!address.empty()) {
      auto usable = usable_address(address, checked ? std::optional<std::string_view>(*catalog.sha1) : std::nullopt);
      if (!usable)
        return std::unexpected(InstallError::invalid_plan(
            fmt::format("download {} has an address that is neither https nor checked http: {}", id, address)));
      address = std::move(*usable);
    }
    auto request =
        TransferRequest::create(id, plan.sources.candidates(address), dirs.assets / "indexes" / (catalog.id + ".json"));
    if (!request) return std::unexpected(InstallError::transfer(request.error()));
    // A catalogue file already on disk must not stand in for the download. It gets no cache
    // candidate either, since this request does not go through append.
    request->reuse_existing = false;
    if (checked) {
      request = std::move(*request).expect_sha1(*catalog.sha1);
      if (!request) return std::unexpected(InstallError::transfer(request.error()));
    }
    plan.artifacts.push_back({std::move(*request), ArtifactKind::AssetCatalog});
    // Set together with the catalogue artifact; virtual_assets_directory needs both.
    plan.asset_index_id = catalog.id;
  }

  for (const auto& native : launch.natives) {
    // Checked separately from the downloads, because a native entry need not have a matching
    // required download, and its path is later opened for unpacking.
    if (auto inside = check_inside("native", dirs.libraries, native.path()); !inside)
      return std::unexpected(inside.error());
    plan.native_bundles.push_back(NativeBundle{native.path(), {}}.excluding(native.exclude));
  }

  auto json = release.encode_json();
  if (!json)
    return std::unexpected(
        InstallError::invalid_plan(fmt::format("cannot encode release manifest: {}", json.error().message())));
  plan.manifest_json = std::move(*json);
  return plan;
}

// build adds at most one catalogue, so the first match is the one. The pointer refers into
// artifacts and is invalid once that vector is changed or destroyed.
const PlannedArtifact* InstallationPlan::asset_catalog_artifact() const {
  for (const auto& artifact : artifacts)
    if (artifact.kind == ArtifactKind::AssetCatalog) return &artifact;
  return nullptr;
}

std::expected<std::vector<PlannedArtifact>, InstallError> InstallationPlan::asset_artifacts(
    const AssetIndex& index) const {
  std::vector<PlannedArtifact> planned;
  auto unique = index.unique_objects();
  planned.reserve(unique.size());
  for (const AssetObject* object : unique) {
    fs::path relative = object->relative_path();
    // Objects are addressed by hash below a folder of its first two characters, so a hash of forty
    // c's ends in cc/ followed by the full hash.
    std::string address = fmt::format("{}{}/{}", asset_base, object->hash.substr(0, 2), object->hash);
    auto request = TransferRequest::create("asset:" + object->hash, sources.candidates(address),
                                           directories.assets / "objects" / relative);
    if (!request) return std::unexpected(InstallError::transfer(request.error()));
    // Set even when it is zero: the catalogue states each object's size, so an empty object is
    // expected to be empty.
    request->expected_size = object->size;
    request = std::move(*request).expect_sha1(object->hash);
    if (!request) return std::unexpected(InstallError::transfer(request.error()));
    if (cache_root) request = std::move(*request).with_cache_candidate(*cache_root / "assets/objects" / relative);
    planned.push_back({std::move(*request), ArtifactKind::AssetObject});
  }
  return planned;
}

std::optional<fs::path> InstallationPlan::virtual_assets_directory() const {
  const PlannedArtifact* catalog = asset_catalog_artifact();
  if (!asset_index_id || !catalog) return std::nullopt;
  // Reads the file where the catalogue request puts it, so the answer depends on the download
  // having finished.
  std::ifstream in(catalog->request.destination, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  auto index = AssetIndex::decode_json(text);
  // Either flag is enough to ask for the copies; a catalogue that does not decode counts as not
  // asking.
  if (!index || !(index->virtual_ || index->map_to_resources)) return std::nullopt;
  return directories.assets / "virtual" / *asset_index_id;
}

}  // namespace tervane_core::minecraft::install
