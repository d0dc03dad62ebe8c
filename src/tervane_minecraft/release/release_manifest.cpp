/*
 * Turns the JSON text of a release document into a ReleaseManifest and back, and words the errors
 * of reading and of inheritance. Both directions go through the one field table in json_record:
 * decode_json reads by it and then checks the id, and encode_json writes by it.
 */
#include "tervane_minecraft/release/release_manifest.hpp"

#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_minecraft::release {

// Only the message text is kept; the JsonError itself is gone afterwards.
ReleaseError ReleaseError::json(tervane_json::JsonError error) { return ReleaseError(Kind::Json, error.message()); }

std::string ReleaseError::message() const {
  switch (kind_) {
    case Kind::Json: return fmt::format("release JSON error: {}", detail_);
    case Kind::MissingId: return "release JSON is missing a non-empty id";
    case Kind::NotFound: return fmt::format("release {} was not found", detail_);
    case Kind::InheritanceCycle: return fmt::format("release inheritance contains a cycle at {}", detail_);
  }
  return detail_;
}

// The order of the field calls is the order of writing, so moving one changes the output. The
// lists marked Default may be missing and then read as empty, but null is still refused for them;
// the optional fields take null as absent.
tervane_json::Record<ReleaseManifest> json_record(tervane_json::Tag<ReleaseManifest>) {
  using namespace tervane_json;
  using M = ReleaseManifest;
  // A missing or null id reads as empty and is refused as MissingId after parsing, so that a
  // malformed document always reports its JSON fault first.
  return Record<M>("struct ReleaseWire", ObjectOnly)
      .field("id", &M::id, Default | NullDefault)
      .field("minecraftArguments", &M::minecraft_arguments)
      .field("arguments", &M::arguments)
      .field("mainClass", &M::main_class)
      .field("inheritsFrom", &M::inherits_from)
      .field("jar", &M::jar)
      .field("assetIndex", &M::asset_index)
      .field("assets", &M::assets)
      .field("complianceLevel", &M::compliance_level)
      .field("javaVersion", &M::java_version)
      .field("libraries", &M::libraries, Default)
      .field("compatibilityRules", &M::compatibility_rules, Default)
      .field("downloads", &M::downloads)
      .field("logging", &M::logging)
      .field("type", &M::type)
      .field("time", &M::time)
      .field("releaseTime", &M::release_time)
      .field("minimumLauncherVersion", &M::minimum_launcher_version)
      .field("root", &M::root)
      .field("hidden", &M::hidden)
      .field("patches", &M::patches, Default)
      .rest(&M::extra, RestPlace::First);
}

std::expected<ReleaseManifest, ReleaseError> ReleaseManifest::decode_json(std::string_view text) {
  auto manifest = tervane_json::read<ReleaseManifest>(text);
  if (!manifest) return std::unexpected(ReleaseError::json(std::move(manifest.error())));
  // The check refuses an id of nothing but whitespace, yet the id isn't trimmed: " a " is accepted
  // and keeps its spaces.
  if (tervane_text::is_blank(manifest->id)) return std::unexpected(ReleaseError::missing_id());
  // The manifest sits inside the expected, so without the move the whole document would be copied.
  return std::move(*manifest);
}

std::expected<std::string, ReleaseError> ReleaseManifest::encode_json() const {
  auto text = tervane_json::write_pretty(*this);
  if (!text) return std::unexpected(ReleaseError::json(std::move(text.error())));
  return std::move(*text);
}

}  // namespace tervane_minecraft::release
