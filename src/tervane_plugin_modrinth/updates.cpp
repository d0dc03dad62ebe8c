/*
 * Matches files to versions by SHA-1 in a single POST, then builds an update search from repeated
 * calls of that lookup. identify gathers the file keys under their hashes, sends the hashes, and
 * spreads the answer back over the keys. latest_for first calls it without a target to learn the
 * present channels, then with one for each group of files, step by step, until a group is answered
 * or its steps run out. An error from any request ends the call and discards what was found before
 * it.
 */
#include "tervane_plugin_modrinth/updates.hpp"

#include <algorithm>
#include <map>

#include "tervane_json/json.hpp"
#include "tervane_plugin_modrinth/versions.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_plugin_modrinth::updates {

namespace {

// The members in the order the API documents them.
struct Body {
  std::vector<std::string> hashes;
  std::string algorithm = "sha1";
  // Unset for a lookup without a target and then left out of the JSON, whereas a list that is set
  // but empty is written as [].
  std::optional<std::vector<std::string>> loaders;
  std::optional<std::vector<std::string>> game_versions;
  std::optional<std::vector<std::string>> version_types;
};

tervane_json::Record<Body> json_record(tervane_json::Tag<Body>) {
  using namespace tervane_json;
  return Record<Body>("struct Body", ObjectOnly)
      .field("hashes", &Body::hashes, KeepEmpty)
      .field("algorithm", &Body::algorithm)
      .field("loaders", &Body::loaders, KeepEmpty)
      .field("game_versions", &Body::game_versions, KeepEmpty)
      .field("version_types", &Body::version_types, KeepEmpty);
}

}  // namespace

PluginResult<content::VersionsByKey> identify(HostContext& host, const Origins& origins,
                                              const std::vector<content::FileIdentity>& files,
                                              const std::optional<Target>& target) {
  // Lower-cased hash to the keys of the files that have it. Files with "aaaa" and "AAAA" share one
  // entry, so the hash is sent once, and the map's sorted order makes the request body
  // predictable.
  std::map<std::string, std::vector<std::string>> by_hash;
  for (const auto& file : files) {
    auto sha1 = std::ranges::find(file.hashes, content::FingerprintKind::Sha1, &content::FileHash::kind);
    if (sha1 == file.hashes.end())
      return std::unexpected(PluginError::invalid("Modrinth requires a SHA-1 fingerprint"));
    by_hash[tervane_text::ascii_lower(sha1->sha1)].push_back(file.key);
  }
  if (by_hash.empty()) return content::VersionsByKey{};

  Body body;
  for (const auto& [hash, keys] : by_hash) body.hashes.push_back(hash);
  if (target) {
    // Set before the loader is looked at, so a target without a loader sends an empty list rather
    // than no list.
    body.loaders.emplace();
    if (target->compatibility.loader) body.loaders->push_back(*target->compatibility.loader);
    body.game_versions = std::vector{target->compatibility.game_version};
    body.version_types = target->version_types;
  }
  // Only text that is not UTF-8 fails to write; such a hash or name cannot be Modrinth's.
  auto text = tervane_json::write_compact(body);
  if (!text) return std::unexpected(PluginError::invalid("Modrinth requires a SHA-1 fingerprint"));
  auto answer =
      host.request(FetchRequest::json(v2_url(origins, target ? "version_files/update" : "version_files"), *text));
  if (!answer) return std::unexpected(answer.error());
  auto bytes = response(*answer);
  if (!bytes) return std::unexpected(bytes.error());
  auto found = versions::decode_version_map(*bytes);
  if (!found) return std::unexpected(found.error());

  content::VersionsByKey out;
  // Hashes in the answer are lower-cased too, to match the map whatever their case, and one that
  // was not asked for is skipped. The version is copied because several keys may need it.
  for (auto& [hash, version] : *found) {
    auto keys = by_hash.find(tervane_text::ascii_lower(hash));
    if (keys == by_hash.end()) continue;
    for (const auto& key : keys->second) out.insert_or_assign(key, version);
  }
  return out;
}

PluginResult<content::VersionsByKey> latest_for(HostContext& host, const Origins& origins,
                                                const std::vector<content::FileIdentity>& files,
                                                const Compatibility& compatibility) {
  auto present = identify(host, origins, files, std::nullopt);
  if (!present) return std::unexpected(present.error());

  using content::ReleaseChannel;
  // Files the first lookup did not recognise join no group, so they are never asked about again
  // and are absent from the result.
  std::map<ReleaseChannel, std::vector<content::FileIdentity>> groups;
  for (const auto& file : files)
    if (auto known = present->find(file.key); known != present->end()) groups[known->second.channel].push_back(file);

  // Lists the version types to ask for, by installed channel. One, two and three steps add up to
  // six requests, plus the first lookup. The table must cover each channel a version can have,
  // because at() throws for a missing one.
  const std::map<ReleaseChannel, std::vector<std::vector<std::string>>> steps{
      {ReleaseChannel::Alpha, {{"release", "beta", "alpha"}}},
      {ReleaseChannel::Beta, {{"release", "beta"}, {"alpha"}}},
      {ReleaseChannel::Release, {{"release"}, {"beta"}, {"alpha"}}}};

  content::VersionsByKey out;
  for (auto& [channel, group] : groups) {
    for (const auto& types : steps.at(channel)) {
      if (group.empty()) break;
      auto found = identify(host, origins, group, Target{compatibility, types});
      if (!found) return std::unexpected(found.error());
      // Answered files leave the group, so a wider step cannot replace a version found in a
      // narrower one: a release file answered at "release" is not asked about at "beta".
      std::erase_if(group, [&](const content::FileIdentity& file) { return found->contains(file.key); });
      for (auto& [key, version] : *found) out.insert_or_assign(key, std::move(version));
    }
  }
  return out;
}

}  // namespace tervane_plugin_modrinth::updates
