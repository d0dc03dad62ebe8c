/*
 * Answers which address and digest of a download descriptor count, and maps the embedded records
 * to JSON. The queries return views into the descriptor, while `with_fallbacks` builds a separate
 * one. In each record table the order of the fields sets both the order of written keys and the
 * positions used when a record is given as an array. `download_address_allowed` is independent of
 * the descriptors and judges only the texts passed to it.
 */
#include "tervane_minecraft/release/descriptors.hpp"

#include <algorithm>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_minecraft::release {
namespace {

using tervane_text::equals_ignoring_ascii_case;

// Exactly 40 hex digits in either letter case; the length test alone turns away an empty text.
bool is_sha1_text(std::string_view text) {
  return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

// The view points into `url`, so it must not outlive this descriptor or a change to that field.
std::optional<std::string_view> DownloadDescriptor::download_url() const {
  if (!url || url->empty()) return std::nullopt;
  return std::string_view(*url);
}

std::optional<std::string_view> DownloadDescriptor::expected_sha1() const {
  // Only the placeholder is filtered: an empty text is returned as an empty view, not as none.
  if (!sha1 || equals_ignoring_ascii_case(*sha1, "invalid")) return std::nullopt;
  return std::string_view(*sha1);
}

DownloadDescriptor DownloadDescriptor::with_fallbacks(std::string fallback_path, std::string fallback_url) const {
  DownloadDescriptor result;
  result.url = (url && !url->empty()) ? *url : std::move(fallback_url);
  // Copied raw, so a placeholder "invalid" survives here and readers still have to go through
  // `expected_sha1`.
  result.sha1 = sha1;
  result.size = size;
  result.path = (path && !path->empty()) ? *path : std::move(fallback_path);
  return result;
}

tervane_json::Record<DownloadDescriptor> json_record(tervane_json::Tag<DownloadDescriptor>) {
  using namespace tervane_json;
  // `DefaultFields` lets keys be missing. By position, ["u", null, 5] gives url "u", no sha1 and
  // size 5.
  return Record<DownloadDescriptor>("struct DownloadDescriptor", DefaultFields)
      .field("url", &DownloadDescriptor::url)
      .field("sha1", &DownloadDescriptor::sha1)
      .field("size", &DownloadDescriptor::size)
      .field("path", &DownloadDescriptor::path);
}

tervane_json::Record<AssetCatalog> json_record(tervane_json::Tag<AssetCatalog>) {
  using namespace tervane_json;
  // `Required` overrides the default for these two, so {"id": "5"} is refused for its missing url.
  return Record<AssetCatalog>("struct AssetCatalog", DefaultFields)
      .field("id", &AssetCatalog::id, Required)
      .field("url", &AssetCatalog::url, Required)
      .field("sha1", &AssetCatalog::sha1)
      .field("size", &AssetCatalog::size)
      .field("totalSize", &AssetCatalog::total_size);
}

tervane_json::Record<JavaRequirement> json_record(tervane_json::Tag<JavaRequirement>) {
  using namespace tervane_json;
  return Record<JavaRequirement>("struct JavaRequirement")
      .field("component", &JavaRequirement::component)
      .field("majorVersion", &JavaRequirement::major_version);
}

tervane_json::Record<IdentifiedDownload> json_record(tervane_json::Tag<IdentifiedDownload>) {
  using namespace tervane_json;
  // The flattened descriptor's keys stand beside `id` and have no positions of their own, hence
  // `ObjectOnly`.
  return Record<IdentifiedDownload>("struct IdentifiedDownload", ObjectOnly)
      .field("id", &IdentifiedDownload::id)
      .flatten(&IdentifiedDownload::download);
}

tervane_json::Record<LoggingConfiguration> json_record(tervane_json::Tag<LoggingConfiguration>) {
  using namespace tervane_json;
  return Record<LoggingConfiguration>("struct LoggingConfiguration")
      .field("file", &LoggingConfiguration::file)
      .field("argument", &LoggingConfiguration::argument)
      .field("type", &LoggingConfiguration::type);
}

tervane_json::Record<ExtractionPolicy> json_record(tervane_json::Tag<ExtractionPolicy>) {
  using namespace tervane_json;
  // `KeepEmpty` writes an empty list as "exclude":[] instead of leaving the key out.
  return Record<ExtractionPolicy>("struct ExtractionPolicy", DefaultFields)
      .field("exclude", &ExtractionPolicy::exclude, KeepEmpty);
}

bool download_address_allowed(std::string_view url, std::optional<std::string_view> sha1) {
  // The scheme is what precedes the first colon; a text without a colon has none and is refused.
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  if (equals_ignoring_ascii_case(scheme, "https")) return true;
  // A digest that is present but malformed, such as "" or "not-a-digest", counts no more than an
  // absent one.
  if (equals_ignoring_ascii_case(scheme, "http")) return sha1 && is_sha1_text(*sha1);
  return false;
}

}  // namespace tervane_minecraft::release
