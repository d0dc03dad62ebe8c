// The errors of block asset packs: `BakeError` for reading asset sources and baking, and
// `ContainerError` for bundle files, names files and the entity geometry file. `message()` is
// the sentence the user reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace tervane_block_assets {

struct BakeError {
  enum class Kind : std::uint8_t { Io, Archive };
  Kind kind = Kind::Archive;
  std::string path;    // Io: the path's display text
  std::string detail;  // Io: the system's error text; Archive: the message

  static BakeError io(const std::filesystem::path& path, const std::error_code& error);
  static BakeError archive(std::string message) { return {Kind::Archive, {}, std::move(message)}; }
  // "{path}: {error}" or "not a readable resource archive: {message}".
  std::string message() const;
};

struct ContainerError {
  enum class Kind : std::uint8_t { Io, NotBaked, UnknownFormat, Damaged, MissingPack };
  Kind kind = Kind::NotBaked;
  std::string text;           // Io and Damaged: the message; MissingPack: the pack name
  std::uint32_t version = 0;  // UnknownFormat

  static ContainerError io(std::string message) { return {Kind::Io, std::move(message), 0}; }
  static ContainerError not_baked() { return {Kind::NotBaked, {}, 0}; }
  static ContainerError unknown_format(std::uint32_t version) { return {Kind::UnknownFormat, {}, version}; }
  static ContainerError damaged(std::string message) { return {Kind::Damaged, std::move(message), 0}; }
  static ContainerError missing_pack(std::string name) { return {Kind::MissingPack, std::move(name), 0}; }
  std::string message() const;
  bool operator==(const ContainerError&) const = default;
};

}  // namespace tervane_block_assets
