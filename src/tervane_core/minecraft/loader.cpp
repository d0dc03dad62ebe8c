/*
 * Builds the metadata addresses for Fabric and Quilt and reads what those services answer. Both
 * address functions look up an origin first, then pass the caller's text through join, which
 * encodes it segment by segment. fetch_versions gives decode_versions to the fetcher as its
 * decoder, and recommended picks from the resulting list. No state is kept between calls, and
 * failures come back as LoaderError values.
 */
#include "tervane_core/minecraft/loader.hpp"

#include "tervane_core/network/fetch_decoded.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::minecraft {

std::string LoaderError::message() const {
  if (const auto* detail = std::get_if<std::string>(&cause_))
    return fmt::format("unexpected loader answer: {}", *detail);
  // The string case has returned above, so std::get finds the only other alternative.
  return fmt::format("loader metadata unavailable: {}", std::get<network::FetchError>(cause_).message());
}

namespace loader {
namespace {

// The URL standard's path percent-encode set, plus "/", "%" and "\".
bool must_encode(unsigned char c) {
  // Covers controls, space, DEL and each byte of a non-ASCII character.
  if (c <= 0x20 || c >= 0x7F) return true;
  switch (c) {
    case '"':
    case '#':
    case '<':
    case '>':
    case '?':
    case '`':
    case '{':
    case '}':
    case '/':
    case '%':
    case '\\': return true;
    default: return false;
  }
}

// Treats anything but Fabric as Quilt, so callers must first reject the other loaders through
// metadata_origin.
std::string_view metadata_path(Loader loader) {
  return loader == Loader::Fabric ? "/v2/versions/loader" : "/v3/versions/loader";
}

std::optional<std::string> metadata_origin(Loader loader, const Endpoints& endpoints) {
  switch (loader) {
    case Loader::Fabric: return endpoints.fabric_meta;
    case Loader::Quilt: return endpoints.quilt_meta;
    case Loader::Vanilla:
    case Loader::Forge:
    case Loader::NeoForge: return std::nullopt;
  }
  // Reached only by a value not listed in the switch.
  return std::nullopt;
}

}  // namespace

tervane_json::Record<RawLoader> json_record(tervane_json::Tag<RawLoader>) {
  using namespace tervane_json;
  // The name given here shows up in decode errors.
  return Record<RawLoader>("struct RawLoader")
      .field("version", &RawLoader::version)
      .field("stable", &RawLoader::stable);
}

tervane_json::Record<RawEntry> json_record(tervane_json::Tag<RawEntry>) {
  using namespace tervane_json;
  return Record<RawEntry>("struct RawEntry").field("loader", &RawEntry::loader);
}

std::string join(std::string_view base, const std::vector<std::string_view>& segments) {
  std::string out(base);
  while (!out.empty() && out.back() == '/') out.pop_back();
  for (std::string_view segment : segments) {
    // Encoding would not help here: URL parsers treat "%2E%2E" like "..", so such a segment has to
    // be left out.
    if (segment == "." || segment == "..") continue;
    out.push_back('/');
    for (char c : segment) {
      // Unsigned, so that a byte such as 0xC3 formats as "C3" and not as a negative number.
      const auto byte = static_cast<unsigned char>(c);
      if (must_encode(byte))
        out += fmt::format("%{:02X}", byte);
      else
        out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> versions_url(Loader loader, std::string_view game_version, const Endpoints& endpoints) {
  auto origin = metadata_origin(loader, endpoints);
  if (!origin) return std::nullopt;
  return join(join_origin(*origin, metadata_path(loader)), {game_version});
}

std::optional<std::string> profile_url(Loader loader, std::string_view game_version, std::string_view loader_version,
                                       const Endpoints& endpoints) {
  auto origin = metadata_origin(loader, endpoints);
  if (!origin) return std::nullopt;
  return join(join_origin(*origin, metadata_path(loader)), {game_version, loader_version, "profile", "json"});
}

std::expected<std::vector<LoaderVersion>, LoaderError> decode_versions(std::string_view bytes) {
  auto entries = tervane_json::read<std::vector<RawEntry>>(bytes);
  // A wrongly typed field fails the whole list, while a missing or null one only drops its entry
  // below.
  if (!entries) return std::unexpected(LoaderError::unexpected(entries.error().message()));
  std::vector<LoaderVersion> versions;
  for (RawEntry& entry : *entries) {
    if (!entry.loader || !entry.loader->version || entry.loader->version->empty()) continue;
    std::string& version = *entry.loader->version;
    bool stable = false;
    if (entry.loader->stable) {
      stable = *entry.loader->stable;
    } else {
      // Pre-releases carry "-beta.1" or "+rc"; Fabric's "+build.N" is build metadata of a release.
      stable = version.find_first_of("-+") == std::string::npos || version.find("+build") != std::string::npos;
    }
    // The move comes last because version refers to the entry's own string, which the text check
    // still reads.
    versions.push_back({std::move(version), stable});
  }
  return versions;
}

std::expected<std::vector<LoaderVersion>, LoaderError> fetch_versions(
    const tervane_transfer::TransferEngine& engine, const std::vector<std::string>& candidates,
    const tervane_transfer::CancellationToken& token, const std::vector<std::string>& local_candidates) {
  auto versions = network::fetch_decoded(
      engine, candidates,
      [](const tervane_transfer::Bytes& bytes) {
        // Views the body without copying it; the decoded versions own their strings and do not
        // depend on the buffer.
        return decode_versions(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      },
      token, local_candidates);
  // Answers that arrived but did not decode also end up here as Unavailable.
  if (!versions) return std::unexpected(LoaderError::unavailable(std::move(versions.error())));
  return std::move(*versions);
}

std::optional<LoaderVersion> recommended(const std::vector<LoaderVersion>& versions) {
  // Relies on the list's order; version numbers are not compared.
  for (const LoaderVersion& version : versions) {
    if (version.stable) return version;
  }
  // Must precede front(), which is undefined on an empty vector.
  if (versions.empty()) return std::nullopt;
  return versions.front();
}

std::expected<std::string, LoaderError> normalize_profile(std::string_view bytes, std::string_view id,
                                                          std::string_view game_version) {
  auto profile = tervane_json::parse(bytes);
  if (!profile) return std::unexpected(LoaderError::unexpected(profile.error().message()));
  if (!profile->ref().is_object()) return std::unexpected(LoaderError::unexpected("profile is not an object"));
  // Replaces whatever id the download carried. When both members are missing, the order of these
  // two calls decides their order in the output.
  profile->set("id", tervane_json::Value(id));
  profile->set("inheritsFrom", tervane_json::Value(game_version));
  return profile->dump();
}

}  // namespace loader
}  // namespace tervane_core::minecraft
