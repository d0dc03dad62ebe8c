// Package coordinates of Maven-style repositories: group:artifact:version[:classifier][@ext].
//
//   auto lib = PackageCoordinate::from_str("org.lwjgl:lwjgl:3.3.1:natives-linux");
//   lib->repository_path();  // "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar"
//
// The repository path is relative and unchecked; callers that join it to a folder go
// through `join_relative`, which refuses paths that would leave the folder.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_json/codec.hpp"

namespace tervane_minecraft {

struct CoordinateError {
  std::string text;  // the whole text that failed to parse

  std::string message() const;
  friend bool operator==(const CoordinateError&, const CoordinateError&) = default;
};

struct PackageCoordinate {
  std::string group;
  std::string artifact;
  std::string version;
  std::optional<std::string> classifier;
  std::string extension = "jar";

  // Nothing is trimmed; three or four non-empty colon-separated parts, then optionally one
  // at sign and a non-empty extension.
  [[nodiscard]] static std::expected<PackageCoordinate, CoordinateError> from_str(std::string_view text);

  // The text form; an extension of exactly "jar" is left out.
  std::string to_string() const;
  std::string file_name() const;
  // group with dots as folders / artifact / version / file name, slash-separated.
  std::string repository_path() const;
  PackageCoordinate with_variant(std::optional<std::string> classifier) const;

  friend bool operator==(const PackageCoordinate&, const PackageCoordinate&) = default;
};

// In JSON a coordinate is its text form; a text that is no coordinate fails the read with
// the coordinate message.
void json_read(tervane_json::Tag<PackageCoordinate>, tervane_json::Reader& in, PackageCoordinate& out);
void json_write(tervane_json::Writer& out, const PackageCoordinate& coordinate);

}  // namespace tervane_minecraft
