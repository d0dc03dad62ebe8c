/*
 * Turns package coordinate text into its parts and derives text, file names and repository paths
 * back from them. Parsing yields either a complete coordinate or an error holding the whole input,
 * never a partial result. The JSON functions go through the same parser and printer, so both forms
 * obey one grammar.
 */
#include "tervane_minecraft/artifact.hpp"

#include <vector>

#include "tervane_text/format.hpp"

namespace tervane_minecraft {

std::string CoordinateError::message() const { return fmt::format("invalid package coordinate: {}", text); }

std::expected<PackageCoordinate, CoordinateError> PackageCoordinate::from_str(std::string_view text) {
  const auto fail = [&] { return std::unexpected(CoordinateError{std::string(text)}); };

  std::string_view coordinate = text;
  std::string extension = "jar";
  // The extension is cut off before the colons are split, so a colon after the at sign stays in
  // the extension.
  if (const auto at = text.find('@'); at != std::string_view::npos) {
    const std::string_view after = text.substr(at + 1);
    if (after.empty() || after.find('@') != std::string_view::npos) return fail();
    coordinate = text.substr(0, at);
    extension = std::string(after);
  }

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto colon = coordinate.find(':', start);
    // With no colon left, npos as the count takes the rest. A trailing colon, as in "a:b:c:",
    // gives an empty fourth part, which is refused below.
    parts.push_back(coordinate.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 3 && parts.size() != 4) return fail();
  for (std::string_view part : parts) {
    if (part.empty()) return fail();
  }

  PackageCoordinate result;
  result.group = std::string(parts[0]);
  result.artifact = std::string(parts[1]);
  result.version = std::string(parts[2]);
  if (parts.size() == 4) result.classifier = std::string(parts[3]);
  result.extension = std::move(extension);
  return result;
}

std::string PackageCoordinate::to_string() const {
  std::string text = fmt::format("{}:{}:{}", group, artifact, version);
  if (classifier) text += fmt::format(":{}", *classifier);
  if (extension != "jar") text += fmt::format("@{}", extension);
  return text;
}

std::string PackageCoordinate::file_name() const {
  const std::string variant = classifier ? fmt::format("-{}", *classifier) : std::string();
  return fmt::format("{}-{}{}.{}", artifact, version, variant, extension);
}

// Only dots in the group become folders; a version such as 1.12 keeps its dot.
std::string PackageCoordinate::repository_path() const {
  std::string folders = group;
  for (char& c : folders) {
    if (c == '.') c = '/';
  }
  return fmt::format("{}/{}/{}/{}", folders, artifact, version, file_name());
}

void json_read(tervane_json::Tag<PackageCoordinate>, tervane_json::Reader& in, PackageCoordinate& out) {
  const std::string text = in.read_string("a string");
  auto parsed = PackageCoordinate::from_str(text);
  // There is no value to move on this path, so the next step relies on `fail` not returning.
  if (!parsed) in.fail(parsed.error().message());
  out = std::move(*parsed);
}

void json_write(tervane_json::Writer& out, const PackageCoordinate& coordinate) { out.string(coordinate.to_string()); }

PackageCoordinate PackageCoordinate::with_variant(std::optional<std::string> new_classifier) const {
  PackageCoordinate copy = *this;
  copy.classifier = std::move(new_classifier);
  return copy;
}

}  // namespace tervane_minecraft
